#pragma once
// A label style with a check-mark colour, applied to a check box.

#include "engine/addons/ui/ButtonLabelStyle.h"
#include "runtime/Dynamic.h"

class CheckStyle : public ButtonLabelStyle {
    RT_CLASS(CheckStyle)

public:
    explicit CheckStyle(std::optional<int32_t> checkColor = std::nullopt, FontDefPtr font = nullptr,
                        std::optional<std::string> align = std::nullopt, std::optional<int32_t> color = std::nullopt,
                        BorderDefPtr border = nullptr);

    // The check box is reached by name: its set_color and its box button's label.
    void applyToCheck(const rt::Dynamic& checkBox) const;

    std::optional<int32_t> checkColor;
};
