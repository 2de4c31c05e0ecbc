// Names of the logical gamepad inputs in both directions.

#include "engine/input/gamepad/PxGamepadInputID.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using ID = PxGamepadInputID;

// Spelling must match apart from letter case: a space or hyphen for the underscore, a leading
// space or a decimal ID all miss. A miss returns NONE, the same value the literal "NONE" gives, so
// a caller cannot tell the two apart.
TEST(GamepadInputID, FromStringIgnoresCaseOnly) {
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {
        {"a", ID::A},
        {"start", ID::START},
        {"dpad_up", ID::DPAD_UP},
        {"any", ID::ANY},
        {"Right_Stick_Digital_Left", ID::RIGHT_STICK_DIGITAL_LEFT},
        {"EXTRA_3", ID::EXTRA_3},
        {"NONE", ID::NONE},
        {"", ID::NONE},
        {"DPAD UP", ID::NONE},
        {" A", ID::NONE},
        {"DPAD-UP", ID::NONE},
        {"22", ID::NONE},
    };
    for (const auto& c : cases) EXPECT_EQ(ID::fromString(c.name), c.id) << '"' << c.name << '"';
}

TEST(GamepadInputID, ToStringAndRoundTrip) {
    EXPECT_EQ(ID::toString(ID::ANY), std::optional<std::string>("ANY"));
    EXPECT_EQ(ID::toString(0), std::optional<std::string>("A"));
    EXPECT_EQ(ID::toString(41), std::optional<std::string>("RIGHT_STICK_DIGITAL_LEFT"));
    EXPECT_EQ(ID::toString(21), std::optional<std::string>("DPAD"));
    EXPECT_EQ(ID::toString(26), std::optional<std::string>("TILT_PITCH"));
    // None of these throws: gaps inside the range and values beyond either end come back as an
    // empty optional.
    for (int32_t unnamed : {-1, 22, 23, 24, 25, 42, -3})
        EXPECT_EQ(ID::toString(unnamed), std::nullopt) << unnamed;

    int named = 0;
    // The range -2 to 41 holds 44 values; -1 and the gap 22 to 25 have no name, which leaves the
    // 39 counted below.
    for (int32_t id = -2; id <= 41; ++id) {
        const auto name = ID::toString(id);
        if (!name) continue;
        ++named;
        EXPECT_EQ(ID::fromString(*name), id) << *name;
    }
    EXPECT_EQ(named, 39) << "every named value except NONE";
}

TEST(GamepadInputID, ByNameOnlyTheTwoConversions) {
    const rt::ClassInfo* cls = rt::findClass("engine.input.gamepad.PxGamepadInputID");
    ASSERT_NE(cls, nullptr);
    // Wrapping the class itself, not an instance, makes the static functions available as fields.
    // The empty optional from toString arrives here as a null Dynamic.
    const rt::Dynamic type(cls);
    EXPECT_EQ(type.field("fromString").call(std::string("dpad_left")).asInt(), ID::DPAD_LEFT);
    EXPECT_EQ(type.field("toString").call(7).asString(), "START");
    EXPECT_TRUE(type.field("toString").call(-1).isNull());
}

}  // namespace
