#pragma once
// The toolkit's text widget: a text with a widget name, parameters, a minimum height and a resize
// that fits the font size to a box.

#include "engine/addons/ui/interfaces/IHasParams.h"
#include "engine/addons/ui/interfaces/PxUIWidgetFace.h"
#include "engine/text/PxText.h"
#include "runtime/Dynamic.h"

#include <optional>
#include <string>

class PxUIText;
using PxUITextPtr = std::shared_ptr<PxUIText>;

class PxUIText : public PxUIWidgetFace<PxText>, public IHasParams {
    RT_CLASS(PxUIText)

public:
    explicit PxUIText(double x = 0, double y = 0, double fieldWidth = 0, OptString text = std::nullopt,
                      int32_t size = 8, bool embeddedFont = true);

    rt::Array get_params() const override { return params; }
    rt::Array set_params(rt::Array value) override;
    double set_minimumHeight(double value);
    void resize(double width, double height) override;
    PxSpritePtr clone() override;

    rt::Array params;
    double minimumHeight = 1;

private:
    double bitmapHeight() const;
};
