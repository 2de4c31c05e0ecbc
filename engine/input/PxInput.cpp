#include "engine/input/PxInput.h"

void PxInput::applyPress() {
    last = current;
    current = get_pressed() ? PxInputStatus::PRESSED : PxInputStatus::JUST_PRESSED;
}

void PxInput::applyRelease() {
    last = current;
    current = get_pressed() ? PxInputStatus::JUST_RELEASED : PxInputStatus::RELEASED;
}

void PxInput::press() {
    _waiting = 0;
    applyPress();
}

void PxInput::release() {
    _waiting = 0;
    applyRelease();
}

bool PxInput::downOnceSeen() const { return (_waiting % 2 == 0) == get_pressed(); }

void PxInput::pressEvent() {
    if (_waiting > 0) {
        // Down again before the held-back release had its step: that release goes now, so this
        // press shows as a fresh one, to the key listeners at once and to the next step.
        _waiting = 0;
        applyRelease();
    }
    applyPress();
    _unseen = true;
}

void PxInput::releaseEvent() {
    // Already going up once the held-back release has its step.
    if (_waiting > 0 && !downOnceSeen()) return;
    if (_unseen && current == PxInputStatus::JUST_PRESSED) {
        _waiting = 1;
    } else {
        applyRelease();
        _unseen = true;
    }
}

void PxInput::update() {
    // A held-back release takes the step after the one that saw its press.
    if (_waiting > 0 && !_unseen) {
        _waiting = 0;
        applyRelease();
    }
    _unseen = false;
    if (last == PxInputStatus::JUST_RELEASED && current == PxInputStatus::JUST_RELEASED)
        current = PxInputStatus::RELEASED;
    else if (last == PxInputStatus::JUST_PRESSED && current == PxInputStatus::JUST_PRESSED)
        current = PxInputStatus::PRESSED;
    last = current;
}

void PxInput::reset() {
    _waiting = 0;
    _unseen = false;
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
