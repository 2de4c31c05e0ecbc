#pragma once
// Base of the two-axis action inputs: the latest x and y of the source and, per axis, a
// button-like motion state (moved, began moving, stopped) that the trigger is matched against.

#include "engine/input/PxInput.h"
#include "engine/input/actions/PxActionInput.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

// The trigger of an analog input: the button states read as motion.
class PxAnalogStatus : public rt::Object {
    RT_CLASS(PxAnalogStatus)

public:
    PxAnalogStatus() = delete;

    static constexpr int32_t BECAME_IDLE = -1;
    static constexpr int32_t IDLE = 0;
    static constexpr int32_t MOVING = 1;
    static constexpr int32_t BEGAN_MOVING = 2;
};

// Which axes an analog input's check looks at.
class PxAnalogAxisRule : public rt::Object {
    RT_CLASS(PxAnalogAxisRule)

public:
    PxAnalogAxisRule() = delete;

    static constexpr int32_t X_AXIS = 0;
    static constexpr int32_t Y_AXIS = 1;
    static constexpr int32_t BOTH_AXES = 2;
    static constexpr int32_t ANY_AXIS = 3;
};

class PxActionInputAnalog : public PxActionInput {
    RT_CLASS(PxActionInputAnalog)

public:
    static constexpr bool A_X = true;
    static constexpr bool A_Y = false;

    PxActionInputAnalog(PxInputDevice device, int32_t inputID, int32_t trigger,
                        int32_t axis = PxAnalogAxisRule::ANY_AXIS,
                        int32_t deviceID = PxInputDeviceID::FIRST_ACTIVE);

    bool check(PxAction* action) override;
    virtual void updateValues(double x, double y);
    bool checkAxis(bool axis, int32_t status) const;

    int32_t axis;
    double x = 0;
    double y = 0;
    PxInputPtr xMoved;
    PxInputPtr yMoved;
};

using PxActionInputAnalogPtr = std::shared_ptr<PxActionInputAnalog>;
