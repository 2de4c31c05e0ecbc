#pragma once
// An invisible named rectangle of a layout: one transparent pixel with a free hitbox size.

#include "engine/PxSprite.h"
#include "engine/addons/ui/interfaces/IPxUIWidget.h"
#include "engine/addons/ui/interfaces/IResizable.h"

#include <optional>
#include <string>

class PxUIRegion : public PxSprite, public IPxUIWidget, public IResizable {
    RT_CLASS(PxUIRegion)

public:
    explicit PxUIRegion(double x = 0, double y = 0, double width = 16, double height = 16);
    void resize(double width, double height) override;
    // ---- widget and resizable faces ----
    double get_width() const override { return PxSprite::get_width(); }
    double set_width(double value) override { return PxSprite::set_width(value); }
    double get_height() const override { return PxSprite::get_height(); }
    double set_height(double value) override { return PxSprite::set_height(value); }
    std::optional<std::string> get_name() const override { return name; }
    bool get_broadcastToPxUI() const override { return broadcastToPxUI; }

    bool broadcastToPxUI = true;
    std::optional<std::string> name;
};
