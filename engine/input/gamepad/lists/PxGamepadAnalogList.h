#pragma once
// What can be asked of a gamepad's analog controls: their values and their motion states.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>

class PxGamepad;
class PxGamepadAnalogValueList;
class PxGamepadAnalogStateList;

class PxGamepadAnalogList : public rt::Object {
    RT_CLASS(PxGamepadAnalogList)

public:
    explicit PxGamepadAnalogList(PxGamepad* gamepad);

    std::shared_ptr<PxGamepadAnalogValueList> value;
    std::shared_ptr<PxGamepadAnalogStateList> justMoved;
    std::shared_ptr<PxGamepadAnalogStateList> justReleased;
};
