#pragma once
// Comparison functions and order constants for sorting members: a negative result puts the first
// item first, so ASCENDING puts smaller keys first. Ties (and NaN keys) give 0.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>

class PxSort : public rt::Object {
    RT_CLASS(PxSort)

public:
    static constexpr int32_t ASCENDING = -1;
    static constexpr int32_t DESCENDING = 1;

    PxSort() = delete;

    static int32_t byValues(int32_t order, double value1, double value2) {
        if (value1 < value2) return order;
        if (value1 > value2) return -order;
        return 0;
    }

    // Objects with a position: a `y` read through get_y() where there is one, else the member.
    template <class P>
    static int32_t byY(int32_t order, const P& object1, const P& object2) {
        return byValues(order, yOf(object1), yOf(object2));
    }

private:
    template <class P>
    static double yOf(const P& object) {
        if constexpr (requires { object->get_y(); })
            return object->get_y();
        else
            return object->y;
    }
};
