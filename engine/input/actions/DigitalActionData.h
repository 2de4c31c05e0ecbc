#pragma once
// The answer to a digital Steam action query: down only when both flags are set.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>

class DigitalActionData : public rt::Object {
    RT_CLASS(DigitalActionData)

public:
    DigitalActionData(bool bActive = false, bool bState = false) : bActive(bActive), bState(bState) {}

    bool bActive = false;
    bool bState = false;
};

using DigitalActionDataPtr = std::shared_ptr<DigitalActionData>;
