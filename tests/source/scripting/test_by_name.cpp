// Scripts reach the game's classes by name: the registry must know them even where no code of
// this binary names them, and their statics read and write through it.
#include "tests/source/GameTestSupport.h"

#include <gtest/gtest.h>

namespace {

using gametest::GameTest;

// A name the registry does not know resolves to nothing, so the first two loops fail with the name
// of the missing class or enum.
TEST_F(GameTest, GameClassesAreFoundAndTheirStaticsReachedByName) {
    for (const char* name : {"ApplicationMain", "ManifestResources", "ClientPrefs", "Paths", "CoolUtil", "WeekData",
                             "PlayerSettings", "Controls", "InputFormatter", "MultiCallback", "Conductor", "TitleState",
                             "MusicBeatState", "MusicBeatSubstate", "CustomFadeTransition", "LoadingState", "Song", "Section",
                             "StageData"})
        EXPECT_TRUE(rt::resolveClass(name)) << name;
    for (const char* name : {"KeyboardScheme", "Device", "Control"}) EXPECT_TRUE(rt::resolveEnum(name)) << name;

    const rt::Dynamic prefs(rt::resolveClass("ClientPrefs"));
    EXPECT_EQ(prefs.field("framerate"), rt::Dynamic(60));
    EXPECT_EQ(prefs.field("timeBarType"), rt::Dynamic("Time Left"));
    // Written through the registry and read back from the C++ static: both must reach the same
    // storage, or a script's change would not be seen by the game.
    prefs.setField("downScroll", true);
    EXPECT_TRUE(ClientPrefs::downScroll);
    // The answer expected is the setting's own false, not the 7 passed along with its name.
    const rt::Dynamic args[] = {rt::Dynamic("botplay"), rt::Dynamic(7)};
    EXPECT_EQ(prefs.field("getGameplaySetting").asFunction().invoke(args), rt::Dynamic(false));

    const rt::Dynamic paths(rt::resolveClass("Paths"));
    dir.mkdir("mods/fromScript");
    // The same round trip for a text static, followed by a static function called with its
    // arguments as an array of dynamic values.
    paths.setField("currentModDirectory", "fromScript");
    EXPECT_EQ(Paths::currentModDirectory, "fromScript");
    const rt::Dynamic song[] = {rt::Dynamic("My Song")};
    EXPECT_EQ(paths.field("formatToSongPath").asFunction().invoke(song), rt::Dynamic("my-song"));
    EXPECT_TRUE(paths.field("SOUND_EXT").isNull()) << "the extensions are not reachable by name";
}

}  // namespace
