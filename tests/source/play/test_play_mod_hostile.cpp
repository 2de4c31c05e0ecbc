// Mod scripts that would leave the game in a state it crashes on: writes by name of a value of
// the wrong kind (or of nothing) into the tables the game reads at the end of the song, and
// coroutines that grow past the script memory budget inside compiled code. The writes are refused
// with a trace naming the script, the class and the field; the growing script is stopped with its
// trace; the song plays on to its end and its score is saved.
#include "tests/source/play/PlaySceneFixture.h"

#include "engine/PxG.h"
#include "engine/util/PxSave.h"
#include "llua/ScriptBudget.h"
#include "platform/image/Png.h"
#include "source/content/Highscore.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/play/Note.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxFramesCollection.h"
#include "source/input/ClientPrefs.h"
#include "source/scripting/KelvorLua.h"

#include <cmath>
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
    // mods/scripts/<script>.lua, running `body` once the song is made.
    void writeOnCreatePost(const std::string& script, const std::string& body) {
        dir.write("mods/scripts/" + script + ".lua", "function onCreatePost()\n  " + body + "\nend\n");
    }
    // That script's onCreatePost failed with a message holding `refusal`.
    bool createPostFailed(const std::string& script, const std::string& refusal) const {
        return dir.traced({"Script mods/scripts/" + script + ".lua: hook \"onCreatePost\" failed: ", refusal});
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
    for (const Case& c : cases) writeOnCreatePost(c.script, std::string(c.write) + "\n  wrote = true");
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
        EXPECT_TRUE(createPostFailed(c.script, c.refusal));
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

// Numbers a script gives that would end the song or leave a value no reader takes: a note's
// hitHealth and missHealth past the whole health bar (or no number), and a sound's time of NaN or
// an infinity. Each is refused with a line naming the script, the value stays, and the song plays
// on at its pace: a miss takes what a miss takes.
TEST_F(PlayModHostileTest, NumbersPastTheirBoundsAreRefusedAndTheSongPlaysOn) {
    struct Case {
        int note;
        const char* field;
        const char* value;  // as the script writes it
        const char* shown;  // as the line gives it; null: written
    };
    const Case cases[] = {
        {0, "missHealth", "1e308", "1e+308"}, {1, "missHealth", "-1e308", "-1e+308"}, {2, "hitHealth", "1/0", "Infinity"},
        {3, "hitHealth", "0/0", "NaN"},       {4, "missHealth", "'much'", "much"},    {5, "missHealth", "2.5", "2.5"},
        {6, "missHealth", "0.25", nullptr},   {7, "hitHealth", "-2", nullptr},
    };
    std::string body;
    for (const Case& c : cases)
        body += "setPropertyFromGroup('unspawnNotes', " + std::to_string(c.note) + ", '" + c.field + "', " + c.value + ")\n  ";
    body += "playSound('scrollMenu', 1, 'snd')\n  setSoundTime('snd', 0/0)\n  setSoundTime('snd', -math.huge)\n"
            "  wrote = true";
    dir.write("mods/scripts/bounds.lua",
              "function soundTime() return getSoundTime('snd') end\nfunction onCreatePost()\n  " + body + "\nend\n");
    auto p = play(playscene::simpleChart(150, 8));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->luaArray.size(), 1u);
    ASSERT_EQ(p->unspawnNotes.size(), 8u);
    EXPECT_TRUE(p->luaArray[0]->getBool("wrote")) << "a refused write is no error for the script";
    const Note fresh(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        const Note& note = *p->unspawnNotes[std::size_t(c.note)];
        const double written = std::string(c.field) == "hitHealth" ? note.hitHealth : note.missHealth;
        const double kept = std::string(c.field) == "hitHealth" ? fresh.hitHealth : fresh.missHealth;
        EXPECT_DOUBLE_EQ(written, c.shown ? kept : rt::parseFloat(c.value));
        EXPECT_EQ(dir.traced({std::string("Script mods/scripts/bounds.lua: ") + c.field + " takes -2 to 2; " +
                              (c.shown ? c.shown : c.value) + " is not written"}),
                  c.shown != nullptr);
    }
    for (const char* time : {"NaN", "-Infinity"})
        EXPECT_TRUE(dir.traced({std::string("Script mods/scripts/bounds.lua: setSoundTime(") + time +
                                ") is refused: it takes a finite number"}));
    EXPECT_TRUE(std::isfinite(p->luaArray[0]->call("soundTime").toNumber()));

    // No key is pressed: every note is missed, and none of them ends the song.
    ASSERT_TRUE(playToEnd(p)) << "the song went on to its end";
    EXPECT_FALSE(p->isDead);
    EXPECT_GE(p->songMisses, 7);
    EXPECT_TRUE(p->health > 0 && p->health < 1) << p->health;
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

// A script that restarts the song from "onCreate" would restart it for good, with never a frame
// of play between: three restarts in a row are made, the next is refused with a trace naming the
// script, and the song plays (another script's beat hook runs).
TEST_F(PlayModHostileTest, ASongItsScriptRestartsFromOnCreateIsRestartedAFewTimesThenPlays) {
    dir.write("mods/scripts/restart.lua", "function onCreate() restartSong(true) end\n");
    dir.write("mods/scripts/beats.lua", "beats = 0\nfunction onBeatHit() beats = beats + 1 end\nfunction count() return beats end\n");
    auto first = play(playscene::simpleChart(150, 16));
    ASSERT_TRUE(first);
    // Each song screen the game shows, held so that no later one can take its address.
    std::vector<std::shared_ptr<PlayState>> songs{first};
    for (int i = 0; i < 60; ++i) {
        frame(17);
        auto shown = std::dynamic_pointer_cast<PlayState>(PxG::get_state());
        ASSERT_TRUE(shown);
        if (shown != songs.back()) songs.push_back(shown);
    }
    EXPECT_EQ(songs.size(), std::size_t(1 + PlayState::kMaxScriptRestarts));
    EXPECT_TRUE(dir.traced({"Script mods/scripts/restart.lua: restartSong is refused: the song was restarted 3 times in a "
                            "row, each before 2 s of the song had played"}));
    const auto& song = songs.back();
    std::shared_ptr<KelvorLua> beats;
    for (const auto& lua : song->luaArray)
        if (lua->scriptName == "mods/scripts/beats.lua") beats = lua;
    ASSERT_TRUE(beats);
    run(3000);
    EXPECT_EQ(std::dynamic_pointer_cast<PlayState>(PxG::get_state()), song) << "no restart since";
    EXPECT_GT(beats->call("count").toNumber(), 0) << "the song plays";
}

// Frame rates that no screen shows, written by name into a character's animation: refused with
// the script, class and field named, and the playable rate kept. Writes the engine takes as they
// are (a delay of 1e-300 s, a timer of 1e308 s) leave each frame a bounded amount of work, and
// the song plays on.
TEST_F(PlayModHostileTest, FrameRatesNoScreenShowsAreRefusedAndTheSongPlaysOn) {
    struct Case {
        const char* script;
        const char* value;
        const char* shown;
    };
    const Case cases[] = {
        {"huge", "1e308", "1e+308"}, {"trillion", "1e12", "1000000000000"}, {"nan", "0/0", "NaN"},
        {"inf", "1/0", "Infinity"},  {"fast", "5000", "5000"},
    };
    for (const Case& c : cases)
        writeOnCreatePost(c.script, std::string("setProperty('boyfriend.animation.curAnim.frameRate', ") + c.value + ")");
    writeOnCreatePost("slow", "setProperty('dad.animation.curAnim.frameRate', 12)");
    dir.write("mods/scripts/tiny.lua",
              "function onUpdate()\n"
              "  setProperty('gf.animation.curAnim.delay', 1e-300)\n"
              "  setProperty('dad.animation.curAnim._frameTimer', 1e308)\nend\n");
    auto p = playWithScore();
    ASSERT_TRUE(p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_TRUE(createPostFailed(c.script, std::string("PxAnimation.frameRate ") + c.shown +
                                                   " is not a frame rate of at most 1000 a second;"));
    }
    ASSERT_TRUE(p->boyfriend && p->dad && p->gf);
    const auto rate = p->boyfriend->animation->get_curAnim()->frameRate;
    EXPECT_TRUE(rate > 0 && rate <= 1000) << rate;
    EXPECT_EQ(p->dad->animation->get_curAnim()->frameRate, 12) << "a rate a screen shows is taken";
    EXPECT_FALSE(dir.traced({"Script mods/scripts/tiny.lua"}));
    run(500);
    EXPECT_TRUE(p->exists);
    ASSERT_TRUE(playToEnd(p)) << "the song went on to its end";
}

// A name with a NUL byte in it would name what comes before the byte: a property path, a
// character and a script file given so are refused with the script named; nothing is changed
// or loaded. A shown text is only cut there, as every text from a script is.
TEST_F(PlayModHostileTest, NamesWithANulByteAreRefused) {
    dir.write("mods/characters/ModChar.json",
              R"({"animations":[],"image":"characters/ModChar","scale":1,"sing_duration":4,"healthicon":"face",)"
              R"("position":[0,0],"camera_position":[0,0],"flip_x":false,"no_antialiasing":false,"healthbar_colors":[1,2,3]})");
    struct Case {
        const char* script;
        const char* call;
        const char* refusal;
    };
    const Case cases[] = {
        {"path", R"(setProperty('boyfriend.x\0y', 5))", R"(setProperty: argument 1 ("boyfriend.x\0y") is a name with a NUL byte in it)"},
        {"read", R"(read = getProperty('boyfriend\0.x'))", R"(getProperty: argument 1 ("boyfriend\0.x") is a name)"},
        {"group", R"(setPropertyFromGroup('strumLineNotes', 0, 'x\0y', 5))", R"(setPropertyFromGroup: argument 3 ("x\0y") is a name)"},
        {"character", R"(addCharacterToList('ModChar\0../x', 'dad'))", R"(addCharacterToList: argument 1 ("ModChar\0../x") is a name)"},
        {"script", R"(addLuaScript('scripts/other\0.lua'))", R"(addLuaScript: argument 1 ("scripts/other\0.lua") is a name)"},
    };
    for (const Case& c : cases) writeOnCreatePost(c.script, c.call);
    writeOnCreatePost("shown", "makeLuaText('t', 'shown\\0hidden', 0, 0, 0)");
    auto p = playWithScore();
    ASSERT_TRUE(p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_TRUE(createPostFailed(c.script, c.refusal));
    }
    ASSERT_TRUE(p->boyfriend);
    EXPECT_NE(p->boyfriend->x, 5);
    EXPECT_FALSE(p->dadMap->exists("ModChar")) << "nothing loaded by the part before the byte";
    EXPECT_FALSE(dir.traced({"Script mods/scripts/shown.lua"}));
    const rt::Dynamic text = p->modchartTexts->get("t");
    ASSERT_TRUE(text.isObject());
    EXPECT_EQ(text.field("text"), rt::Dynamic("shown"));
    run(200);
    EXPECT_TRUE(p->exists);
}

// A character whose Sparrow atlas has numbers that are not numbers (a word, NaN, past the largest
// double, past 32 bits): each such frame is left out with a trace naming the atlas file and the
// frame, and the character stands on its good frames.
TEST_F(PlayModHostileTest, AtlasFramesWhoseNumbersAreNotNumbersAreLeftOut) {
    dir.write("mods/characters/ModAtlas.json",
              R"({"animations":[{"anim":"idle","name":"idle","fps":24,"loop":false,"indices":[],"offsets":[0,0]}],)"
              R"("image":"characters/ModAtlas","scale":1,"sing_duration":4,"healthicon":"face","position":[0,0],)"
              R"("camera_position":[0,0],"flip_x":false,"no_antialiasing":false,"healthbar_colors":[1,2,3]})");
    const std::vector<uint32_t> pixels(16 * 8, 0xFF3366CCu);
    const std::vector<uint8_t> png = platform::encodePng(pixels.data(), 16, 8);
    dir.write("mods/images/characters/ModAtlas.png", std::string(png.begin(), png.end()));
    dir.write("mods/images/characters/ModAtlas.xml", R"(<TextureAtlas imagePath="ModAtlas.png">
  <SubTexture name="idle0000" x="0" y="0" width="8" height="8"/>
  <SubTexture name="idle0001" x="abc" y="0" width="8" height="8"/>
  <SubTexture name="idle0002" x="0" y="0" width="NaN" height="8"/>
  <SubTexture name="idle0003" x="0" y="0" width="8" height="1e309"/>
  <SubTexture name="idle0004" x="0" y="0" width="8" height="8" frameX="99999999999999" frameY="0" frameWidth="8" frameHeight="8"/>
  <SubTexture name="idle0005" x="0" y="0" width="8" height="8" frameX="0" frameY="abc" frameWidth="8" frameHeight="8"/>
  <SubTexture name="idle0006" x="8" y="0" width="8" height="8" frameX="-1" frameY="0" frameWidth="9" frameHeight="8"/>
</TextureAtlas>)");
    std::string chart = playscene::simpleChart(150, 8);
    chart.replace(chart.find("\"brass\""), 7, "\"ModAtlas\"");
    auto p = play(chart);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->dad);
    ASSERT_EQ(p->dad->curCharacter, "ModAtlas");
    const struct {
        const char* frame;
        const char* number;
    } refused[] = {
        {"idle0001", "x=\"abc\""},         {"idle0002", "width=\"NaN\""},  {"idle0003", "height=\"1e309\""},
        {"idle0004", "frameX=\"99999999999999\""}, {"idle0005", "frameY=\"abc\""},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.frame);
        EXPECT_TRUE(dir.traced({"The Sparrow atlas mods/images/characters/ModAtlas.xml of ",
                                std::string("the frame \"") + r.frame + "\" with " + r.number, "left out"}));
    }
    ASSERT_TRUE(p->dad->frames);
    ASSERT_EQ(p->dad->frames->frames.size(), 2u) << "the good frames are kept";
    const auto anim = p->dad->animation->get_curAnim();
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->get_numFrames(), 2);
    ASSERT_TRUE(p->dad->frame);
    EXPECT_EQ(p->dad->frame->frame->width, 8) << "the character shows a frame it can be drawn by";
    EXPECT_EQ(p->dad->frames->frames[1]->offset->x, 1);
    run(200);
    EXPECT_TRUE(p->exists);
}

}  // namespace
