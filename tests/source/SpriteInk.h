#pragma once
// Where a sprite's current frame puts its texels, read from the frame's own image and placed as
// the sprite's position, offset, origin, scale and flips place them (nothing is drawn): the box
// and the middle of the texels whose alpha lies in a band, in world coordinates.

#include "engine/PxSprite.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/math/PxPoint.h"
#include "platform/display/BitmapData.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace gametest {

struct InkBox {
    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    double sumX = 0, sumY = 0;
    int64_t count = 0;

    bool empty() const { return count == 0; }
    double area() const { return empty() ? 0 : (right - left) * (bottom - top); }
    double middleX() const { return sumX / double(count); }
    double middleY() const { return sumY / double(count); }
    bool contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    // The area this box shares with another.
    double overlap(const InkBox& o) const {
        const double w = std::min(right, o.right) - std::max(left, o.left);
        const double h = std::min(bottom, o.bottom) - std::max(top, o.top);
        return w > 0 && h > 0 ? w * h : 0;
    }
};

// Where a texel (u, v) of the sprite's current frame, counted in the frame's part of its sheet,
// lands: mirrored in the untrimmed frame as the sprite is flipped, then scaled about the origin
// (an unturned sprite, in world coordinates).
struct FramePlace {
    std::shared_ptr<PxFrame> frame;
    std::shared_ptr<platform::BitmapData> sheet;
    int sheetX = 0, sheetY = 0, width = 0, height = 0;
    double ax = 1, bx = 0, ay = 1, by = 0;  // world x = ax * u + bx at a texel's middle, likewise y

    bool valid() const { return frame && sheet && width > 0 && height > 0; }
    int alpha(int u, int v) const { return int(sheet->getPixel32(sheetX + u, sheetY + v) >> 24); }
    double x(double u) const { return ax * u + bx; }
    double y(double v) const { return ay * v + by; }
};
inline FramePlace placeOf(PxSprite& sprite) {
    FramePlace p;
    const auto frame = sprite.get_drawnFrame();
    if (!frame || frame->angle != 0 || !frame->frame || !frame->offset || !frame->sourceSize) return p;
    const auto graphic = frame->get_parent();
    if (!graphic || !graphic->bitmap || sprite.angle != 0) return p;
    p.frame = frame;
    p.sheet = graphic->bitmap;
    p.sheetX = int(frame->frame->x);
    p.sheetY = int(frame->frame->y);
    p.width = int(frame->frame->width);
    p.height = int(frame->frame->height);
    const bool flipX = sprite.checkFlipX() != frame->flipX, flipY = sprite.checkFlipY() != frame->flipY;
    // Untrimmed frame coordinate of texel column u: offset + u, or mirrored in the source width.
    const double fx0 = flipX ? frame->sourceSize->x - frame->offset->x : frame->offset->x;
    const double fy0 = flipY ? frame->sourceSize->y - frame->offset->y : frame->offset->y;
    const double sx = sprite.scale->x, sy = sprite.scale->y;
    p.ax = (flipX ? -1 : 1) * sx;
    p.ay = (flipY ? -1 : 1) * sy;
    p.bx = sprite.x - sprite.offset->x + sprite.origin->x + sx * (fx0 - sprite.origin->x);
    p.by = sprite.y - sprite.offset->y + sprite.origin->y + sy * (fy0 - sprite.origin->y);
    return p;
}

// The texels of the sprite's current frame with alpha from minAlpha to maxAlpha (0..255).
inline InkBox inkOf(PxSprite& sprite, int minAlpha, int maxAlpha = 255) {
    InkBox box;
    const FramePlace p = placeOf(sprite);
    if (!p.valid()) return box;
    for (int v = 0; v < p.height; ++v)
        for (int u = 0; u < p.width; ++u) {
            const int alpha = p.alpha(u, v);
            if (alpha < minAlpha || alpha > maxAlpha) continue;
            const double x = p.x(u + 0.5), y = p.y(v + 0.5);
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            box.sumX += x;
            box.sumY += y;
            ++box.count;
        }
    return box;
}

// The lowest row of the sprite's current frame that shows anything: its bottom edge's height and
// the left and right ends of its texels.
struct InkRow {
    bool found = false;
    double y = 0, left = 0, right = 0;
};
inline InkRow bottomRowOf(PxSprite& sprite) {
    InkRow row;
    const FramePlace p = placeOf(sprite);
    if (!p.valid()) return row;
    // The frame's last row on screen is its bottom one unless it is drawn upside down.
    for (int i = 0; i < p.height && !row.found; ++i) {
        const int v = p.ay > 0 ? p.height - 1 - i : i;
        for (int u = 0; u < p.width; ++u) {
            if (p.alpha(u, v) == 0) continue;
            const double x = p.x(u + 0.5);
            row.left = row.found ? std::min(row.left, x) : x;
            row.right = row.found ? std::max(row.right, x) : x;
            row.y = p.y(p.ay > 0 ? v + 1 : v);
            row.found = true;
        }
    }
    return row;
}

// The texel (0xAARRGGBB) a placed frame shows at a world point, 0 off the frame.
inline uint32_t pixelAt(const FramePlace& p, double x, double y) {
    if (!p.valid() || p.ax == 0 || p.ay == 0) return 0;
    const double u = (x - p.bx) / p.ax, v = (y - p.by) / p.ay;
    if (!(u >= 0 && u < p.width && v >= 0 && v < p.height)) return 0;
    return p.sheet->getPixel32(p.sheetX + int(u), p.sheetY + int(v));
}

// The alpha (0..255) the sprite's current frame shows at a world point, 0 off the frame.
inline int alphaAt(PxSprite& sprite, double x, double y) { return int(pixelAt(placeOf(sprite), x, y) >> 24); }

}  // namespace gametest
