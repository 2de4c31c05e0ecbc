/*
 * Gives a button a picture for its label. The constructor only parks the sprite; initButton hands
 * it to set_label once the base has set itself up, and each resize centres it again.
 */
#include "engine/addons/ui/PxUISpriteButton.h"

#include "engine/group/PxTypedSpriteGroup.h"

RT_REGISTER_CLASS(PxUISpriteButton)

PxUISpriteButton::PxUISpriteButton(double x, double y, PxSpritePtr label, std::function<void()> onClick)
    : PxUITypedButton<PxSprite>(x, y, std::move(onClick)), _initialLabel(std::move(label)) {}

void PxUISpriteButton::initButton() {
    PxUITypedButtonBase::initButton();
    // The picture keeps its own colours in every state.
    for (auto* c : {&up_color, &over_color, &down_color, &up_toggle_color, &over_toggle_color, &down_toggle_color})
        *c = static_cast<int32_t>(0xFFFFFFFFu);
    if (_initialLabel) set_label(std::move(_initialLabel));
    // A move only offers the pointer up, so the reset makes sure no second reference stays here.
    _initialLabel = nullptr;
}

void PxUISpriteButton::resize(double width, double height) {
    PxUITypedButtonBase::resize(width, height);
    autoCenterLabel();
}

void PxUISpriteButton::autoCenterLabel() {
    if (!label) return;
    if (const auto group = std::dynamic_pointer_cast<PxTypedSpriteGroup<PxSprite>>(label)) {
        // Centre every member on the origin, measure the group, then centre them in that box.
        group->forEach([](auto& s) {
            // Members 100 and 40 wide go to -50 and -20, so the group measures 100 whatever their
            // old offsets were; the second pass then puts them at 0 and 30.
            s->set_x(-s->get_width() * 0.5);
            s->set_y(-s->get_height() * 0.5);
        });
        const double W = group->get_width(), H = group->get_height();
        group->forEach([W, H](auto& s) {
            s->set_x((W - s->get_width()) * 0.5);
            s->set_y((H - s->get_height()) * 0.5);
        });
    }
    PxUITypedButtonBase::autoCenterLabel();
}

void PxUISpriteButton::describe(rt::ClassBuilder<PxUISpriteButton>& c) {
    c.name("engine.addons.ui.PxUISpriteButton").parent<PxUITypedButtonBase>();
}
