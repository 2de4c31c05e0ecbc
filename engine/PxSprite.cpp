#include "engine/PxSprite.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxFrameAngle.h"
#include "engine/graphics/frames/PxFrameType.h"
#include "engine/graphics/frames/PxFramesCollection.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/graphics/frames/PxTileFrames.h"
#include "engine/graphics/tile/PxGraphicsShader.h"
#include "engine/math/PxWhole.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/PxBitmapDataUtil.h"
#include "engine/util/PxColorTransformUtil.h"
#include "engine/util/PxDestroyUtil.h"
#include "engine/util/PxFactoryArgs.h"
#include "platform/display/BitmapData.h"
#include "runtime/Convert.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <typeinfo>

namespace {

// Whole-number rounding with halves upward, as the engine rounds colours.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

int32_t channelOf(double multiplier) {
    return std::clamp(static_cast<int32_t>(roundHalfUp(std::clamp(multiplier, -1.0, 2.0) * 255)), 0, 255);
}

// rt::toInt without its wrap-around reduction for the sizes that fit (every real one): this
// runs on every frame change.
int32_t wholeSize(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
    return rt::toInt(v);
}

// PxPoint::floor and PxRect::floor on one coordinate: floored, then through the float-to-int rule.
double floorWhole(double v) { return wholeSize(PxWhole::floor(v)); }

const PxCameraPtr& orDefault(const PxCameraPtr& camera) { return camera ? camera : PxG::camera; }

// The default camera list itself, held once: every sprite without cameras of its own draws
// through it each frame, and the accessor is a call with a guard.
PxCameraList& pxSpriteDefaultCameras = PxBasic::defaultCameras();

}  // namespace

PxSprite::PxSprite(double px, double py, const PxGraphicAsset& simpleGraphic) : PxObject(px, py) {
    makeHelpers();
    set_useFramePixels(PxG::renderBlit);
    if (!simpleGraphic.isNull()) loadGraphic(simpleGraphic);
}

PxSprite::~PxSprite() {
    // A sprite dropped without destroy() still gives up its share of the graphic.
    if (graphic) {
        GraphicPtr old = std::move(graphic);
        old->set_useCount(old->get_useCount() - 1);
    }
}

void PxSprite::makeHelpers() {
    if (helpersMade_) {
        offset = PxDestroyUtil::put(offset);
        origin = PxDestroyUtil::put(origin);
        scale = PxDestroyUtil::put(scale);
        _halfSize = PxDestroyUtil::put(_halfSize);
        if (animation) animation->destroy();
    }
    helpersMade_ = true;
    animation = std::make_shared<PxAnimationController>(this);
    _flashPoint = platform::Point();
    _flashRect = platform::Rectangle();
    _flashRect2 = platform::Rectangle();
    _flashPointZero = platform::Point(0, 0);
    offset = PxPoint::get();
    origin = PxPoint::get();
    scale = PxPoint::get(1, 1);
    _halfSize = PxPoint::get();
    _matrix.identity();
    colorTransform = std::make_shared<platform::ColorTransform>();
}

// ---- life cycle ----

void PxSprite::initVars() {
    PxObject::initVars();
    makeHelpers();
}

void PxSprite::destroy() {
    PxObject::destroy();
    animation = PxDestroyUtil::destroy(animation);
    animation.reset();
    offset = PxDestroyUtil::put(offset);
    origin = PxDestroyUtil::put(origin);
    scale = PxDestroyUtil::put(scale);
    _halfSize = PxDestroyUtil::put(_halfSize);
    helpersMade_ = false;
    if (framePixels) framePixels->dispose();
    framePixels.reset();
    _matrix.identity();
    colorTransform.reset();
    blend.reset();
    set_frames(nullptr);
    set_graphic(nullptr);
    // _frame may be the collection's own frame, which is not ours to destroy. The clipped copy is
    // ours alone: it goes back for the next sprite's clip.
    _frame.reset();
    _heldFrame.reset();
    PxFrame::recycle(_ownFrame);
    if (_frameGraphic) _frameGraphic->destroy();
    _frameGraphic.reset();
    shader.reset();
}

void PxSprite::update(double elapsed) {
    PxObject::update(elapsed);
    updateAnimation(elapsed);
}

void PxSprite::prefetchFor(bool drawing, int stage) const {
    if (stage == 0) {
        // The lines an update or a draw reads (the rest is cold); the first came with the call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        if (drawing) {
            prefetchRange<offsetof(PxSprite, x), offsetof(PxSprite, moves)>(this);
            prefetchRange<offsetof(PxSprite, pixelPerfectRender), offsetof(PxSprite, frame)>(this);
        } else {
            prefetchRange<offsetof(PxSprite, x), offsetof(PxSprite, maxVelocity)>(this);
            prefetchRange<offsetof(PxSprite, dirty), offsetof(PxSprite, _ownFrame)>(this);
        }
#pragma GCC diagnostic pop
        return;
    }
    if (drawing && stage == 1 && _plainScreenPosition && _plainOnScreen) {
        // The one-pass draw writes no scratch point or rectangle (only a hint: the render mode
        // is not asked).
        prefetchBlock(scrollFactor);
    } else {
        PxObject::prefetchFor(drawing, stage);
    }
    // Each helper of a sprite is its own heap block, rarely in cache with thousands of sprites a
    // frame: asking for them together lets their misses overlap instead of queueing.
    if (stage == 1) {
        prefetchBlock(animation);
        if (drawing) {
            prefetchBlock(scale);
            prefetchBlock(origin);
            prefetchBlock(offset);
            prefetchBlock(colorTransform);
        } else {
            prefetchBlock(_halfSize);
        }
    } else if (stage == 2 && animation) {
        prefetchBlock(animation->_curAnim);
    } else if (stage == 3 && animation) {
        // The animation's list of positions, read when it moves on a frame.
        if (const PxAnimation* anim = animation->_curAnim.get(); anim && anim->frames)
            __builtin_prefetch(anim->frames->data());
    }
}

PxSpritePtr PxSprite::clone() {
    auto copy = std::make_shared<PxSprite>();
    copy->loadGraphicFromSprite(selfSprite());
    return copy;
}

// ---- graphics and frames ----

PxSprite& PxSprite::loadGraphicFromSprite(const PxSpritePtr& sprite) {
    if (!sprite) return *this;
    set_frames(sprite->frames);
    bakedRotationAngle = sprite->bakedRotationAngle;
    if (bakedRotationAngle > 0) {
        set_width(sprite->get_width());
        set_height(sprite->get_height());
        centerOffsets();
    }
    set_antialiasing(sprite->antialiasing);
    if (animation && sprite->animation) animation->copyFrom(*sprite->animation);
    graphicLoaded();
    set_clipRect(sprite->clipRect);
    return *this;
}

PxSprite& PxSprite::loadGraphic(const PxGraphicAsset& source, bool animated, int32_t frameWidth_,
                                int32_t frameHeight_, bool unique, Key key) {
    GraphicPtr graph = PxG::bitmap().add(source, unique, std::move(key));
    if (!graph) return *this;
    if (frameWidth_ == 0) {
        frameWidth_ = animated ? graph->height : graph->width;
        frameWidth_ = std::min(frameWidth_, graph->width);
    }
    if (!animated) {
        set_frames(graph->get_imageFrame());
        return *this;
    }
    if (frameHeight_ == 0) frameHeight_ = std::min(frameWidth_, graph->height);
    PxPointPtr tileSize = PxPoint::get(frameWidth_, frameHeight_);
    FramesPtr tiles = PxTileFrames::fromGraphic(graph, tileSize);
    tileSize->put();
    set_frames(tiles);
    return *this;
}

PxSprite& PxSprite::loadRotatedGraphic(const PxGraphicAsset& source, int32_t rotations, int32_t frameNumber,
                                       bool antialiasing_, bool autoBuffer, Key key) {
    GraphicPtr brushGraphic = PxG::bitmap().add(source, false, std::move(key));
    if (!brushGraphic || !brushGraphic->bitmap) return *this;
    // Without a positive count there is no sheet to cut; a clear error beats a division by zero.
    if (rotations < 1) throw rt::Error("Invalid argument: rotations must be at least 1");
    BitmapDataPtr brush = brushGraphic->bitmap;
    std::string cacheKey = brushGraphic->key.value_or("null");

    if (frameNumber >= 0) {
        const int32_t h = brush->height();
        const int32_t framesNum = h > 0 ? brush->width() / h : 0;
        if (frameNumber >= framesNum) {
            if (framesNum == 0) throw rt::Error("Mod by 0 Error.");
            frameNumber %= framesNum;
        }
        cacheKey += ":" + std::to_string(frameNumber);
        BitmapDataPtr square = platform::BitmapData::create(h, h, true, 0);
        square->copyPixels(*brush, platform::Rectangle(double(frameNumber) * h, 0, h, h), platform::Point(0, 0));
        brush = square;
    }
    cacheKey += ":" + std::to_string(rotations) + ":" + (autoBuffer ? "true" : "false");

    GraphicPtr tempGraph = PxG::bitmap().get(cacheKey);
    if (!tempGraph) {
        BitmapDataPtr sheet = PxBitmapDataUtil::generateRotations(*brush, rotations, antialiasing_, autoBuffer);
        tempGraph = PxGraphic::fromBitmapData(sheet, false, cacheKey);
    }
    if (!tempGraph) return *this;

    int32_t size = std::max(brush->width(), brush->height());
    if (autoBuffer) size = static_cast<int32_t>(size * 1.5);
    PxPointPtr tileSize = PxPoint::get(size, size);
    FramesPtr tiles = PxTileFrames::fromGraphic(tempGraph, tileSize);
    tileSize->put();
    set_frames(tiles);

    if (autoBuffer) {
        set_width(brush->width());
        set_height(brush->height());
        centerOffsets();
    }
    bakedRotationAngle = 360.0 / rotations;
    if (animation) animation->createPrerotated();
    return *this;
}

PxSprite& PxSprite::loadRotatedFrame(const FramePtr& source, int32_t rotations, bool antialiasing_,
                                     bool autoBuffer) {
    if (!source) return *this;
    GraphicPtr parent = source->get_parent();
    std::string key = parent && parent->key ? *parent->key : std::string("null");
    key += ":";
    key += source->name ? *source->name : (source->frame ? source->frame->toString() : std::string("null"));
    GraphicPtr g = PxG::bitmap().get(key);
    if (!g) g = PxGraphic::fromBitmapData(source->paint(), false, key);
    return loadRotatedGraphic(g, rotations, -1, antialiasing_, autoBuffer);
}

PxSprite& PxSprite::makeGraphic(int32_t width_, int32_t height_, int32_t color_, bool unique, Key key) {
    GraphicPtr graph = PxG::bitmap().create(width_, height_, color_, unique, std::move(key));
    if (graph) set_frames(graph->get_imageFrame());
    return *this;
}

PxSprite& PxSprite::setFrames(const FramesPtr& collection, bool saveAnimations) {
    if (!saveAnimations || !animation) {
        set_frames(collection);
        return *this;
    }
    auto animations = animation->_animations;
    const int32_t index = animation->frameIndex;
    std::optional<std::string> name;
    bool reversed = false;
    int32_t curFrame = 0;
    if (const auto& cur = animation->_curAnim) {
        name = cur->name;
        reversed = cur->reversed;
        curFrame = cur->curFrame;
    }
    animation->_animations = nullptr;
    set_frames(collection);
    set_frame(collection ? collection->getByIndex(index) : nullptr);
    animation->_animations = animations;
    if (name) animation->play(name, false, reversed, curFrame);
    return *this;
}

PxSprite::FramesPtr PxSprite::set_frames(FramesPtr collection) {
    if (animation) animation->destroyAnimations();
    // The frame shown may be borrowed from the collection let go of here.
    frame.own();
    if (collection) {
        set_graphic(collection->get_parent());
        frames = collection;
        set_frame(collection->getByIndex(0));
        numFrames = collection->get_numFrames();
        resetHelpers();
        bakedRotationAngle = 0;
        if (animation) animation->set_frameIndex(0);
        graphicLoaded();
    } else {
        frames = nullptr;
        set_frame(nullptr);
        set_graphic(nullptr);
    }
    return collection;
}

// Inlined into every frame change.
[[gnu::always_inline]] inline void PxSprite::takeFrameSize() {
    if (frame && frame->sourceSize) {
        frameWidth = wholeSize(frame->sourceSize->x);
        frameHeight = wholeSize(frame->sourceSize->y);
    }
    if (_halfSize) setPoint(*_halfSize, 0.5 * frameWidth, 0.5 * frameHeight);
    resetSize();
}

PxSprite::FramePtr PxSprite::set_frame(FramePtr value) {
    showFrameOf(value);
    return frame;
}

void PxSprite::showFrameOf(const FramePtr& value) {
    if (!value) {
        showNoFrame();
        return;
    }
    frame = value;
    frameChanged();
}

void PxSprite::showCollectionFrame(PxFrame* value) {
    frame.borrow(value);
    frameChanged();
}

[[gnu::always_inline]] inline void PxSprite::frameChanged() {
    takeFrameSize();
    dirty = true;
    if (PxG::renderTile && _frameGraphic) dropFrameGraphic();
    showFrame();
}

void PxSprite::showNoFrame() {
    if (frames && !frames->frames.empty() && numFrames > 0) {
        // The first frame stands in, with the size of the frame before it.
        frame = frames->frames.front();
        dirty = true;
        if (PxG::renderTile) dropFrameGraphic();
        showFrame();
        return;
    }
    // Nothing new to show: what was drawn stays drawn, so it must stay alive.
    if (_frame && _frame == frame) _heldFrame = frame.shared();
    frame.reset();
}

void PxSprite::showFrame() {
    if (_heldFrame) _heldFrame.reset();
    // Nothing writes into a frame that is drawn as it is, so sharing it saves a copy per change.
    if (!clipRect)
        _frame = PxFrameRef(frame.get());
    else
        showClippedFrame();
}

void PxSprite::showClippedFrame() {
    if (frame) {
        _ownFrame = frame->clipTo(clipRect, _ownFrame);
        _frame = _ownFrame;
    } else {
        // A collection can hold a null frame: a clip of nothing is nothing.
        _frame.reset();
    }
}

PxSprite::FramePtr PxSprite::get_drawnFrame() const {
    return _frame ? std::static_pointer_cast<PxFrame>(_frame->weak_from_this().lock()) : nullptr;
}

PxSprite::FramePtr PxSprite::set_drawnFrame(FramePtr value) {
    _heldFrame = std::move(value);
    _frame = _heldFrame;
    return _heldFrame;
}

PxSprite::GraphicPtr PxSprite::set_graphic(GraphicPtr value) {
    // Raise before dropping, so giving the same graphic again changes nothing.
    GraphicPtr old = graphic;
    if (value && value != old) value->set_useCount(value->get_useCount() + 1);
    if (old && old != value) old->set_useCount(old->get_useCount() - 1);
    graphic = std::move(value);
    return graphic;
}

// ---- size, hitbox, origin, offset ----

void PxSprite::resetFrameSize() { takeFrameSize(); }

void PxSprite::resetSize() { _flashRect = platform::Rectangle(0, 0, frameWidth, frameHeight); }

void PxSprite::resetSizeFromFrame() {
    set_width(frameWidth);
    set_height(frameHeight);
}

void PxSprite::resetFrame() { set_frame(frame); }

void PxSprite::resetHelpers() {
    resetFrameSize();
    resetSizeFromFrame();
    _flashRect2.x = 0;
    _flashRect2.y = 0;
    if (graphic) {
        _flashRect2.width = graphic->width;
        _flashRect2.height = graphic->height;
    }
    centerOrigin();
    if (PxG::renderBlit) {
        dirty = true;
        updateFramePixels();
    }
}

void PxSprite::updateHitbox() {
    set_width(std::abs(scale->x) * frameWidth);
    set_height(std::abs(scale->y) * frameHeight);
    offset->set(-0.5 * (get_width() - frameWidth), -0.5 * (get_height() - frameHeight));
    centerOrigin();
}

void PxSprite::centerOffsets(bool adjustPosition) {
    offset->set_x((frameWidth - get_width()) * 0.5);
    offset->set_y((frameHeight - get_height()) * 0.5);
    if (adjustPosition) {
        set_x(x + offset->x);
        set_y(y + offset->y);
    }
}

void PxSprite::centerOrigin() {
    if (origin) origin->set(frameWidth * 0.5, frameHeight * 0.5);
}

void PxSprite::setGraphicSize(int32_t width_, int32_t height_) {
    if (width_ <= 0 && height_ <= 0) return;
    const double newScaleX = double(width_) / frameWidth;
    const double newScaleY = double(height_) / frameHeight;
    scale->set(newScaleX, newScaleY);
    if (width_ <= 0)
        scale->set_x(newScaleY);
    else if (height_ <= 0)
        scale->set_y(newScaleX);
}

void PxSprite::checkEmptyFrame() {
    if (_frame) return;
    loadGraphic(DEFAULT_GRAPHIC);
    // Without the embedded image a stand-in is cached under its key, so the next sprite finds it.
    if (!_frame) makeGraphic(16, 16, static_cast<int32_t>(0xFFFF00FFu), false, std::string(DEFAULT_GRAPHIC));
}

// ---- facing and flips ----

void PxSprite::setFacingFlip(int32_t direction, bool flipX_, bool flipY_) {
    _facingFlip[direction] = FacingFlip{flipX_, flipY_};
}

int32_t PxSprite::set_facing(int32_t direction) {
    const auto it = _facingFlip.find(direction);
    if (it != _facingFlip.end()) {
        const FacingFlip flip = it->second;
        set_flipX(flip.x);
        set_flipY(flip.y);
    }
    facing = direction;
    return facing;
}

bool PxSprite::set_flipX(bool value) {
    if (PxG::renderTile) _facingHorizontalMult = value ? -1 : 1;
    if (value != flipX) dirty = true;
    flipX = value;
    return flipX;
}

bool PxSprite::set_flipY(bool value) {
    if (PxG::renderTile) _facingVerticalMult = value ? -1 : 1;
    if (value != flipY) dirty = true;
    flipY = value;
    return flipY;
}

bool PxSprite::checkFlipX() const {
    bool doFlip = flipX != (_frame ? _frame->flipX : false);
    if (animation && animation->_curAnim && animation->_curAnim->flipX) doFlip = !doFlip;
    return doFlip;
}

bool PxSprite::checkFlipY() const {
    bool doFlip = flipY != (_frame ? _frame->flipY : false);
    if (animation && animation->_curAnim && animation->_curAnim->flipY) doFlip = !doFlip;
    return doFlip;
}

// ---- angle and animation ----

double PxSprite::set_angle(double value) {
    const bool changed = value != angle;
    PxObject::set_angle(value);
    if (changed) {
        _angleChanged = true;
        if (animation) animation->angleChanged();
    }
    return angle;
}

void PxSprite::takeTrig() {
    const double radians = angle * std::numbers::pi / 180;
    _sinAngle = std::sin(radians);
    _cosAngle = std::cos(radians);
    // The bounds pick their corner by the turn within one revolution.
    _trigTurn = PxRect::turnWithinRevolution(angle);
    _angleChanged = false;
}

void PxSprite::updateAnimation(double elapsed) {
    if (animation) animation->update(elapsed);
}

// ---- bounds and screen ----

bool PxSprite::pixelPerfectOn(const PxCamera* camera) const {
    if (pixelPerfectRender) return *pixelPerfectRender;
    if (!camera) camera = PxG::camera.get();
    return camera && camera->pixelPerfectRender;
}

PxPointPtr PxSprite::getGraphicMidpoint(PxPointPtr point) const {
    if (!point) point = PxPoint::get();
    point->set(x + frameWidth * 0.5, y + frameHeight * 0.5);
    return point;
}

PxRectPtr PxSprite::getScreenBounds(PxRectPtr rect, PxCameraPtr camera) {
    if (!rect) rect = PxRect::get();
    if (!camera) camera = PxG::camera;
    screenBoundsOn(camera.get(), *rect);
    return rect;
}

void PxSprite::screenBoundsOn(const PxCamera* camera, PxRect& out) {
    const platform::Point at = drawnPosition();
    const platform::Rectangle b = screenBoundsOf(camera, pixelPerfectOn(camera), at.x, at.y);
    out.set(b.x, b.y, b.width, b.height);
}

platform::Point PxSprite::drawnPosition() const {
    if (!pixelPerfectPosition) return platform::Point(x, y);
    return platform::Point(floorWhole(x), floorWhole(y));
}

namespace {

// The unturned bounds' top-left from the drawn position (bx, by): one spelling for the on-screen
// test of both draw paths, so they round alike.
[[gnu::always_inline]] inline void pxUnturnedCorner(double& bx, double& by, double scrollX, double scrollY,
                                                    double sfx, double sfy, double offX, double offY, double ox,
                                                    double oy, double sox, double soy, bool pixelPerfect) {
    bx += -PxWhole::trunc(scrollX * sfx) - offX + ox - sox;
    by += -PxWhole::trunc(scrollY * sfy) - offY + oy - soy;
    if (pixelPerfect) {
        bx = floorWhole(bx);
        by = floorWhole(by);
    }
}

// A frame's prepared matrix moved to its origin, scaled, turned and placed at (px, py), as
// placeMatrix and the one-pass draw both build it.
[[gnu::always_inline]] inline void pxPlace(platform::Matrix& m, double ox, double oy, double sx, double sy,
                                           bool turn, double cos, double sin, double px, double py,
                                           bool pixelPerfect) {
    m.translate(-ox, -oy);
    m.scale(sx, sy);
    if (turn) PxMatrix::rotateWithTrig(m, cos, sin);
    m.translate(px, py);
    if (pixelPerfect) {
        m.tx = PxWhole::floor(m.tx);
        m.ty = PxWhole::floor(m.ty);
    }
}

} // namespace

platform::Rectangle PxSprite::screenBoundsOf(const PxCamera* camera, bool pixelPerfect, double bx, double by) {
    const double ox = origin->x, oy = origin->y, sx = scale->x, sy = scale->y;
    const double scaledOriginX = ox * sx, scaledOriginY = oy * sy;
    const double scrollX = camera && camera->scroll ? camera->scroll->x : 0;
    const double scrollY = camera && camera->scroll ? camera->scroll->y : 0;
    pxUnturnedCorner(bx, by, scrollX, scrollY, scrollFactor->x, scrollFactor->y, offset->x, offset->y, ox, oy,
                     scaledOriginX, scaledOriginY, pixelPerfect);
    // The turn drawn and the turn bounded share one sine and cosine per angle.
    updateTrig();
    return PxRect::rotatedBounds(platform::Rectangle(bx, by, frameWidth * std::abs(sx), frameHeight * std::abs(sy)),
                                 _trigTurn, _sinAngle, _cosAngle, scaledOriginX, scaledOriginY);
}

PxRectPtr PxSprite::getRotatedBounds(PxRectPtr rect) {
    if (!rect) rect = PxRect::get();
    rect->set(x, y, get_width(), get_height());
    return rect->getRotatedBounds(angle, origin, rect);
}

bool PxSprite::isOnScreen(const PxCameraPtr& camera) {
    const PxCameraPtr& cam = orDefault(camera);
    if (!cam) return false;
    screenBoundsOn(cam.get(), *_rect);
    return cam->containsRect(_rect);
}

// ---- drawing ----

void PxSprite::draw() {
    if (!scale) return;  // destroyed
    if (!_frame) checkEmptyFrame();
    // A shared frame whose graphic was destroyed has lost its region.
    if (alpha == 0 || !_frame || _frame->type == PxFrameType::EMPTY || !_frame->frame) return;
    // A plain sprite's calcFrame does nothing in tile mode unless it uses frame pixels; only
    // the exact class is known not to override it (a duplicate type record just takes the call).
    if (dirty && (useFramePixels || !PxG::renderTile || &typeid(*this) != &typeid(PxSprite)))
        calcFrame(useFramePixels);
    // A frame whose graphic has gone has no texture to draw from.
    // Read once: nothing from here to the cameras can change the mode.
    const bool tile = PxG::renderTile;
    if (tile && _frame->parentGone()) return;
    // Held by reference: drawing never changes the camera lists.
    const PxCameraList& cams = _cameras ? _cameras : pxSpriteDefaultCameras;
    if (!cams) return;
    // The one-pass path, while neither the screen position nor the on-screen test is overridden.
    const bool direct = tile && _plainScreenPosition && _plainOnScreen && !PxG::renderBlit;
    for (const PxCameraPtr& camera : *cams) {
        if (!camera || !camera->visible || !camera->exists) continue;
        if (direct) {
            drawQuadOn(*camera);
            continue;
        }
        if (!isOnScreen(camera)) continue;
        if (_plainScreenPosition) {
            screenPositionInto(*_point, camera);
            _point->subtract(offset->x, offset->y);
        } else {
            getScreenPosition(_point, camera)->subtract(offset->x, offset->y);
        }
        if (isSimpleRender(camera))
            drawSimple(camera);
        else
            drawComplex(camera);
    }
}

void PxSprite::drawQuadOn(PxCamera& camera) {
    // The calls first: no floating-point value is live across them to be saved and restored.
    updateTrig();
    PxFrame* drawn = drawnFrame();
    const bool prepared = _frameGraphic != nullptr;
    bool mirrorX = false, mirrorY = false;
    if (!prepared) {
        // checkFlipX and checkFlipY, with one look at the animation.
        const PxAnimation* anim = animation ? animation->_curAnim.get() : nullptr;
        mirrorX = (flipX != drawn->flipX) != (anim && anim->flipX);
        mirrorY = (flipY != drawn->flipY) != (anim && anim->flipY);
    }
    const bool pixelPerfect = pixelPerfectOn(&camera);
    const platform::Point at = drawnPosition();
    // Every helper read once: the stores below could alias them, so each use would reload.
    const double ox = origin->x, oy = origin->y, sx = scale->x, sy = scale->y;
    const double offX = offset->x, offY = offset->y, sfx = scrollFactor->x, sfy = scrollFactor->y;
    const PxPoint* scroll = camera.scroll.get();
    const double scrollX = scroll ? scroll->x : 0, scrollY = scroll ? scroll->y : 0;
    // The on-screen test, as screenBoundsOf makes it.
    const double sox = ox * sx, soy = oy * sy;
    double bx = at.x, by = at.y;
    pxUnturnedCorner(bx, by, scrollX, scrollY, sfx, sfy, offX, offY, ox, oy, sox, soy, pixelPerfect);
    const double sin = _sinAngle, cos = _cosAngle;
    const double w = frameWidth * std::abs(sx), h = frameHeight * std::abs(sy);
    // A sure answer first, with no branch on the turn: the turned rectangle's centre well within
    // the view puts its bounds in view at any turn. Only sprites near an edge (or NaN) take the
    // exact bounds; the margin is far above the rounding of either sum.
    const double hx = w * 0.5 - sox, hy = h * 0.5 - soy;
    const double cx = bx + sox + (cos * hx - sin * hy), cy = by + soy + (sin * hx + cos * hy);
    const double margin = (std::abs(cx) + std::abs(cy) + w + h + 1) * 1e-9;
    const bool surelyShown = cx - margin > camera.viewOffsetX && cx + margin < camera.viewOffsetWidth &&
                             cy - margin > camera.viewOffsetY && cy + margin < camera.viewOffsetHeight;
    if (!surelyShown &&
        !camera.containsBounds(PxRect::rotatedBounds(platform::Rectangle(bx, by, w, h), _trigTurn, sin, cos, sox, soy)))
        return;
    // screenPositionInto less the offset, plus the origin, as drawComplex places it.
    double px = at.x, py = at.y;
    if (scroll) {
        px -= scrollX * sfx;
        py -= scrollY * sfy;
    }
    px = ox + (px - offX);
    py = oy + (py - offY);
    // placeMatrix, with the frame's prepared matrix read in place when no flip changes it.
    platform::Matrix m;
    if (const std::vector<double>& t = drawn->tileMatrix;
        mirrorX == drawn->flipX && mirrorY == drawn->flipY && t.size() >= 6) [[likely]]
        m.setTo(t[0], t[1], t[2], t[3], t[4], t[5]);
    else
        m = drawn->prepareMatrix(_matrix, PxFrameAngle::ANGLE_0, mirrorX, mirrorY);
    pxPlace(m, ox, oy, sx, sy, bakedRotationAngle <= 0 && angle != 0, cos, sin, px, py, pixelPerfect);
    static_cast<platform::Matrix&>(_matrix) = m;
    fitDrawnQuad(camera, _matrix, drawn->frame ? drawn->frame->height : 0);
    camera.drawPixels(drawn, framePixels.get(), _matrix, prepared ? nullptr : colorTransform.get(), blend,
                      antialiasing, shader);
}

bool PxSprite::drawnQuadOn(PxCamera& camera, platform::Matrix& matrix, double& frameWidth, double& frameHeight) {
    if (!scale || PxG::renderBlit || !PxG::renderTile) return false;
    PxFrame* drawn = drawnFrame();
    if (!drawn || drawn->type == PxFrameType::EMPTY || !drawn->frame) return false;
    // As drawQuadOn places it.
    const platform::Point at = drawnPosition();
    double px = at.x, py = at.y;
    if (camera.scroll) {
        px -= camera.scroll->x * scrollFactor->x;
        py -= camera.scroll->y * scrollFactor->y;
    }
    placeMatrix(origin->x + (px - offset->x), origin->y + (py - offset->y), pixelPerfectOn(&camera),
                _frameGraphic != nullptr);
    matrix = _matrix;
    frameWidth = drawn->frame->width;
    frameHeight = drawn->frame->height;
    return true;
}

bool PxSprite::isSimpleRender(const PxCameraPtr& camera) const {
    if (PxG::renderTile) return false;
    return isSimpleRenderBlit(camera);
}

bool PxSprite::isSimpleRenderBlit(const PxCameraPtr& camera) const {
    const bool plain = (angle == 0 || bakedRotationAngle > 0) && scale && scale->x == 1 && scale->y == 1 && !blend;
    if (!plain) return false;
    return camera ? pixelPerfectOn(camera.get()) : (pixelPerfectRender && *pixelPerfectRender);
}

void PxSprite::drawSimple(const PxCameraPtr& camera) {
    if (pixelPerfectOn(camera.get())) _point->floor();
    _flashPoint.x = _point->x;
    _flashPoint.y = _point->y;
    camera->copyPixels(_frame.get(), framePixels.get(), &_flashRect, _flashPoint, colorTransform.get(), blend,
                       antialiasing);
}

void PxSprite::drawComplex(const PxCameraPtr& camera) {
    // Pixels prepared on the CPU already carry the flips and the tint; applying them again
    // would mirror the frame back and tint it twice.
    const bool prepared = PxG::renderTile && _frameGraphic;
    _point->add(origin->x, origin->y);
    placeMatrix(_point->x, _point->y, pixelPerfectOn(camera.get()), prepared);
    if (PxG::renderTile && _frame && _frame->frame) fitDrawnQuad(*camera, _matrix, _frame->frame->height);
    camera->drawPixels(_frame.get(), framePixels.get(), _matrix, prepared ? nullptr : colorTransform.get(), blend,
                       antialiasing, shader);
}

void PxSprite::placeMatrix(double px, double py, bool pixelPerfect, bool prepared) {
    drawnFrame()->prepareMatrix(_matrix, PxFrameAngle::ANGLE_0, prepared ? false : checkFlipX(),
                                prepared ? false : checkFlipY());
    const bool turn = bakedRotationAngle <= 0;
    if (turn) updateTrig();
    // Worked on a copy: the member could alias the points read in between, so each step
    // would go through memory.
    platform::Matrix m = _matrix;
    pxPlace(m, origin->x, origin->y, scale->x, scale->y, turn && angle != 0, _cosAngle, _sinAngle, px, py,
            pixelPerfect);
    static_cast<platform::Matrix&>(_matrix) = m;
}

void PxSprite::calcFrame(bool runOnTile) {
    checkEmptyFrame();
    if (PxG::renderTile && !runOnTile) return;
    updateFramePixels();
}

void PxSprite::drawFrame(bool force) {
    if (PxG::renderBlit) {
        if (force || dirty) {
            dirty = true;
            calcFrame();
        }
    } else {
        dirty = true;
        calcFrame(true);
    }
}

void PxSprite::dropFrameGraphic() {
    if (!_frameGraphic) return;
    // The wrapper shares framePixels: detach it first so destroying the wrapper keeps the pixels.
    _frameGraphic->bitmap.reset();
    _frameGraphic->destroy();
    _frameGraphic.reset();
}

void PxSprite::rebuildDrawnFrame() {
    dropFrameGraphic();
    if (frame) showFrame();
}

PxSprite::BitmapDataPtr PxSprite::updateFramePixels() {
    if (!_frame || !dirty) return framePixels;
    // The drawn frame currently shows the prepared pixels; paint from the real frame again so
    // that a new tint or flip is not lost (nor painted from the old result).
    if (PxG::renderTile && _frameGraphic) rebuildDrawnFrame();
    if (!_frame) return framePixels;

    const bool doFlipX = checkFlipX();
    const bool doFlipY = checkFlipY();
    if (!doFlipX && !doFlipY && _frame->type == PxFrameType::REGULAR)
        framePixels = _frame->paint(framePixels, &_flashPointZero, false, true);
    else
        framePixels = _frame->paintRotatedAndFlipped(framePixels, &_flashPointZero, PxFrameAngle::ANGLE_0, doFlipX,
                                                     doFlipY, false, true);
    if (useColorTransform && framePixels && colorTransform) framePixels->colorTransform(_flashRect, *colorTransform);

    if (PxG::renderTile && useFramePixels && framePixels) {
        dropFrameGraphic();
        _frameGraphic = PxGraphic::fromBitmapData(framePixels, false, std::nullopt, false);
        if (_frameGraphic) {
            if (auto image = _frameGraphic->get_imageFrame(); image && image->get_frame()) {
                _ownFrame = image->get_frame()->copyTo(_ownFrame);
                _frame = _ownFrame;
            }
        }
    }
    dirty = false;
    return framePixels;
}

bool PxSprite::set_useFramePixels(bool value) {
    if (PxG::renderBlit) {
        useFramePixels = true;
        return true;
    }
    if (value != useFramePixels) {
        useFramePixels = value;
        if (!value) rebuildDrawnFrame();
        resetFrame();
        if (value) updateFramePixels();
    }
    return useFramePixels;
}

// ---- colour ----

double PxSprite::set_alpha(double value) {
    if (value == alpha) return alpha;
    alpha = std::clamp(value, 0.0, 1.0);
    if (std::isnan(value)) alpha = 0;
    updateColorTransform();
    return alpha;
}

int32_t PxSprite::set_color(int32_t value) {
    value &= 0xFFFFFF;
    if (value == color) return color;
    color = value;
    updateColorTransform();
    return color;
}

void PxSprite::updateColorTransform() {
    if (!colorTransform) colorTransform = std::make_shared<platform::ColorTransform>();
    useColorTransform = alpha != 1 || color != 0xffffff;
    if (useColorTransform) {
        PxColorTransformUtil::setMultipliers(*colorTransform, ((color >> 16) & 0xFF) / 255.0,
                                             ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0, alpha);
    } else {
        PxColorTransformUtil::setMultipliers(*colorTransform, 1, 1, 1, 1);
    }
    dirty = true;
}

void PxSprite::setColorTransform(double redMultiplier, double greenMultiplier, double blueMultiplier,
                                 double alphaMultiplier, int32_t redOffset, int32_t greenOffset, int32_t blueOffset,
                                 int32_t alphaOffset) {
    set_color((channelOf(redMultiplier) << 16) | (channelOf(greenMultiplier) << 8) | channelOf(blueMultiplier));
    set_alpha(alphaMultiplier);
    if (!colorTransform) colorTransform = std::make_shared<platform::ColorTransform>();
    PxColorTransformUtil::setMultipliers(*colorTransform, redMultiplier, greenMultiplier, blueMultiplier,
                                         alphaMultiplier);
    PxColorTransformUtil::setOffsets(*colorTransform, redOffset, greenOffset, blueOffset, alphaOffset);
    useColorTransform = alpha != 1 || color != 0xffffff || redOffset != 0 || greenOffset != 0 || blueOffset != 0;
    dirty = true;
}

PxSprite::Blend PxSprite::set_blend(Blend value) {
    blend = value;
    return blend;
}

bool PxSprite::set_antialiasing(bool value) {
    antialiasing = value;
    return antialiasing;
}

PxRectPtr PxSprite::set_clipRect(PxRectPtr rect) {
    if (rect) rect->round();
    clipRect = rect;
    if (frames && animation) set_frame(frames->getByIndex(animation->frameIndex));
    return rect;
}

// ---- pixels ----

PxSprite::BitmapDataPtr PxSprite::get_pixels() const { return graphic ? graphic->bitmap : nullptr; }

PxSprite::BitmapDataPtr PxSprite::set_pixels(BitmapDataPtr pixels) {
    BitmapFrontEnd& cache = PxG::bitmap();
    GraphicPtr g;
    if (const auto key = cache.findKeyForBitmap(pixels)) g = cache.get(key);
    if (!g && pixels) g = cache.add(pixels, false, cache.getUniqueKey());
    set_graphic(g);
    set_frames(g ? FramesPtr(g->get_imageFrame()) : nullptr);
    return pixels;
}

std::optional<std::vector<PxPointPtr>> PxSprite::replaceColor(int32_t color_, int32_t newColor, bool fetchPositions) {
    if (!graphic || !graphic->bitmap) return std::nullopt;
    auto positions = PxBitmapDataUtil::replaceColor(*graphic->bitmap, uint32_t(color_), uint32_t(newColor), fetchPositions);
    if (positions) dirty = true;
    return positions;
}

bool PxSprite::pixelsOverlapPoint(const PxPointPtr& point, int32_t mask, PxCameraPtr camera) {
    if (!point) return false;
    if (!camera) camera = PxG::camera;
    getScreenPosition(_point, camera)->subtract(offset->x, offset->y);
    const double scrollX = camera && camera->scroll ? camera->scroll->x : 0;
    const double scrollY = camera && camera->scroll ? camera->scroll->y : 0;
    _flashPoint.x = point->x - scrollX - _point->x;
    _flashPoint.y = point->y - scrollY - _point->y;
    point->putWeak();
    // The right and bottom edges are outside: there is no pixel at x == frameWidth.
    if (!(_flashPoint.x >= 0 && _flashPoint.x < frameWidth && _flashPoint.y >= 0 && _flashPoint.y < frameHeight))
        return false;
    const BitmapDataPtr pixels = updateFramePixels();
    if (!pixels) return false;
    const uint32_t pixel = pixels->getPixel32(static_cast<int>(_flashPoint.x), static_cast<int>(_flashPoint.y));
    return double(pixel >> 24) * alpha >= mask;
}

void PxSprite::stamp(const PxSpritePtr& brush, int32_t px, int32_t py) {
    if (!brush) throw rt::Error("Cannot stamp to or from a PxSprite with no graphics.");
    brush->drawFrame();
    if (!graphic || !brush->graphic || !graphic->bitmap)
        throw rt::Error("Cannot stamp to or from a PxSprite with no graphics.");
    const BitmapDataPtr brushPixels = brush->framePixels;
    if (!brushPixels) return;
    platform::BitmapData& target = *graphic->bitmap;
    const double frameX = frame && frame->frame ? frame->frame->x : 0;
    const double frameY = frame && frame->frame ? frame->frame->y : 0;

    if (isSimpleRenderBlit()) {
        _flashPoint.x = px + frameX;
        _flashPoint.y = py + frameY;
        _flashRect2.width = brushPixels->width();
        _flashRect2.height = brushPixels->height();
        target.copyPixels(*brushPixels, _flashRect2, _flashPoint, nullptr, nullptr, true);
        _flashRect2.width = target.width();
        _flashRect2.height = target.height();
    } else {
        _matrix.identity();
        _matrix.translate(-brush->origin->x, -brush->origin->y);
        _matrix.scale(brush->scale->x, brush->scale->y);
        if (brush->angle != 0) _matrix.rotate(brush->angle * std::numbers::pi / 180);
        _matrix.translate(px + frameX + brush->origin->x, py + frameY + brush->origin->y);
        target.draw(*brushPixels, &_matrix, nullptr, brush->blend.value_or(platform::BlendMode::NORMAL), nullptr,
                    brush->antialiasing);
    }
    if (PxG::renderBlit) {
        dirty = true;
        calcFrame();
    }
}
