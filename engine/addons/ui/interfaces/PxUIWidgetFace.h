#pragma once
// A sprite class made a toolkit widget: a name, the broadcast flag, and the widget and resizable
// faces answered by the sprite's own size.

#include "engine/addons/ui/interfaces/IPxUIWidget.h"
#include "engine/addons/ui/interfaces/IResizable.h"

#include <optional>
#include <string>

template <class Sprite>
class PxUIWidgetFace : public Sprite, public IPxUIWidget, public IResizable {
public:
    using Sprite::Sprite;

    double get_width() const override { return Sprite::get_width(); }
    double set_width(double value) override { return Sprite::set_width(value); }
    double get_height() const override { return Sprite::get_height(); }
    double set_height(double value) override { return Sprite::set_height(value); }
    std::optional<std::string> get_name() const override { return name; }
    bool get_broadcastToPxUI() const override { return broadcastToPxUI; }

    bool broadcastToPxUI = true;
    std::optional<std::string> name;
};
