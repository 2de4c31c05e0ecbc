/*
 * Blends, compares, recolours and re-tiles bitmaps pixel by pixel, and renders sheets of rotated
 * copies. Pixels travel as packed 32-bit ARGB values that small helpers split into channels and
 * join again. Sheet builders validate the tile layout or the final size first and throw before
 * allocating, so the loops that follow work on bounded sizes. addSpacesAndBorders places the tiles
 * with gaps and then hands its result to copyBorderPixels, which can also be run alone on a sheet
 * already laid out that way. The one piece of state kept between calls is the working matrix of
 * generateRotations.
 */
#include "engine/util/PxBitmapDataUtil.h"

#include "runtime/Error.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

RT_REGISTER_CLASS(PxBitmapDataUtil)

namespace {

using platform::BitmapData;
using platform::BitmapDataPtr;
using platform::Point;
using platform::Rectangle;

// The shift picks the channel: 24 for alpha, 16 for red, 8 for green, 0 for blue. With 0x80FF4000,
// shift 16 gives 255 and shift 8 gives 64.
int32_t channel(uint32_t argb, int shift) { return int32_t((argb >> shift) & 0xFFu); }

// Each component must already lie in 0..255, since nothing is masked here: a red of 256 would
// spill into the alpha bits.
uint32_t argbOf(int32_t a, int32_t r, int32_t g, int32_t b) {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// Needed after blending because multipliers outside 0..256 can push a channel out of range: 255
// over 0 with multiplier 512 blends to 510, which becomes 255.
int32_t clampByte(int32_t v) { return std::clamp(v, 0, 255); }

// Nearest whole number, halves up.
double nearest(double v) { return std::floor(v + 0.5); }

// Reads one coordinate of an optional point, y when the flag is set and x otherwise; a null point
// yields the fallback.
int32_t wholeOr(const PxPointPtr& p, bool y, int32_t fallback) {
    if (!p) return fallback;
    return rt::toInt(y ? p->y : p->x);
}

// Takes a long long so that a computed side can be tested before it is narrowed to the int that
// create expects. Both limits are inclusive.
void checkSheetSide(long long side, const char* operation) {
    if (side < 1 || side > BitmapData::kMaxSide)
        throw rt::Error(std::string(operation) + ": the resulting bitmap would be " + std::to_string(side) +
                        " pixels wide or high (1 to " + std::to_string(BitmapData::kMaxSide) + " allowed)");
}

// A frame size of at least 1 keeps the later divisions by it valid. Non-negative gaps and borders
// make tile positions grow with the index, which the early exits in copyBorderPixels rely on.
void checkTileLayout(int32_t frameWidth, int32_t frameHeight, int32_t spaceX, int32_t spaceY, int32_t borderX,
                     int32_t borderY, const char* operation) {
    if (frameWidth < 1 || frameHeight < 1)
        throw rt::Error(std::string(operation) + ": frame size must be at least 1 by 1 pixel");
    if (spaceX < 0 || spaceY < 0 || borderX < 0 || borderY < 0)
        throw rt::Error(std::string(operation) + ": spacing and border must not be negative");
}

}  // namespace

// Built on the first call and shared from then on. generateRotations overwrites it for every cell,
// so a transform left here by a caller does not survive that call.
PxMatrix& PxBitmapDataUtil::matrix() {
    static PxMatrix m;
    return m;
}

// A weighted average in which multiplier 256 gives source and 0 gives dest. Source 200 over dest
// 100 at 128 gives (25600 + 12800) / 256 = 150. Division drops the fraction toward zero, and the
// result is limited to the int32_t range but not to a byte, so merge clamps it again.
int32_t PxBitmapDataUtil::mergeColorComponent(int32_t source, int32_t dest, int32_t multiplier) {
    const long long blended = (static_cast<long long>(source) * multiplier +
                               static_cast<long long>(dest) * (256LL - multiplier)) / 256;
    return int32_t(std::clamp<long long>(blended, std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));
}

// Clips in floating point, rounds, then clips once more in whole pixels before blending. The
// caller's rect and point keep the clipped and rounded values, also after some early returns, so
// pass copies if the originals are still needed.
void PxBitmapDataUtil::merge(const BitmapData& source, Rectangle& rect, BitmapData& dest, Point& point,
                             int32_t redMultiplier, int32_t greenMultiplier, int32_t blueMultiplier,
                             int32_t alphaMultiplier) {
    const double sw = source.width(), sh = source.height(), dw = dest.width(), dh = dest.height();
    if (point.x >= dw || point.y >= dh || rect.x >= sw || rect.y >= sh || rect.x + rect.width <= 0 ||
        rect.y + rect.height <= 0)
        return;

    // A negative point counts as needing a clip, but a rectangle reaching past dest's right or
    // bottom edge does not; the whole-pixel limits further down handle that.
    auto needsClip = [&] {
        return rect.x + rect.width > sw || rect.y + rect.height > sh || rect.x < 0 || rect.y < 0 || point.x < 0 ||
               point.y < 0;
    };
    // Two passes settle every case; the cap only guards against odd floating-point input.
    for (int pass = 0; pass < 8 && needsClip(); ++pass) {
        if (rect.x + rect.width > sw) rect.width = sw - rect.x;
        if (rect.y + rect.height > sh) rect.height = sh - rect.y;
        // Cutting off the part left of the source moves the target by the same amount, so the
        // remaining pixels land where they would have. With rect.x -5, width 25 and point.x 2, the
        // result is x 0, width 20 and point.x 7.
        if (rect.x < 0) {
            point.x -= rect.x;
            rect.width += rect.x;
            rect.x = 0;
        }
        if (rect.y < 0) {
            point.y -= rect.y;
            rect.height += rect.y;
            rect.y = 0;
        }
        if (point.x >= dw || point.y >= dh) return;
        // The mirror case: columns that would fall left of dest are skipped in the source, and the
        // width shrinks equally, so the rectangle's right edge stays put.
        if (point.x < 0) {
            rect.x -= point.x;
            rect.width += point.x;
            point.x = 0;
        }
        if (point.y < 0) {
            rect.y -= point.y;
            rect.height += point.y;
            point.y = 0;
        }
    }
    // Written as a negated comparison so that a NaN size leaves here as well as a zero or negative
    // one.
    if (!(rect.width > 0) || !(rect.height > 0)) return;

    rect.x = nearest(rect.x);
    rect.y = nearest(rect.y);
    rect.width = nearest(rect.width);
    rect.height = nearest(rect.height);
    point.x = nearest(point.x);
    point.y = nearest(point.y);
    // Converting NaN or infinity to int is undefined, so such values must be turned away before
    // the casts below.
    for (double v : {rect.x, rect.y, rect.width, rect.height, point.x, point.y})
        if (!std::isfinite(v)) return;

    // Clipped to both bitmaps: the area is then at most the source's size, and pixels past the
    // destination's edges would be dropped anyway.
    const int sx = int(rect.x), sy = int(rect.y), dx = int(point.x), dy = int(point.y);
    // Rounding can push the area over an edge again: in a source 10 wide, x 0.5 and width 9.5
    // round to 1 and 10, and sw - rect.x brings the width back to 9.
    const int w = int(std::min({rect.width, sw - rect.x, dw - point.x}));
    const int h = int(std::min({rect.height, sh - rect.y, dh - point.y}));
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            const uint32_t s = source.getPixel32(sx + i, sy + j);
            const uint32_t d = dest.getPixel32(dx + i, dy + j);
            const int32_t a = clampByte(mergeColorComponent(channel(s, 24), channel(d, 24), alphaMultiplier));
            const int32_t r = clampByte(mergeColorComponent(channel(s, 16), channel(d, 16), redMultiplier));
            const int32_t g = clampByte(mergeColorComponent(channel(s, 8), channel(d, 8), greenMultiplier));
            const int32_t b = clampByte(mergeColorComponent(channel(s, 0), channel(d, 0), blueMultiplier));
            dest.setPixel32(dx + i, dy + j, argbOf(a, r, g, b));
        }
    }
}

// Negative differences wrap by one step of 256: 10 - 250 = -240 becomes 16, while 250 - 10 stays
// 240. Swapping the arguments therefore changes the result.
int32_t PxBitmapDataUtil::getDiff(int32_t value1, int32_t value2) {
    const int32_t diff = rt::subInt(value1, value2);
    return diff < 0 ? rt::addInt(diff, 256) : diff;
}

// Width is tested before height, so bitmaps that differ in both report kDifferentWidth. Difference
// values are the first bitmap minus the second, which makes the argument order matter for the
// image.
PxBitmapDataUtil::CompareResult PxBitmapDataUtil::compare(const BitmapData& bitmap1, const BitmapData& bitmap2) {
    if (&bitmap1 == &bitmap2) return int32_t(0);
    if (bitmap1.width() != bitmap2.width()) return kDifferentWidth;
    if (bitmap1.height() != bitmap2.height()) return kDifferentHeight;

    const int w = bitmap1.width(), h = bitmap1.height();
    BitmapDataPtr result = BitmapData::create(w, h, true, 0);
    bool identical = true;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const uint32_t p1 = bitmap1.getPixel32(x, y), p2 = bitmap2.getPixel32(x, y);
            if (p1 == p2) continue;
            identical = false;
            // When any colour channel differs, the pixel is drawn opaque and a simultaneous alpha
            // difference is not recorded.
            if ((p1 & 0xFFFFFFu) != (p2 & 0xFFFFFFu)) {
                result->setPixel32(x, y, argbOf(255, getDiff(channel(p1, 16), channel(p2, 16)),
                                                getDiff(channel(p1, 8), channel(p2, 8)),
                                                getDiff(channel(p1, 0), channel(p2, 0))));
            } else {
                // Only alpha can differ here, so its wrapped difference is 1 to 255 and the marked
                // pixel is never fully transparent.
                result->setPixel32(x, y, argbOf(getDiff(channel(p1, 24), channel(p2, 24)), 255, 255, 255));
            }
        }
    }
    if (identical) return int32_t(0);
    return result;
}

std::optional<std::vector<PxPointPtr>> PxBitmapDataUtil::replaceColor(BitmapData& bitmap, uint32_t color,
                                                                      uint32_t newColor, bool fetchPositions,
                                                                      const PxRectPtr& rect) {
    // Starts without a list; an empty one is made up front only when positions are wanted, so that
    // a search without matches still returns a list in that case.
    std::optional<std::vector<PxPointPtr>> positions;
    if (fetchPositions) positions.emplace();

    long long startX = 0, startY = 0, columns = bitmap.width(), rows = bitmap.height();
    // Without a rectangle the defaults above cover the whole bitmap. The long long variables keep
    // start plus size from overflowing int32_t.
    if (rect) {
        startX = rt::toInt(rect->x);
        startY = rt::toInt(rect->y);
        columns = rt::toInt(rect->width);
        rows = rt::toInt(rect->height);
    }
    // Only positions inside the bitmap are scanned, so nothing outside it is matched or reported.
    const long long x0 = std::max(startX, 0LL), y0 = std::max(startY, 0LL);
    const long long x1 = std::min(startX + std::min<long long>(columns, bitmap.width()), (long long)bitmap.width());
    const long long y1 = std::min(startY + std::min<long long>(rows, bitmap.height()), (long long)bitmap.height());

    bool changed = false;
    // Rows are the outer loop, so positions come out top to bottom and left to right. Each pixel
    // is visited once, and a match counts as changed even when newColor equals color.
    for (long long y = y0; y < y1; ++y) {
        for (long long x = x0; x < x1; ++x) {
            if (bitmap.getPixel32(int(x), int(y)) != color) continue;
            bitmap.setPixel32(int(x), int(y), newColor);
            changed = true;
            if (fetchPositions) positions->push_back(PxPoint::get(double(x), double(y)));
        }
    }
    // Without fetchPositions the empty list serves purely as a signal that something was replaced.
    if (changed && !positions) positions.emplace();
    return positions;
}

// Cuts the region into whole frames, copies each to its spaced position, then lets
// copyBorderPixels fill the rings. The source bitmap is only read.
BitmapDataPtr PxBitmapDataUtil::addSpacesAndBorders(const BitmapData& bitmap, const PxPointPtr& frameSize,
                                                    const PxPointPtr& spacing, const PxPointPtr& border,
                                                    const PxRectPtr& region) {
    const double rx = region ? region->x : 0, ry = region ? region->y : 0;
    const double rw = region ? region->width : bitmap.width(), rh = region ? region->height : bitmap.height();
    const int32_t frameWidth = frameSize ? rt::toInt(frameSize->x) : rt::toInt(rw);
    const int32_t frameHeight = frameSize ? rt::toInt(frameSize->y) : rt::toInt(rh);
    const int32_t spaceX = wholeOr(spacing, false, 0), spaceY = wholeOr(spacing, true, 0);
    const int32_t borderX = wholeOr(border, false, 0), borderY = wholeOr(border, true, 0);

    checkTileLayout(frameWidth, frameHeight, spaceX, spaceY, borderX, borderY, "addSpacesAndBorders");
    if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rw) || !std::isfinite(rh))
        throw rt::Error("addSpacesAndBorders: the region must be finite");

    // Only whole frames are counted. A region 70 wide with 16-pixel frames has 4; the last 6
    // columns are not copied, though they still add to the result's width.
    const long long horizontalFrames = (long long)(rw / frameWidth), verticalFrames = (long long)(rh / frameHeight);
    // Each frame takes at least one pixel of the result, so checking the size bounds the loops.
    const double width = std::trunc(rw + double(horizontalFrames - 1) * spaceX + 2.0 * horizontalFrames * borderX);
    // Gaps lie between frames only, borders on both sides of each. A 64 by 32 sheet of 16-pixel
    // frames with spacing 2 and border 1 becomes 64 + 3 * 2 + 8 = 78 by 32 + 2 + 4 = 38.
    const double height = std::trunc(rh + double(verticalFrames - 1) * spaceY + 2.0 * verticalFrames * borderY);
    // The clamp keeps the double within what long long can hold; -1 still fails the size check.
    checkSheetSide((long long)std::clamp(width, -1.0, 1e9), "addSpacesAndBorders");
    checkSheetSide((long long)std::clamp(height, -1.0, 1e9), "addSpacesAndBorders");

    BitmapDataPtr result = BitmapData::create(int(width), int(height), true, 0);
    for (long long i = 0; i < horizontalFrames; ++i) {
        for (long long j = 0; j < verticalFrames; ++j) {
            const Rectangle from(rx + double(i * frameWidth), ry + double(j * frameHeight), frameWidth, frameHeight);
            // One step is the frame, its gap and two borders, and the tile starts one border in.
            // With frame 16, gap 2 and border 1, column 2 starts at 2 * 20 + 1 = 41.
            const Point to(double(i * (frameWidth + spaceX + 2LL * borderX) + borderX),
                           double(j * (frameHeight + spaceY + 2LL * borderY) + borderY));
            result->copyPixels(bitmap, from, to);
        }
    }
    copyBorderPixels(*result, frameWidth, frameHeight, spaceX, spaceY, borderX, borderY, int32_t(horizontalFrames),
                     int32_t(verticalFrames));
    return result;
}

// Expects tiles laid out as addSpacesAndBorders places them, with the same sizes; a border of 0 or
// a frame count below 1 copies nothing in that direction.
BitmapData& PxBitmapDataUtil::copyBorderPixels(BitmapData& bitmap, int32_t frameWidth, int32_t frameHeight,
                                               int32_t spaceX, int32_t spaceY, int32_t borderX, int32_t borderY,
                                               int32_t horizontalFrames, int32_t verticalFrames) {
    checkTileLayout(frameWidth, frameHeight, spaceX, spaceY, borderX, borderY, "copyBorderPixels");
    const long long w = bitmap.width(), h = bitmap.height();
    // Copies further out than the bitmap's size, or from tiles past its edge, change nothing.
    const long long bx = std::min<long long>(borderX, w), by = std::min<long long>(borderY, h);

    for (long long i = 0; i < horizontalFrames; ++i) {
        const long long left = i * (frameWidth + spaceX + 2LL * borderX) + borderX;
        if (left >= w) break;
        const long long right = left + frameWidth - 1;
        // Every copy reads the tile's own edge column, not the previous copy. For tile 1 with
        // frame 16, gap 2 and border 1, left is 21 and right is 36, so columns 20 and 37 are
        // filled.
        for (long long j = 0; j < bx; ++j)
            bitmap.copyPixels(bitmap, Rectangle(double(left), 0, 1, double(h)), Point(double(left - j - 1), 0));
        for (long long j = 0; j < bx; ++j)
            bitmap.copyPixels(bitmap, Rectangle(double(right), 0, 1, double(h)), Point(double(right + j + 1), 0));
    }
    for (long long i = 0; i < verticalFrames; ++i) {
        const long long top = i * (frameHeight + spaceY + 2LL * borderY) + borderY;
        if (top >= h) break;
        const long long bottom = top + frameHeight - 1;
        // These rows span the full bitmap width, so they also carry the border columns filled
        // above, which gives the corners their pixels.
        for (long long j = 0; j < by; ++j)
            bitmap.copyPixels(bitmap, Rectangle(0, double(top), double(w), 1), Point(0, double(top - j - 1)));
        for (long long j = 0; j < by; ++j)
            bitmap.copyPixels(bitmap, Rectangle(0, double(bottom), double(w), 1), Point(0, double(bottom + j + 1)));
    }
    return bitmap;
}

BitmapDataPtr PxBitmapDataUtil::generateRotations(const BitmapData& brush, int32_t frames, bool antiAliasing,
                                                  bool autoBuffer) {
    if (frames < 1) throw rt::Error("generateRotations: frames must be at least 1");
    if (!brush.valid()) throw rt::Error("generateRotations: the brush has no pixels");

    long long size = std::max(brush.width(), brush.height());
    // Extra room for turned corners: a 32-pixel brush gets a 48-pixel cell, more than the
    // 45.3-pixel diagonal of its square. Without it, the corners of a square brush reach into
    // neighbouring cells.
    if (autoBuffer) size = (long long)(double(size) * 1.5);
    // Rows are the square root rounded down and columns the quotient rounded up, giving a
    // near-square grid: 16 frames make 4 by 4, while 10 make 3 rows of 4.
    const long long rows = (long long)std::sqrt(double(frames));
    const long long columns = (frames + rows - 1) / rows;
    const double step = 360.0 / frames;
    checkSheetSide(size * columns, "generateRotations");
    checkSheetSide(size * rows, "generateRotations");

    BitmapDataPtr result = BitmapData::create(int(size * columns), int(size * rows), true, 0);
    const double halfWidth = std::trunc(brush.width() / 2.0), halfHeight = std::trunc(brush.height() / 2.0);
    const double centerX = std::trunc(double(size) / 2.0);
    double centerY = centerX;
    double angle = 0;
    PxMatrix& m = matrix();
    for (long long row = 0; row < rows; ++row) {
        // Every cell is drawn, even when the grid has more cells than frames. With 10 frames in 12
        // cells, the last two are turned 360 and 396 degrees and so repeat the first two.
        for (long long column = 0; column < columns; ++column) {
            m.identity();
            // The order matters: the brush's centre goes to the origin first so that it turns
            // about itself, and only then does it move to the middle of its cell.
            m.translate(-halfWidth, -halfHeight);
            m.rotate(angle * M_PI / 180.0);
            m.translate(double(size * column) + centerX, centerY);
            angle += step;
            result->draw(brush, &m, nullptr, platform::BlendMode::NORMAL, nullptr, antiAliasing);
        }
        centerY += double(size);
    }
    return result;
}

// Counts 4 bytes per pixel, so 256 by 256 gives 262144. Multiplying as doubles avoids int32_t
// overflow for large sides.
double PxBitmapDataUtil::getMemorySize(const BitmapData& bitmap) {
    return double(bitmap.width()) * double(bitmap.height()) * 4.0;
}

void PxBitmapDataUtil::describe(rt::ClassBuilder<PxBitmapDataUtil>& c) {
    c.name("engine.util.PxBitmapDataUtil").parent<rt::Object>();
    // The bitmap operations are not offered by name: bitmaps are not script values.
    c.staticFunction("mergeColorComponent", &PxBitmapDataUtil::mergeColorComponent);
    c.staticFunction("getDiff", &PxBitmapDataUtil::getDiff);
}
