#pragma once
// The four button states as plain integers. Each "just" state lasts exactly one update step.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>

class PxInputStatus : public rt::Object {
    RT_CLASS(PxInputStatus)

public:
    PxInputStatus() = delete;

    static constexpr int32_t JUST_RELEASED = -1;
    static constexpr int32_t RELEASED = 0;
    static constexpr int32_t PRESSED = 1;
    static constexpr int32_t JUST_PRESSED = 2;
};
