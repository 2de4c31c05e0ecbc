#pragma once
// The device a binding operation is limited to: the keyboard, or one gamepad by its pad id
// (-1 standing for every pad where an operation accepts it).

#include "runtime/Convert.h"
#include "source/input/EnumValueConvert.h"
#include "runtime/Dynamic.h"

#include <cstdint>
#include <optional>

class Device {
public:
    static Device Keys() { return Device(false, 0); }
    static Device Gamepad(int32_t id) { return Device(true, id); }

    Device() = default;
    bool operator==(const Device& o) const { return gamepad == o.gamepad && (!gamepad || id == o.id); }

    rt::EnumValue toValue() const;
    static std::optional<Device> fromValue(const rt::Dynamic& value);

    bool gamepad = false;
    int32_t id = 0;

private:
    Device(bool pad, int32_t padId) : gamepad(pad), id(padId) {}
};

template <>
struct rt::Convert<Device> : EnumValueConvert<Device> {
    static std::string name() { return "Device"; }
};
