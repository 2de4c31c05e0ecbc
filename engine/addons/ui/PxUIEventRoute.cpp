// How widgets reach the screen that holds them: the deepest open state, when it is a UI state.
#include "engine/addons/ui/PxUI.h"

#include "engine/PxG.h"
#include "engine/PxState.h"
#include "engine/PxSubState.h"
#include "engine/addons/ui/interfaces/IPxUIState.h"

std::shared_ptr<IPxUIState> PxUI::getLeafUIState() {
    std::shared_ptr<PxState> state = PxG::get_state();
    while (state && state->subState) state = state->subState;
    return std::dynamic_pointer_cast<IPxUIState>(state);
}

void PxUI::event(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data, const rt::Array& params) {
    if (auto leaf = getLeafUIState()) leaf->getEvent(name, sender, data, params);
}

void PxUI::forceFocus(bool b, const std::shared_ptr<IPxUIWidget>& thing) {
    if (auto leaf = getLeafUIState()) leaf->forceFocus(b, thing);
}
