#pragma once
// The toolkit's text widget: a text with a widget name, parameters, a minimum height and a resize
// that fits the font size to a box.

#include "engine/addons/ui/interfaces/IHasParams.h"
#include "engine/addons/ui/interfaces/IPxUIWidget.h"
#include "engine/addons/ui/interfaces/IResizable.h"
#include "engine/text/PxText.h"
#include "runtime/Dynamic.h"

#include <optional>
#include <string>

class PxUIText;
using PxUITextPtr = std::shared_ptr<PxUIText>;

class PxUIText : public PxText, public IPxUIWidget, public IResizable, public IHasParams {
    RT_CLASS(PxUIText)

public:
    explicit PxUIText(double x = 0, double y = 0, double fieldWidth = 0, OptString text = std::nullopt,
                      int32_t size = 8, bool embeddedFont = true);

    rt::Array get_params() const override { return params; }
    rt::Array set_params(rt::Array value) override;
    double set_minimumHeight(double value);
    void resize(double width, double height) override;
    // ---- widget and resizable faces ----
    double get_width() const override { return PxText::get_width(); }
    double set_width(double value) override { return PxText::set_width(value); }
    double get_height() const override { return PxText::get_height(); }
    double set_height(double value) override { return PxText::set_height(value); }
    std::optional<std::string> get_name() const override { return name; }
    bool get_broadcastToPxUI() const override { return broadcastToPxUI; }
    PxSpritePtr clone() override;

    bool broadcastToPxUI = true;
    std::optional<std::string> name;
    rt::Array params;
    double minimumHeight = 1;

private:
    double bitmapHeight() const;
};
