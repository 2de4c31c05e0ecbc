#pragma once
// The on/off action, with add operations for keys, mouse buttons, the wheel, any button-like
// object and gamepad buttons, and a callback run on every check that answers true.

#include "engine/input/IPxInput.h"
#include "engine/input/actions/PxAction.h"
#include "engine/input/actions/PxActionInputDigital.h"
#include "runtime/Dynamic.h"

#include <cstdint>
#include <memory>
#include <string>

class PxActionDigital : public PxAction {
    RT_CLASS(PxActionDigital)

public:
    explicit PxActionDigital(std::string name = "", rt::Function callback = {});

    bool check() override;
    void destroy() override;

    std::shared_ptr<PxActionDigital> add(const PxActionInputDigitalPtr& input);
    std::shared_ptr<PxActionDigital> addKey(int32_t key, int32_t trigger);
    std::shared_ptr<PxActionDigital> addMouse(int32_t buttonID, int32_t trigger);
    std::shared_ptr<PxActionDigital> addMouseWheel(bool positive, int32_t trigger);
    std::shared_ptr<PxActionDigital> addInput(const std::shared_ptr<IPxInput>& input, int32_t trigger);
    std::shared_ptr<PxActionDigital> addGamepad(int32_t inputID, int32_t trigger,
                                                int32_t gamepadID = PxInputDeviceID::FIRST_ACTIVE);

    rt::Function callback;

private:
    std::shared_ptr<PxActionDigital> self();
};

using PxActionDigitalPtr = std::shared_ptr<PxActionDigital>;
