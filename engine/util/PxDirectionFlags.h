#pragma once
// A set of sides as one 32-bit integer (facing, allowed collisions, contacts). The bits lie one
// hexadecimal digit apart; other bits pass through the set operations unchanged.

#include "engine/util/PxDirection.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <string>

class PxDirectionFlags : public rt::Object {
    RT_CLASS(PxDirectionFlags)

public:
    static constexpr int32_t LEFT = PxDirection::LEFT;
    static constexpr int32_t RIGHT = PxDirection::RIGHT;
    static constexpr int32_t UP = PxDirection::UP;
    static constexpr int32_t DOWN = PxDirection::DOWN;
    static constexpr int32_t NONE = 0;
    static constexpr int32_t CEILING = UP;
    static constexpr int32_t FLOOR = DOWN;
    static constexpr int32_t WALL = LEFT | RIGHT;
    static constexpr int32_t ANY = LEFT | RIGHT | UP | DOWN;

    PxDirectionFlags() = delete;

    // Every bit of dir is set in flags (so has(x, NONE) is always true).
    static constexpr bool has(int32_t flags, int32_t dir) { return (flags & dir) == dir; }
    static constexpr int32_t with(int32_t flags, int32_t dir) { return flags | dir; }
    static constexpr int32_t without(int32_t flags, int32_t dir) { return flags & ~dir; }
    // "NONE" for 0, else the set sides in the order L, R, U, D joined by " | ".
    static std::string toString(int32_t flags);
};
