#pragma once
// The value kinds of the action layer: input kind, device kind, special device numbers, a
// device description, and the action manager's reset policy on state switches.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class PxInputType { DIGITAL, ANALOG };

enum class PxInputDevice {
    UNKNOWN,
    MOUSE,
    MOUSE_WHEEL,
    KEYBOARD,
    GAMEPAD,
    STEAM_CONTROLLER,
    IPXINPUT_OBJECT,
    OTHER,
    ANDROID,
    ALL,
    NONE
};

enum class ResetPolicy { NONE, ALL_SETS, DEFAULT_SET_ONLY };

class PxInputDeviceID : public rt::Object {
    RT_CLASS(PxInputDeviceID)

public:
    PxInputDeviceID() = delete;

    static constexpr int32_t ALL = -1;
    static constexpr int32_t FIRST_ACTIVE = -2;
    static constexpr int32_t NONE = -3;
};

class PxInputDeviceObject : public rt::Object {
    RT_CLASS(PxInputDeviceObject)

public:
    PxInputDeviceObject(PxInputDevice device, int32_t id, std::string model = "");

    std::string toString() const override;

    PxInputDevice device;
    int32_t id;
    std::string model;
};

// Constructor names, as the kinds print ("DIGITAL", "GAMEPAD", "DEFAULT_SET_ONLY").
const std::string& pxEnumName(PxInputType v);
const std::string& pxEnumName(PxInputDevice v);
const std::string& pxEnumName(ResetPolicy v);

// By-name creation of one of the kinds above, with the engine's error texts: an unknown name
// raises "Invalid enum constructor for <Enum>: <name>", any argument "Invalid enum arg count
// for <Enum>.<name>".
rt::EnumValue pxCreateEnum(const rt::EnumInfo* kind, std::string_view name, std::span<const rt::Dynamic> args = {});
template <class E>
E pxCreateEnum(std::string_view name, std::span<const rt::Dynamic> args = {}) {
    return static_cast<E>(pxCreateEnum(rt::enumOf<E>(), name, args)->index);
}
