#pragma once
// Pointer readings of a gamepad; 0 on models whose mapping reports no pointer support.

#include "engine/input/gamepad/lists/PxGamepadListLink.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepad;

class PxGamepadPointerValueList : public rt::Object, public PxGamepadListLink {
    RT_CLASS(PxGamepadPointerValueList)

public:
    explicit PxGamepadPointerValueList(PxGamepad* gamepad) : PxGamepadListLink(gamepad) {}

    double getAxis(int32_t id) const;
    bool get_isSupported() const;
    double get_X() const;
    double get_Y() const;



};
