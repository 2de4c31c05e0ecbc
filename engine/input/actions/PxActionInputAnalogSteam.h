#pragma once
// An analog action input bound to a Steam controller's analog action, named by its action
// handle. The Steam layer is inert, so its axes never move.

#include "engine/input/actions/PxActionInputAnalog.h"

#include <cstdint>
#include <memory>

class PxActionInputAnalogSteam : public PxActionInputAnalog {
    RT_CLASS(PxActionInputAnalogSteam)

public:
    PxActionInputAnalogSteam(int32_t actionHandle, int32_t trigger, int32_t axis = PxAnalogAxisRule::ANY_AXIS,
                             int32_t deviceHandle = PxInputDeviceID::ALL);

    void update() override {}
};

using PxActionInputAnalogSteamPtr = std::shared_ptr<PxActionInputAnalogSteam>;
