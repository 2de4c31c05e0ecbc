#pragma once
// One rectangle of a runtime atlas's packing tree: a leaf holds one packed bitmap (its rectangle
// includes the atlas border at the right and bottom), inner nodes hold up to two children.

#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PxAtlas;
class PxNode;
class PxImageFrame;
class PxTileFrames;
using PxNodePtr = std::shared_ptr<PxNode>;

class PxNode : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxNode)

public:
    PxNode(PxRectPtr rect, PxAtlas* atlas, bool filled = false, std::optional<std::string> key = std::nullopt,
           bool rotated = false);

    bool canPlace(double width, double height) const;
    // Drops the links, the key and the rectangle; filled and rotated stay.
    void destroy() override;

    // The node's packed bitmap as an image frame, or cut into tiles; null when the atlas has no
    // frame under this node's key.
    std::shared_ptr<PxImageFrame> getImageFrame();
    std::shared_ptr<PxTileFrames> getTileFrames(const PxPointPtr& tileSize, const PxPointPtr& tileSpacing = nullptr,
                                                const PxPointPtr& tileBorder = nullptr);

    int32_t get_x() const;
    int32_t get_y() const;
    int32_t get_width() const;
    int32_t get_height() const;
    double set_width(double value);
    double set_height(double value);
    bool get_isEmpty() const { return !filled && !left && !right; }

    PxNodePtr left;
    PxNodePtr right;
    PxRectPtr rect;
    std::string key;
    bool filled = false;
    // The owning atlas; cleared when the atlas drops its tree.
    PxAtlas* atlas = nullptr;
    bool rotated = false;
};
