/*
 * Shows a value between min and max as an empty picture with a filled part over it. In blit mode
 * both pictures are bitmaps copied into the sprite's pixels; in tile mode the sprite's frames show
 * the empty part and draw() adds a clipped front frame. The create methods supply the pictures,
 * set_value limits the number and redraws, and updateFilledBar turns it into a rectangle according
 * to the fill direction. update() can fetch the value from a member of a parent and follow the
 * parent's position.
 */
#include "engine/ui/PxBar.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxFrameAngle.h"
#include "engine/graphics/frames/PxFrameType.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/PxDestroyUtil.h"
#include "engine/util/PxFactoryArgs.h"
#include "engine/util/PxGradient.h"
#include "engine/util/PxStringUtil.h"
#include "platform/display/BitmapData.h"
#include "runtime/Convert.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

namespace {
constexpr int32_t kDefaultEmpty = static_cast<int32_t>(0xFF005100u);
constexpr int32_t kDefaultFilled = static_cast<int32_t>(0xFF00F400u);
constexpr int32_t kWhite = static_cast<int32_t>(0xFFFFFFFFu);

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double roundHalfUp(double v) { return std::floor(v + 0.5); }
// Truncation toward zero; NaN and infinities (a NaN value, a zero-sized bar) give 0.
double trunc0(double v) { return std::isfinite(v) ? std::trunc(v) : 0; }
}  // namespace

PxBar::PxBar(double px, double py, PxBarFillDirection direction, int32_t width, int32_t height, rt::Dynamic parentRef,
             std::string variable, double min_, double max_, bool showBorder)
    : PxSprite(px, py) {
    // Size and direction come before the pictures, because their cache keys and bitmaps read the
    // size. setRange comes last, since it ends in set_value, which redraws with the pictures
    // already in place.
    barWidth = width;
    barHeight = height;
    if (PxG::renderBlit) {
        _zeroOffset = platform::Point(0, 0);
        _emptyBarRect = platform::Rectangle();
        makeGraphic(width, height, 0x00000000, true);
    } else {
        _filledPxRect = PxRect::get(0, 0, 0, 0);
    }
    // The parent is only stored here; update() reads the member later. Without a parent the
    // variable name is dropped.
    if (!parentRef.isNull()) {
        parent = std::move(parentRef);
        parentVariable = std::move(variable);
    }
    fillDirection = direction;
    _fillHorizontal = fillsHorizontally(direction);
    createColoredEmptyBar(kDefaultEmpty, showBorder, kWhite);
    createColoredFilledBar(kDefaultFilled, showBorder, kWhite);
    setRange(min_, max_);
}

// ---- range and value ----

void PxBar::setRange(double newMin, double newMax) {
    // The negated test also refuses a NaN limit. It stands before the assignments, so a refused
    // range leaves the old one in force.
    if (!(newMax > newMin)) throw rt::Error("PxBar: max cannot be less than or equal to min");
    min = newMin;
    max = newMax;
    range = max - min;
    // Value units per percent. With _maxPercent at 100, a range of 50 gives 0.5.
    pct = range / _maxPercent;
    pxPerPercent = double(_fillHorizontal ? barWidth : barHeight) / _maxPercent;
    // Passing through set_value redraws the bar and may run a callback: narrowing 0..100 to 0..50
    // with a value of 80 gives 50, which counts as filled.
    set_value(std::isnan(value) ? min : std::max(min, std::min(value, max)));
}

// Returns the argument, not the limited value. A NaN is stored as it is and equals neither limit,
// so it runs no callback and draws no fill.
double PxBar::set_value(double newValue) {
    // std::min(NaN, max) would give NaN's partner; keep a NaN argument as NaN.
    const double capped = std::isnan(newValue) ? newValue : std::min(newValue, max);
    value = std::isnan(capped) ? capped : std::max(capped, min);
    // The callbacks run on each call that ends at a limit, not just on arrival there. The tests
    // read value afresh, so an empty callback that refills the bar also prevents the kill below.
    if (value == min && emptyCallback) emptyCallback();
    if (value == max && filledCallback) filledCallback();
    if (value == min && killOnEmpty) kill();
    updateEmptyBar();
    updateFilledBar();
    return newValue;
}

double PxBar::get_percent() const {
    // max can be written by name without going through setRange, so the value may lie above it.
    if (value > max) return _maxPercent;
    // Rounds down to a whole percent: value 30 in 10..50 gives 50, and 1 in 0..3 gives 33, taking
    // _maxPercent as 100.
    return rt::toInt(std::floor((value - min) / range * _maxPercent));
}

double PxBar::set_percent(double newPct) {
    // A percent outside 0.._maxPercent, or NaN, changes nothing; the caller gets the argument back
    // either way.
    if (newPct >= 0 && newPct <= _maxPercent) set_value(newPct * pct);
    return newPct;
}

int32_t PxBar::set_numDivisions(int32_t n) {
    // The number of steps the fill grows in. Zero or less selects 100, yet the return value is
    // still the argument.
    numDivisions = n > 0 ? n : 100;
    updateFilledBar();
    return n;
}

PxBarFillDirection PxBar::set_fillDirection(PxBarFillDirection direction) {
    // Nothing is redrawn here; the new direction takes effect at the next updateFilledBar().
    fillDirection = direction;
    _fillHorizontal = fillsHorizontally(direction);
    return direction;
}

// ---- parent binding ----

void PxBar::setParent(rt::Dynamic parentRef, std::string variable, bool track, int32_t offsetX, int32_t offsetY) {
    parent = std::move(parentRef);
    parentVariable = std::move(variable);
    if (track) trackParent(offsetX, offsetY);
    // Fetches the value at once, so the bar doesn't show the former parent's number until the next
    // update.
    updateValueFromParent();
}

void PxBar::trackParent(int32_t offsetX, int32_t offsetY) {
    fixedPosition = false;
    // The former offset goes back to the pool before a new one is taken, so repeated calls don't
    // pile up points.
    PxDestroyUtil::put(positionOffset);
    positionOffset = PxPoint::get(offsetX, offsetY);
    // Only a record that holds the member passes the presence test; class instances never do.
    if (parent.isRecord() && parent.asRecord()->has("scrollFactor")) {
        const rt::Dynamic factor = parent.field("scrollFactor");
        scrollFactor->set(factor.field("x").toNumber(), factor.field("y").toNumber());
    }
}

void PxBar::stopTrackingParent(int32_t posX, int32_t posY) {
    // Setting the flag stops update() from overwriting the position given here; the value binding
    // to the parent goes on.
    fixedPosition = true;
    set_x(posX);
    set_y(posY);
}

double PxBar::parentNumber(const char* member) const { return parent.field(member).toNumber(); }

void PxBar::updateValueFromParent() {
    // Without a parent, a variable name or a member value the bar is given 0, which set_value
    // still limits: in the range 10..50 it becomes 10.
    const rt::Dynamic v = parent.isNull() || !parentVariable ? rt::Dynamic() : parent.field(*parentVariable);
    set_value(v.isNull() ? 0 : v.toNumber());
}

void PxBar::setCallbacks(rt::Function onEmpty, rt::Function onFilled, bool kill_) {
    // An empty function leaves the present callback in place, so this method can't clear one. The
    // kill flag is overwritten on each call.
    if (onEmpty) emptyCallback = std::move(onEmpty);
    if (onFilled) filledCallback = std::move(onFilled);
    killOnEmpty = kill_;
}

// ---- images ----

std::string PxBar::colorKey(int32_t color) {
    // Room for "0x", eight digits and the terminating zero. The unsigned cast prints -1 as
    // 0xFFFFFFFF.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(color));
    return text;
}

std::string PxBar::solidKey(const char* part, int32_t color, bool showBorder, int32_t border) const {
    // Gives for example "empty: 100x10:0xFF005100". The border colour joins the key only when a
    // border is shown, so bars that differ just in an unused border colour share one graphic.
    std::string key = std::string(part) + ": " + std::to_string(barWidth) + "x" + std::to_string(barHeight) + ":" +
                      colorKey(color);
    if (showBorder) key += ",border: " + colorKey(border);
    return key;
}

std::string PxBar::gradientKey(const Colors& colors, int32_t chunkSize, int32_t rotation, bool showBorder,
                               int32_t border) const {
    // Names no part, so an empty and a filled side with the same gradient and size share one
    // cached graphic.
    std::string key = "Gradient:" + std::to_string(barWidth) + "x" + std::to_string(barHeight) + ",colors:[";
    for (uint32_t c : colors) key += colorKey(static_cast<int32_t>(c)) + ",";
    key += "],chunkSize: " + std::to_string(chunkSize) + ",rotation: " + std::to_string(rotation);
    if (showBorder) key += ",border: " + colorKey(border);
    return key;
}

PxBar::BitmapDataPtr PxBar::solidBitmap(int32_t color, bool showBorder, int32_t border) const {
    // Null means that no picture can be made; the callers then keep the one they have.
    if (barWidth < 1 || barHeight < 1) return nullptr;
    if (!showBorder) return platform::BitmapData::create(barWidth, barHeight, true, static_cast<uint32_t>(color));
    auto bitmap = platform::BitmapData::create(barWidth, barHeight, true, static_cast<uint32_t>(border));
    // The whole bitmap begins in the border colour and the inside is painted over it: a 100x10 bar
    // gets a 98x8 inside at (1, 1).
    bitmap->fillRect(platform::Rectangle(1, 1, barWidth - 2, barHeight - 2), static_cast<uint32_t>(color));
    return bitmap;
}

PxBar::BitmapDataPtr PxBar::gradientBitmap(const Colors& colors, int32_t chunkSize, int32_t rotation, bool showBorder,
                                           int32_t border) const {
    if (barWidth < 1 || barHeight < 1 || colors.empty()) return nullptr;
    if (!showBorder) return PxGradient::createGradientBitmapData(barWidth, barHeight, colors, chunkSize, rotation);
    auto bitmap = platform::BitmapData::create(barWidth, barHeight, true, static_cast<uint32_t>(border));
    // A bar of 2 pixels or less in either direction has no inside, so only the border colour
    // remains.
    if (barWidth > 2 && barHeight > 2)
        PxGradient::overlayGradientOnBitmapData(*bitmap, barWidth - 2, barHeight - 2, colors, 1, 1, chunkSize, rotation);
    return bitmap;
}

PxImageFramePtr PxBar::cachedFrames(const std::string& key, const std::function<BitmapDataPtr()>& make) const {
    BitmapFrontEnd& cache = PxG::bitmap();
    PxGraphicPtr graphic = cache.get(key);
    // make runs only when the cache has nothing under the key. The key must therefore name
    // everything that alters the pixels, or a bar would get another bar's picture.
    if (!graphic) {
        BitmapDataPtr bitmap = make();
        if (!bitmap) return nullptr;
        graphic = cache.add(bitmap, false, key);
    }
    return graphic ? graphic->get_imageFrame() : nullptr;
}

void PxBar::setEmptyBitmap(BitmapDataPtr bitmap) {
    if (!bitmap) return;
    _emptyBar = std::move(bitmap);
    _emptyBarRect = platform::Rectangle(0, 0, barWidth, barHeight);
    updateEmptyBar();
}

void PxBar::setFilledBitmap(BitmapDataPtr bitmap) {
    if (!bitmap) return;
    _filledBar = std::move(bitmap);
    // Also sets x and y back to 0; updateFilledBar() changes them only for some directions.
    _filledBarRect.setTo(0, 0, barWidth, barHeight);
    updateFilledBar();
}

PxBar& PxBar::createFilledBar(int32_t empty, int32_t fill, bool showBorder, int32_t border) {
    createColoredEmptyBar(empty, showBorder, border);
    return createColoredFilledBar(fill, showBorder, border);
}

void PxBar::showPart(bool filled, const std::string& key, const std::function<BitmapDataPtr()>& make) {
    // Tile mode shares pictures through the cache. The bitmap setters below take a freshly made
    // picture for this bar alone, and destroy() disposes of it.
    if (PxG::renderTile) {
        PxImageFramePtr made = cachedFrames(key, make);
        if (!made) return;
        if (filled)
            set_frontFrames(made);
        else
            set_frames(made);
    } else if (filled) {
        setFilledBitmap(make());
    } else {
        setEmptyBitmap(make());
    }
}

PxBar& PxBar::createColoredEmptyBar(int32_t empty, bool showBorder, int32_t border) {
    // Capturing by reference works because showPart runs the function before it returns and
    // doesn't store it.
    showPart(false, solidKey("empty", empty, showBorder, border), [&] { return solidBitmap(empty, showBorder, border); });
    return *this;
}

PxBar& PxBar::createColoredFilledBar(int32_t fill, bool showBorder, int32_t border) {
    showPart(true, solidKey("filled", fill, showBorder, border), [&] { return solidBitmap(fill, showBorder, border); });
    return *this;
}

PxBar& PxBar::createGradientBar(const Colors& empty, const Colors& fill, int32_t chunkSize, int32_t rotation,
                                bool showBorder, int32_t border) {
    createGradientEmptyBar(empty, chunkSize, rotation, showBorder, border);
    return createGradientFilledBar(fill, chunkSize, rotation, showBorder, border);
}

PxBar& PxBar::createGradientEmptyBar(const Colors& empty, int32_t chunkSize, int32_t rotation, bool showBorder,
                                     int32_t border) {
    showPart(false, gradientKey(empty, chunkSize, rotation, showBorder, border),
             [&] { return gradientBitmap(empty, chunkSize, rotation, showBorder, border); });
    return *this;
}

PxBar& PxBar::createGradientFilledBar(const Colors& fill, int32_t chunkSize, int32_t rotation, bool showBorder,
                                      int32_t border) {
    showPart(true, gradientKey(fill, chunkSize, rotation, showBorder, border),
             [&] { return gradientBitmap(fill, chunkSize, rotation, showBorder, border); });
    return *this;
}

PxBar& PxBar::createImageBar(const PxGraphicAsset& empty, const PxGraphicAsset& fill, int32_t emptyBackground,
                             int32_t fillBackground) {
    // The empty picture goes first: in blit mode it sets the bar's size, which the filled side
    // then uses for its rectangle and for pxPerPercent.
    createImageEmptyBar(empty, emptyBackground);
    return createImageFilledBar(fill, fillBackground);
}

void PxBar::ensureOwnPixels() {
    // The redraw methods copy into the sprite's pixels, so these must match the bar's size. A
    // fitting graphic is kept; otherwise a blank one replaces it.
    if (!graphic || !frame || !frame->sourceSize || frame->sourceSize->x != barWidth ||
        frame->sourceSize->y != barHeight)
        makeGraphic(barWidth, barHeight, 0x00000000, true);
}

PxBar& PxBar::createImageEmptyBar(const PxGraphicAsset& empty, int32_t emptyBackground) {
    // A null asset, or one the cache can't provide, falls back to a plain bar in the background
    // colour.
    if (empty.isNull()) return createColoredEmptyBar(emptyBackground);
    PxGraphicPtr g = PxG::bitmap().add(empty);
    if (!g) return createColoredEmptyBar(emptyBackground);
    if (PxG::renderTile) {
        set_frames(g->get_imageFrame());
        return *this;
    }
    if (!g->bitmap) return *this;
    // destroy() disposes of _emptyBar, so the bar works on a clone and leaves the cached graphic's
    // bitmap intact.
    _emptyBar = g->bitmap->clone();
    // The bar takes over the picture's size. This must happen before the rectangle and the pixels
    // are made from it.
    barWidth = _emptyBar->width();
    barHeight = _emptyBar->height();
    _emptyBarRect = platform::Rectangle(0, 0, barWidth, barHeight);
    ensureOwnPixels();
    updateEmptyBar();
    return *this;
}

PxBar& PxBar::createImageFilledBar(const PxGraphicAsset& fill, int32_t fillBackground) {
    if (fill.isNull()) return createColoredFilledBar(fillBackground);
    PxGraphicPtr g = PxG::bitmap().add(fill);
    if (!g) return createColoredFilledBar(fillBackground);
    if (PxG::renderTile) {
        set_frontFrames(g->get_imageFrame());
        return *this;
    }
    if (!g->bitmap) return *this;
    _filledBar = g->bitmap->clone();
    // Uses the size of the bar, not that of the fill picture.
    _filledBarRect.setTo(0, 0, barWidth, barHeight);
    ensureOwnPixels();
    // The size may have changed with the empty picture: with _maxPercent at 100, going from 100 to
    // 200 pixels wide raises this from 1 to 2.
    pxPerPercent = double(_fillHorizontal ? barWidth : barHeight) / _maxPercent;
    updateFilledBar();
    return *this;
}

PxImageFramePtr PxBar::get_frontFrames() const { return PxG::renderTile ? frontFrames : nullptr; }

PxImageFramePtr PxBar::set_frontFrames(PxImageFramePtr collection) {
    if (PxG::renderTile) {
        // The collection holds its graphic weakly; the bar keeps it in use while it shows it.
        GraphicPtr next = collection ? collection->get_parent() : nullptr;
        // Counts the new graphic up before the old one down. When both are the same with a count
        // of 1, it goes 1, 2, 1 and never touches 0.
        if (next) next->set_useCount(next->get_useCount() + 1);
        if (_frontGraphic) _frontGraphic->set_useCount(_frontGraphic->get_useCount() - 1);
        _frontGraphic = std::move(next);
        frontFrames = collection;
        FramePtr first = collection ? collection->get_frame() : nullptr;
        // A copy, because updateFilledBar() passes _frontFrame to clipTo() along with the
        // collection's frame, which has to stay whole as the source.
        _frontFrame = first ? first->copyTo(_frontFrame) : nullptr;
    } else if (collection && collection->get_frame()) {
        // Outside tile mode the frame is painted to a bitmap and becomes the filled picture; a
        // null collection is ignored there, while in tile mode it clears the front.
        createImageFilledBar(collection->get_frame()->paint());
    }
    return collection;
}

PxImageFramePtr PxBar::get_backFrames() const {
    if (!PxG::renderTile) return nullptr;
    // Gives null when the sprite's frames are of another collection type.
    return std::dynamic_pointer_cast<PxImageFrame>(frames);
}

PxImageFramePtr PxBar::set_backFrames(PxImageFramePtr collection) {
    if (PxG::renderTile)
        set_frames(collection);
    else if (collection && collection->get_frame())
        createImageEmptyBar(collection->get_frame()->paint());
    return collection;
}

// ---- redrawing ----

void PxBar::updateBar() {
    // The empty picture covers the whole bar and wipes the former fill. It has to come first, or a
    // falling value would leave old fill pixels behind.
    updateEmptyBar();
    updateFilledBar();
}

void PxBar::updateEmptyBar() {
    if (!PxG::renderBlit || !_emptyBar || !_emptyBarRect || !_zeroOffset) return;
    if (BitmapDataPtr pixels = get_pixels()) pixels->copyPixels(*_emptyBar, *_emptyBarRect, *_zeroOffset);
    dirty = true;
}

void PxBar::updateFilledBar() {
    // Begins with the full size in both directions; only the side along the fill is shortened
    // further down.
    _filledBarRect.width = barWidth;
    _filledBarRect.height = barHeight;
    const double fraction = (value - min) / range;
    const double percent = fraction * _maxPercent;
    const double maxScale = _fillHorizontal ? barWidth : barHeight;
    // The fill grows in whole steps. A bar 100 wide with 10 divisions has steps of 10, so a
    // fraction of 0.37 gives 3.7, cut to 3 steps, or 30 pixels.
    const double step = maxScale / numDivisions;
    // A bar without length has no steps to count (0 / 0 would be NaN).
    const double filled = step > 0 ? roundHalfUp(trunc0(fraction * maxScale / step) * step) : 0;
    if (_fillHorizontal)
        _filledBarRect.width = trunc0(filled);
    else
        _filledBarRect.height = trunc0(filled);

    // At 0 percent nothing is copied or clipped, so the empty picture shows alone; draw() skips
    // the front frame in that case as well.
    if (percent > 0) {
        switch (fillDirection) {
            case PxBarFillDirection::LEFT_TO_RIGHT:
            case PxBarFillDirection::TOP_TO_BOTTOM: break;
            case PxBarFillDirection::RIGHT_TO_LEFT:
                // Rectangle and point move together, so each part of the fill picture lands at its
                // own place: 30 of 100 pixels begin at x = 70.
                _filledBarRect.x = _filledBarPoint.x = barWidth - _filledBarRect.width;
                break;
            case PxBarFillDirection::BOTTOM_TO_TOP:
                _filledBarRect.y = _filledBarPoint.y = barHeight - _filledBarRect.height;
                break;
            case PxBarFillDirection::HORIZONTAL_INSIDE_OUT:
                // Centres the fill so that it grows to both sides: 30 of 100 pixels begin at 35.
                _filledBarRect.x = _filledBarPoint.x = trunc0(barWidth * 0.5 - _filledBarRect.width * 0.5);
                break;
            case PxBarFillDirection::HORIZONTAL_OUTSIDE_IN:
                // The block shrinks as the value rises: with 30 of 100 filled it is 70 wide and
                // placed at 15. Only the target point is centred; the rectangle's x isn't set
                // here.
                _filledBarRect.width = trunc0(maxScale - filled);
                _filledBarPoint.x = trunc0((barWidth - _filledBarRect.width) * 0.5);
                break;
            case PxBarFillDirection::VERTICAL_INSIDE_OUT:
                // The vertical form of the centred fill: 4 of 10 pixels begin at y = 3.
                _filledBarRect.y = _filledBarPoint.y = trunc0(barHeight * 0.5 - _filledBarRect.height * 0.5);
                break;
            case PxBarFillDirection::VERTICAL_OUTSIDE_IN:
                // As in the horizontal case, what is left of the height is placed in the middle: 4
                // of 10 filled gives a block of 6 at y = 2.
                _filledBarRect.height = trunc0(maxScale - filled);
                _filledBarPoint.y = trunc0((barHeight - _filledBarRect.height) * 0.5);
                break;
        }
        if (PxG::renderBlit) {
            BitmapDataPtr pixels = get_pixels();
            if (pixels && _filledBar)
                pixels->copyPixels(*_filledBar, _filledBarRect, _filledBarPoint, nullptr, nullptr, true);
        } else if (frontFrames && _filledPxRect) {
            // Whole pixels keep the clip free of fractional edges.
            _filledPxRect->copyFromFlash(_filledBarRect).round();
            FramePtr source = frontFrames->get_frame();
            // Below one whole percent the old clip stays as it is; get_percent() rounds down to 0
            // then, so draw() doesn't show it.
            if (source && trunc0(percent) > 0) _frontFrame = source->clipTo(_filledPxRect, _frontFrame);
        }
    }
    if (PxG::renderBlit) dirty = true;
}

// ---- life cycle ----

void PxBar::update(double elapsed) {
    // A member outside the range never equals the limited value, so it is set again on each
    // update, and a callback for that limit runs each time.
    if (!parent.isNull()) {
        const rt::Dynamic v = parentVariable ? parent.field(*parentVariable) : rt::Dynamic();
        // NaN differs from everything, so a NaN member is read again each time.
        if (v.isNull() || !(v.toNumber() == value)) updateValueFromParent();
        // Following needs the offset; a by-name write can clear the flag without one.
        if (!fixedPosition && positionOffset) {
            // Set before the base update, so the sprite's own step begins from the followed
            // position.
            set_x(parentNumber("x") + positionOffset->x);
            set_y(parentNumber("y") + positionOffset->y);
        }
    }
    PxSprite::update(elapsed);
}

void PxBar::draw() {
    // Draws the empty part first; the code below then lays the filled part over it in tile mode.
    PxSprite::draw();
    if (!PxG::renderTile || alpha == 0 || !(get_percent() > 0) || !_frontFrame ||
        _frontFrame->type == PxFrameType::EMPTY || !scale)
        return;
    const PxCameraList& cams = _cameras ? _cameras : defaultCameras();
    if (!cams) return;
    for (const PxCameraPtr& camera : *cams) {
        // Each camera is checked by itself, because the screen position computed below differs
        // between cameras.
        if (!camera || !camera->visible || !camera->exists || !isOnScreen(camera)) continue;
        getScreenPosition(_point, camera)->subtract(offset->x, offset->y);
        _frontFrame->prepareMatrix(_matrix, PxFrameAngle::ANGLE_0, flipX, flipY);
        // Moves the origin to (0, 0) so that scaling and rotation work around it; it is added back
        // to the point further down. With origin x 50 and scale 2, a frame 100 wide spans from -50
        // to 150 around the bar's x.
        _matrix.translate(-origin->x, -origin->y);
        _matrix.scale(scale->x, scale->y);
        if (angle != 0) {
            // Refreshes the sine and cosine before they are used; an unrotated bar skips both
            // steps.
            updateTrig();
            _matrix.rotateWithTrig(_cosAngle, _sinAngle);
        }
        _point->add(origin->x, origin->y);
        // Rounding down must happen before the matrix takes the point over.
        if (isPixelPerfectRender(camera)) _point->floor();
        _matrix.translate(_point->x, _point->y);
        camera->drawPixels(_frontFrame.get(), nullptr, _matrix, colorTransform.get(), blend, antialiasing, shader);
    }
}

PxBar::BitmapDataPtr PxBar::set_pixels(BitmapDataPtr pixels) {
    // In tile mode the pixels belong to graphics that other bars may share through the cache, so
    // the call changes nothing and hands the argument back.
    if (PxG::renderTile) return pixels;
    return PxSprite::set_pixels(std::move(pixels));
}

void PxBar::destroy() {
    positionOffset = PxDestroyUtil::put(positionOffset);
    // Each mode releases the helpers that it uses itself: the clip rectangle here, the bitmaps in
    // the other branch.
    if (PxG::renderTile) {
        _frontFrame = nullptr;
        _filledPxRect = PxDestroyUtil::put(_filledPxRect);
    } else {
        _emptyBarRect.reset();
        _zeroOffset.reset();
        _emptyBar = PxDestroyUtil::dispose(_emptyBar);
        _filledBar = PxDestroyUtil::dispose(_filledBar);
    }
    // Gives back the use that set_frontFrames() counted, so the graphic isn't held for a bar that
    // is gone.
    if (_frontGraphic) _frontGraphic->set_useCount(_frontGraphic->get_useCount() - 1);
    _frontGraphic = nullptr;
    frontFrames = nullptr;
    // The parent and the callbacks may hold references to other objects, even back to this bar;
    // clearing them lets those go.
    parent = rt::Dynamic();
    emptyCallback = rt::Function();
    filledCallback = rt::Function();
    PxSprite::destroy();
}

std::string PxBar::toString() const {
    return PxStringUtil::getDebugString({LabelValuePair::weak("min", min), LabelValuePair::weak("max", max),
                                         LabelValuePair::weak("range", range), LabelValuePair::weak("%", pct),
                                         LabelValuePair::weak("px/%", pxPerPercent),
                                         LabelValuePair::weak("value", value)});
}

namespace {
// Needs a bar that a shared pointer already owns, so it can't serve inside the constructor.
rt::Dynamic selfOf(PxBar& b) { return rt::Dynamic(b.shared_from_this()); }
}  // namespace

PxBar::Args PxBar::Args::from(std::span<const rt::Dynamic> a) {
    using PxFactoryArgs::argOr;
    // Positions follow the constructor's parameters. An empty list makes a bar of 100 by 10 at (0,
    // 0), filled from left to right, with range 0..100 and no border.
    return {argOr<double>(a, 0, 0), argOr<double>(a, 1, 0),
            argOr<PxBarFillDirection>(a, 2, PxBarFillDirection::LEFT_TO_RIGHT), argOr<int32_t>(a, 3, 100),
            argOr<int32_t>(a, 4, 10), a.size() > 5 ? a[5] : rt::Dynamic(), argOr<std::string>(a, 6, ""),
            argOr<double>(a, 7, 0), argOr<double>(a, 8, 100), argOr<bool>(a, 9, false)};
}

RT_REGISTER_CLASS(PxBar)

void PxBar::describe(rt::ClassBuilder<PxBar>& c) {
    c.name("engine.ui.PxBar").parent<PxSprite>();
    c.factory(Args::names(), [](std::span<const rt::Dynamic> a) { return Args::from(a).make<PxBar>(); });
    c.field("fixedPosition", &PxBar::fixedPosition);
    c.field("pxPerPercent", &PxBar::pxPerPercent);
    c.field("positionOffset", &PxBar::positionOffset);
    c.field("killOnEmpty", &PxBar::killOnEmpty);
    // Writes by name go through set_value, with its limits, callbacks and redraw.
    c.property("value", &PxBar::value, &PxBar::set_value);
    // Plain fields: writing them by name neither redraws nor updates the other two. Only setRange
    // keeps min, max, range and pct in step.
    c.field("min", &PxBar::min);
    c.field("max", &PxBar::max);
    c.field("range", &PxBar::range);
    c.field("pct", &PxBar::pct);
    c.property("numDivisions", &PxBar::numDivisions, &PxBar::set_numDivisions);
    c.field("emptyCallback", &PxBar::emptyCallback);
    c.field("filledCallback", &PxBar::filledCallback);
    c.field("parent", &PxBar::parent);
    c.field("parentVariable", &PxBar::parentVariable);
    c.field("barWidth", &PxBar::barWidth);
    c.field("barHeight", &PxBar::barHeight);
    c.property("percent", &PxBar::get_percent, &PxBar::set_percent);
    c.property("frontFrames", &PxBar::get_frontFrames, &PxBar::set_frontFrames);
    c.property("backFrames", &PxBar::get_backFrames, &PxBar::set_backFrames);
    c.property("fillDirection", &PxBar::fillDirection, &PxBar::set_fillDirection);
    c.field("_fillHorizontal", &PxBar::_fillHorizontal);
    c.field("_frontFrame", &PxBar::_frontFrame);
    c.field("_filledPxRect", &PxBar::_filledPxRect);
    c.field("_maxPercent", &PxBar::_maxPercent);
    c.method("setRange", &PxBar::setRange);
    c.method("set_value", &PxBar::set_value);
    c.method("get_value", &PxBar::get_value);
    c.method("get_percent", &PxBar::get_percent);
    c.method("set_percent", &PxBar::set_percent);
    c.method("set_numDivisions", &PxBar::set_numDivisions);
    c.method("set_fillDirection", &PxBar::set_fillDirection);
    c.method("get_frontFrames", &PxBar::get_frontFrames);
    c.method("set_frontFrames", &PxBar::set_frontFrames);
    c.method("get_backFrames", &PxBar::get_backFrames);
    c.method("set_backFrames", &PxBar::set_backFrames);
    // The list holds defaults for the trailing parameters: no tracking and offsets of 0.
    c.method("setParent", &PxBar::setParent, {false, 0, 0});
    c.method("trackParent", &PxBar::trackParent);
    c.method("stopTrackingParent", &PxBar::stopTrackingParent);
    c.method("updateValueFromParent", &PxBar::updateValueFromParent);
    c.method("setCallbacks", &PxBar::setCallbacks, {false});
    // The image makers answer the bar by name, for chaining.
    c.method("createFilledBar", [](PxBar& b, int32_t e, int32_t f, std::optional<bool> sb, std::optional<int32_t> bc) {
        // Left-out arguments mean no border, with white as the border colour should one be shown.
        b.createFilledBar(e, f, sb.value_or(false), bc.value_or(kWhite));
        return selfOf(b);
    });
    c.method("createColoredEmptyBar", [](PxBar& b, int32_t e, std::optional<bool> sb, std::optional<int32_t> bc) {
        b.createColoredEmptyBar(e, sb.value_or(false), bc.value_or(kWhite));
        return selfOf(b);
    });
    c.method("createColoredFilledBar", [](PxBar& b, int32_t f, std::optional<bool> sb, std::optional<int32_t> bc) {
        b.createColoredFilledBar(f, sb.value_or(false), bc.value_or(kWhite));
        return selfOf(b);
    });
    c.method("createGradientBar", [](PxBar& b, Colors e, Colors f, std::optional<int32_t> chunk,
                                     std::optional<int32_t> rot, std::optional<bool> sb, std::optional<int32_t> bc) {
        // The gradient makers use a chunk size of 1 and a rotation of 180 when these are left out.
        b.createGradientBar(e, f, chunk.value_or(1), rot.value_or(180), sb.value_or(false), bc.value_or(kWhite));
        return selfOf(b);
    });
    c.method("createGradientEmptyBar", [](PxBar& b, Colors e, std::optional<int32_t> chunk, std::optional<int32_t> rot,
                                          std::optional<bool> sb, std::optional<int32_t> bc) {
        b.createGradientEmptyBar(e, chunk.value_or(1), rot.value_or(180), sb.value_or(false), bc.value_or(kWhite));
        return selfOf(b);
    });
    c.method("createGradientFilledBar", [](PxBar& b, Colors f, std::optional<int32_t> chunk, std::optional<int32_t> rot,
                                           std::optional<bool> sb, std::optional<int32_t> bc) {
        b.createGradientFilledBar(f, chunk.value_or(1), rot.value_or(180), sb.value_or(false), bc.value_or(kWhite));
        return selfOf(b);
    });
    c.method("createImageBar", [](PxBar& b, rt::Dynamic e, rt::Dynamic f, std::optional<int32_t> eb,
                                  std::optional<int32_t> fb) {
        // The two colours matter only when an asset is null or can't be loaded, as the image
        // makers then draw a plain bar.
        b.createImageBar(PxGraphicAsset::fromDynamic(e), PxGraphicAsset::fromDynamic(f),
                         eb.value_or(static_cast<int32_t>(0xFF000000u)), fb.value_or(static_cast<int32_t>(0xFF00FF00u)));
        return selfOf(b);
    });
    c.method("createImageEmptyBar", [](PxBar& b, rt::Dynamic e, std::optional<int32_t> eb) {
        b.createImageEmptyBar(PxGraphicAsset::fromDynamic(e), eb.value_or(static_cast<int32_t>(0xFF000000u)));
        return selfOf(b);
    });
    c.method("createImageFilledBar", [](PxBar& b, rt::Dynamic f, std::optional<int32_t> fb) {
        b.createImageFilledBar(PxGraphicAsset::fromDynamic(f), fb.value_or(static_cast<int32_t>(0xFF00FF00u)));
        return selfOf(b);
    });
    c.method("updateBar", &PxBar::updateBar);
    c.method("updateEmptyBar", &PxBar::updateEmptyBar);
    c.method("updateFilledBar", &PxBar::updateFilledBar);
    c.method("update", &PxBar::update);
    c.method("draw", &PxBar::draw);
    c.method("destroy", &PxBar::destroy);
    c.method("toString", &PxBar::toString);
}
