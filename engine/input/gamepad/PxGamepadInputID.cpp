/*
 * Translates between logical input IDs and their names. One constant list feeds two hash tables,
 * one for each direction, which are built once and then only read. Both lookups go through the
 * same accessor, so neither depends on the initialisation order of other files.
 */
#include "engine/input/gamepad/PxGamepadInputID.h"


#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>
#include <utility>

namespace {
using ID = PxGamepadInputID;

// Every named ID except NONE, which a failed lookup answers instead.
constexpr std::array<std::pair<const char*, int32_t>, 39> kNames{{
    {"ANY", ID::ANY},
    {"A", ID::A},
    {"B", ID::B},
    {"X", ID::X},
    {"Y", ID::Y},
    {"LEFT_SHOULDER", ID::LEFT_SHOULDER},
    {"RIGHT_SHOULDER", ID::RIGHT_SHOULDER},
    {"BACK", ID::BACK},
    {"START", ID::START},
    {"LEFT_STICK_CLICK", ID::LEFT_STICK_CLICK},
    {"RIGHT_STICK_CLICK", ID::RIGHT_STICK_CLICK},
    {"GUIDE", ID::GUIDE},
    {"DPAD_UP", ID::DPAD_UP},
    {"DPAD_DOWN", ID::DPAD_DOWN},
    {"DPAD_LEFT", ID::DPAD_LEFT},
    {"DPAD_RIGHT", ID::DPAD_RIGHT},
    {"LEFT_TRIGGER_BUTTON", ID::LEFT_TRIGGER_BUTTON},
    {"RIGHT_TRIGGER_BUTTON", ID::RIGHT_TRIGGER_BUTTON},
    {"LEFT_TRIGGER", ID::LEFT_TRIGGER},
    {"RIGHT_TRIGGER", ID::RIGHT_TRIGGER},
    {"LEFT_ANALOG_STICK", ID::LEFT_ANALOG_STICK},
    {"RIGHT_ANALOG_STICK", ID::RIGHT_ANALOG_STICK},
    {"DPAD", ID::DPAD},
    {"TILT_PITCH", ID::TILT_PITCH},
    {"TILT_ROLL", ID::TILT_ROLL},
    {"POINTER_X", ID::POINTER_X},
    {"POINTER_Y", ID::POINTER_Y},
    {"EXTRA_0", ID::EXTRA_0},
    {"EXTRA_1", ID::EXTRA_1},
    {"EXTRA_2", ID::EXTRA_2},
    {"EXTRA_3", ID::EXTRA_3},
    {"LEFT_STICK_DIGITAL_UP", ID::LEFT_STICK_DIGITAL_UP},
    {"LEFT_STICK_DIGITAL_RIGHT", ID::LEFT_STICK_DIGITAL_RIGHT},
    {"LEFT_STICK_DIGITAL_DOWN", ID::LEFT_STICK_DIGITAL_DOWN},
    {"LEFT_STICK_DIGITAL_LEFT", ID::LEFT_STICK_DIGITAL_LEFT},
    {"RIGHT_STICK_DIGITAL_UP", ID::RIGHT_STICK_DIGITAL_UP},
    {"RIGHT_STICK_DIGITAL_RIGHT", ID::RIGHT_STICK_DIGITAL_RIGHT},
    {"RIGHT_STICK_DIGITAL_DOWN", ID::RIGHT_STICK_DIGITAL_DOWN},
    {"RIGHT_STICK_DIGITAL_LEFT", ID::RIGHT_STICK_DIGITAL_LEFT},
}};

// Both maps come from the same list, whose names and IDs are each distinct; emplace would silently
// drop a later duplicate.
struct Tables {
    std::unordered_map<std::string, int32_t> byName;
    std::unordered_map<int32_t, std::string> byID;
    Tables() {
        // The declared size of kNames must equal its number of entries: a leftover slot would hold
        // a null name, from which no std::string can be built.
        for (const auto& [name, id] : kNames) {
            byName.emplace(name, id);
            byID.emplace(id, name);
        }
    }
};

const Tables& tables() {
    // A function-local static is built on the first call, so a lookup made during another file's
    // static initialisation still finds filled tables.
    static const Tables t;
    return t;
}

// Built before game code runs, as the lookups may be asked for from anywhere.
[[maybe_unused]] const Tables& kBuiltAtStart = tables();
}  // namespace

// The stored names are upper case, so the input is raised to match: "dpad_up" becomes "DPAD_UP"
// and gives 11. A result of -1 does not tell an unknown name from "NONE" itself.
int32_t PxGamepadInputID::fromString(std::string_view name) {
    std::string upper(name);
    // Taking unsigned char matters, as std::toupper is undefined for negative values other than
    // EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    const auto& t = tables().byName;
    const auto it = t.find(upper);
    return it == t.end() ? NONE : it->second;
}

// An unassigned number such as 22 gives an empty optional, just as NONE does, since neither is in
// the list.
std::optional<std::string> PxGamepadInputID::toString(int32_t id) {
    const auto& t = tables().byID;
    const auto it = t.find(id);
    if (it == t.end()) return std::nullopt;
    return it->second;
}

RT_REGISTER_CLASS(PxGamepadInputID)

void PxGamepadInputID::describe(rt::ClassBuilder<PxGamepadInputID>& c) {
    c.name("engine.input.gamepad.PxGamepadInputID").parent<rt::Object>();
    c.staticFunction("fromString", [](std::string name) { return PxGamepadInputID::fromString(name); });
    c.staticFunction("toString", [](int32_t id) { return PxGamepadInputID::toString(id); });
}
