/*
 * Adds a mark colour to the label style and applies both to a check box held as a dynamic value,
 * so this code needs no check box type.
 */
#include "engine/addons/ui/CheckStyle.h"

#include "engine/text/PxText.h"
#include "runtime/Reflect.h"

RT_REGISTER_CLASS(CheckStyle)

CheckStyle::CheckStyle(std::optional<int32_t> check, FontDefPtr f, std::optional<std::string> a,
                       std::optional<int32_t> c, BorderDefPtr b)
    : ButtonLabelStyle(std::move(f), std::move(a), c, std::move(b)), checkColor(check) {}

// Each step stands alone: without a button or label only the mark colour is set, and without a
// mark colour only the label is styled.
void CheckStyle::applyToCheck(const rt::Dynamic& checkBox) const {
    if (!checkBox.isObject()) return;
    if (checkColor) {
        // The span only points at this value, so it has to outlive the call.
        const rt::Dynamic arg(*checkColor);
        rt::callMethod(checkBox, "set_color", std::span<const rt::Dynamic>(&arg, 1));
    }
    const rt::Dynamic button = checkBox.field("button");
    const rt::Dynamic label = button.isObject() ? button.field("label") : rt::Dynamic();
    // A label that is not a PxText yields null and is skipped.
    if (label.isObject())
        if (auto text = label.asObject<PxText>()) apply(*text);
}

void CheckStyle::describe(rt::ClassBuilder<CheckStyle>& c) {
    c.name("engine.addons.ui.CheckStyle").parent<ButtonLabelStyle>();
    c.constructor<std::optional<int32_t>, FontDefPtr, std::optional<std::string>, std::optional<int32_t>,
                  BorderDefPtr>({"checkColor", "font", "align", "color", "border"},
                                {rt::Dynamic(), rt::Dynamic(), rt::Dynamic(), rt::Dynamic(), rt::Dynamic()});
    c.field("checkColor", &CheckStyle::checkColor);
    c.method("applyToCheck", &CheckStyle::applyToCheck);
}
