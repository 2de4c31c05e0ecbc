#pragma once
// Where one object goes relative to another: per axis a side of the destination, the flush side of
// the moved object and an offset.

#include "engine/PxObject.h"
#include "engine/addons/ui/AnchorPoint.h"
#include "engine/util/IPxDestroyable.h"

#include <memory>
#include <string>

class Anchor;
using AnchorPtr = std::shared_ptr<Anchor>;

class Anchor : public rt::Object, public IPxDestroyable {
    RT_CLASS(Anchor)

public:
    static constexpr const char* LEFT = "left";
    static constexpr const char* RIGHT = "right";
    static constexpr const char* TOP = "top";
    static constexpr const char* BOTTOM = "bottom";
    static constexpr const char* CENTER = "center";
    static constexpr const char* UNKNOWN = "unknown";

    Anchor(double xOffset, double yOffset, std::string xSide, std::string ySide, std::string xFlush,
           std::string yFlush);

    void destroy() override;
    void anchorThing(PxObject& thing, const PxObject& destination) const;
    AnchorPtr getFlipped(bool flipX, bool flipY, AnchorPtr recycledAnchor = nullptr);
    AnchorPtr clone() const;
    static std::string flipAnchorSide(const std::string& side);

    AnchorPointPtr x;
    AnchorPointPtr y;
};
