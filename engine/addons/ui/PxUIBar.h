#pragma once
// The toolkit's widget form of the bar: a named bar with free parameters and a style record
// from which it rebuilds its images whenever its size or style changes.

#include "engine/addons/ui/interfaces/IHasParams.h"
#include "engine/addons/ui/interfaces/IPxUIWidget.h"
#include "engine/addons/ui/interfaces/IResizable.h"
#include "engine/ui/PxBar.h"

#include <optional>
#include <string>

class PxUIBar;
using PxUIBarPtr = std::shared_ptr<PxUIBar>;

class PxUIBar : public PxBar, public IPxUIWidget, public IResizable, public IHasParams {
    RT_CLASS(PxUIBar)

public:
    using PxBar::PxBar;

    // Entries (by name, each may be missing): filledColor, emptyColor, borderColor, filledColors,
    // emptyColors, chunkSize, gradRotation, filledImgSrc, emptyImgSrc.
    rt::Record set_style(rt::Record style);
    rt::Array get_params() const override { return params; }
    rt::Array set_params(rt::Array p) override { return params = std::move(p); }
    // Sets the size and rebuilds the images from the style (none without a style).
    void resize(double w, double h) override;
    PxSpritePtr clone() override;

    double get_width() const override { return PxBar::get_width(); }
    double set_width(double v) override { return PxBar::set_width(v); }
    double get_height() const override { return PxBar::get_height(); }
    double set_height(double v) override { return PxBar::set_height(v); }
    std::optional<std::string> get_name() const override { return name; }
    bool get_broadcastToPxUI() const override { return broadcastToPxUI; }

    std::optional<std::string> name;
    rt::Record style;
    rt::Array params;
    bool broadcastToPxUI = false;
};
