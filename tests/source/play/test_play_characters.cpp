// Characters built ahead of a swap, each side's map and group, and the character scripts that
// start once per file.
#include "tests/source/play/PlayStateFixture.h"

#include "engine/math/PxPoint.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct PlayCharactersTest : playtest::ScriptedPlayStateFixture {
    // Names come in host list order, so comparing the whole vector checks which scripts started,
    // how often and in what order.
    std::vector<std::string> scriptNames() const {
        std::vector<std::string> out;
        for (const auto& host : play->luaArray) out.push_back(host->scriptName);
        return out;
    }
};

TEST_F(PlayCharactersTest, EachSideGetsItsOwnNearlyInvisibleCharacterOnce) {
    // Pointers to members let one loop run the same checks on three sides, which differ in their
    // map, their group and whether the character is a Boyfriend.
    struct Case {
        int32_t type;
        PlayState::MapPtr PlayState::*map;
        PxSpriteGroupPtr PlayState::*group;
        bool player;
    };
    for (const Case& c : {Case{0, &PlayState::boyfriendMap, &PlayState::boyfriendGroup, true},
                          Case{1, &PlayState::dadMap, &PlayState::dadGroup, false},
                          Case{2, &PlayState::gfMap, &PlayState::gfGroup, false}}) {
        SCOPED_TRACE(c.type);
        play->addCharacterToList("pico", c.type);
        const auto pico = ((*play).*c.map)->get("pico").asObject<Character>();
        ASSERT_TRUE(pico);
        EXPECT_EQ(std::dynamic_pointer_cast<Boyfriend>(pico) != nullptr, c.player);
        // The tolerance lies far below the value itself, so an alpha of exactly 0 would fail here.
        EXPECT_NEAR(pico->alpha, 0.00001, 1e-12);
        const auto members = ((*play).*c.group)->membersValue();
        EXPECT_NE(std::find(members.begin(), members.end(), pico), members.end());
        EXPECT_DOUBLE_EQ(pico->scrollFactor->x, 1) << "the group's scroll factor, the girlfriend's 0.95 included";
        // The second call finds the name in the map and must hand back the same object. A rebuilt
        // one would leave an extra sprite in the group.
        play->addCharacterToList("pico", c.type);
        EXPECT_EQ(((*play).*c.map)->get("pico").asObject<Character>(), pico) << "a name in the map changes nothing";
        EXPECT_EQ(((*play).*c.map)->size(), 1u);
    }
    // The loop left one character in each of the three maps, so a total of 3 means that types 3
    // and -1 added nothing.
    play->addCharacterToList("dad", 3);
    play->addCharacterToList("dad", -1);
    EXPECT_EQ(play->boyfriendMap->size() + play->dadMap->size() + play->gfMap->size(), 3u) << "other types build nothing";
}

// Script starts are counted by file and not by side: pico is built for types 1 and 2, in two maps,
// yet its script runs once. The mods file hides the one of the same name in assets, and dad falls
// back to assets because mods has none.
TEST_F(PlayCharactersTest, ACharacterScriptStartsOnceAndFromTheModsFirst) {
    dir.write("mods/characters/pico.lua", "function onCreate() debugPrint('pico from mods') end");
    dir.write("assets/characters/pico.lua", "function onCreate() debugPrint('pico from assets') end");
    dir.write("assets/characters/dad.lua", "function onCreate() debugPrint('dad from assets') end");
    play->addCharacterToList("pico", 1);
    play->addCharacterToList("pico", 2);
    play->addCharacterToList("dad", 1);
    play->addCharacterToList("gf", 2);
    EXPECT_EQ(scriptNames(), (std::vector<std::string>{"mods/characters/pico.lua", "assets/characters/dad.lua"}));
    EXPECT_EQ(traced("pico from mods"), 1);
    EXPECT_EQ(traced("pico from assets"), 0);
    EXPECT_FALSE(dir.traced({"gf"})) << "no script, no message";
}

TEST_F(PlayCharactersTest, ACharacterNameThatLeavesItsFolderStartsNoScript) {
    // The file really exists where both names lead: from characters, "sub/../../evil" goes down
    // one folder and up two, to mods. So the refusal comes from the name and not from a missing
    // file.
    dir.write("mods/evil.lua", "function onCreate() debugPrint('evil ran') end");
    play->startCharacterLua("../evil");
    play->startCharacterLua("sub/../../evil");
    EXPECT_EQ(traced("evil ran"), 0);
    EXPECT_TRUE(play->luaArray.empty());
    EXPECT_EQ(traced("Character script name refused"), 2);
}

}  // namespace
