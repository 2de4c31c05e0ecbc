// The camera: its view (position, size, zoom, scroll bounds), following a target, its screen
// effects (flash, fade, shake) and its reflection. Its draw stack is in PxCameraDraw.cpp.
#include "engine/PxCamera.h"

#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/tile/PxDrawQuadsItem.h"
#include "engine/graphics/tile/PxDrawTrianglesItem.h"
#include "engine/graphics/tile/PxGraphicsShader.h"
#include "engine/util/PxColorTransformUtil.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/geom/ColorTransform.h"

#include <algorithm>

namespace {

// Sprite targets lead; the sprite class is found by name so the camera needs no sprite header.
bool isSprite(const PxObject& o) {
    // Climbs from the object's own class through its parents, so subclasses of the sprite class
    // count as well. The text must match the registered name exactly.
    for (const rt::ClassInfo* c = o.classInfo(); c; c = c->parent())
        if (c->name() == "engine.PxSprite") return true;
    return false;
}

// A missing limit leaves that side open. The upper limit is applied last and wins when the two
// cross: with lo = 0 and hi = -280, any v gives -280.
double bound(double v, const std::optional<double>& lo, const std::optional<double>& hi) {
    if (lo) v = std::max(v, *lo);
    if (hi) v = std::min(v, *hi);
    return v;
}

} // namespace

// A camera made with Zoom 0 takes this value, and the view offsets divide by the scale, so it has
// to be set to something else before such a camera is built.
double PxCamera::defaultZoom = 0;
std::shared_ptr<PxDrawBaseItem> PxCamera::_storageTilesHead;
std::shared_ptr<PxDrawBaseItem> PxCamera::_storageTrianglesHead;

// One scale shared by all cameras. Writing to it updates none of them; each picks it up when its
// scale and offsets are next worked out, as in onResize().
PxPoint& PxCamera::stageScale() {
    static const PxPointPtr s = std::make_shared<PxPoint>(1, 1);
    return *s;
}

PxCameraList& PxCamera::get_defaultCameras() { return PxBasic::defaultCameras(); }
PxCameraList PxCamera::set_defaultCameras(PxCameraList value) { return PxBasic::defaultCameras() = std::move(value); }

// Taken from the pool once and kept for the whole run.
PxPoint& PxCamera::renderPoint() {
    static const PxPointPtr p = PxPoint::get(0, 0);
    return *p;
}
PxRect& PxCamera::renderRect() {
    static const PxRectPtr r = PxRect::get(0, 0, 0, 0);
    return *r;
}
std::vector<double>& PxCamera::drawVertices() {
    static std::vector<double> v;
    return v;
}
const std::shared_ptr<platform::Sprite>& PxCamera::trianglesSprite() {
    static const auto s = std::make_shared<platform::Sprite>();
    return s;
}

// Builds a small display tree: flashSprite carries position and rotation, _scrollRect inside it
// clips, and the innermost child holds the picture, a bitmap in blit mode and a canvas sprite
// otherwise.
PxCamera::PxCamera(int32_t X, int32_t Y, int32_t Width, int32_t Height, double Zoom)
    : targetOffset(PxPoint::get(0, 0)),
      followLerp(60.0 / updateFramerate),
      scroll(PxPoint::get(0, 0)),
      flashSprite(std::make_shared<platform::Sprite>()),
      followLead(PxPoint::get(0, 0)),
      _flashOffset(PxPoint::get(0, 0)),
      _scrollTarget(PxPoint::get(0, 0)),
      _point(PxPoint::get(0, 0)),
      _scrollRect(std::make_shared<platform::Sprite>()),
      _bounds(PxRect::get(0, 0, 0, 0)) {
    bgColor = frontEndBgColor ? frontEndBgColor() : 0xFF000000;
    set_x(X);
    set_y(Y);
    // Zero or a negative size means the size of the game. The setter itself ignores such values,
    // so the fallback has to be chosen here.
    set_width(Width <= 0 ? PxG::width : Width);
    set_height(Height <= 0 ? PxG::height : Height);
    _flashRect = platform::Rectangle(0, 0, width, height);
    flashSprite->addChild(_scrollRect);
    // updateScrollRect() does nothing while no rectangle is set, so an empty one goes in first and
    // gets its real size below.
    _scrollRect->setScrollRect(platform::Rectangle());
    pixelPerfectRender = PxG::renderBlit;
    if (PxG::renderBlit) {
        buffer = platform::BitmapData::create(width, height, true, 0);
        _flashBitmap = platform::Bitmap::create(buffer);
        _flashBitmap->setSmoothing(false);
        _scrollRect->addChild(_flashBitmap);
        _fill = platform::BitmapData::create(width, height, true, 0);
    } else {
        canvas = std::make_shared<platform::Sprite>();
        _scrollRect->addChild(canvas);
    }
    set_color(0xFFFFFFFF);
    // initialZoom is the reference for later zooming: offsets and the clip size are measured
    // against it, so it is settled before setScale() runs.
    initialZoom = Zoom == 0 ? defaultZoom : Zoom;
    zoom = initialZoom;
    // The size setters above ran before the zoom was known. From here on everything derived from
    // it is worked out again.
    setScale(zoom, zoom);
    updateScrollRect();
    updateFlashOffset();
    updateFlashSpritePosition();
    updateInternalSpritePositions();
    bgColor = frontEndBgColor ? frontEndBgColor() : 0xFF000000;
}

// destroy() returns the items to the free lists; a camera dropped without it frees its own
// (the class-wide lists may already be gone at exit).
PxCamera::~PxCamera() = default;

// ---------------------------------------------------------------- life

void PxCamera::destroy() {
    // Children are unhooked only from the parent they are expected under. Afterwards scroll is
    // null, and updateScroll() reads it unconditionally, so update() must not be called on a
    // destroyed camera.
    if (flashSprite && _scrollRect && _scrollRect->parent() == flashSprite.get()) flashSprite->removeChild(_scrollRect.get());
    // The flag must still have the value it had in the constructor, because it decides which of
    // the two surfaces is taken apart.
    if (PxG::renderBlit) {
        if (_scrollRect && _flashBitmap && _flashBitmap->parent() == _scrollRect.get())
            _scrollRect->removeChild(_flashBitmap.get());
        buffer = nullptr;
        _flashBitmap = nullptr;
        if (_fill) _fill->dispose();
        _fill = nullptr;
    } else {
        if (_scrollRect && canvas && canvas->parent() == _scrollRect.get()) _scrollRect->removeChild(canvas.get());
        if (canvas) {
            while (canvas->numChildren() > 0) canvas->removeChildAt(0);
            canvas = nullptr;
        }
        if (_headOfDrawStack) clearDrawStack();
        _blitMatrix.identity();
        _helperMatrix.identity();
        _helperPoint = platform::Point();
    }
    _bounds = nullptr;
    // Both points go back to the pool. Clearing the pointers keeps a second destroy() from putting
    // them back twice.
    for (PxPointPtr* p : {&scroll, &targetOffset}) {
        if (*p) (*p)->put();
        *p = nullptr;
    }
    if (deadzone) deadzone->put();
    deadzone = nullptr;
    target = nullptr;
    flashSprite = nullptr;
    _scrollRect = nullptr;
    _flashRect = platform::Rectangle();
    _flashPoint = platform::Point();
    _fxFlashComplete = {};
    _fxFadeComplete = {};
    _fxShakeComplete = {};
    PxBasic::destroy();
}

// Following comes before updateScroll(), so the scroll bounds have the last word over the target.
void PxCamera::update(double elapsed) {
    if (target) updateFollow();
    updateScroll();
    updateFlash(elapsed);
    updateFade(elapsed);
    // Undoes the previous update's shake offset before a new one is drawn.
    updateFlashSpritePosition();
    updateShake(elapsed);
}

bool PxCamera::set_visible(bool value) {
    if (flashSprite) flashSprite->setVisible(value);
    return visible = value;
}

// The scale stays the same, but setScale() reads stageScale() afresh. flashSprite itself moves to
// its new place at the next update().
void PxCamera::onResize() {
    updateFlashOffset();
    setScale(scaleX, scaleY);
}

// ---------------------------------------------------------------- geometry

double PxCamera::set_x(double v) {
    x = v;
    updateFlashSpritePosition();
    return x;
}

double PxCamera::set_y(double v) {
    y = v;
    updateFlashSpritePosition();
    return y;
}

void PxCamera::setPosition(double X, double Y) {
    set_x(X);
    set_y(Y);
}

// Values of zero or less, or equal to the current width, change nothing, though the argument is
// still returned. The listener is called last, when the derived values are up to date. In blit
// mode the pixel buffer keeps its old size until checkResize().
int32_t PxCamera::set_width(int32_t v) {
    if (v > 0 && v != width) {
        width = v;
        calcOffsetX();
        updateFlashOffset();
        updateScrollRect();
        updateInternalSpritePositions();
        if (cameraResized) cameraResized(*this);
    }
    return v;
}

int32_t PxCamera::set_height(int32_t v) {
    if (v > 0 && v != height) {
        height = v;
        calcOffsetY();
        updateFlashOffset();
        updateScrollRect();
        updateInternalSpritePositions();
        if (cameraResized) cameraResized(*this);
    }
    return v;
}

// When both sides change, cameraResized fires twice, the first time with the new width and the old
// height.
void PxCamera::setSize(int32_t Width, int32_t Height) {
    set_width(Width);
    set_height(Height);
}

// Zero stands for the default zoom, as in the constructor.
double PxCamera::set_zoom(double z) {
    zoom = z == 0 ? defaultZoom : z;
    setScale(zoom, zoom);
    return zoom;
}

void PxCamera::setScale(double X, double Y) {
    const PxPoint& s = stageScale();
    scaleX = X;
    scaleY = Y;
    totalScaleX = scaleX * s.x;
    totalScaleY = scaleY * s.y;
    if (PxG::renderBlit) {
        updateBlitMatrix();
        if (_flashBitmap) {
            // When zoomed out, the drawing is already shrunk into the buffer by the blit matrix,
            // so the bitmap stays at the initial zoom. Otherwise the bitmap carries the whole
            // scale; doing both would apply the zoom twice.
            _flashBitmap->setScaleX(_useBlitMatrix ? initialZoom * s.x : totalScaleX);
            _flashBitmap->setScaleY(_useBlitMatrix ? initialZoom * s.y : totalScaleY);
        }
    }
    calcOffsetX();
    calcOffsetY();
    updateScrollRect();
    updateInternalSpritePositions();
    if (cameraResized) cameraResized(*this);
}

// Finds the strip that zooming hides on each side. Width 1280 at scale 2 from an initial zoom of 1
// gives an offset of 320, a right edge of 960 and a view 640 wide. At scale 0.5 the offset is -640
// and the view grows to 2560. The scale must not be 0.
void PxCamera::calcOffsetX() {
    viewOffsetX = 0.5 * width * (scaleX - initialZoom) / scaleX;
    viewOffsetWidth = width - viewOffsetX;
    viewWidth = width - 2 * viewOffsetX;
}

// The vertical counterpart: height 720 at scale 2 gives 180, 540 and a view 360 high.
void PxCamera::calcOffsetY() {
    viewOffsetY = 0.5 * height * (scaleY - initialZoom) / scaleY;
    viewOffsetHeight = height - viewOffsetY;
    viewHeight = height - 2 * viewOffsetY;
}

// Half the camera's size on the stage, taken at the initial zoom, so zooming leaves the camera's
// centre where it is.
void PxCamera::updateFlashOffset() {
    if (!_flashOffset) return;
    const PxPoint& s = stageScale();
    _flashOffset->x = width * 0.5 * s.x * initialZoom;
    _flashOffset->y = height * 0.5 * s.y * initialZoom;
}

// Puts flashSprite's origin at the camera's centre, which makes set_angle() turn the picture about
// its middle. The position is set outright, not added to, so any shake offset disappears.
void PxCamera::updateFlashSpritePosition() {
    if (!flashSprite || !_flashOffset) return;
    const PxPoint& s = stageScale();
    flashSprite->setX(x * s.x + _flashOffset->x);
    flashSprite->setY(y * s.y + _flashOffset->y);
}

// The clip area uses the initial zoom, so zooming in enlarges the picture and not the camera's
// window. Moving it back by half its size cancels the centring of flashSprite: 640 - 640 puts the
// left edge of a 1280 wide camera at 0.
void PxCamera::updateScrollRect() {
    if (!_scrollRect || !_scrollRect->scrollRect()) return;
    const PxPoint& s = stageScale();
    platform::Rectangle r = *_scrollRect->scrollRect();
    r.x = 0;
    r.y = 0;
    r.width = width * initialZoom * s.x;
    r.height = height * initialZoom * s.y;
    _scrollRect->setScrollRect(r);
    _scrollRect->setX(-0.5 * r.width);
    _scrollRect->setY(-0.5 * r.height);
}

void PxCamera::updateInternalSpritePositions() {
    if (PxG::renderBlit) {
        if (_flashBitmap) {
            _flashBitmap->setX(0);
            _flashBitmap->setY(0);
        }
        return;
    }
    if (!canvas) return;
    const PxPoint& s = stageScale();
    // The shift keeps the centre still while the canvas scales. At width 1280, scale 2 and initial
    // zoom 1 it is -640, so the point at 640 lands on 640 * 2 - 640 = 640 again.
    canvas->setX(-0.5 * width * (scaleX - initialZoom) * s.x);
    canvas->setY(-0.5 * height * (scaleY - initialZoom) * s.y);
    canvas->setScaleX(totalScaleX);
    canvas->setScaleY(totalScaleY);
}

void PxCamera::updateBlitMatrix() {
    _blitMatrix.identity();
    _blitMatrix.translate(-viewOffsetX, -viewOffsetY);
    _blitMatrix.scale(scaleX, scaleY);
    // The matrix is needed only below the initial zoom, where the view is larger than the buffer.
    // One axis below is enough to turn it on for both.
    _useBlitMatrix = scaleX < initialZoom || scaleY < initialZoom;
}

// The surface that carries alpha and colour in the current mode. It is null once the camera has
// been destroyed, so callers test it.
platform::DisplayObject* PxCamera::tintTarget() const {
    return PxG::renderBlit ? static_cast<platform::DisplayObject*>(_flashBitmap.get()) : canvas.get();
}

double PxCamera::set_angle(double a) {
    angle = a;
    if (flashSprite) flashSprite->setRotation(a);
    return a;
}

double PxCamera::set_alpha(double a) {
    alpha = std::clamp(a, 0.0, 1.0);
    if (auto* t = tintTarget()) t->setAlpha(a);
    return a;
}

// Changes the three colour multipliers in a copy of the current transform, so its other parts
// survive. The top byte is ignored: 0xFF8000 gives 1, about 0.502, and 0.
uint32_t PxCamera::set_color(uint32_t c) {
    color = c;
    if (auto* t = tintTarget()) {
        platform::ColorTransform ct = t->colorTransform();
        ct.redMultiplier = ((c >> 16) & 0xFF) / 255.0;
        ct.greenMultiplier = ((c >> 8) & 0xFF) / 255.0;
        ct.blueMultiplier = (c & 0xFF) / 255.0;
        t->setColorTransform(ct);
    }
    return c;
}

bool PxCamera::set_antialiasing(bool b) {
    antialiasing = b;
    if (PxG::renderBlit && _flashBitmap) _flashBitmap->setSmoothing(b);
    return b;
}

// Fills the rectangle passed in, or one from the pool when it is null. The result leaves scroll
// out: at double zoom a 1280 wide camera gives x = 320 and width 640.
PxRectPtr PxCamera::getViewRect(PxRectPtr rect) const {
    if (!rect) rect = PxRect::get();
    rect->set(viewOffsetX, viewOffsetY, viewOffsetWidth - viewOffsetX, viewOffsetHeight - viewOffsetY);
    return rect;
}

// ---------------------------------------------------------------- scroll and follow

void PxCamera::setScrollBounds(std::optional<double> MinX, std::optional<double> MaxX, std::optional<double> MinY,
                               std::optional<double> MaxY) {
    // An empty bound leaves that side open. updateScroll() follows at once, so a scroll outside
    // the new limits is corrected without waiting for update().
    minScrollX = MinX;
    maxScrollX = MaxX;
    minScrollY = MinY;
    maxScrollY = MaxY;
    updateScroll();
}

void PxCamera::setScrollBoundsRect(double X, double Y, double Width, double Height, bool UpdateWorld) {
    // World bounds change only on request. The size becomes far edges below, since scroll bounds
    // are stored as minimum and maximum.
    if (UpdateWorld && PxG::worldBounds) PxG::worldBounds->set(X, Y, Width, Height);
    setScrollBounds(X, X + Width, Y, Y + Height);
}

// Zoom hides part of the view on each side, so the limits widen by that much to let the visible
// edge reach the bound. With width 1280, z = 2 and bounds 0 to 2000, hideX is 320 and scroll.x may
// run from -320 to 2320 - 1280 = 1040, where the visible right edge is 1040 + 960 = 2000.
void PxCamera::updateScroll() {
    const double z = zoom / gameInitialZoom;
    const double hideX = (z - 1) * width / (2 * z), hideY = (z - 1) * height / (2 * z);
    auto widen = [](const std::optional<double>& b, double by) { return b ? std::optional<double>(*b + by) : b; };
    const auto minX = widen(minScrollX, -hideX), maxX = widen(maxScrollX, hideX);
    const auto minY = widen(minScrollY, -hideY), maxY = widen(maxScrollY, hideY);
    // The far limit has the width taken off, as scroll names the left edge. When the bounds are
    // narrower than the view, that limit wins and the picture lines up with the far side.
    scroll->x = bound(scroll->x, minX, maxX ? std::optional<double>(*maxX - width) : std::nullopt);
    scroll->y = bound(scroll->y, minY, maxY ? std::optional<double>(*maxY - height) : std::nullopt);
}

void PxCamera::follow(std::shared_ptr<PxObject> Target, std::optional<PxCameraFollowStyle> Style,
                      std::optional<double> Lerp) {
    // A missing style means LOCKON, and a missing lerp means the largest one, which follows
    // without lag.
    const PxCameraFollowStyle s = Style.value_or(PxCameraFollowStyle::LOCKON);
    style = s;
    target = std::move(Target);
    set_followLerp(Lerp.value_or(60.0 / updateFramerate));
    // Forgetting the old position keeps the jump from one target to the next from counting as
    // movement for the lead.
    _lastTargetPosition = nullptr;
    deadzone = nullptr;
    const double w = width, h = height;
    switch (s) {
    case PxCameraFollowStyle::LOCKON: {
        const double tw = target ? target->width : 0, th = target ? target->height : 0;
        // The zone is exactly as large as the target, so any movement scrolls. It sits a quarter
        // of the target's height above the middle: a 32x48 target in a 1280x720 camera gives x =
        // 624 and y = 336 - 12 = 324.
        deadzone = PxRect::get((w - tw) / 2, (h - th) / 2 - th * 0.25, tw, th);
        break;
    }
    case PxCameraFollowStyle::PLATFORMER: {
        // A 1280x720 camera gets a 160x240 zone at x = 560 and y = 240 - 60 = 180, leaving room to
        // move before the view follows.
        const double dw = w / 8, dh = h / 3;
        deadzone = PxRect::get((w - dw) / 2, (h - dh) / 2 - dh * 0.25, dw, dh);
        break;
    }
    case PxCameraFollowStyle::TOPDOWN:
    case PxCameraFollowStyle::TOPDOWN_TIGHT: {
        // A centred square cut from the longer side: for 1280x720 it measures 320, or 160 in the
        // tight style.
        const double sz = std::max(w, h) / (s == PxCameraFollowStyle::TOPDOWN ? 4 : 8);
        deadzone = PxRect::get((w - sz) / 2, (h - sz) / 2, sz, sz);
        break;
    }
    // updateFollow() does not read this zone's numbers, but without a zone it would centre on the
    // target instead of turning pages.
    case PxCameraFollowStyle::SCREEN_BY_SCREEN: deadzone = PxRect::get(0, 0, w, h); break;
    case PxCameraFollowStyle::NO_DEAD_ZONE: break;
    }
}

void PxCamera::updateFollow() {
    if (!target) return;
    PxObject& t = *target;
    // Without a dead zone the view centres on the target directly, so neither followLerp nor
    // followLead has an effect.
    if (!deadzone) {
        _point->set(t.x + t.width / 2 + targetOffset->x, t.y + t.height / 2 + targetOffset->y);
        focusOn(_point);
        return;
    }
    const double tx = t.x + targetOffset->x, ty = t.y + targetOffset->y;
    if (style == PxCameraFollowStyle::SCREEN_BY_SCREEN) {
        // Moves the scroll target by one whole screen when the target leaves the current one, at
        // most one per axis in a call. A target exactly on the right or bottom edge already counts
        // as outside.
        if (tx >= scroll->x + width) _scrollTarget->x += width;
        else if (tx < scroll->x) _scrollTarget->x -= width;
        if (ty >= scroll->y + height) _scrollTarget->y += height;
        else if (ty < scroll->y) _scrollTarget->y -= height;
    } else {
        const PxRect& d = *deadzone;
        // The scroll target moves just far enough to bring the target back to the zone's edge.
        // With a zone from 560 to 720 and a 32 wide target at x = 800, it rises to 800 + 32 - 720
        // = 112, which shows the target at 688 to 720. If the target is wider than the zone, the
        // right-hand test runs last and wins.
        double e = tx - d.x;
        if (_scrollTarget->x > e) _scrollTarget->x = e;
        e = tx + t.width - d.x - d.width;
        if (_scrollTarget->x < e) _scrollTarget->x = e;
        e = ty - d.y;
        if (_scrollTarget->y > e) _scrollTarget->y = e;
        e = ty + t.height - d.y - d.height;
        if (_scrollTarget->y < e) _scrollTarget->y = e;
    }
    if (isSprite(t)) {
        // The first update after follow() only records the position, so the lead starts at zero.
        // After that the movement since the last update is scaled by followLead: 5 pixels with a
        // lead of 10 add 50.
        if (!_lastTargetPosition) _lastTargetPosition = PxPoint::get(t.x, t.y);
        _scrollTarget->x += (t.x - _lastTargetPosition->x) * followLead->x;
        _scrollTarget->y += (t.y - _lastTargetPosition->y) * followLead->y;
        _lastTargetPosition->set(t.x, t.y);
    }
    // At the largest lerp the scroll jumps straight to its goal. Below that it covers a fraction
    // of the way: at 60 updates a second, a lerp of 0.04 and a gap of 100 move it 4 pixels.
    if (followLerp >= 60.0 / updateFramerate) {
        scroll->set(_scrollTarget->x, _scrollTarget->y);
    } else {
        // Scaling by the frame rate makes k reach 1 just where the lerp reaches its limit. At 120
        // updates the limit is 0.5, and a lerp of 0.25 gives k = 0.5.
        const double k = followLerp * updateFramerate / 60.0;
        scroll->set(scroll->x + (_scrollTarget->x - scroll->x) * k, scroll->y + (_scrollTarget->y - scroll->y) * k);
    }
}

// The point is read before putWeak(), so a caller should not rely on a weak point after this call.
void PxCamera::focusOn(PxPointPtr point) {
    scroll->set(point->x - width * 0.5, point->y - height * 0.5);
    point->putWeak();
}

// Works out the goal as usual and then skips the easing. Scroll bounds are not applied here but at
// the next update().
void PxCamera::snapToTarget() {
    updateFollow();
    scroll->set(_scrollTarget->x, _scrollTarget->y);
}

// The upper limit depends on the frame rate: at 120 updates a second, asking for 1 stores 0.5. A
// lerp of 0 leaves scroll where it is while a dead zone is in use.
double PxCamera::set_followLerp(double v) {
    followLerp = std::clamp(v, 0.0, 60.0 / updateFramerate);
    return followLerp;
}

// Takes over the bounds and the target, and the dead zone only when there is a target. The zone's
// numbers are copied into a rectangle of this camera's own, so changing one camera's zone later
// does not move the other's. Style, lerp, zoom and scroll stay as they are.
PxCamera& PxCamera::copyFrom(const PxCamera& Camera) {
    setScrollBounds(Camera.minScrollX, Camera.maxScrollX, Camera.minScrollY, Camera.maxScrollY);
    target = Camera.target;
    if (target) {
        if (!Camera.deadzone) {
            deadzone = nullptr;
        } else {
            if (!deadzone) deadzone = PxRect::get();
            deadzone->set(Camera.deadzone->x, Camera.deadzone->y, Camera.deadzone->width, Camera.deadzone->height);
        }
    }
    return *this;
}

void PxCamera::checkResize() {
    if (!PxG::renderBlit) return;
    // New buffers are made only when the size really differs, and the bitmap must then be pointed
    // at the new one or it would go on showing the old pixels.
    if (buffer && (width != buffer->width() || height != buffer->height())) {
        buffer = platform::BitmapData::create(width, height, true, 0);
        if (_flashBitmap) _flashBitmap->setBitmapData(buffer);
        _flashRect.width = width;
        _flashRect.height = height;
        if (_fill) _fill->dispose();
        _fill = platform::BitmapData::create(width, height, true, 0);
    }
    updateBlitMatrix();
}

// ---------------------------------------------------------------- screen effects

namespace {

// A duration that is no positive number ends the effect at the next update.
double effectDuration(double d) { return d > 0 ? d : 0.000001; }

// The callback is taken out before the call, so a callback that starts a new effect keeps its
// own callback and each callback runs once.
void callOnce(rt::Function& callback) {
    if (!callback) return;
    const rt::Function f = std::move(callback);
    callback = {};
    f();
}

} // namespace

// A flash still running turns the new one away together with its callback, unless Force is set.
// The alpha starts at 1 and doubles as the sign that a flash is running.
void PxCamera::flash(uint32_t Color, double Duration, rt::Function OnComplete, bool Force) {
    if (!Force && _fxFlashAlpha > 0) return;
    _fxFlashColor = Color;
    _fxFlashDuration = effectDuration(Duration);
    _fxFlashComplete = std::move(OnComplete);
    _fxFlashAlpha = 1;
}

void PxCamera::fade(uint32_t Color, double Duration, bool FadeIn, rt::Function OnComplete, bool Force) {
    // _fxFadeCompleted tells whether a fade is running, because the alpha cannot: it stays at 1
    // after a finished fade-out.
    if (!_fxFadeCompleted && !Force) return;
    _fxFadeColor = Color;
    _fxFadeDuration = effectDuration(Duration);
    _fxFadeIn = FadeIn;
    _fxFadeComplete = std::move(OnComplete);
    // Fading in starts with the overlay almost opaque and clears it; fading out does the reverse.
    // The tiny start value is above 0, so drawFX() already draws the overlay.
    _fxFadeAlpha = FadeIn ? 0.999999 : 0.000001;
    _fxFadeCompleted = false;
}

// The remaining time is also the running flag. Intensity is a fraction of the camera's size. With
// a duration of 0 or less, updateShake() returns at once, so neither movement nor callback
// follows.
void PxCamera::shake(double Intensity, double Duration, rt::Function OnComplete, bool Force, PxAxes Axes) {
    if (!Force && _fxShakeDuration > 0) return;
    _fxShakeComplete = std::move(OnComplete);
    _fxShakeAxes = Axes;
    _fxShakeIntensity = Intensity;
    _fxShakeDuration = Duration;
}

// Flash and shake end without their callbacks, since their updates return early from now on. The
// sprite is put back at once rather than at the next update().
void PxCamera::stopFX() {
    _fxFlashAlpha = 0;
    _fxFadeAlpha = 0;
    _fxShakeDuration = 0;
    updateFlashSpritePosition();
}

void PxCamera::updateFlash(double elapsed) {
    if (!(_fxFlashAlpha > 0)) return;
    // The duration is the time from 1 down to 0: half a second at 60 updates a second takes 1/30
    // off each time, about 30 updates in all.
    _fxFlashAlpha -= elapsed / _fxFlashDuration;
    if (_fxFlashAlpha <= 0) callOnce(_fxFlashComplete);
}

void PxCamera::updateFade(double elapsed) {
    if (_fxFadeCompleted) return;
    if (_fxFadeIn) {
        _fxFadeAlpha -= elapsed / _fxFadeDuration;
        if (_fxFadeAlpha <= 0) {
            // The alpha is set to its exact end value before the callback runs, so the callback
            // sees the finished state.
            _fxFadeAlpha = 0;
            completeFade();
        }
    } else {
        _fxFadeAlpha += elapsed / _fxFadeDuration;
        if (_fxFadeAlpha >= 1) {
            // It stays at 1, so the overlay keeps covering the view until another fade or stopFX()
            // changes it.
            _fxFadeAlpha = 1;
            completeFade();
        }
    }
}

void PxCamera::completeFade() {
    // Set before the callback, so the callback can start the next fade without Force.
    _fxFadeCompleted = true;
    callOnce(_fxFadeComplete);
}

void PxCamera::updateShake(double elapsed) {
    if (!(_fxShakeDuration > 0)) return;
    _fxShakeDuration -= elapsed;
    // The last step adds no offset, so the sprite rests where update() has just put it.
    if (_fxShakeDuration <= 0) {
        callOnce(_fxShakeComplete);
        return;
    }
    if (!flashSprite) return;
    const PxPoint& s = stageScale();
    PxRandom& random = *PxG::random;
    // x is drawn before y, so a seeded generator gives the same jitter.
    if (_fxShakeAxes != PxAxes::Y) {
        // The largest shift to either side: an intensity of 0.05 on a 1280 wide camera gives 64
        // pixels before zoom and stage scale. It is added to the current position, which is why
        // update() resets the sprite before each call.
        const double r = _fxShakeIntensity * width;
        flashSprite->setX(flashSprite->x() + random.float_(-r, r) * zoom * s.x);
    }
    if (_fxShakeAxes != PxAxes::X) {
        const double r = _fxShakeIntensity * height;
        flashSprite->setY(flashSprite->y() + random.float_(-r, r) * zoom * s.y);
    }
}

void PxCamera::drawOverlay(uint32_t color, double effectAlpha) {
    uint32_t a = color >> 24;
    // A colour without an alpha byte, such as 0x000000, counts as opaque; otherwise its overlay
    // would not show.
    if (a == 0) a = 255;
    if (PxG::renderBlit) {
        // Blitting needs the alpha as a byte inside the colour, while the canvas takes it as a
        // fraction. For 0x80FF0000 at half effect the byte is 64, and the fraction about 0.251.
        const auto byte = static_cast<uint32_t>(std::clamp(a * effectAlpha, 0.0, 255.0));
        fill((byte << 24) | (color & 0xFFFFFF));
    } else if (canvas) {
        fill(color & 0xFFFFFF, true, a * effectAlpha / 255.0, &canvas->graphics());
    }
}

void PxCamera::drawFX() {
    // The flash is drawn before the fade, so a fade covers it when both are running.
    if (_fxFlashAlpha > 0) drawOverlay(_fxFlashColor, _fxFlashAlpha);
    if (_fxFadeAlpha > 0) drawOverlay(_fxFadeColor, _fxFadeAlpha);
}

// ---------------------------------------------------------------- view tests and transforms

bool PxCamera::containsPoint(const PxPointPtr& point, double w, double h) const {
    // Compares against the visible part, in coordinates that already have scroll taken off.
    // Touching an edge is not enough: at an offset of 320, a box with x = 300 and w = 20 ends at
    // 320 and is outside.
    const bool inside = point->x + w > viewOffsetX && point->x < viewOffsetWidth && point->y + h > viewOffsetY &&
                        point->y < viewOffsetHeight;
    point->putWeak();
    return inside;
}

bool PxCamera::containsRect(const PxRectPtr& rect) const {
    // The numbers are copied out before putWeak() hands the rectangle back.
    const bool inside = containsBounds(platform::Rectangle(rect->x, rect->y, rect->width, rect->height));
    rect->putWeak();
    return inside;
}

PxPoint& PxCamera::transformPoint(PxPoint& point) const {
    // In canvas mode the canvas's own position and scale do this work, so the point stays
    // unchanged. For blitting it moves into buffer coordinates, shifted first and scaled second as
    // in updateBlitMatrix().
    if (!PxG::renderBlit) return point;
    point.subtract(viewOffsetX, viewOffsetY);
    if (_useBlitMatrix) point.scale(zoom);
    return point;
}

PxPoint& PxCamera::transformVector(PxPoint& vector) const {
    // A vector is a distance and not a place, so the view offset is left out.
    if (PxG::renderBlit && _useBlitMatrix) vector.scale(zoom);
    return vector;
}

PxRect& PxCamera::transformRect(PxRect& rect) const {
    if (!PxG::renderBlit) return rect;
    rect.x -= viewOffsetX;
    rect.y -= viewOffsetY;
    if (_useBlitMatrix) {
        rect.x *= zoom;
        rect.y *= zoom;
        rect.width *= zoom;
        rect.height *= zoom;
    }
    return rect;
}

platform::DisplayObject& PxCamera::transformObject(platform::DisplayObject& object) const {
    // Gives an object outside the canvas the scale and centring the canvas has, and takes scroll
    // off. It builds on the object's present values, so a second call would apply everything
    // twice. With total scale 2, scroll 100, width 1280 and initial zoom 1, x = 500 becomes 500 -
    // 200 - 640 = -340.
    const PxPoint& s = stageScale();
    object.setScaleX(object.scaleX() * totalScaleX);
    object.setScaleY(object.scaleY() * totalScaleY);
    object.setX(object.x() - scroll->x * totalScaleX);
    object.setY(object.y() - scroll->y * totalScaleY);
    object.setX(object.x() - 0.5 * width * (scaleX - initialZoom) * s.x);
    object.setY(object.y() - 0.5 * height * (scaleY - initialZoom) * s.y);
    return object;
}

// ---------------------------------------------------------------- reflection

RT_REGISTER_ENUM(PxCameraFollowStyle, "engine.PxCameraFollowStyle", "LOCKON", "PLATFORMER", "TOPDOWN",
                 "TOPDOWN_TIGHT", "SCREEN_BY_SCREEN", "NO_DEAD_ZONE")

RT_REGISTER_CLASS(PxCamera)

void PxCamera::describe(rt::ClassBuilder<PxCamera>& c) {
    // Entries made with property() write through a setter, so setting zoom by name also updates
    // scale, offsets and sprites. Those made with field() store the bare number: writing scaleX
    // this way recalculates nothing, which is what the setScale method is for.
    c.name("engine.PxCamera").parent<PxBasic>();
    // The zeros have a meaning in the constructor: the game's size and the default zoom.
    c.constructor<int32_t, int32_t, int32_t, int32_t, double>({"X", "Y", "Width", "Height", "Zoom"},
                                                              {0, 0, 0, 0, 0.0});
    c.property("x", &PxCamera::x, &PxCamera::set_x);
    c.property("y", &PxCamera::y, &PxCamera::set_y);
    c.property("width", &PxCamera::width, &PxCamera::set_width);
    c.property("height", &PxCamera::height, &PxCamera::set_height);
    c.property("zoom", &PxCamera::zoom, &PxCamera::set_zoom);
    c.property("angle", &PxCamera::angle, &PxCamera::set_angle);
    c.property("alpha", &PxCamera::alpha, &PxCamera::set_alpha);
    c.property("color", &PxCamera::color, &PxCamera::set_color);
    c.property("antialiasing", &PxCamera::antialiasing, &PxCamera::set_antialiasing);
    c.property("followLerp", &PxCamera::followLerp, &PxCamera::set_followLerp);
    c.field("scaleX", &PxCamera::scaleX);
    c.field("scaleY", &PxCamera::scaleY);
    c.field("totalScaleX", &PxCamera::totalScaleX);
    c.field("totalScaleY", &PxCamera::totalScaleY);
    c.field("bgColor", &PxCamera::bgColor);
    c.field("useBgAlphaBlending", &PxCamera::useBgAlphaBlending);
    c.field("pixelPerfectRender", &PxCamera::pixelPerfectRender);
    c.field("filtersEnabled", &PxCamera::filtersEnabled);
    c.field("initialZoom", &PxCamera::initialZoom);
    c.field("viewOffsetX", &PxCamera::viewOffsetX);
    c.field("viewOffsetY", &PxCamera::viewOffsetY);
    c.field("viewOffsetWidth", &PxCamera::viewOffsetWidth);
    c.field("viewOffsetHeight", &PxCamera::viewOffsetHeight);
    c.field("viewWidth", &PxCamera::viewWidth);
    c.field("viewHeight", &PxCamera::viewHeight);
    c.staticField("defaultZoom", &PxCamera::defaultZoom);
    c.method("setPosition", [](PxCamera& cam, double X, double Y) { cam.setPosition(X, Y); });
    c.method("setSize", [](PxCamera& cam, int32_t W, int32_t H) { cam.setSize(W, H); });
    c.method("setScale", [](PxCamera& cam, double X, double Y) { cam.setScale(X, Y); });
    c.method("setScrollBoundsRect",
             [](PxCamera& cam, double X, double Y, double W, double H) { cam.setScrollBoundsRect(X, Y, W, H); });
    c.method("updateScroll", [](PxCamera& cam) { cam.updateScroll(); });
    c.method("snapToTarget", [](PxCamera& cam) { cam.snapToTarget(); });
    c.method("clearDrawStack", [](PxCamera& cam) { cam.clearDrawStack(); });
    c.method("render", [](PxCamera& cam) { cam.render(); });
    c.method("checkResize", [](PxCamera& cam) { cam.checkResize(); });
    c.method("onResize", [](PxCamera& cam) { cam.onResize(); });
    // Optional arguments let a caller by name leave values out or pass null: a flash is then
    // white, lasts one second and does not interrupt another.
    c.method("flash", [](PxCamera& cam, std::optional<uint32_t> Color, std::optional<double> Duration,
                         rt::Function OnComplete, std::optional<bool> Force) {
        cam.flash(Color.value_or(0xFFFFFFFF), Duration.value_or(1), std::move(OnComplete), Force.value_or(false));
    });
    c.method("fade", [](PxCamera& cam, std::optional<uint32_t> Color, std::optional<double> Duration,
                        std::optional<bool> FadeIn, rt::Function OnComplete, std::optional<bool> Force) {
        cam.fade(Color.value_or(0xFF000000), Duration.value_or(1), FadeIn.value_or(false), std::move(OnComplete),
                 Force.value_or(false));
    });
    // Force defaults to true here, unlike in flash and fade, so a new shake replaces a running
    // one.
    c.method("shake", [](PxCamera& cam, std::optional<double> Intensity, std::optional<double> Duration,
                         rt::Function OnComplete, std::optional<bool> Force, rt::Dynamic Axes) {
        // Axes arrives untyped, and null keeps both axes.
        PxAxes a = PxAxes::XY;
        if (!Axes.isNull()) rt::Convert<PxAxes>::from(Axes, a);
        cam.shake(Intensity.value_or(0.05), Duration.value_or(0.5), std::move(OnComplete), Force.value_or(true), a);
    });
    c.method("stopFX", [](PxCamera& cam) { cam.stopFX(); });
    c.method("drawFX", [](PxCamera& cam) { cam.drawFX(); });
    // Offers no way to pass a graphics target by name; that argument keeps its default.
    c.method("fill", [](PxCamera& cam, uint32_t Color, std::optional<bool> BlendAlpha, std::optional<double> FxAlpha) {
        cam.fill(Color, BlendAlpha.value_or(true), FxAlpha.value_or(1.0));
    });
    c.method("updateFlash", [](PxCamera& cam, double e) { cam.updateFlash(e); });
    c.method("updateFade", [](PxCamera& cam, double e) { cam.updateFade(e); });
    c.method("updateShake", [](PxCamera& cam, double e) { cam.updateShake(e); });
    c.method("completeFade", [](PxCamera& cam) { cam.completeFade(); });
}
