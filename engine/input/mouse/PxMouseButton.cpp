/*
 * Turns platform events for one button into press and release states, then acts on them when the
 * button is updated. onDown and onUp change the inherited state only while the mouse is enabled.
 * update advances that state and reads the result: a fresh press stores its position and tick, and
 * a fresh release passes both on to a new swipe.
 */
#include "engine/input/mouse/PxMouseButton.h"

#include "engine/PxG.h"
#include "engine/input/PxPointer.h"
#include "engine/input/PxSwipe.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/util/PxDestroyUtil.h"

PxMouseButton::PxMouseButton(int32_t id, PxMouse* owner) : PxInput(id), _owner(owner) {
    justPressedPosition = PxPoint::get(0, 0);
}

// The global mouse wins even over a different owner, so a button held by another mouse still reads
// the enabled flag and position of PxG.mouse.
PxMouse* PxMouseButton::mouse() const { return PxG::mouse ? PxG::mouse.get() : _owner; }

void PxMouseButton::onDown(platform::Event&) {
    const PxMouse* m = mouse();
    if (m && m->enabled) pressEvent();
}

void PxMouseButton::onUp(platform::Event&) {
    const PxMouse* m = mouse();
    if (m && m->enabled) releaseEvent();
}

void PxMouseButton::update() {
    // The base update runs first, so the tests below see the state it leaves behind.
    PxInput::update();
    const PxMouse* m = mouse();
    if (!m) return;
    if (current == PxInputStatus::JUST_PRESSED) {
        if (justPressedPosition) justPressedPosition->set(m->screenX, m->screenY);
        justPressedTimeInTicks = PxPointer::game.ticks;
    } else if (current == PxInputStatus::JUST_RELEASED) {
        PxG::swipes.push_back(
            std::make_shared<PxSwipe>(ID, justPressedPosition, m->getScreenPosition(), justPressedTimeInTicks));
    }
}

void PxMouseButton::destroy() { justPressedPosition = PxDestroyUtil::put(justPressedPosition); }

std::shared_ptr<PxMouseButton> PxMouseButton::getByID(int32_t id) {
    if (!PxG::mouse) return nullptr;
    switch (id) {
        case LEFT: return PxG::mouse->_leftButton;
        case MIDDLE: return PxG::mouse->_middleButton;
        case RIGHT: return PxG::mouse->_rightButton;
        default: return nullptr;
    }
}

RT_REGISTER_CLASS(PxMouseButton)

void PxMouseButton::describe(rt::ClassBuilder<PxMouseButton>& c) {
    c.name("engine.input.mouse.PxMouseButton").parent<PxInput>();
    c.constant("LEFT", LEFT);
    c.constant("MIDDLE", MIDDLE);
    c.constant("RIGHT", RIGHT);
    c.field("justPressedPosition", &PxMouseButton::justPressedPosition);
    c.field("justPressedTimeInTicks", &PxMouseButton::justPressedTimeInTicks);
    c.method("destroy", &PxMouseButton::destroy);
    c.staticFunction("getByID", [](int32_t id) { return PxMouseButton::getByID(id); });
}
