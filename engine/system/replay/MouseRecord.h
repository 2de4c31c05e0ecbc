#pragma once
// The mouse of one recorded replay frame: screen position, left button state and wheel.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class MouseRecord : public rt::Object {
    RT_CLASS(MouseRecord)

public:
    explicit MouseRecord(int32_t x = 0, int32_t y = 0, int32_t button = 0, int32_t wheel = 0)
        : x(x), y(y), button(button), wheel(wheel) {}

    int32_t x = 0;
    int32_t y = 0;
    int32_t button = 0;
    int32_t wheel = 0;
};

using MouseRecordPtr = std::shared_ptr<MouseRecord>;
