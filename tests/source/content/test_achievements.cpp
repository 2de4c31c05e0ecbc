// Achievements: the table, unlocking with the confirm sound, and the saved state read back,
// including the older list of tags and damaged saves.
#include "tests/source/GameSlotFixture.h"

#include "tests/support/OggWriter.h"

#include "engine/sound/PxSoundGroup.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "source/content/Achievements.h"

#include <gtest/gtest.h>

namespace {

struct AchievementsTest : gametest::GameSlotFixture {
    // Builds the saved form of the unlock table. Entries print in the order they were set, which
    // the expected strings further down depend on.
    static std::shared_ptr<rt::StringMap> tags(std::initializer_list<std::pair<const char*, rt::Dynamic>> entries) {
        auto map = std::make_shared<rt::StringMap>();
        for (const auto& [k, v] : entries) map->set(k, v);
        return map;
    }
};

// The lookup compares the save tag exactly, case included: "debugger" is row 15, while "Debugger",
// the empty tag and an unknown one all give -1 rather than a nearby row.
TEST_F(AchievementsTest, RowsAreFoundByTheirSaveTagOnly) {
    ASSERT_EQ(Achievements::achievementsStuff->size(), 16u);
    for (const auto& [tag, row] : std::vector<std::pair<std::string, int32_t>>{
             {"debugger", 15}, {"mardock_night_play", 0}, {"ur_good", 9}, {"Debugger", -1}, {"", -1}, {"unknown", -1}})
        EXPECT_EQ(Achievements::getAchievementIndex(tag), row) << tag;
    EXPECT_EQ(Achievements::achievementsStuff->at(15).toString(),
              "[Debugger,Beat the \"Test\" Stage from the Chart Editor.,debugger,true]");
}

// Unlocking does not consult the table: a tag without a row is marked and sounded like any other,
// so only getAchievementIndex can tell that it is unknown.
TEST_F(AchievementsTest, UnlockingMarksTheTagAndPlaysTheConfirmSound) {
    const auto ogg = testsupport::encodeOgg(testsupport::sineWave(440, 0.05, 44100, 1), {});
    // Has to be on disk before the first unlock, or there would be no clip to count below.
    dir.write("mods/sounds/confirmMenu.ogg", std::string(ogg.begin(), ogg.end()));
    EXPECT_FALSE(Achievements::isAchievementUnlocked("hype"));
    Achievements::unlockAchievement("hype");
    Achievements::unlockAchievement("not_in_the_table");
    EXPECT_TRUE(Achievements::isAchievementUnlocked("hype"));
    EXPECT_TRUE(Achievements::isAchievementUnlocked("not_in_the_table"));
    EXPECT_EQ(Achievements::getAchievementIndex("not_in_the_table"), -1);
    // Two unlocks leave two separate sounds in the default group, so the second call does not
    // reuse or restart the first one's sound.
    const auto& sounds = PxG::sound->defaultSoundGroup->sounds;
    ASSERT_EQ(sounds.size(), 2u);
    for (const auto& s : sounds) {
        EXPECT_TRUE(s->get_playing());
        EXPECT_DOUBLE_EQ(s->get_volume(), 0.7);
        EXPECT_FALSE(s->looped);
    }
    // Being present in the map is not enough, the value must be true. The false entry also goes
    // through the save below to show that it comes back locked.
    Achievements::achievementsMap->set("ur_bad", false);
    EXPECT_FALSE(Achievements::isAchievementUnlocked("ur_bad")) << "a false entry is locked";

    // The settings' save writes the map; a new run reads it back.
    ClientPrefs::saveSettings();
    // The restart stands for a new run; the unlocks are asked for only after loadAchievements has
    // read the slot again.
    restart();
    Achievements::loadAchievements();
    EXPECT_TRUE(Achievements::isAchievementUnlocked("hype"));
    EXPECT_FALSE(Achievements::isAchievementUnlocked("ur_bad"));
}

TEST_F(AchievementsTest, TheSavedStateIsTakenWhenItHasTheRightForm) {
    struct Case {
        const char* what;
        rt::Dynamic map, older, counter;
        int32_t counterBefore;
        std::string unlocked;
        int32_t counterAfter;
    };
    // In "map then the older list" the map says hype is false, then the list names hype, so it
    // ends true beside toastie. A saved counter is taken only while the current one is 0: 57
    // replaces 0 but leaves 3 alone.
    const Case cases[] = {
        {"fresh save", {}, {}, {}, 0, "{}", 0},
        {"older list only", {}, rt::makeArray({"week1_nomiss", "hype"}), {}, 0, "{week1_nomiss => true, hype => true}", 0},
        {"map then the older list", tags({{"toastie", true}, {"hype", false}}), rt::makeArray({"hype"}), 57, 0,
         "{toastie => true, hype => true}", 57},
        {"counter kept when above 0", {}, {}, 57, 3, "{}", 3},
        {"fraction dropped", {}, {}, 57.9, 0, "{}", 57},
        {"true counts 1", {}, {}, true, 0, "{}", 1},
        {"text counts 0", {}, {}, "many", 0, "{}", 0},
        {"damaged map left out", "not a map", rt::makeArray({"hype", 5}), {}, 0, "{kept => true, hype => true}", 0},
        {"map of other values left out", tags({{"hype", 1}}), "not a list", {}, 0, "{kept => true}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty slot. Null columns are then not stored at all, so they
        // mean an absent key.
        PxG::save->data.asRecord()->clear();
        if (!c.map.isNull()) store("achievementsMap", c.map);
        if (!c.older.isNull()) store("achievementsUnlocked", c.older);
        if (!c.counter.isNull()) store("henchmenDeath", c.counter);
        Achievements::achievementsMap = tags({});
        // The setup is chosen by the case's name: "left out" adds an entry that survives only if
        // the damaged map does not replace the current one. Renaming such a case changes what it
        // tests.
        if (std::string(c.what).find("left out") != std::string::npos) Achievements::achievementsMap->set("kept", true);
        Achievements::henchmenDeath = c.counterBefore;
        Achievements::loadAchievements();
        Achievements::loadAchievements();  // twice is the same as once
        EXPECT_EQ(Achievements::achievementsMap->toString(), c.unlocked);
        EXPECT_EQ(Achievements::henchmenDeath, c.counterAfter);
    }
    // The stored map itself is taken, so later unlocks are part of the save's data.
    const auto stored = tags({{"hype", true}});
    // Keeps its own pointer to the map, so a change made through achievementsMap shows here only
    // if both are one object.
    store("achievementsMap", rt::Dynamic(stored));
    Achievements::loadAchievements();
    Achievements::achievementsMap->set("toastie", true);
    EXPECT_TRUE(stored->exists("toastie"));
}

}  // namespace
