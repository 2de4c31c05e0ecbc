#pragma once
// The toolkit's plain sprite: a widget with a name and an owner that resizes by reloading a scaled
// copy of the image it was loaded from, optionally keeping an aspect ratio and an anchor point.

#include "engine/PxSprite.h"
#include "engine/addons/ui/interfaces/PxUIWidgetFace.h"
#include "engine/math/PxPoint.h"

#include <memory>
#include <optional>
#include <string>

class PxUISprite;
using PxUISpritePtr = std::shared_ptr<PxUISprite>;

class PxUISprite : public PxUIWidgetFace<PxSprite> {
    RT_CLASS(PxUISprite)

public:
    static constexpr int32_t RESIZE_RATIO_X = 0;
    static constexpr int32_t RESIZE_RATIO_Y = 1;
    static constexpr int32_t RESIZE_RATIO_UNKNOWN = -1;

    explicit PxUISprite(double x = 0, double y = 0, const PxGraphicAsset& simpleGraphic = {});

    void destroy() override;
    PxSprite& loadGraphic(const PxGraphicAsset& graphic, bool animated = false, int32_t frameWidth = 0,
                          int32_t frameHeight = 0, bool unique = false, Key key = {}) override;
    // Shows another image without changing the recorded source.
    PxSprite& loadFromScaledGraphic(const PxGraphicAsset& graphic, bool animated = false, int32_t frameWidth = 0,
                                    int32_t frameHeight = 0, bool unique = false, Key key = {});
    PxSprite& loadGraphicAtScale(const PxGraphicAsset& graphic, double width, double height);
    void recycle(const rt::Dynamic& data = {});
    void resize(double width, double height) override;

    double set_resize_ratio(double value);
    PxPointPtr set_resize_point(const PxPointPtr& point);

    rt::Dynamic ptr_owner;
    bool recycled = false;
    double resize_ratio = 0;
    int32_t resize_ratio_axis = RESIZE_RATIO_Y;
    PxPointPtr resize_point;
    std::string _originalKey;

protected:
    // Moves the sprite so that resize_point stays in place after the size changed by (dw, dh).
    void keepResizePoint(double oldWidth, double oldHeight);
};
