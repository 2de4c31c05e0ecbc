/*
 * Answers what to draw, how large it is and whether a point hits it, reading the attached
 * BitmapData afresh at each call; without valid pixels there is no content, no bounds and no hit.
 */
#include "platform/display/Bitmap.h"

#include "platform/display/BitmapData.h"

#include <cmath>

namespace platform {

Bitmap::Bitmap(std::shared_ptr<BitmapData> data, PixelSnapping snapping, bool smoothing)
    : bitmapData_(std::move(data)), pixelSnapping_(snapping), smoothing_(smoothing) {}
Bitmap::~Bitmap() = default;

BitmapData* Bitmap::contentBitmap(bool& smoothing) const {
    smoothing = smoothing_;
    return bitmapData_ && bitmapData_->valid() ? bitmapData_.get() : nullptr;
}

bool Bitmap::contentBounds(Rectangle& out) const {
    if (!bitmapData_ || !bitmapData_->valid()) return false;
    out = {0, 0, double(bitmapData_->width()), double(bitmapData_->height())};
    return true;
}

bool Bitmap::hitContent(double lx, double ly, bool shapeFlag) const {
    if (!bitmapData_ || !bitmapData_->valid()) return false;
    // The far edges are outside: a bitmap 10 pixels wide is hit at 9.9 but not at 10.
    if (lx < 0 || ly < 0 || lx >= bitmapData_->width() || ly >= bitmapData_->height()) return false;
    if (!shapeFlag) return true;
    // With shapeFlag, any alpha above 0 counts as a hit.
    return (bitmapData_->getPixel32(int(lx), int(ly)) >> 24) != 0;
}

} // namespace platform
