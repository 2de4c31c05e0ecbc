#pragma once
// One of four directions, a plain 32-bit integer; each is a single bit of PxDirectionFlags.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <optional>
#include <string>

class PxDirection : public rt::Object {
    RT_CLASS(PxDirection)

public:
    static constexpr int32_t LEFT = 0x0001;
    static constexpr int32_t RIGHT = 0x0010;
    static constexpr int32_t UP = 0x0100;
    static constexpr int32_t DOWN = 0x1000;

    PxDirection() = delete;

    // "L", "R", "U" or "D"; none for any other number.
    static std::optional<std::string> toString(int32_t direction);
};
