#pragma once
// The static face the action layer asks about Steam controllers. No Steam library is bound, so
// it answers as a system without any controller: nothing connected, every handle -1, every
// digital action up.

#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DigitalActionData;

class PxSteamController : public rt::Object {
    RT_CLASS(PxSteamController)

public:
    PxSteamController() = delete;

    static double CONTROLLER_CONNECT_POLL_TIME;
    static double ORIGIN_DATA_POLL_TIME;
    // Null until init(); nothing ever adds to it.
    static rt::Dynamic controllers;
    static rt::Function onControllerConnect;
    static rt::Function onOriginUpdate;

    static int32_t get_MAX_CONTROLLERS() { return 0; }
    static int32_t get_MAX_ORIGINS() { return 0; }
    static void clear() {}
    static void init();
    static int32_t getActionSetHandle(const std::string& /*name*/) { return -1; }
    static int32_t getCurrentActionSet(int32_t /*handle*/) { return -1; }
    static void activateActionSet(int32_t /*handle*/, int32_t /*actionSetHandle*/) {}
    static int32_t getFirstActiveHandle() { return -1; }
    static std::vector<int32_t> getConnectedControllers() { return {}; }
    static rt::Dynamic getAnalogActionData(int32_t /*handle*/, int32_t /*actionHandle*/,
                                           const rt::Dynamic& /*data*/ = {}) {
        return {};
    }
    static std::shared_ptr<DigitalActionData> getDigitalActionData(int32_t handle, int32_t actionHandle);
    static int32_t getAnalogActionHandle(const std::string& /*name*/) { return -1; }
    static int32_t getDigitalActionHandle(const std::string& /*name*/) { return -1; }
};
