/*
 * Puts a shared BitmapData on the display list, together with its snapping and smoothing settings.
 * The content overrides are computed from the held bitmap on demand, so swapping the bitmap needs
 * no other update.
 */
#pragma once
// Shows a BitmapData at the origin, one texel per unit.

#include "platform/display/DisplayObject.h"

namespace platform {

enum class PixelSnapping { NEVER = 0, ALWAYS = 1, AUTO = 2 };

class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, PixelSnapping snapping = PixelSnapping::AUTO,
                    bool smoothing = false);
    ~Bitmap() override;
    static std::shared_ptr<Bitmap> create(std::shared_ptr<BitmapData> data = nullptr,
                                          PixelSnapping snapping = PixelSnapping::AUTO, bool smoothing = false) {
        return std::make_shared<Bitmap>(std::move(data), snapping, smoothing);
    }

    const std::shared_ptr<BitmapData>& bitmapData() const { return bitmapData_; }
    // Null is allowed and leaves the object without content.
    void setBitmapData(std::shared_ptr<BitmapData> d) { bitmapData_ = std::move(d); }
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool v) { smoothing_ = v; }
    PixelSnapping pixelSnapping() const { return pixelSnapping_; }
    void setPixelSnapping(PixelSnapping p) { pixelSnapping_ = p; }

    // Writes smoothing even when it returns null. The pointer is borrowed: it lasts only while
    // something holds the BitmapData.
    BitmapData* contentBitmap(bool& smoothing) const override;
    bool contentBounds(Rectangle& out) const override;
    bool hitContent(double lx, double ly, bool shapeFlag) const override;

private:
    // Shared, so several Bitmaps can show the same pixels and a change to them shows in each.
    std::shared_ptr<BitmapData> bitmapData_;
    PixelSnapping pixelSnapping_;
    bool smoothing_;
};

using BitmapPtr = std::shared_ptr<Bitmap>;

} // namespace platform
