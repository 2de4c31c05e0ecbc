/*
 * Maps the text field's edit actions to widget events and sends them through PxUI::event with the
 * field itself, its current text and its params. One action can raise two events, the specific one
 * first and the general change event second.
 */
#include "engine/addons/ui/PxUIInputText.h"

#include "engine/addons/ui/PxUI.h"

RT_REGISTER_CLASS(PxUIInputText)

void PxUIInputText::resize(double w, double h) {
    PxInputText::set_width(w);
    PxInputText::set_height(h);
    calcFrame();
}

void PxUIInputText::onChange(const std::string& action) {
    // The base handler runs first and regardless of the flag below, which silences only the widget
    // events.
    PxInputText::onChange(action);
    if (!broadcastToPxUI) return;
    const rt::Dynamic self(std::static_pointer_cast<rt::Object>(shared_from_this()));
    const auto send = [&](const char* event) { PxUI::event(event, self, rt::Dynamic(text), params); };
    if (action == ENTER_ACTION) {
        send(ENTER_EVENT);
    } else if (action == BACKSPACE_ACTION || action == DELETE_ACTION) {
        send(DELETE_EVENT);
        send(CHANGE_EVENT);
    } else if (action == INPUT_ACTION) {
        send(INPUT_EVENT);
        send(CHANGE_EVENT);
    }
}

void PxUIInputText::describe(rt::ClassBuilder<PxUIInputText>& c) {
    c.name("engine.addons.ui.PxUIInputText").parent<PxInputText>();
    c.field("name", &PxUIInputText::name);
    c.field("broadcastToPxUI", &PxUIInputText::broadcastToPxUI);
    c.method("resize", &PxUIInputText::resize);
}
