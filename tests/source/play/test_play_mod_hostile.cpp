// Mod scripts that would leave the game in a state it crashes on: writes by name of a value of
// the wrong kind (or of nothing) into the tables the game reads at the end of the song, and
// coroutines that grow past the script memory budget inside compiled code. The writes are refused
// with a trace naming the script, the class and the field; the growing script is stopped with its
// trace; the song plays on to its end and its score is saved.
#include "tests/source/play/PlaySceneFixture.h"

#include "engine/PxG.h"
#include "engine/util/PxSave.h"
#include "llua/ScriptBudget.h"
#include "source/content/Highscore.h"
#include "source/input/ClientPrefs.h"
#include "source/scripting/KelvorLua.h"

#include <filesystem>

namespace {

using llua::ScriptBudget;

struct PlayModHostileTest : playscene::PlaySceneFixture {
    void SetUp() override {
        PlaySceneFixture::SetUp();
        oldAlert = KelvorLua::alert;
        KelvorLua::alert = [this](const std::string&, const std::string& text) { alerts.push_back(text); };
        ASSERT_TRUE(PxG::save->bind("hostile", "kelvor"));
    }
    void TearDown() override {
        ScriptBudget::setMemoryLimit(ScriptBudget::kDefaultMemory);
        KelvorLua::alert = oldAlert;
        PxG::save->destroy();
        PlaySceneFixture::TearDown();
    }
    // The chart of a short song whose score counts, with a script that sets the score at its end.
    std::shared_ptr<PlayState> playWithScore() {
        dir.write("mods/scripts/score.lua", "function onEndSong() setProperty('songScore', 4200) end\n");
        return play(playscene::simpleChart(150, 8, R"(,"validScore":true)"));
    }
    // Frames until the song has ended (its silent instrumental ran out) and the game is leaving
    // it for free play (past the achievement shown at its end), at most `frames`.
    bool playToEnd(const std::shared_ptr<PlayState>& p, int frames = 1500) {
        for (int i = 0; i < frames && !p->transitioning; ++i) frame(17);
        return p->endingSong && p->transitioning;
    }
    std::vector<std::string> alerts;
    std::function<void(const std::string&, const std::string&)> oldAlert;
};

// Each write by name that would null or replace a table the game reads without a check is refused
// and keeps the old value; the end of the song then saves the score.
TEST_F(PlayModHostileTest, WritesThatWouldBreakTheGamesTablesAreRefusedAndTheScoreSaves) {
    struct Case {
        const char* script;
        const char* write;
        const char* refusal;
    };
    const Case cases[] = {
        {"songScores", R"(setPropertyFromClass("Highscore", "songScores", "not a map"))",
         "Invalid field type for Highscore.songScores: expected StringMap, got String"},
        {"weekScores", R"(setPropertyFromClass("Highscore", "weekScores", nil))",
         "Invalid field type for Highscore.weekScores: expected StringMap, got Null"},
        {"songRating", R"(setPropertyFromClass("Highscore", "songRating", {1, 2}))",
         "Invalid field type for Highscore.songRating: expected StringMap, got Array"},
        {"keyBinds", R"(setPropertyFromClass("ClientPrefs", "keyBinds", 5))",
         "Invalid field type for ClientPrefs.keyBinds: expected StringMap, got Int"},
        {"keyBindsNil", R"(setPropertyFromClass("ClientPrefs", "keyBinds", nil))",
         "Invalid field type for ClientPrefs.keyBinds: expected StringMap, got Null"},
        {"saveData", R"(setPropertyFromClass("engine.PxG", "save.data", "not a map"))",
         "Invalid field type for PxSave.data: expected Record, got String"},
        {"saveDataNil", R"(setPropertyFromClass("engine.PxG", "save.data", nil))",
         "Invalid field type for PxSave.data: expected Record, got Null"},
        {"sharedObject", R"(setPropertyFromClass("engine.PxG", "save._sharedObject", "slot"))",
         "Invalid field type for PxSave._sharedObject: expected SharedObject, got String"},
        {"sharedObjectNil", R"(setPropertyFromClass("engine.PxG", "save._sharedObject", nil))",
         "Invalid field type for PxSave._sharedObject: expected SharedObject, got Null"},
        {"chart", R"(setPropertyFromClass("PlayState", "SONG", "not a chart"))",
         "Invalid field type for PlayState.SONG: expected Record, got String"},
    };
    for (const Case& c : cases)
        dir.write(std::string("mods/scripts/") + c.script + ".lua",
                  std::string("function onCreatePost()\n  ") + c.write + "\n  wrote = true\nend\n");
    // Fields the engine reads as "none" still take null: no clip, the default shader.
    dir.write("mods/scripts/clears.lua",
              "function onCreatePost()\n  makeLuaSprite('s', '', 0, 0)\n  addLuaSprite('s')\n"
              "  setProperty('s.clipRect', nil)\n  setProperty('s.shader', nil)\nend\n");
    const auto songScores = Highscore::songScores;
    const auto weekScores = Highscore::weekScores;
    const auto keyBinds = ClientPrefs::keyBinds;

    auto p = playWithScore();
    ASSERT_TRUE(p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string script = std::string("mods/scripts/") + c.script + ".lua";
        EXPECT_TRUE(dir.traced({"Script " + script + ": hook \"onCreatePost\" failed: ", c.refusal}));
    }
    EXPECT_FALSE(dir.traced({"Script mods/scripts/clears.lua"}));
    EXPECT_EQ(Highscore::songScores, songScores);
    EXPECT_EQ(Highscore::weekScores, weekScores);
    EXPECT_EQ(ClientPrefs::keyBinds, keyBinds);
    EXPECT_TRUE(PxG::save->data.isRecord());
    EXPECT_TRUE(PlayState::SONG.isRecord());
    EXPECT_TRUE(PxG::save->checkBinding());

    ASSERT_TRUE(playToEnd(p)) << "the song went on to its end";
    const std::string key = Highscore::formatSong("Scene Test", PlayState::storyDifficulty);
    EXPECT_EQ(Highscore::getScore("Scene Test", PlayState::storyDifficulty), 4200);
    const rt::Dynamic saved = PxG::save->data.field("songScores");
    ASSERT_TRUE(saved.isObject()) << "the scores went into the save";
    EXPECT_EQ(saved.asObject<rt::StringMap>()->get(key), rt::Dynamic(4200));
    EXPECT_FALSE(ClientPrefs::keyBinds->get("note_left").isNull()) << "the bindings are still there to read";
}

// Numbers a whole-number field cannot hold, written by name: each is refused with a trace naming
// the script and the field, which keeps what it held; a number that fits is written (truncated).
TEST_F(PlayModHostileTest, NumbersPastAWholeNumberFieldAreRefusedNotWrapped) {
    struct Case {
        const char* write;
        const char* path;
        const char* value;  // as the trace gives it
    };
    const Case cases[] = {
        {"setProperty('songMisses', -2147483649)", "songMisses", "-2147483649"},
        {"setProperty('songHits', 0/0)", "songHits", "NaN"},
        {"setProperty('songScore', 1e308)", "songScore", "1e+308"},
        {"setProperty('combo', 2^63)", "combo", "9.22337203685478e+18"},
        {"setProperty('songMisses', -math.huge)", "songMisses", "-Infinity"},
        {"setPropertyFromClass('PlayState', 'deathCounter', 2^32 + 3)", "deathCounter", "4294967299"},
    };
    std::string body = "  setProperty('songMisses', 7) setProperty('songHits', 8) setProperty('songScore', 9.75)\n"
                       "  setProperty('combo', -2147483648) setPropertyFromClass('PlayState', 'deathCounter', 2147483647)\n";
    for (const Case& c : cases) body += std::string("  ") + c.write + "\n";
    dir.write("mods/scripts/wrap.lua", "function onCreatePost()\n" + body + "  wrote = true\nend\n");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->luaArray.size(), 1u);
    EXPECT_TRUE(p->luaArray[0]->getBool("wrote")) << "a refused write is no error for the script";
    EXPECT_EQ(p->songMisses, 7);
    EXPECT_EQ(p->songHits, 8);
    EXPECT_EQ(p->songScore, 9);
    EXPECT_EQ(p->combo, -2147483648);
    EXPECT_EQ(PlayState::deathCounter, 2147483647);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        EXPECT_TRUE(dir.traced({std::string("Script mods/scripts/wrap.lua: ") + c.path +
                                " holds whole numbers from -2147483648 to 2147483647; " + c.value + " is not written"}));
    }
    PlayState::deathCounter = 0;
}

// A script's write of a setting out of the range its options page gives (or of no number) is
// refused with a trace and never reaches the save; one within it is written and saved.
TEST_F(PlayModHostileTest, SettingsAScriptWritesOutOfRangeAreRefusedAndNeverSaved) {
    dir.write("mods/scripts/prefs.lua",
              "function onCreatePost()\n"
              "  setPropertyFromClass('ClientPrefs', 'framerate', -1)\n"
              "  setPropertyFromClass('ClientPrefs', 'safeFrames', 0/0)\n"
              "  setPropertyFromClass('ClientPrefs', 'sickWindow', nil)\n"
              "  setPropertyFromClass('ClientPrefs', 'healthBarAlpha', 'all')\n"
              "  setPropertyFromClass('ClientPrefs', 'gameplaySettings.healthgain', 1e308)\n"
              "  setPropertyFromClass('ClientPrefs', 'noteOffset', 120)\n"
              "end\n");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    const struct {
        const char* setting;
        const char* range;
        const char* value;
    } refused[] = {{"framerate", "60 to 240", "-1"},
                   {"safeFrames", "2 to 10", "NaN"},
                   {"sickWindow", "15 to 45", "null"},
                   {"healthBarAlpha", "0 to 1", "all"},
                   {"gameplaySettings.healthgain", "0 to 5", "1e+308"}};
    for (const auto& r : refused)
        EXPECT_TRUE(dir.traced({std::string("Script mods/scripts/prefs.lua: ClientPrefs.") + r.setting + " takes " + r.range +
                                "; " + r.value + " is not written"}))
            << r.setting;
    EXPECT_EQ(ClientPrefs::framerate, 60);
    EXPECT_EQ(ClientPrefs::safeFrames, 10);
    EXPECT_EQ(ClientPrefs::sickWindow, 45);
    EXPECT_EQ(ClientPrefs::healthBarAlpha, 1);
    EXPECT_EQ(ClientPrefs::getGameplaySetting("healthgain", 0), rt::Dynamic(1.0));
    EXPECT_EQ(ClientPrefs::noteOffset, 120);
    ClientPrefs::saveSettings();
    const rt::Dynamic& saved = PxG::save->data;
    EXPECT_EQ(saved.field("framerate"), rt::Dynamic(60));
    EXPECT_EQ(saved.field("safeFrames"), rt::Dynamic(10.0));
    EXPECT_EQ(saved.field("noteOffset"), rt::Dynamic(120));
    EXPECT_EQ(saved.field("gameplaySettings").asObject<rt::StringMap>()->get("healthgain"), rt::Dynamic(1.0));
}

// Eight coroutines, each resumed once a frame, doubling a text or filling a table in compiled
// code until the mod's scripts together pass the memory budget: the script is stopped with its
// trace (not LuaJIT's own failure under the compiled code), gives its memory back, and the song
// and the mod's other scripts go on.
TEST_F(PlayModHostileTest, CoroutinesGrowingPastTheMemoryBudgetStopTheirScriptAndTheSongGoesOn) {
    dir.write("mods/scripts/grow.lua", R"(
        local growers = {}
        for i = 1, 8 do
          growers[i] = coroutine.create(function()
            local text, list = 'x', {}
            while true do
              if i % 2 == 0 then
                text = text .. text
              else
                for k = 1, 20000 do list[#list + 1] = {k, k} end
              end
              coroutine.yield()
            end
          end)
        end
        function onUpdate()
          for i = 1, 8 do coroutine.resume(growers[i]) end
        end
    )");
    dir.write("mods/scripts/beats.lua", "beats = 0\nfunction onBeatHit() beats = beats + 1 end\nfunction count() return beats end\n");
    const std::size_t before = ScriptBudget::memoryInUse();
    ScriptBudget::setMemoryLimit(before + (std::size_t{48} << 20));

    auto p = playWithScore();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->luaArray.size(), 3u);
    std::shared_ptr<KelvorLua> grow, beats;
    for (const auto& lua : p->luaArray) {
        if (lua->scriptName == "mods/scripts/grow.lua") grow = lua;
        if (lua->scriptName == "mods/scripts/beats.lua") beats = lua;
    }
    ASSERT_TRUE(grow && beats);
    for (int i = 0; i < 600 && !grow->closed(); ++i) frame(17);
    ASSERT_TRUE(grow->closed()) << "stopped once past the budget";
    const std::string message = "mods/scripts/grow.lua: hook \"onUpdate\" went past the script memory budget";
    EXPECT_TRUE(dir.traced({"Error on .LUA script! " + message}));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(message), std::string::npos) << alerts[0];
    EXPECT_LT(ScriptBudget::memoryInUse(), before + (std::size_t{8} << 20)) << "its memory given back";

    const double beatsThen = beats->call("count").toNumber();
    ASSERT_TRUE(playToEnd(p)) << "the song went on to its end";
    EXPECT_FALSE(beats->closed());
    EXPECT_GT(beats->call("count").toNumber(), beatsThen) << "the other script still sees the beats";
    EXPECT_EQ(Highscore::getScore("Scene Test", PlayState::storyDifficulty), 4200);
}

}  // namespace
