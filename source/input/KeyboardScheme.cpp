/*
 * Converts a KeyboardScheme to and from the runtime's enum value, with the Duo flag as the only
 * argument carried.
 */
#include "source/input/KeyboardScheme.h"

#include "runtime/Enum.h"
#include "runtime/Reflect.h"

namespace {
const rt::EnumRegistrar& schemeEnum() {
    // The order must match Kind, because both conversions use the enum index as the Kind number.
    static const rt::EnumRegistrar r("KeyboardScheme", {{"Solo", 0}, {"Duo", 1}, {"None", 0}, {"Custom", 0}});
    return r;
}
[[maybe_unused]] const rt::EnumRegistrar& schemeEnumRegistered = schemeEnum();
}  // namespace

rt::EnumValue KeyboardScheme::toValue() const {
    if (kind == DUO) {
        const rt::Dynamic args[] = {rt::Dynamic(first)};
        return schemeEnum().info()->create(int(kind), args);
    }
    return schemeEnum().info()->value(int(kind));
}

std::optional<KeyboardScheme> KeyboardScheme::fromValue(const rt::Dynamic& value) {
    if (!value.isEnum() || !value.asEnum() || value.asEnum()->type != schemeEnum().info()) return std::nullopt;
    const auto& v = *value.asEnum();
    // A Duo value without arguments reads as false; other schemes ignore their arguments.
    const bool flag = v.index == DUO && !v.args.empty() && v.args[0].isTruthy();
    return KeyboardScheme(static_cast<Kind>(v.index), flag);
}
