// Directions, side sets, axes and alignments: values, set operations, texts, and by-name access.
#include "engine/util/PxAxes.h"
#include "engine/util/PxDirection.h"
#include "engine/util/PxDirectionFlags.h"
#include "engine/util/PxHorizontalAlign.h"
#include "engine/util/PxVerticalAlign.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using F = PxDirectionFlags;

// LEFT is 0x0001, RIGHT 0x0010, UP 0x0100 and DOWN 0x1000, so a set is the sum of its sides and
// sides never share a bit. WALL is LEFT plus RIGHT, 1 + 16 = 17, and all four give 0x1111 = 4369.
// The sides must equal the PxDirection values, because the set operations take a single direction
// as their second argument.
TEST(PxDirectionFlags, NamedValuesLieOneHexDigitApart) {
    EXPECT_EQ(F::ANY, 0x1111);
    EXPECT_EQ(F::ANY, 4369);
    EXPECT_EQ(F::WALL, 17);
    EXPECT_EQ(F::CEILING, F::UP);
    EXPECT_EQ(F::FLOOR, F::DOWN);
    EXPECT_EQ(F::LEFT, PxDirection::LEFT);
    EXPECT_EQ(F::DOWN, 0x1000);
}

TEST(PxDirectionFlags, SetOperations) {
    struct Case {
        int32_t flags, dir;
        bool has;
        int32_t with, without;
    };
    // Each row gives a set, the sides to test against it, and the three results. For 0x2002 and
    // DOWN: has is false as bit 0x1000 is clear, with gives 0x2002 | 0x1000 = 0x3002, and without
    // clears nothing and leaves 0x2002.
    const Case cases[] = {
        {F::ANY, F::LEFT, true, F::ANY, 0x1110},
        {F::WALL, F::UP, false, 0x0111, F::WALL},
        {F::LEFT, F::WALL, false, F::WALL, F::NONE},  // every bit must be set
        {F::LEFT, F::RIGHT, false, F::WALL, F::LEFT},
        {F::ANY, F::WALL, true, F::ANY, 0x1100},
        {F::NONE, F::NONE, true, F::NONE, F::NONE},  // has(NONE) is always true
        {0x2002, F::DOWN, false, 0x3002, 0x2002},     // other bits pass through
        {0x3003, 0x2002, true, 0x3003, 0x1001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(F::has(c.flags, c.dir), c.has) << std::hex << c.flags << " " << c.dir;
        EXPECT_EQ(F::with(c.flags, c.dir), c.with) << std::hex << c.flags << " " << c.dir;
        EXPECT_EQ(F::without(c.flags, c.dir), c.without) << std::hex << c.flags << " " << c.dir;
    }
}

TEST(PxDirectionFlags, Texts) {
    // Only the four side bits are looked at, in the order L, R, U, D. A value of 2 therefore gives
    // an empty text rather than "NONE", which is kept for exactly 0, and 0x2100 gives just "U". In
    // -1 every bit is set, so all four sides appear.
    const std::pair<int32_t, const char*> cases[] = {
        {F::NONE, "NONE"}, {F::WALL, "L | R"}, {F::ANY, "L | R | U | D"}, {0x1001, "L | D"},
        {F::UP, "U"},      {2, ""},            {0x2100, "U"},            {-1, "L | R | U | D"},
    };
    for (const auto& [flags, text] : cases) EXPECT_EQ(F::toString(flags), text) << std::hex << flags;
}

TEST(PxDirection, Texts) {
    // Here a value must be exactly one side. 17 has no text, although the same number as a set
    // reads "L | R".
    const std::pair<int32_t, std::optional<std::string>> cases[] = {
        {PxDirection::LEFT, "L"}, {PxDirection::RIGHT, "R"}, {PxDirection::UP, "U"},
        {PxDirection::DOWN, "D"}, {17, std::nullopt},        {0, std::nullopt},
    };
    for (const auto& [dir, text] : cases) EXPECT_EQ(PxDirection::toString(dir), text) << dir;
}

TEST(PxDirectionTypes, ReachableByName) {
    const rt::ClassInfo* flags = rt::findClass("engine.util.PxDirectionFlags");
    const rt::ClassInfo* dir = rt::findClass("engine.util.PxDirection");
    ASSERT_NE(flags, nullptr);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(flags->getStatic("ANY"), rt::Dynamic(0x1111));
    EXPECT_EQ(flags->getStatic("CEILING"), rt::Dynamic(0x0100));
    // Calls by name must reach the same functions as the direct calls above: 1 | 16 = 17, and
    // 0x1111 without 0x11 is 0x1100.
    EXPECT_EQ(flags->getStatic("with").call(1, 16), rt::Dynamic(17));
    EXPECT_EQ(flags->getStatic("without").call(0x1111, 17), rt::Dynamic(0x1100));
    EXPECT_EQ(flags->getStatic("has").call(17, 256), rt::Dynamic(false));
    EXPECT_EQ(flags->getStatic("toString").call(17), rt::Dynamic("L | R"));
    EXPECT_EQ(dir->getStatic("toString").call(4096), rt::Dynamic("D"));
    // The missing text that C++ callers get as nullopt arrives here as a null value.
    EXPECT_TRUE(dir->getStatic("toString").call(17).isNull());
    EXPECT_EQ(dir->getStatic("UP"), rt::Dynamic(256));
}

TEST(PxEnums, IndexNameAndText) {
    struct Case {
        const char* type;
        std::vector<const char*> names;
    };
    // Names stand in declaration order, since the position in the list is also the index expected
    // of the enum value.
    const Case cases[] = {
        {"engine.util.PxAxes", {"X", "Y", "XY"}},
        {"engine.util.PxHorizontalAlign", {"LEFT", "CENTER", "RIGHT"}},
        {"engine.util.PxVerticalAlign", {"TOP", "CENTER", "BOTTOM"}},
    };
    for (const auto& c : cases) {
        const rt::EnumInfo* e = rt::findEnum(c.type);
        ASSERT_NE(e, nullptr) << c.type;
        // Stops here on a count mismatch, so an added or lost enumerator is reported before the
        // loop indexes by name position.
        ASSERT_EQ(e->constructors().size(), c.names.size()) << c.type;
        // The text of a value uses the type name without its package, so "engine.util.PxAxes" is
        // cut down to "PxAxes".
        const std::string shortName = std::string(c.type).substr(std::string("engine.util.").size());
        for (int i = 0; i < static_cast<int>(c.names.size()); ++i) {
            const rt::Dynamic v(rt::createEnum(e, c.names[i]));
            EXPECT_EQ(rt::enumIndex(v), i);
            EXPECT_EQ(rt::enumText(v), shortName + "." + c.names[i]);
            EXPECT_EQ(v, rt::Dynamic(e->value(i)));  // one unique value per name
        }
    }
    // The C++ enumerators map onto the registered values.
    EXPECT_EQ(rt::enumText(rt::Convert<PxAxes>::to(PxAxes::XY)), "PxAxes.XY");
    // XY is the third name, so its index is 2. A C++ enumerator declared in another order than the
    // registered names would fail here.
    EXPECT_EQ(rt::enumIndex(rt::Convert<PxAxes>::to(PxAxes::XY)), 2);
    EXPECT_EQ(rt::enumText(rt::Convert<PxHorizontalAlign>::to(PxHorizontalAlign::CENTER)), "PxHorizontalAlign.CENTER");
    EXPECT_EQ(rt::enumText(rt::Convert<PxVerticalAlign>::to(PxVerticalAlign::BOTTOM)), "PxVerticalAlign.BOTTOM");
}

}  // namespace
