/*
 * Runs the normal mouse update and, when the switch is off, puts back the global screen position
 * that was set before it.
 */
#include "engine/addons/ui/PxUIMouse.h"

PxUIMouse::PxUIMouse(std::shared_ptr<platform::Sprite> cursorContainer) : PxMouse(std::move(cursorContainer)) {}

PxUIMouse::PxUIMouse(std::shared_ptr<platform::Sprite> cursorContainer,
                     const std::shared_ptr<platform::EventDispatcher>& stage)
    : PxMouse(std::move(cursorContainer), stage) {}

void PxUIMouse::update() {
    // Both values must be saved before the base update, which may overwrite them.
    const int32_t gx = _globalScreenX, gy = _globalScreenY;
    PxMouse::update();
    if (!updateGlobalScreenPosition) {
        _globalScreenX = gx;
        _globalScreenY = gy;
    }
}

RT_REGISTER_CLASS(PxUIMouse)

void PxUIMouse::describe(rt::ClassBuilder<PxUIMouse>& c) {
    c.name("engine.addons.ui.PxUIMouse").parent<PxMouse>();
    c.field("updateGlobalScreenPosition", &PxUIMouse::updateGlobalScreenPosition);
    c.method("update", &PxUIMouse::update);
}
