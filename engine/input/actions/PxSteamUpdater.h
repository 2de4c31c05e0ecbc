#pragma once
// An input manager for polling Steam controllers; without a Steam service it does nothing.

#include "engine/input/IPxInputManager.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

class PxSteamUpdater : public rt::Object, public IPxInputManager {
    RT_CLASS(PxSteamUpdater)

public:
    PxSteamUpdater() = default;

    void reset() override {}
    void update() override {}
    void onFocus() override {}
    void onFocusLost() override {}
    void destroy() override {}

    double controllerTime = 0;
    double originTime = 0;
};
