/*
 * Gives scripts and C++ code a view of one gamepad's axes, fetched through the PxGamepadListLink
 * base at each call rather than stored here.
 */
#pragma once
// Current values of a gamepad's sticks, triggers and pointer axes, dead zone applied.

#include "engine/input/gamepad/lists/PxGamepadListLink.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepad;

class PxGamepadAnalogValueList : public rt::Object, public PxGamepadListLink {
    RT_CLASS(PxGamepadAnalogValueList)

public:
    // The plain pointer is not owned, so the gamepad must outlive the list unless set_gamepad
    // later replaces the link.
    explicit PxGamepadAnalogValueList(PxGamepad* gamepad) : PxGamepadListLink(gamepad) {}

    double getXAxis(int32_t id) const;
    double getYAxis(int32_t id) const;
    double getAxis(int32_t id) const;

    double get_LEFT_STICK_X() const;
    double get_LEFT_STICK_Y() const;
    double get_RIGHT_STICK_X() const;
    double get_RIGHT_STICK_Y() const;
    double get_LEFT_TRIGGER() const;
    double get_RIGHT_TRIGGER() const;
    double get_POINTER_X() const;
    double get_POINTER_Y() const;



};
