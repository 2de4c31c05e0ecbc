/*
 * Converts a Device to and from the runtime's enum value. Both directions use the one registrar,
 * whose type info also decides whether an incoming value belongs to this enum.
 */
#include "source/input/Device.h"

#include "runtime/Enum.h"
#include "runtime/Num.h"
#include "runtime/Reflect.h"

namespace {
const rt::EnumRegistrar& deviceEnum() {
    static const rt::EnumRegistrar r("Device", {{"Keys", 0}, {"Gamepad", 1}});
    return r;
}
[[maybe_unused]] const rt::EnumRegistrar& deviceEnumRegistered = deviceEnum();
}  // namespace

rt::EnumValue Device::toValue() const {
    if (!gamepad) return deviceEnum().info()->value(0);
    const rt::Dynamic args[] = {rt::Dynamic(id)};
    return deviceEnum().info()->create(1, args);
}

std::optional<Device> Device::fromValue(const rt::Dynamic& value) {
    if (!value.isEnum() || !value.asEnum() || value.asEnum()->type != deviceEnum().info()) return std::nullopt;
    const auto& v = *value.asEnum();
    if (v.index == 0) return Keys();
    // A gamepad value without arguments reads as pad 0.
    return Gamepad(v.args.empty() ? 0 : rt::toInt(v.args[0].toNumber()));
}
