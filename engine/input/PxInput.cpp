#include "engine/input/PxInput.h"

void PxInput::press() {
    last = current;
    current = get_pressed() ? PxInputStatus::PRESSED : PxInputStatus::JUST_PRESSED;
}

void PxInput::release() {
    last = current;
    current = get_pressed() ? PxInputStatus::JUST_RELEASED : PxInputStatus::RELEASED;
}

void PxInput::update() {
    if (last == PxInputStatus::JUST_RELEASED && current == PxInputStatus::JUST_RELEASED)
        current = PxInputStatus::RELEASED;
    else if (last == PxInputStatus::JUST_PRESSED && current == PxInputStatus::JUST_PRESSED)
        current = PxInputStatus::PRESSED;
    last = current;
}

void PxInput::reset() {
    current = PxInputStatus::RELEASED;
    last = PxInputStatus::RELEASED;
}

bool PxInput::hasState(int32_t state) const {
    switch (state) {
        case PxInputStatus::JUST_RELEASED: return get_justReleased();
        case PxInputStatus::RELEASED: return get_released();
        case PxInputStatus::PRESSED: return get_pressed();
        case PxInputStatus::JUST_PRESSED: return get_justPressed();
        default: return false;
    }
}

RT_REGISTER_CLASS(PxInput)

void PxInput::describe(rt::ClassBuilder<PxInput>& c) {
    c.name("engine.input.PxInput").parent<rt::Object>();
    c.constructor<int32_t>({"ID"}, {0});
    c.field("ID", &PxInput::ID);
    c.field("current", &PxInput::current);
    c.field("last", &PxInput::last);
    c.property("justReleased", &PxInput::get_justReleased);
    c.property("released", &PxInput::get_released);
    c.property("pressed", &PxInput::get_pressed);
    c.property("justPressed", &PxInput::get_justPressed);
    c.method("press", &PxInput::press);
    c.method("release", &PxInput::release);
    c.method("update", &PxInput::update);
    c.method("reset", &PxInput::reset);
    c.method("hasState", &PxInput::hasState);
}
