#pragma once
// One finished press of a mouse button or a touch: where it began and ended and how long it took.

#include "engine/math/PxPoint.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>

class PxSwipe : public rt::Object {
    RT_CLASS(PxSwipe)

public:
    // Keeps the points themselves (not copies); the end time is the game's ticks now.
    PxSwipe(int32_t ID, PxPointPtr startPosition, PxPointPtr endPosition, int32_t startTimeInTicks);

    double get_distance() const;
    // Degrees from the start to the end: 0 up, 90 right, within -180 .. 180.
    double get_angle() const;
    // Seconds.
    double get_duration() const;
    std::string toString() const override;

    int32_t ID = 0;
    PxPointPtr startPosition;
    PxPointPtr endPosition;
    int32_t _startTimeInTicks = 0;
    int32_t _endTimeInTicks = 0;
};

using PxSwipePtr = std::shared_ptr<PxSwipe>;
