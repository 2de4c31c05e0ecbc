/*
 * Builds the record of one analog stick from typed or loosely typed settings and exposes it to the
 * reflection layer. Both constructors start from the member defaults and overwrite just the
 * entries that are present, so a partial record is valid. withDirections feeds the typed
 * constructor, while the by-name factory feeds the loose one.
 */
#include "engine/input/gamepad/PxGamepadAnalogStick.h"

#include "engine/util/LabelValuePair.h"
#include "engine/util/PxStringUtil.h"
#include "runtime/Convert.h"

namespace {
// Leaves out untouched when the key is null or does not convert, so one badly typed entry keeps
// its default instead of spoiling the whole stick. Converting into a temporary keeps a failed
// conversion from half-writing the member.
template <class T>
void take(const rt::Dynamic& settings, std::string_view key, T& out) {
    const rt::Dynamic v = settings.field(key);
    if (v.isNull()) return;
    T converted{};
    if (rt::Convert<T>::from(v, converted)) out = converted;
}
}  // namespace

PxGamepadAnalogStick::PxGamepadAnalogStick(int32_t x, int32_t y, const Settings& settings) : x(x), y(y) {
    // At this point each member still holds its default, which value_or hands back for an absent
    // entry: settings with just up = 11 give rawUp 11 and leave rawDown at -1.
    rawUp = settings.up.value_or(rawUp);
    rawDown = settings.down.value_or(rawDown);
    rawLeft = settings.left.value_or(rawLeft);
    rawRight = settings.right.value_or(rawRight);
    digitalThreshold = settings.threshold.value_or(digitalThreshold);
    mode = settings.mode.value_or(mode);
}

PxGamepadAnalogStick::PxGamepadAnalogStick(int32_t x, int32_t y, const rt::Dynamic& settings) : x(x), y(y) {
    if (settings.isNull()) return;
    take(settings, "up", rawUp);
    take(settings, "down", rawDown);
    take(settings, "left", rawLeft);
    take(settings, "right", rawRight);
    take(settings, "threshold", digitalThreshold);
    take(settings, "mode", mode);
}

std::string PxGamepadAnalogStick::toString() const {
    return PxStringUtil::getDebugString({
        LabelValuePair::weak("x", x),
        LabelValuePair::weak("y", y),
        LabelValuePair::weak("rawUp", rawUp),
        LabelValuePair::weak("rawDown", rawDown),
        LabelValuePair::weak("rawLeft", rawLeft),
        LabelValuePair::weak("rawRight", rawRight),
        LabelValuePair::weak("digitalThreshold", digitalThreshold),
        LabelValuePair::weak("mode", rt::Convert<PxAnalogToDigitalMode>::to(mode)),
    });
}

// The threshold is never set here, so it stays 0.5; an empty mode is passed on as empty and ends
// up as BOTH.
std::shared_ptr<PxGamepadAnalogStick> PxGamepadAnalogStick::withDirections(int32_t x, int32_t y, int32_t up,
                                                                           int32_t down, int32_t left, int32_t right,
                                                                           std::optional<PxAnalogToDigitalMode> mode) {
    Settings settings;
    settings.up = up;
    settings.down = down;
    settings.left = left;
    settings.right = right;
    settings.mode = mode;
    return std::make_shared<PxGamepadAnalogStick>(x, y, settings);
}

RT_REGISTER_CLASS(PxGamepadAnalogStick)

void PxGamepadAnalogStick::describe(rt::ClassBuilder<PxGamepadAnalogStick>& c) {
    c.name("engine.input.gamepad.PxGamepadAnalogStick").parent<rt::Object>();
    c.factory({"x", "y", "settings"}, [](std::span<const rt::Dynamic> args) {
        // Missing axes stay 0, and missing settings become a null Dynamic, which the constructor
        // takes as all defaults.
        int32_t x = 0, y = 0;
        if (!args.empty()) rt::Convert<int32_t>::from(args[0], x);
        if (args.size() > 1) rt::Convert<int32_t>::from(args[1], y);
        return std::make_shared<PxGamepadAnalogStick>(x, y, args.size() > 2 ? args[2] : rt::Dynamic());
    });
    c.field("x", &PxGamepadAnalogStick::x);
    c.field("y", &PxGamepadAnalogStick::y);
    c.field("rawUp", &PxGamepadAnalogStick::rawUp);
    c.field("rawDown", &PxGamepadAnalogStick::rawDown);
    c.field("rawLeft", &PxGamepadAnalogStick::rawLeft);
    c.field("rawRight", &PxGamepadAnalogStick::rawRight);
    c.field("digitalThreshold", &PxGamepadAnalogStick::digitalThreshold);
    c.field("mode", &PxGamepadAnalogStick::mode);
    c.method("toString", [](PxGamepadAnalogStick& s) { return s.toString(); });
}
