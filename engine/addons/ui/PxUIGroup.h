#pragma once
// A sprite group that is also a toolkit widget: a name, the flag that lets its events reach the
// layout container, and a size that follows its members after every add and remove.

#include "engine/addons/ui/interfaces/IPxUIWidget.h"
#include "engine/group/PxTypedSpriteGroup.h"

#include <optional>
#include <string>

class PxUIGroup : public PxTypedSpriteGroup<PxSprite>, public IPxUIWidget {
    RT_CLASS(PxUIGroup)

public:
    explicit PxUIGroup(double x = 0, double y = 0);

    PxSpritePtr add(const PxSpritePtr& sprite) override;
    PxSpritePtr remove(const PxSpritePtr& sprite, bool splice = false) override;
    void setScrollFactor(double x, double y);
    // Only direct members count; nested groups are not searched.
    bool hasThis(const PxSpritePtr& sprite) const;
    // Widgets count with their extent, other sprites with their position. With no member that
    // counts the size is 0 by 0 and rect is left alone.
    void calcBounds(const PxRectPtr& rect = nullptr);
    void floorAll();

    // The size calcBounds found (or that was set), not the members' live extent.
    double get_width() const override { return width; }
    double set_width(double value) override { return width = value; }
    double get_height() const override { return height; }
    double set_height(double value) override { return height = value; }
    std::optional<std::string> get_name() const override { return name; }
    bool get_broadcastToPxUI() const override { return broadcastToPxUI; }

    std::optional<std::string> name;
    bool broadcastToPxUI = true;
    bool autoBounds = true;
};
using PxUIGroupPtr = std::shared_ptr<PxUIGroup>;
