#pragma once
// Bookkeeping of one Steam controller: its handle, its action set and whether it is connected.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxInput;

class PxSteamControllerMetadata : public rt::Object {
    RT_CLASS(PxSteamControllerMetadata)

public:
    PxSteamControllerMetadata();

    int32_t handle = -1;
    int32_t actionSet = -1;
    bool active = false;
    std::shared_ptr<PxInput> connected;
};
