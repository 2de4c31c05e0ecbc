#pragma once
// A digital action input bound to a Steam controller's digital action, named by its action
// handle. The Steam layer is inert, so it never reports the action as down.

#include "engine/input/actions/PxActionInputDigital.h"

#include <cstdint>
#include <memory>

class PxInput;

class PxActionInputDigitalSteam : public PxActionInputDigital {
    RT_CLASS(PxActionInputDigitalSteam)

public:
    PxActionInputDigitalSteam(int32_t actionHandle, int32_t trigger,
                              int32_t deviceHandle = PxInputDeviceID::FIRST_ACTIVE);

    void update() override;
    bool check(PxAction* action) override;
    // Whether the controller (FIRST_ACTIVE: the first active one) has the action down.
    bool getSteamControllerData(int32_t controllerHandle);

    std::shared_ptr<PxInput> steamInput;
};

using PxActionInputDigitalSteamPtr = std::shared_ptr<PxActionInputDigitalSteam>;
