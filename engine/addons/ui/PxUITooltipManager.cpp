#include "engine/addons/ui/PxUITooltipManager.h"

#include "engine/PxState.h"
#include "engine/PxSubState.h"

PxUITooltipManager::PxUITooltipManager(std::weak_ptr<PxState> st, std::weak_ptr<PxSubState> sub)
    : state(std::move(st)), subState(std::move(sub)) {}

void PxUITooltipManager::init() { initialized = true; }

void PxUITooltipManager::update(double) {}

void PxUITooltipManager::destroy() {
    destroyed = true;
    list.clear();
    state.reset();
    subState.reset();
}

RT_REGISTER_CLASS(PxUITooltipManager)

void PxUITooltipManager::describe(rt::ClassBuilder<PxUITooltipManager>& c) {
    c.name("engine.addons.ui.PxUITooltipManager").parent<rt::Object>();
    c.field("initialized", &PxUITooltipManager::initialized);
    c.field("destroyed", &PxUITooltipManager::destroyed);
    c.method("init", &PxUITooltipManager::init);
    c.method("update", &PxUITooltipManager::update);
    c.method("destroy", &PxUITooltipManager::destroy);
}
