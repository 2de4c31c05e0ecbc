/*
 * Sprite helpers for alpha masks, screen and camera edges, spacing, vector drawing, fades and
 * flicker, plus a layer that offers them by name. Drawing uses one shared canvas: beginDraw()
 * clears it and sets line and fill, the shape call adds its path, and endDraw() closes the fill
 * and draws the canvas onto the sprite's bitmap. A begin/end pair must therefore finish before the
 * next one starts. The by-name layer turns loosely typed records into style structs, supplies
 * values for omitted arguments, and copies defaults back to the caller.
 */
#include "engine/util/PxSpriteUtil.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/PxSprite.h"
#include "engine/effects/PxFlicker.h"
#include "engine/math/PxMatrix.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/tweens/PxTween.h"
#include "engine/util/PxDirectionFlags.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "runtime/Containers.h"
#include "runtime/Dynamic.h"

#include <algorithm>
#include <string>

RT_REGISTER_CLASS(PxSpriteUtil)

namespace {

// Colours are packed with alpha in the top byte and RGB below it. 0x80FF0000 splits into alpha 128
// / 255, about 0.5, here and 0xFF0000 in rgbOf().
double alphaOf(int32_t color) { return double((uint32_t(color) >> 24) & 0xFFu) / 255.0; }
uint32_t rgbOf(int32_t color) { return uint32_t(color) & 0xFFFFFFu; }

}  // namespace

// ---- canvas ----

const std::shared_ptr<platform::Sprite>& PxSpriteUtil::flashGfxSprite() {
    // Created on first use and then kept, so each drawing call reaches the same canvas. Its
    // content stays until the next clear(), which is why beginDraw() has to come first.
    static const std::shared_ptr<platform::Sprite> canvas = platform::Sprite::create();
    return canvas;
}

platform::Graphics& PxSpriteUtil::flashGfx() { return flashGfxSprite()->graphics(); }

// ---- alpha masks ----

PxSpriteUtil::SpritePtr PxSpriteUtil::alphaMask(const SpritePtr& output, const PxAssets::Source& source,
                                                const PxAssets::Source& mask) {
    const auto data = PxAssets::resolveBitmapData(source);
    const auto maskData = PxAssets::resolveBitmapData(mask);
    // A failed lookup gives null and leaves the output sprite as it was. alphaMaskPxSprite()
    // differs here: it hands its output back even when nothing was masked.
    if (!data || !maskData || !output) return nullptr;
    // The mask is applied to a copy, so the resolved source bitmap keeps its own alpha for other
    // users.
    auto masked = data->clone();
    // Only the alpha channel is taken from the mask; the colours remain those of the source. The
    // area is the size of the source bitmap, measured from the top left corner of both.
    masked->copyChannel(*maskData, platform::Rectangle(0, 0, masked->width(), masked->height()),
                        platform::Point(0, 0), platform::BitmapDataChannel::ALPHA,
                        platform::BitmapDataChannel::ALPHA);
    output->set_pixels(masked);
    return output;
}

PxSpriteUtil::SpritePtr PxSpriteUtil::alphaMaskPxSprite(const SpritePtr& sprite, const SpritePtr& mask,
                                                        const SpritePtr& output) {
    // The output comes back unchanged when an input is missing, so a caller can't tell from the
    // result whether the mask was applied.
    if (!sprite || !mask || !output) return output;
    sprite->drawFrame();
    const auto pixels = sprite->get_pixels();
    const auto maskPixels = mask->get_pixels();
    if (!pixels || !maskPixels) return output;
    // Copied for the same reason as in alphaMask(): the sprite being masked must not lose its own
    // alpha, unless it is also the output.
    auto masked = pixels->clone();
    // The hitbox size, not the bitmap's, bounds the copied channel.
    masked->copyChannel(*maskPixels, platform::Rectangle(0, 0, sprite->get_width(), sprite->get_height()),
                        platform::Point(0, 0), platform::BitmapDataChannel::ALPHA,
                        platform::BitmapDataChannel::ALPHA);
    output->set_pixels(masked);
    return output;
}

// ---- screen and camera edges ----

PxSpriteUtil::SpritePtr PxSpriteUtil::screenWrap(const SpritePtr& sprite, bool left, bool right, bool top,
                                                 bool bottom) {
    if (!sprite) return sprite;
    // The left test uses the middle of the frame, the right test the sprite's x. With a frame 32
    // wide, x = -16 gives -16 + 16 = 0 and the sprite moves to x = PxG::width. The `else` keeps
    // the right test from sending it on to 0 within the same call.
    if (left && sprite->x + sprite->frameWidth * 0.5 <= 0)
        sprite->set_x(PxG::width);
    else if (right && sprite->x >= PxG::width)
        sprite->set_x(0);
    // The vertical pair works the same way and is independent of the horizontal one, so a sprite
    // leaving through a corner can wrap on both axes in one call.
    if (top && sprite->y + sprite->frameHeight * 0.5 <= 0)
        sprite->set_y(PxG::height);
    else if (bottom && sprite->y >= PxG::height)
        sprite->set_y(0);
    return sprite;
}

PxSpriteUtil::SpritePtr PxSpriteUtil::bound(const SpritePtr& sprite, double minX, double maxX, double minY,
                                            double maxY) {
    if (!sprite) return sprite;
    // A maximum of zero or less stands for the screen size, so such a value can't be used as a
    // real limit. The minimums have no such special value.
    if (maxX <= 0) maxX = PxG::width;
    if (maxY <= 0) maxY = PxG::height;
    // The caller's maximums are for the sprite's right and bottom edges; taking off the frame size
    // turns them into limits for x and y. With maxX 640 and a frame 32 wide, x may go up to 608.
    maxX -= sprite->frameWidth;
    maxY -= sprite->frameHeight;
    // Raised first, then lowered: maxX wins over a larger minX.
    auto clamp = [](double v, double lo, double hi) {
        if (v < lo) v = lo;
        if (v > hi) v = hi;
        return v;
    };
    sprite->set_x(clamp(sprite->x, minX, maxX));
    sprite->set_y(clamp(sprite->y, minY, maxY));
    return sprite;
}

namespace {

// The pooled values both camera edge tests work with, handed back to their pools on scope exit.
struct EdgeFrame {
    PxRectPtr bounds;
    PxRectPtr view;
    // The distance between the sprite's position, less the scroll, and the corner of its screen
    // bounds. Adding it back turns a wanted bounds corner into a sprite position.
    PxPointPtr offset;
    double scrollX = 0, scrollY = 0;

    EdgeFrame(PxSprite& sprite, const PxCameraPtr& camera) {
        bounds = sprite.getScreenBounds(nullptr, camera);
        view = camera->getViewRect();
        // Without a scroll point both values stay 0, and the later sums still work.
        if (camera->scroll) {
            scrollX = camera->scroll->x;
            scrollY = camera->scroll->y;
        }
        // With sprite.x 500, scrollX 300 and bounds->x 190 the offset is 500 - 190 - 300 = 10. To
        // bring the bounds to screen x 0, the sprite is set to 0 + 300 + 10 = 310. This holds
        // while the bounds move one for one with the sprite.
        offset = PxPoint::get(sprite.x - bounds->x - scrollX, sprite.y - bounds->y - scrollY);
    }
    ~EdgeFrame() {
        bounds->put();
        view->put();
        offset->put();
    }
    // A copy would hand the same three pooled objects back a second time on its own scope exit, so
    // copying is ruled out.
    EdgeFrame(const EdgeFrame&) = delete;
    EdgeFrame& operator=(const EdgeFrame&) = delete;
};

}  // namespace

// Pushes the sprite back until its screen bounds lie inside the camera's view, for the edges set
// in the mask. A null camera means PxG::camera; if that is null too, the sprite is returned
// unmoved.
PxSpriteUtil::SpritePtr PxSpriteUtil::cameraBound(const SpritePtr& sprite, CameraPtr camera, int32_t edges) {
    if (!camera) camera = PxG::camera;
    if (!sprite || !camera) return sprite;
    // Measured once, before any move. The vertical tests below still use these numbers after
    // set_x() has run, so each axis is decided from the starting position.
    const EdgeFrame f(*sprite, camera);
    const PxRect& b = *f.bounds;
    const PxRect& v = *f.view;
    // Left is tested before right, so a sprite wider than the view that sticks out on both sides
    // is lined up with the left edge, provided that edge is in the mask. Up wins over down in the
    // same way.
    if ((edges & PxDirectionFlags::LEFT) && v.x > b.x)
        sprite->set_x(v.x + f.scrollX + f.offset->x);
    else if ((edges & PxDirectionFlags::RIGHT) && v.x + v.width < b.x + b.width)
        sprite->set_x(v.x + v.width + f.scrollX + f.offset->x - b.width);
    if ((edges & PxDirectionFlags::UP) && v.y > b.y)
        sprite->set_y(v.y + f.scrollY + f.offset->y);
    else if ((edges & PxDirectionFlags::DOWN) && v.y + v.height < b.y + b.height)
        sprite->set_y(v.y + v.height + f.scrollY + f.offset->y - b.height);
    return sprite;
}

// Unlike cameraBound(), this waits until the whole sprite has left the view and then puts it just
// outside the opposite edge, so it can move back in smoothly.
PxSpriteUtil::SpritePtr PxSpriteUtil::cameraWrap(const SpritePtr& sprite, CameraPtr camera, int32_t edges) {
    if (!camera) camera = PxG::camera;
    if (!sprite || !camera) return sprite;
    const EdgeFrame f(*sprite, camera);
    const PxRect& b = *f.bounds;
    const PxRect& v = *f.view;
    // With a view from 0 to 640 and bounds 32 wide at x = -33, the right side is at -1, so the
    // bounds move to x = 640. The strict comparisons matter: there 640 < 640 is false, and the
    // sprite isn't wrapped back on the next call.
    if ((edges & PxDirectionFlags::LEFT) && v.x > b.x + b.width)
        sprite->set_x(v.x + v.width + f.scrollX + f.offset->x);
    else if ((edges & PxDirectionFlags::RIGHT) && v.x + v.width < b.x)
        sprite->set_x(v.x + f.scrollX + f.offset->x - b.width);
    if ((edges & PxDirectionFlags::UP) && v.y > b.y + b.height)
        sprite->set_y(v.y + v.height + f.scrollY + f.offset->y);
    else if ((edges & PxDirectionFlags::DOWN) && v.y + v.height < b.y)
        sprite->set_y(v.y + f.scrollY + f.offset->y - b.height);
    return sprite;
}

// ---- layout ----

void PxSpriteUtil::space(const std::vector<ObjectPtr>& objects, double startX, double startY,
                         std::optional<double> horizontalSpacing, std::optional<double> verticalSpacing,
                         bool spaceFromBounds, const PositionFunction& position) {
    // The first object anchors the row, so a null there ends the call even if later entries are
    // valid.
    if (objects.empty() || !objects.front()) return;
    const ObjectPtr& first = objects.front();
    // These stay 0 unless spaceFromBounds is set, and the spacing then runs from one position to
    // the next rather than from the end of one object to the start of the next.
    double prevWidth = 0, prevHeight = 0;
    double runX = startX, runY = startY;
    // A start coordinate counts only on an axis that has a spacing. Without one, startX or startY
    // is ignored and each object keeps its own coordinate on that axis.
    if (horizontalSpacing) {
        // With startX 10, spacing 5 and widths 20 and 30, the first three objects land at x 10, 35
        // and 70. Without spaceFromBounds they land at 10, 15 and 20.
        if (spaceFromBounds) prevWidth = first->get_width();
    } else {
        runX = first->x;
    }
    if (verticalSpacing) {
        if (spaceFromBounds) prevHeight = first->get_height();
    } else {
        runY = first->y;
    }
    // A position function replaces the move: it receives the computed coordinates, and the object
    // stays where it is unless the function moves it.
    auto place = [&](const ObjectPtr& object, double px, double py) {
        if (position) {
            position(object, px, py);
        } else {
            object->set_x(px);
            object->set_y(py);
        }
    };
    place(first, runX, runY);
    for (std::size_t i = 1; i < objects.size(); ++i) {
        const ObjectPtr& object = objects[i];
        // A null entry takes up no room. The running position isn't advanced, so the next object
        // closes the gap.
        if (!object) continue;
        double px = object->x, py = object->y;
        if (horizontalSpacing) {
            runX += prevWidth + *horizontalSpacing;
            px = runX;
        }
        if (verticalSpacing) {
            runY += prevHeight + *verticalSpacing;
            py = runY;
        }
        place(object, px, py);
        // The size is read after place(), so if the position function resizes an object, the new
        // size decides where the next one goes.
        if (spaceFromBounds) {
            prevWidth = object->get_width();
            prevHeight = object->get_height();
        }
    }
}

// ---- drawing ----

void PxSpriteUtil::beginDraw(int32_t fillColor, const LineStyleRecord& lineStyle) {
    platform::Graphics& gfx = flashGfx();
    // The canvas still holds the previous shape. Clearing must come before the line style and fill
    // are set, as it would otherwise wipe them too.
    gfx.clear();
    setLineStyle(lineStyle);
    // Exactly 0 means no fill. Another colour with zero alpha, such as 0x00FF0000, still begins a
    // fill, but a fully transparent one.
    if (fillColor != 0) gfx.beginFill(rgbOf(fillColor), alphaOf(fillColor));
}

PxSpriteUtil::SpritePtr PxSpriteUtil::endDraw(const SpritePtr& sprite, DrawStyleRecord drawStyle) {
    // The fill has to be closed before the canvas is drawn onto the sprite, so the shape is
    // complete when it is copied.
    flashGfx().endFill();
    return updateSpriteGraphic(sprite, std::move(drawStyle));
}

void PxSpriteUtil::setLineStyle(const LineStyleRecord& lineStyle) {
    // Null means no outline: after beginDraw() has cleared the canvas, no line style is set at
    // all.
    if (!lineStyle) return;
    LineStyle& ls = *lineStyle;
    // Only these three defaults are written back; the colour stays unset.
    const int32_t color = ls.color.value_or(static_cast<int32_t>(0xFF000000u));
    // The struct is shared with the caller, so these writes are visible there. lineBack() relies
    // on that to report the defaults to a script.
    if (!ls.thickness) ls.thickness = 1;
    if (!ls.pixelHinting) ls.pixelHinting = false;
    if (!ls.miterLimit) ls.miterLimit = 3;
    flashGfx().lineStyle(*ls.thickness, rgbOf(color), alphaOf(color), *ls.pixelHinting,
                         ls.scaleMode.value_or(platform::LineScaleMode::NORMAL),
                         ls.capsStyle.value_or(platform::CapsStyle::ROUND),
                         ls.jointStyle.value_or(platform::JointStyle::ROUND), *ls.miterLimit);
}

// Used by drawLine() and drawCurve(), which would show no stroke without a line style. The missing
// colour becomes WHITE here, while setLineStyle() alone falls back to opaque black. A style with
// only a thickness thus gives a white line but a black rectangle outline.
PxSpriteUtil::LineStyleRecord PxSpriteUtil::getDefaultLineStyle(LineStyleRecord lineStyle) {
    if (!lineStyle) lineStyle = std::make_shared<LineStyle>();
    if (!lineStyle->thickness) lineStyle->thickness = 1;
    if (!lineStyle->color) lineStyle->color = WHITE;
    return lineStyle;
}

PxSpriteUtil::SpritePtr PxSpriteUtil::updateSpriteGraphic(const SpritePtr& sprite, DrawStyleRecord drawStyle) {
    // Done before the sprite is checked, so the smoothing default reaches a caller's struct even
    // when nothing can be drawn.
    if (!drawStyle) drawStyle = std::make_shared<DrawStyle>();
    if (!drawStyle->smoothing) drawStyle->smoothing = false;
    if (!sprite) return sprite;
    const auto pixels = sprite->get_pixels();
    if (!pixels) return sprite;
    const DrawStyle& ds = *drawStyle;
    // Draws over what the bitmap already holds, so successive shapes add up. Options that are
    // unset go in as null pointers, and the blend mode falls back to NORMAL.
    pixels->draw(*flashGfxSprite(), ds.matrix ? &*ds.matrix : nullptr,
                 ds.colorTransform ? &*ds.colorTransform : nullptr,
                 ds.blendMode.value_or(platform::BlendMode::NORMAL), ds.clipRect ? &*ds.clipRect : nullptr,
                 *ds.smoothing);
    // The bitmap was changed directly, without a setter, so the sprite has to be told that its
    // image is out of date.
    sprite->dirty = true;
    return sprite;
}

PxSpriteUtil::SpritePtr PxSpriteUtil::drawLine(const SpritePtr& sprite, double startX, double startY, double endX,
                                               double endY, LineStyleRecord lineStyle, DrawStyleRecord drawStyle) {
    lineStyle = getDefaultLineStyle(std::move(lineStyle));
    // A straight line encloses no area, so the fill is switched off with colour 0.
    beginDraw(0, lineStyle);
    flashGfx().moveTo(startX, startY);
    flashGfx().lineTo(endX, endY);
    return endDraw(sprite, std::move(drawStyle));
}

PxSpriteUtil::SpritePtr PxSpriteUtil::drawCurve(const SpritePtr& sprite, double startX, double startY,
                                                double controlX, double controlY, double anchorX, double anchorY,
                                                int32_t fillColor, LineStyleRecord lineStyle,
                                                DrawStyleRecord drawStyle) {
    lineStyle = getDefaultLineStyle(std::move(lineStyle));
    beginDraw(fillColor, lineStyle);
    flashGfx().moveTo(startX, startY);
    // One control point bends the curve, which ends at the anchor and in general doesn't pass
    // through the control point.
    flashGfx().curveTo(controlX, controlY, anchorX, anchorY);
    return endDraw(sprite, std::move(drawStyle));
}

// Coordinates are those of the canvas. Without a matrix in the draw style they match the sprite's
// bitmap, so (0, 0) is its top left corner wherever the sprite stands in the world. The same goes
// for the other shapes.
PxSpriteUtil::SpritePtr PxSpriteUtil::drawRect(const SpritePtr& sprite, double x, double y, double width,
                                               double height, int32_t fillColor, const LineStyleRecord& lineStyle,
                                               DrawStyleRecord drawStyle) {
    beginDraw(fillColor, lineStyle);
    flashGfx().drawRect(x, y, width, height);
    return endDraw(sprite, std::move(drawStyle));
}

PxSpriteUtil::SpritePtr PxSpriteUtil::drawRoundRect(const SpritePtr& sprite, double x, double y, double width,
                                                    double height, double ellipseWidth, double ellipseHeight,
                                                    int32_t fillColor, const LineStyleRecord& lineStyle,
                                                    DrawStyleRecord drawStyle) {
    beginDraw(fillColor, lineStyle);
    flashGfx().drawRoundRect(x, y, width, height, ellipseWidth, ellipseHeight);
    return endDraw(sprite, std::move(drawStyle));
}

PxSpriteUtil::SpritePtr PxSpriteUtil::drawRoundRectComplex(const SpritePtr& sprite, double x, double y,
                                                           double width, double height, double topLeftRadius,
                                                           double topRightRadius, double bottomLeftRadius,
                                                           double bottomRightRadius, int32_t fillColor,
                                                           const LineStyleRecord& lineStyle,
                                                           DrawStyleRecord drawStyle) {
    beginDraw(fillColor, lineStyle);
    flashGfx().drawRoundRectComplex(x, y, width, height, topLeftRadius, topRightRadius, bottomLeftRadius,
                                    bottomRightRadius);
    return endDraw(sprite, std::move(drawStyle));
}

PxSpriteUtil::SpritePtr PxSpriteUtil::drawCircle(const SpritePtr& sprite, double x, double y, double radius,
                                                 int32_t fillColor, const LineStyleRecord& lineStyle,
                                                 DrawStyleRecord drawStyle) {
    // For a given sprite, -1 asks for the centre, separately for x and y, so a circle can't be
    // centred on coordinate -1 itself.
    if (sprite && (x == -1 || y == -1)) {
        const PxPointPtr mid = sprite->getGraphicMidpoint();
        // The midpoint is in world coordinates and the canvas is not. For a sprite at x 100 with
        // its midpoint at 116, the circle's centre is 16.
        if (x == -1) x = mid->x - sprite->x;
        if (y == -1) y = mid->y - sprite->y;
        mid->put();
    }
    // A radius below 1, including 0 and 0.5, is replaced by half the shorter frame side: a 32 by
    // 20 frame gives 10, the largest circle that fits when centred.
    if (sprite && radius < 1) radius = std::min(sprite->frameWidth, sprite->frameHeight) / 2.0;
    beginDraw(fillColor, lineStyle);
    flashGfx().drawCircle(x, y, radius);
    return endDraw(sprite, std::move(drawStyle));
}

PxSpriteUtil::SpritePtr PxSpriteUtil::drawEllipse(const SpritePtr& sprite, double x, double y, double width,
                                                  double height, int32_t fillColor, const LineStyleRecord& lineStyle,
                                                  DrawStyleRecord drawStyle) {
    beginDraw(fillColor, lineStyle);
    flashGfx().drawEllipse(x, y, width, height);
    return endDraw(sprite, std::move(drawStyle));
}

PxSpriteUtil::SpritePtr PxSpriteUtil::drawTriangle(const SpritePtr& sprite, double x, double y, double height,
                                                   int32_t fillColor, const LineStyleRecord& lineStyle,
                                                   DrawStyleRecord drawStyle) {
    beginDraw(fillColor, lineStyle);
    platform::Graphics& gfx = flashGfx();
    // The base is as long as the height, with the tip above its middle. From (0, 0) with height 10
    // the corners are (5, 0), (10, 10) and (0, 10). The last lineTo() returns to the tip so the
    // outline gets its third side.
    gfx.moveTo(x + height * 0.5, y);
    gfx.lineTo(x + height, y + height);
    gfx.lineTo(x, y + height);
    gfx.lineTo(x + height * 0.5, y);
    return endDraw(sprite, std::move(drawStyle));
}

PxSpriteUtil::SpritePtr PxSpriteUtil::drawPolygon(const SpritePtr& sprite,
                                                  const std::vector<std::shared_ptr<PxPoint>>& vertices,
                                                  int32_t fillColor, const LineStyleRecord& lineStyle,
                                                  DrawStyleRecord drawStyle) {
    // Returns before beginDraw(), so the canvas isn't cleared and the style structs receive no
    // defaults. A null first vertex has the same effect as an empty list, as the path needs a
    // starting point.
    if (vertices.empty() || !vertices.front()) return sprite;
    beginDraw(fillColor, lineStyle);
    platform::Graphics& gfx = flashGfx();
    gfx.moveTo(vertices.front()->x, vertices.front()->y);
    // Null vertices are skipped, which joins their neighbours directly. No line back to the start
    // is added here, unlike in drawTriangle(); repeat the first vertex to draw that side
    // explicitly.
    for (std::size_t i = 1; i < vertices.size(); ++i)
        if (vertices[i]) gfx.lineTo(vertices[i]->x, vertices[i]->y);
    return endDraw(sprite, std::move(drawStyle));
}

PxSpriteUtil::SpritePtr PxSpriteUtil::fill(const SpritePtr& sprite, int32_t color) {
    if (!sprite) return sprite;
    const auto pixels = sprite->get_pixels();
    if (!pixels) return sprite;
    // Overwrites the bitmap with the full packed colour, alpha included, instead of blending. Here
    // 0 is written like any other value, whereas beginDraw() takes it as no fill.
    pixels->fillRect(pixels->rect(), uint32_t(color));
    // If both are the same bitmap, the fill has already landed in framePixels and there is nothing
    // to refresh.
    if (pixels != sprite->framePixels) sprite->dirty = true;
    return sprite;
}

// ---- fades ----

void PxSpriteUtil::alphaTween(const SpritePtr& sprite, double value) {
    // The null test is needed by fade(): its step passes the result of lock(), which is null once
    // the sprite is gone.
    if (sprite) sprite->set_alpha(value);
}

PxSpriteUtil::SpritePtr PxSpriteUtil::fade(const SpritePtr& sprite, double to, double duration,
                                           const rt::Function& onComplete) {
    if (!sprite) return sprite;
    rt::Record options = rt::makeRecord({{"onComplete", rt::Dynamic(onComplete)}});
    // Weak: a tween must not keep a dropped sprite alive.
    std::weak_ptr<PxSprite> target = sprite;
    // The sprite is looked up again for each value. After it has been destroyed the steps do
    // nothing, but nothing here cancels the tween.
    rt::Function step = rt::func([target](double value) { alphaTween(target.lock(), value); });
    // Starts from the sprite's present alpha, not from a fixed value. Each call creates its own
    // tween and stops no earlier one, so overlapping fades would both set the alpha.
    PxTween::num(sprite->alpha, to, duration, std::move(options), std::move(step));
    return sprite;
}

PxSpriteUtil::SpritePtr PxSpriteUtil::fadeIn(const SpritePtr& sprite, double duration, bool resetAlpha,
                                             const rt::Function& onComplete) {
    // Must precede fade(), which reads the current alpha as its starting value. Without the reset
    // a sprite at 0.4 fades from 0.4 to 1.
    if (sprite && resetAlpha) sprite->set_alpha(0);
    return fade(sprite, 1, duration, onComplete);
}

PxSpriteUtil::SpritePtr PxSpriteUtil::fadeOut(const SpritePtr& sprite, double duration,
                                              const rt::Function& onComplete) {
    return fade(sprite, 0, duration, onComplete);
}

// ---- flicker ----

std::shared_ptr<PxFlicker> PxSpriteUtil::flicker(const ObjectPtr& object, double duration, double interval,
                                                 bool endVisibility, bool forceRestart,
                                                 const rt::Function& completionCallback,
                                                 const rt::Function& progressCallback) {
    return PxFlicker::flicker(object, duration, interval, endVisibility, forceRestart, completionCallback,
                              progressCallback);
}

bool PxSpriteUtil::isFlickering(const ObjectPtr& object) { return PxFlicker::isFlickering(object); }

// Hands the object back so that calls can be chained.
PxSpriteUtil::ObjectPtr PxSpriteUtil::stopFlickering(const ObjectPtr& object) {
    PxFlicker::stopFlickering(object);
    return object;
}

// ---- by-name access ----
// Scripts pass the two style records as loosely typed records; the defaults the calls write
// back are copied into the caller's record.

namespace {

using LineStyleRecord = PxSpriteUtil::LineStyleRecord;
using DrawStyleRecord = PxSpriteUtil::DrawStyleRecord;
using Opt = std::optional<double>;
using OptInt = std::optional<int32_t>;

// A missing field, a null and a value that can't be converted all give an unset optional, which
// lets the drawing code apply its own default instead of failing.
template <class T>
std::optional<T> fieldAs(const rt::Record& r, std::string_view name) {
    const rt::Dynamic v = r->get(name);
    T out{};
    if (v.isNull() || !rt::Convert<T>::from(v, out)) return std::nullopt;
    return out;
}

// Names must match the listed spelling exactly. An unknown name or a value that isn't a string
// counts as unset, and setLineStyle() then uses NORMAL or ROUND.
template <class E>
std::optional<E> namedValue(const rt::Record& r, std::string_view name,
                            std::initializer_list<std::pair<const char*, E>> names) {
    const rt::Dynamic v = r->get(name);
    if (!v.isString()) return std::nullopt;
    for (const auto& [text, value] : names)
        if (v.asString() == text) return value;
    return std::nullopt;
}

LineStyleRecord lineFrom(const rt::Dynamic& d) {
    // There is a difference between no record and an empty one: the first draws rectangles without
    // an outline, the second gives a style whose defaults draw an opaque black line of thickness
    // 1.
    if (!d.isRecord()) return nullptr;
    const rt::Record& r = d.asRecord();
    auto ls = std::make_shared<PxSpriteUtil::LineStyle>();
    ls->thickness = fieldAs<double>(r, "thickness");
    ls->color = fieldAs<int32_t>(r, "color");
    ls->pixelHinting = fieldAs<bool>(r, "pixelHinting");
    ls->miterLimit = fieldAs<double>(r, "miterLimit");
    using platform::CapsStyle, platform::JointStyle, platform::LineScaleMode;
    ls->scaleMode = namedValue<LineScaleMode>(r, "scaleMode", {{"normal", LineScaleMode::NORMAL},
                                                               {"none", LineScaleMode::NONE},
                                                               {"horizontal", LineScaleMode::HORIZONTAL},
                                                               {"vertical", LineScaleMode::VERTICAL}});
    ls->capsStyle = namedValue<CapsStyle>(r, "capsStyle", {{"round", CapsStyle::ROUND},
                                                           {"none", CapsStyle::NONE},
                                                           {"square", CapsStyle::SQUARE}});
    ls->jointStyle = namedValue<JointStyle>(r, "jointStyle", {{"round", JointStyle::ROUND},
                                                              {"miter", JointStyle::MITER},
                                                              {"bevel", JointStyle::BEVEL}});
    return ls;
}

void lineBack(const LineStyleRecord& ls, const rt::Dynamic& d) {
    if (!ls || !d.isRecord()) return;
    const rt::Record& r = d.asRecord();
    auto back = [&r](std::string_view name, rt::Dynamic value) {
        // Only absent or null fields are filled. A value the script supplied stays as it was, even
        // one that fieldAs() couldn't convert and that was replaced by a default for the drawing.
        if (r->get(name).isNull()) r->set(name, std::move(value));
    };
    // A script that passes only a colour to drawRect finds thickness 1, pixelHinting false and
    // miterLimit 3 in its record afterwards. A default colour appears only if
    // getDefaultLineStyle() set one; scale mode, caps and joints aren't reported.
    if (ls->thickness) back("thickness", *ls->thickness);
    if (ls->color) back("color", *ls->color);
    if (ls->pixelHinting) back("pixelHinting", *ls->pixelHinting);
    if (ls->miterLimit) back("miterLimit", *ls->miterLimit);
}

DrawStyleRecord drawFrom(const rt::Dynamic& d) {
    if (!d.isRecord()) return nullptr;
    const rt::Record& r = d.asRecord();
    auto ds = std::make_shared<PxSpriteUtil::DrawStyle>();
    // A value of another type yields a null object and leaves the option unset, so drawing goes on
    // without a matrix or clip rectangle.
    if (const auto m = r->get("matrix").asObject<PxMatrix>()) ds->matrix = static_cast<const platform::Matrix&>(*m);
    if (const auto c = r->get("clipRect").asObject<PxRect>()) ds->clipRect = platform::Rectangle(c->x, c->y, c->width, c->height);
    // Accepts either a name or an integer. Other types leave the mode unset, which ends up as
    // NORMAL in updateSpriteGraphic().
    const rt::Dynamic blend = r->get("blendMode");
    if (blend.isString()) ds->blendMode = platform::blendModeFromName(blend.asString());
    else if (blend.isInt()) ds->blendMode = platform::blendModeFromInt(blend.asInt());
    ds->smoothing = fieldAs<bool>(r, "smoothing");
    return ds;
}

// Smoothing is the one draw option that updateSpriteGraphic() fills in, so it is the only one to
// hand back, and only where the script left it out.
void drawBack(const DrawStyleRecord& ds, const rt::Dynamic& d) {
    if (ds && ds->smoothing && d.isRecord() && d.asRecord()->get("smoothing").isNull())
        d.asRecord()->set("smoothing", *ds->smoothing);
}

// Runs a drawing call with the script's records turned into style records and back.
template <class F>
PxSpriteUtil::SpritePtr styled(const rt::Dynamic& line, const rt::Dynamic& draw, F&& call) {
    // The structs are kept here while the call runs, because the defaults are written into them
    // during it and copied out afterwards. When `line` isn't a record, ls is null; drawLine() then
    // makes a style of its own, which isn't reported back.
    const LineStyleRecord ls = lineFrom(line);
    const DrawStyleRecord ds = drawFrom(draw);
    PxSpriteUtil::SpritePtr result = call(ls, ds);
    lineBack(ls, line);
    drawBack(ds, draw);
    return result;
}

// Only an omitted colour gets the fallback: WHITE for the closed shapes, 0 for curves. An explicit
// 0 is kept and still means no fill.
int32_t fillOr(OptInt color, int32_t fallback) { return color.value_or(fallback); }

}  // namespace

void PxSpriteUtil::describe(rt::ClassBuilder<PxSpriteUtil>& c) {
    using D = rt::Dynamic;
    using S = SpritePtr;
    c.name("engine.util.PxSpriteUtil").parent<rt::Object>();
    c.staticFunction("alphaMask", [](S out, D source, D mask) {
        return alphaMask(out, PxAssets::Source::fromDynamic(source), PxAssets::Source::fromDynamic(mask));
    });
    c.staticFunction("alphaMaskPxSprite", &PxSpriteUtil::alphaMaskPxSprite);
    c.staticFunction("screenWrap", [](S s, std::optional<bool> l, std::optional<bool> r, std::optional<bool> t,
                                      std::optional<bool> b) {
        return screenWrap(s, l.value_or(true), r.value_or(true), t.value_or(true), b.value_or(true));
    });
    // An omitted maximum is passed as 0, which bound() turns into the screen size, so calling it
    // with just a sprite keeps that sprite on the screen.
    c.staticFunction("bound", [](S s, Opt minX, Opt maxX, Opt minY, Opt maxY) {
        return bound(s, minX.value_or(0), maxX.value_or(0), minY.value_or(0), maxY.value_or(0));
    });
    c.staticFunction("cameraWrap", [](S s, CameraPtr cam, OptInt edges) {
        return cameraWrap(s, cam, edges.value_or(ANY_EDGE));
    });
    c.staticFunction("cameraBound", [](S s, CameraPtr cam, OptInt edges) {
        return cameraBound(s, cam, edges.value_or(ANY_EDGE));
    });
    // The two spacings stay optional instead of getting a number, because an absent spacing means
    // that axis is left alone, while 0 would line the objects up on it.
    c.staticFunction("space", [](std::vector<ObjectPtr> objects, double x, double y, Opt h, Opt v,
                                 std::optional<bool> fromBounds, rt::Function position) {
        space(objects, x, y, h, v, fromBounds.value_or(false), position);
    });
    // Converts and copies back by hand, since styled() expects a call that returns a sprite. The
    // fill colour has no fallback here.
    c.staticFunction("beginDraw", [](int32_t fillColor, D line) {
        const LineStyleRecord ls = lineFrom(line);
        beginDraw(fillColor, ls);
        lineBack(ls, line);
    });
    // Only a draw record applies at this stage. The null line record turns into a null style, and
    // lineBack() skips it.
    c.staticFunction("endDraw", [](S s, D draw) { return styled(nullptr, draw, [&](auto&, auto& ds) { return endDraw(s, ds); }); });
    c.staticFunction("setLineStyle", [](D line) {
        const LineStyleRecord ls = lineFrom(line);
        setLineStyle(ls);
        lineBack(ls, line);
    });
    // Given a record, the script gets that same record back with its gaps filled. Otherwise it
    // gets a new one with thickness and colour, both of which getDefaultLineStyle() has just set,
    // so reading them is valid.
    c.staticFunction("getDefaultLineStyle", [](D line) -> D {
        const LineStyleRecord ls = getDefaultLineStyle(lineFrom(line));
        if (line.isRecord()) {
            lineBack(ls, line);
            return line;
        }
        return rt::makeRecord({{"thickness", *ls->thickness}, {"color", *ls->color}});
    });
    c.staticFunction("updateSpriteGraphic", [](S s, D draw) {
        return styled(nullptr, draw, [&](auto&, auto& ds) { return updateSpriteGraphic(s, ds); });
    });
    c.staticFunction("drawLine", [](S s, double x0, double y0, double x1, double y1, D line, D draw) {
        return styled(line, draw, [&](auto& ls, auto& ds) { return drawLine(s, x0, y0, x1, y1, ls, ds); });
    });
    c.staticFunction("drawCurve", [](S s, double x0, double y0, double cx, double cy, double ax, double ay,
                                     OptInt fillColor, D line, D draw) {
        return styled(line, draw, [&](auto& ls, auto& ds) {
            return drawCurve(s, x0, y0, cx, cy, ax, ay, fillOr(fillColor, 0), ls, ds);
        });
    });
    c.staticFunction("drawRect", [](S s, double x, double y, double w, double h, OptInt fillColor, D line, D draw) {
        return styled(line, draw, [&](auto& ls, auto& ds) { return drawRect(s, x, y, w, h, fillOr(fillColor, WHITE), ls, ds); });
    });
    c.staticFunction("drawRoundRect", [](S s, double x, double y, double w, double h, double ew, double eh,
                                         OptInt fillColor, D line, D draw) {
        return styled(line, draw, [&](auto& ls, auto& ds) {
            return drawRoundRect(s, x, y, w, h, ew, eh, fillOr(fillColor, WHITE), ls, ds);
        });
    });
    c.staticFunction("drawRoundRectComplex", [](S s, double x, double y, double w, double h, double tl, double tr,
                                                double bl, double br, OptInt fillColor, D line, D draw) {
        return styled(line, draw, [&](auto& ls, auto& ds) {
            return drawRoundRectComplex(s, x, y, w, h, tl, tr, bl, br, fillOr(fillColor, WHITE), ls, ds);
        });
    });
    // Omitted values become -1, which drawCircle() reads as centred on the sprite and as large as
    // its shorter side allows.
    c.staticFunction("drawCircle", [](S s, Opt x, Opt y, Opt radius, OptInt fillColor, D line, D draw) {
        return styled(line, draw, [&](auto& ls, auto& ds) {
            return drawCircle(s, x.value_or(-1), y.value_or(-1), radius.value_or(-1), fillOr(fillColor, WHITE), ls, ds);
        });
    });
    c.staticFunction("drawEllipse", [](S s, double x, double y, double w, double h, OptInt fillColor, D line, D draw) {
        return styled(line, draw, [&](auto& ls, auto& ds) { return drawEllipse(s, x, y, w, h, fillOr(fillColor, WHITE), ls, ds); });
    });
    c.staticFunction("drawTriangle", [](S s, double x, double y, double h, OptInt fillColor, D line, D draw) {
        return styled(line, draw, [&](auto& ls, auto& ds) { return drawTriangle(s, x, y, h, fillOr(fillColor, WHITE), ls, ds); });
    });
    c.staticFunction("drawPolygon", [](S s, std::vector<PxPointPtr> vertices, OptInt fillColor, D line, D draw) {
        return styled(line, draw, [&](auto& ls, auto& ds) { return drawPolygon(s, vertices, fillOr(fillColor, WHITE), ls, ds); });
    });
    c.staticFunction("fill", &PxSpriteUtil::fill);
    // Without the reset flag the fade starts at the current alpha, so a fully opaque sprite shows
    // no change unless the script passes true.
    c.staticFunction("fadeIn", [](S s, Opt duration, std::optional<bool> reset, rt::Function onComplete) {
        return fadeIn(s, duration.value_or(1), reset.value_or(false), onComplete);
    });
    c.staticFunction("fadeOut", [](S s, Opt duration, rt::Function onComplete) {
        return fadeOut(s, duration.value_or(1), onComplete);
    });
    c.staticFunction("alphaTween", &PxSpriteUtil::alphaTween);
    // Left to the defaults, a flicker has duration 1 and interval 0.04, with endVisibility and
    // forceRestart both true.
    c.staticFunction("flicker", [](ObjectPtr o, Opt duration, Opt interval, std::optional<bool> endVisibility,
                                   std::optional<bool> forceRestart, rt::Function done, rt::Function progress) {
        return flicker(o, duration.value_or(1), interval.value_or(0.04), endVisibility.value_or(true),
                       forceRestart.value_or(true), done, progress);
    });
    c.staticFunction("isFlickering", &PxSpriteUtil::isFlickering);
    c.staticFunction("stopFlickering", &PxSpriteUtil::stopFlickering);
}
