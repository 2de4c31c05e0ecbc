#pragma once
// Status codes shared by transitions, their effects and tile sprites. IN plays towards full
// cover and ends FULL; OUT plays towards no cover and ends EMPTY.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>

class EffectStatus : public rt::Object {
    RT_CLASS(EffectStatus)

public:
    static constexpr int32_t IN = 0;
    static constexpr int32_t OUT = 1;
    static constexpr int32_t EMPTY = 2;
    static constexpr int32_t FULL = 3;
    static constexpr int32_t NO_STATUS = -1;

    EffectStatus() = delete;
};
