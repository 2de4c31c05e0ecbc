/*
 * Declares one boolean getter per logical input on top of PxBaseGamepadList, which takes the
 * status and the gamepad at construction. The getters are const and the class adds no fields, so
 * two lists differ only in what the base holds. Each declaration has a definition and two by-name
 * registrations in the .cpp, and these must be kept in step.
 */
#pragma once
// The button list a gamepad instantiates: one read-only property per concrete logical input.

#include "engine/input/gamepad/lists/PxBaseGamepadList.h"

class PxGamepadButtonList : public PxBaseGamepadList {
    RT_CLASS(PxGamepadButtonList)

public:
    // Both arguments go straight to the base; the reflection factory passes a null gamepad here
    // and links the real one through set_gamepad.
    PxGamepadButtonList(int32_t status, PxGamepad* gamepad) : PxBaseGamepadList(status, gamepad) {}

    bool get_A() const;
    bool get_B() const;
    bool get_X() const;
    bool get_Y() const;
    bool get_LEFT_SHOULDER() const;
    bool get_RIGHT_SHOULDER() const;
    bool get_BACK() const;
    bool get_START() const;
    bool get_LEFT_STICK_CLICK() const;
    bool get_RIGHT_STICK_CLICK() const;
    bool get_GUIDE() const;
    bool get_DPAD_UP() const;
    bool get_DPAD_DOWN() const;
    bool get_DPAD_LEFT() const;
    bool get_DPAD_RIGHT() const;
    bool get_LEFT_TRIGGER_BUTTON() const;
    bool get_RIGHT_TRIGGER_BUTTON() const;
    bool get_LEFT_TRIGGER() const;
    bool get_RIGHT_TRIGGER() const;
    bool get_LEFT_ANALOG_STICK() const;
    bool get_RIGHT_ANALOG_STICK() const;
    bool get_DPAD() const;
    bool get_TILT_PITCH() const;
    bool get_TILT_ROLL() const;
    bool get_POINTER_X() const;
    bool get_POINTER_Y() const;
    bool get_EXTRA_0() const;
    bool get_EXTRA_1() const;
    bool get_EXTRA_2() const;
    bool get_EXTRA_3() const;
    bool get_LEFT_STICK_DIGITAL_UP() const;
    bool get_LEFT_STICK_DIGITAL_RIGHT() const;
    bool get_LEFT_STICK_DIGITAL_DOWN() const;
    bool get_LEFT_STICK_DIGITAL_LEFT() const;
    bool get_RIGHT_STICK_DIGITAL_UP() const;
    bool get_RIGHT_STICK_DIGITAL_RIGHT() const;
    bool get_RIGHT_STICK_DIGITAL_DOWN() const;
    bool get_RIGHT_STICK_DIGITAL_LEFT() const;
};
