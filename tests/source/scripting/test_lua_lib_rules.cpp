// The text and argument rules every script callback shares, and paths below a given object.
#include "source/scripting/LuaCallbacks.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/tweens/PxEase.h"
#include "runtime/Error.h"
#include "source/play/Conductor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

// Text without a leading "0x" gets "0xFF" put in front, which makes the colour opaque. The hex
// digits are then read up to the first character that is not one, and the low 32 bits are kept.
TEST(LuaLibRules, ColourTextReadsHexWithTheOpaquePrefixUnlessItStartsWith0x) {
    struct Case {
        std::optional<std::string> text;
        uint32_t argb;
    };
    // Traced through: "zz" becomes "0xFFzz" and stops at 0xFF. "0X00FF00" becomes "0xFF0X00FF00"
    // and stops at the X, giving 0xFF0. "0x123456789" has nine digits, so the leading 1 falls off.
    const Case cases[] = {
        {"FF0000", 0xFFFF0000u},   {"FFFFFF", 0xFFFFFFFFu}, {"0xFF", 0xFFu},          {"zz", 0xFFu},
        {"0x00FF00", 0x0000FF00u}, {"0x", 0u},              {"0xFF00FF00", 0xFF00FF00u}, {"00ff00zz", 0xFF00FF00u},
        {"0X00FF00", 0xFF0u},  // only a lower-case x is the prefix
        {std::nullopt, 0xFFu},    // nil reads as the text "null"
        {"0x123456789", 0x23456789u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("<nil>"));
        // The result is signed, so it is cast before it is compared with the unsigned ARGB value.
        EXPECT_EQ(static_cast<uint32_t>(lualib::colorFromText(c.text)), c.argb);
    }
    // Scripts see the signed number: 0xFFFF0000 is 4294901760, and less 2^32 that is -65536.
    EXPECT_EQ(lualib::colorFromText(std::string("FF0000")), -65536);
}

// Letter case and surrounding spaces do not matter. A name that matches nothing, or nil, gives the
// linear ease or the normal blend mode instead of an error.
TEST(LuaLibRules, EasesAndBlendModesByScriptName) {
    EXPECT_EQ(lualib::easeByName(std::string("  QuadOut ")), rt::staticFunction(&PxEase::quadOut));
    EXPECT_EQ(lualib::easeByName(std::string("smootherstepinout")), rt::staticFunction(&PxEase::smootherStepInOut));
    EXPECT_EQ(lualib::easeByName(std::string("elasticIN")), rt::staticFunction(&PxEase::elasticIn));
    for (const std::optional<std::string>& other :
         {std::optional<std::string>("quad-out"), std::optional<std::string>(""), std::optional<std::string>()})
        EXPECT_EQ(lualib::easeByName(other), rt::staticFunction(&PxEase::linear)) << other.value_or("<nil>");

    EXPECT_EQ(lualib::blendModeByName(std::string(" Multiply ")), platform::BlendMode::MULTIPLY);
    EXPECT_EQ(lualib::blendModeByName(std::string("subtract")), platform::BlendMode::SUBTRACT);
    // Only the outer spaces are trimmed; the one inside the name stays and prevents a match.
    EXPECT_EQ(lualib::blendModeByName(std::string("hard light")), platform::BlendMode::NORMAL);
    EXPECT_EQ(lualib::blendModeByName(std::nullopt), platform::BlendMode::NORMAL);
}

TEST(LuaLibRules, RandomDrawsHonourExclusionsAndEndWhenNothingIsLeft) {
    EXPECT_EQ(lualib::excludedInts("1, 2"), (std::vector<int32_t>{1, 2}));
    // Pieces are split at commas and those without a number are dropped, so this list leaves 16,
    // from hex, and 3.
    EXPECT_EQ(lualib::excludedInts(" 0x10 ,x,,3"), (std::vector<int32_t>{16, 3}));
    EXPECT_TRUE(lualib::excludedInts("").empty());
    EXPECT_EQ(lualib::excludedFloats("0.5, nope, 2"), (std::vector<double>{0.5, 2}));

    // The generator is shared by the whole process, so one is made only if none exists yet.
    if (!PxG::random) PxG::random = std::make_shared<PxRandom>();
    // Two hundred draws make it practically certain that both 1 and 3 turn up, so the set shows
    // that 2 is left out and that neither end of the range is.
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) seen.insert(lualib::randomInt(1, 3, "2"));
    EXPECT_EQ(seen, (std::set<int32_t>{1, 3}));
    // Excluding 1 and 2 leaves a single possible value, so each draw must give exactly 3.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(lualib::randomInt(1, 3, "1, 2"), 3);
    // Every value excluded: the draw ends with an error the script sees, never a loop.
    EXPECT_THROW(lualib::randomInt(0, 1, "0,1"), rt::Error);
    // The two bounds are neighbouring doubles with nothing between them, so excluding both empties
    // even a range of fractions.
    EXPECT_THROW(lualib::randomFloat(2, 2.0000000000000004, "2, 2.0000000000000004"), rt::Error);
}

TEST(LuaLibRules, PathsBelowAnObjectReadAndWriteByName) {
    auto sprite = std::make_shared<PxSprite>(10, 20);
    const rt::Dynamic object(sprite);
    EXPECT_EQ(lualib::getGroupStuff(object, "scale.x").toNumber(), 1);
    lualib::setGroupStuff(object, "scale.x", 2.5);
    EXPECT_EQ(sprite->scale->x, 2.5);
    lualib::setGroupStuff(object, "alpha", 0.25);
    EXPECT_EQ(sprite->alpha, 0.25);
    EXPECT_TRUE(lualib::getGroupStuff(object, "noSuchField").isNull());
    EXPECT_TRUE(lualib::getGroupStuff(object, "scale..x").isNull()) << "an empty part names nothing";
    lualib::setGroupStuff(object, "noSuch.x", 1);  // breaks off at nil: nothing happens
    // The error is caught by hand because its text matters too; ADD_FAILURE covers the case where
    // nothing is thrown.
    try {
        lualib::setGroupStuff(object, "scale.noSuchField", 1);
        ADD_FAILURE() << "a missing field must not be written";
    } catch (const rt::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid field:noSuchField");
    }
    EXPECT_THROW(lualib::setGroupStuff(object, "x", "left"), rt::Error) << "a text is no position";
    // 10 is still the value from the constructor, so the refused text changed nothing.
    EXPECT_EQ(sprite->x, 10);
}

TEST(LuaLibRules, ElementsOfGroupsAndArraysRefuseIndexesOutsideThem) {
    auto group = std::make_shared<PxTypedGroup<PxSprite>>();
    auto first = std::make_shared<PxSprite>();
    group->add(first);
    // The group is wrapped as its untyped base, so the lookup has to work without knowing the
    // member type.
    const rt::Dynamic g(std::static_pointer_cast<PxTypedGroupBase>(group));
    EXPECT_EQ(lualib::elementAt(g, 0).asObject(), first);
    // Index 1 is the first past the only member, and the smallest int is the furthest a negative
    // index can go.
    for (int32_t index : {-1, 1, std::numeric_limits<int32_t>::min()}) EXPECT_TRUE(lualib::elementAt(g, index).isNull());

    const rt::Dynamic array(rt::makeArray({10, 20}));
    EXPECT_EQ(lualib::elementAt(array, 1), rt::Dynamic(20));
    EXPECT_TRUE(lualib::elementAt(array, -1).isNull());
    EXPECT_TRUE(lualib::elementAt(array, 2).isNull());
    // A value that is neither a group nor an array has no elements, so the answer is nil and not a
    // character.
    EXPECT_TRUE(lualib::elementAt(rt::Dynamic("text"), 0).isNull());
}

// Reads of an unknown class or static give nil and writes to them are dropped, so a script's
// misspelt name raises no error here.
TEST(LuaLibRules, ClassStaticsByFullName) {
    Conductor::bpm = 120;
    EXPECT_EQ(lualib::getPropertyFromClass("Conductor", "bpm").toNumber(), 120);
    lualib::setPropertyFromClass("Conductor", "bpm", 150);
    EXPECT_EQ(Conductor::bpm, 150);
    EXPECT_TRUE(lualib::getPropertyFromClass("NoSuchClass", "bpm").isNull());
    lualib::setPropertyFromClass("NoSuchClass", "bpm", 1);
    lualib::setPropertyFromClass("Conductor", "noSuchStatic", 1);  // ignored without an error
    EXPECT_TRUE(lualib::getPropertyFromClass("Conductor", "noSuchStatic").isNull());
    EXPECT_TRUE(lualib::getPropertyFromClass("engine.util.PxSaveStatus", "SUCCESS").isNull()) << "enums are no classes";
    // bpm is a static shared with other tests in the process, so it is not left at the 150 written
    // above.
    Conductor::bpm = 100;
}

}  // namespace
