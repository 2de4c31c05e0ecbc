// Mod files made to hold the play state: a script whose hooks together spend a frame past the
// script budget, ten scripts that do so together, a graphic of gigabytes, scripts adding scripts
// without end, messages, prints and errors of megabytes and floods of them, a chart whose tempo
// would make holds of thousands of pieces, images past the size of their kind, a character of too
// many animations, a script text and a dialogue line of megabytes, thirty script texts changed
// every frame. Each is cut, refused or stopped with a trace naming its file, and the song goes on.
#include "tests/source/play/PlaySceneFixture.h"

#include "engine/graphics/PxGraphic.h"
#include "engine/text/PxText.h"
#include "platform/text/TextField.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "llua/ScriptBudget.h"
#include "platform/image/Png.h"
#include "runtime/Str.h"
#include "source/content/Song.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/play/Character.h"
#include "source/play/Note.h"
#include "source/scripting/DebugLuaText.h"
#include "source/scripting/KelvorLua.h"
#include "source/scripting/ScriptSandbox.h"
#include "source/scripting/ScriptTextCallbacks.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

using llua::ScriptBudget;

struct PlayModLimitsTest : playscene::PlaySceneFixture {
    void SetUp() override {
        PlaySceneFixture::SetUp();
        oldAlert = KelvorLua::alert;
        KelvorLua::alert = [this](const std::string&, const std::string& text) { alerts.push_back(text); };
    }
    void TearDown() override {
        ScriptBudget::setClock(nullptr);
        ScriptBudget::setTimeLimit(ScriptBudget::kDefaultTimeMs);
        KelvorLua::alert = oldAlert;
        PlaySceneFixture::TearDown();
    }
    std::vector<std::string> alerts;
    std::function<void(const std::string&, const std::string&)> oldAlert;
};

// A chart of one section whose entries are given.
std::string chartOf(double bpm, const std::string& entries, const std::string& opponent = "brass") {
    return R"({"song":"Scene Test","bpm":)" + rt::floatToText(bpm) +
           R"(,"speed":1,"needsVoices":false,"player1":"bf","player2":")" + opponent +
           R"(","gfVersion":"gf","notes":[{"mustHitSection":true,"sectionNotes":[)" + entries + "]}]}";
}

// Hooks that each keep within the call budget but together would hold every frame past it: the
// script is stopped in the first such frame, and no frame holds the budget clock longer than the
// limit and one callback's grain. Hooks that together take most of the budget frame after frame
// are stopped at the third such frame; hooks that take less run on frame after frame.
TEST_F(PlayModLimitsTest, AScriptsHooksShareOneBudgetPerFrame) {
    struct Case {
        const char* name;
        int tenthsPerHook;  // each hook spends this many 100 ms on the budget clock
        const char* stoppedBy;  // "" when never stopped
        int64_t clockWhenStopped;
    };
    const std::string holds = "stopped after hook \"onUpdatePost\": in 3 frames, each within 30 s of the one before, "
                              "the scripts took more than half the script time budget of 1000 ms, and this script the "
                              "most of them";
    const Case cases[] = {{"heavy", 6, "hook \"onUpdatePost\" ran past the script time budget", 1100},
                          {"holds", 3, holds.c_str(), 3 * 600},
                          {"fits", 2, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool stopped = *c.stoppedBy != 0;
        std::atomic<int64_t> clock{0};
        ScriptBudget::setClock([&] { return clock.load(); });
        ScriptBudget::setTimeLimit(1000);
        alerts.clear();
        dir.traces.clear();
        const std::string n = std::to_string(c.tenthsPerHook);
        dir.write("mods/scripts/" + std::string(c.name) + ".lua",
                  "function onUpdate() for i = 1, " + n + " do spend() end end\n"
                  "function onUpdatePost() for i = 1, " + n + " do spend() end end\n");
        auto p = play(playscene::simpleChart());
        ASSERT_TRUE(p);
        ASSERT_EQ(p->luaArray.size(), 1u);
        p->luaArray[0]->addCallback("spend", {}, [&] { clock.fetch_add(100); });
        int64_t longest = 0;
        for (int f = 0; f < 5; ++f) {
            const int64_t before = clock.load();
            frame(17);
            longest = std::max(longest, clock.load() - before);
        }
        EXPECT_LE(longest, 1000 + 100);
        EXPECT_EQ(p->luaArray[0]->closed(), stopped);
        const std::string message = "mods/scripts/" + std::string(c.name) + ".lua: " + c.stoppedBy;
        if (stopped) {
            EXPECT_TRUE(dir.traced({"Error on .LUA script! " + message}));
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_NE(alerts[0].find(message), std::string::npos) << alerts[0];
            EXPECT_EQ(clock.load(), c.clockWhenStopped) << "stopped then, and never run again";
        } else {
            EXPECT_TRUE(alerts.empty());
            EXPECT_EQ(longest, 2 * c.tenthsPerHook * 100) << "each frame has a budget of its own";
        }
        EXPECT_TRUE(p->exists) << "the song goes on";
        leave();
        std::filesystem::remove(std::filesystem::path(dir.root()) / ("mods/scripts/" + std::string(c.name) + ".lua"));
    }
}

// Ten scripts whose update hooks each spend 950 ms, and one that spends nothing: together they
// hold no frame past the budget. In each frame the script whose hook goes past it is stopped and
// the ones after it skip that frame's hooks (said once a frame); the one that comes first holds
// most of three frames and is stopped at the third. Within a few seconds of the budget clock all
// ten are stopped, and the small one, never stopped, runs its hook in every frame after.
TEST_F(PlayModLimitsTest, TenScriptsShareOneBudgetPerFrame) {
    std::atomic<int64_t> clock{0};
    ScriptBudget::setClock([&] { return clock.load(); });
    ScriptBudget::setTimeLimit(1000);
    const int scripts = 10;
    for (int i = 0; i < scripts; ++i)
        dir.write("mods/scripts/spin" + std::to_string(i) + ".lua",
                  "updates = 0\nfunction onUpdate() updates = updates + 1 for i = 1, 19 do spend() end end\n"
                  "function getUpdates() return updates end\n");
    dir.write("mods/scripts/tiny.lua", "updates = 0\nfunction onUpdate() updates = updates + 1 end\n"
                                       "function getUpdates() return updates end\n");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->luaArray.size(), std::size_t(scripts + 1));
    // The hooks run in the list's order (the folder's), the small script somewhere among them.
    std::shared_ptr<KelvorLua> tiny;
    std::vector<std::shared_ptr<KelvorLua>> spins;
    for (const auto& host : p->luaArray) {
        if (host->scriptName == "mods/scripts/tiny.lua") tiny = host;
        else spins.push_back(host);
        host->addCallback("spend", {}, [&] { clock.fetch_add(50); });
    }
    ASSERT_TRUE(tiny);
    const auto spinning = [&] { return std::count_if(spins.begin(), spins.end(), [](const auto& host) { return !host->closed(); }); };
    int64_t longest = 0;
    int frames = 0;
    for (; frames < 3; ++frames) {
        const int64_t before = clock.load();
        frame(17);
        longest = std::max(longest, clock.load() - before);
    }
    // Frame after frame the first holds 950 ms and the next one goes past the budget.
    EXPECT_TRUE(spins[0]->closed()) << "stopped at its third frame of most of the budget";
    for (std::size_t i = 1; i <= 3; ++i) EXPECT_TRUE(spins[i]->closed()) << i;
    for (std::size_t i = 4; i < spins.size(); ++i) EXPECT_FALSE(spins[i]->closed()) << i;
    EXPECT_TRUE(dir.traced({"Error on .LUA script! " + spins[0]->scriptName + ": stopped after hook \"onUpdate\": in 3 "
                            "frames, each within 30 s of the one before, the scripts took more than half the script "
                            "time budget of 1000 ms, and this script the most of them"}));
    EXPECT_TRUE(dir.traced({"Error on .LUA script! " + spins[1]->scriptName + ": hook \"onUpdate\" ran past the script time budget"}));
    EXPECT_TRUE(dir.traced({spins.back()->scriptName + ": hook \"onUpdate\" not run: the scripts of this frame ran past their time budget of 1000 ms"}));
    for (; spinning() > 0 && frames < 3 * scripts; ++frames) {
        const int64_t before = clock.load();
        frame(17);
        longest = std::max(longest, clock.load() - before);
    }
    EXPECT_EQ(spinning(), 0);
    EXPECT_LE(frames, 9);
    EXPECT_LE(clock.load(), 9 * (1000 + 50)) << "all stopped within a few seconds";
    EXPECT_LE(longest, 1000 + 50) << "the limit and one callback's grain";
    EXPECT_EQ(alerts.size(), std::size_t(scripts));
    EXPECT_FALSE(tiny->closed());
    const double updates = tiny->call("getUpdates").toNumber();
    const int64_t clockBefore = clock.load();
    const double before = Conductor::songPosition;
    run(200);
    EXPECT_EQ(tiny->call("getUpdates").toNumber(), updates + 12) << "the small script's hook runs in every frame";
    EXPECT_EQ(clock.load(), clockBefore);
    EXPECT_GT(Conductor::songPosition, before) << "the song goes on";
    EXPECT_TRUE(p->exists);
}

// Scripts whose hooks each keep well within the budget but hold the song below a few frames a
// second, in a game whose own frames take 17 ms of the budget clock: one of 470 ms a frame, six
// of 160 ms, thirty of 20 ms (stopped together, not one a frame). Within a few seconds each is
// stopped, the costliest first, with the alert naming it and its hook; a small script beside them
// is never stopped, and the song's frames come back.
TEST_F(PlayModLimitsTest, ScriptsThatHoldTheSongAreStoppedUntilItComesBack) {
    const struct {
        const char* name;
        std::vector<int> costs;  // ms each slow script's update hook takes
    } cases[] = {{"one of 470 ms", {470}}, {"six of 160 ms", {160, 160, 160, 160, 160, 160}},
                 {"thirty of 20 ms", std::vector<int>(30, 20)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int64_t> clock{0};
        ScriptBudget::setClock([&] { return clock.load(); });
        ScriptBudget::setTimeLimit(1000);
        alerts.clear();
        dir.clearTraces();
        std::filesystem::remove_all(std::filesystem::path(dir.root()) / "mods/scripts");
        for (std::size_t i = 0; i < c.costs.size(); ++i)
            dir.write("mods/scripts/slow" + std::to_string(i) + ".lua",
                      "function onUpdate() spend(" + std::to_string(c.costs[i]) + ") end\n");
        dir.write("mods/scripts/tiny.lua", "updates = 0\nfunction onUpdate() updates = updates + 1 end\n"
                                           "function getUpdates() return updates end\n");
        auto p = play(playscene::simpleChart(150, 64));
        ASSERT_TRUE(p);
        ASSERT_EQ(p->luaArray.size(), c.costs.size() + 1);
        std::shared_ptr<KelvorLua> tiny;
        std::vector<std::shared_ptr<KelvorLua>> slow;
        for (const auto& host : p->luaArray) {
            if (host->scriptName == "mods/scripts/tiny.lua") tiny = host;
            else slow.push_back(host);
            host->addCallback("spend", {llua::whole()}, [&](int32_t ms) { clock.fetch_add(ms); });
        }
        const auto running = [&] { return std::count_if(slow.begin(), slow.end(), [](const auto& h) { return !h->closed(); }); };
        const auto step = [&] {
            clock.fetch_add(17);
            frame(17);
        };
        while (running() > 0 && clock.load() < 20000) step();
        EXPECT_EQ(running(), 0);
        EXPECT_LE(clock.load(), 8000) << "all stopped within a few seconds";
        EXPECT_GE(clock.load(), 2000) << "none before the scripts held the song for seconds";
        ASSERT_EQ(alerts.size(), slow.size()) << "one alert each";
        // Frames held past half the budget (the six together) stop the costliest at the third; the
        // rest at the end of the 3 s window.
        const std::string hitches = "in 3 frames, each within 30 s of the one before, the scripts took more than half "
                                    "the script time budget of 1000 ms, and this script the most of them";
        const std::string load = "for 3 s the scripts took more than half of the game's time and held it under 30 "
                                 "frames a second, and this script the most of them";
        for (const auto& host : slow) {
            const std::string stopped = "Error on .LUA script! " + host->scriptName + ": stopped after hook \"onUpdate\": ";
            EXPECT_TRUE(dir.traced({stopped + load}) || (c.costs.size() > 1 && dir.traced({stopped + hitches})))
                << host->scriptName;
        }
        EXPECT_FALSE(tiny->closed());
        const double updates = tiny->call("getUpdates").toNumber();
        const int64_t before = clock.load();
        const double song = Conductor::songPosition;
        for (int i = 0; i < 12; ++i) step();
        EXPECT_EQ(tiny->call("getUpdates").toNumber(), updates + 12) << "the small script's hook runs in every frame";
        EXPECT_EQ(clock.load(), before + 12 * 17) << "the frames are the game's own again";
        EXPECT_GT(Conductor::songPosition, song) << "the song goes on";
        EXPECT_TRUE(p->exists);
        leave();
    }
}

// A graphic a script makes is held to the size of a stage layer, as a mod's image is: past it
// nothing is made, with a trace naming the script; within it, it is made.
TEST_F(PlayModLimitsTest, ScriptGraphicsPastTheImageLimitAreNotMade) {
    const Paths::ImageLimit limit = Paths::imageLimit(Paths::ImageKind::Layer);
    struct Case {
        int width, height;
        bool made;
    };
    const Case cases[] = {{64, 32, true}, {limit.side + 1, 16, false}, {16, limit.side + 1, false},
                          {limit.side, limit.side, false}, {16384, 16384, false}, {limit.side, 2, true}};
    std::string calls;
    int n = 0;
    for (const Case& c : cases) {
        const std::string tag = "g" + std::to_string(n++);
        calls += "makeLuaSprite('" + tag + "', '', 0, 0) makeGraphic('" + tag + "', " + std::to_string(c.width) + ", " +
                 std::to_string(c.height) + ", 'FF0000')\n";
    }
    dir.write("mods/scripts/graphics.lua", "function onCreate()\n" + calls + "end\n");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    n = 0;
    for (const Case& c : cases) {
        const std::string tag = "g" + std::to_string(n++);
        SCOPED_TRACE(tag);
        const rt::Dynamic sprite = p->modchartSprites->get(tag);
        ASSERT_TRUE(sprite.isObject());
        const auto graphic = sprite.asObject<PxSprite>()->graphic;
        const bool made = graphic && graphic->width == c.width && graphic->height == c.height;
        EXPECT_EQ(made, c.made);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(dir.traced({"Script mods/scripts/graphics.lua: makeGraphic of " + size + " is larger than a stage layer"}), !c.made);
    }
    EXPECT_FALSE(p->luaArray[0]->closed());
    run(100);
    EXPECT_TRUE(p->exists);
}

// A script adding scripts without end: a song runs PlayState::kMaxScripts of them, and the first
// one refused says so.
TEST_F(PlayModLimitsTest, ASongRunsABoundedNumberOfScripts) {
    ScriptBudget::setClock([] { return int64_t(0); });
    dir.write("mods/extra/child.lua", "function onUpdate() end");
    dir.write("mods/scripts/adder.lua", "function onCreate() for i = 1, 300 do addLuaScript('extra/child', true) end end");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->luaArray.size(), PlayState::kMaxScripts);
    EXPECT_TRUE(dir.traced({"Script mods/extra/child.lua not started: a song runs at most " + std::to_string(PlayState::kMaxScripts) + " scripts"}));
    EXPECT_EQ(std::count_if(dir.traces.begin(), dir.traces.end(),
                            [](const std::string& line) { return line.find("not started") != std::string::npos; }),
              1);
    run(100);
    EXPECT_TRUE(p->exists);
}

// What a script writes to the log and the screen is bounded: a printed line, a message and a hook
// error keep their first ScriptSandbox::kMaxText bytes (with a trace saying so), and past its share
// of bytes a script's lines (distinct ones: repeats are only counted) are left out until the
// budget clock has given it more; both are said.
TEST_F(PlayModLimitsTest, WhatAScriptWritesToTheLogAndTheScreenIsBounded) {
    std::atomic<int64_t> clock{0};
    ScriptBudget::setClock([&] { return clock.load(); });
    const std::size_t limit = ScriptSandbox::kMaxText;
    dir.write("mods/scripts/loud.lua", R"(
        function onCreate()
            debugPrint(string.rep('d', 16 * 1024 * 1024))
            print('short', 1)
        end
        function onUpdate() error(string.rep('e', 16 * 1024 * 1024), 0) end
        -- Lines that differ in more than a number: those that do are counted, not written.
        function flood()
            local s = string.rep('p', 100000)
            for i = 1, 2000 do print(string.char(97 + i % 26, 97 + math.floor(i / 26) % 26, 97 + math.floor(i / 676)) .. s) end
        end
        function again() print(string.rep('q', 100000)) end
    )");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->luaArray.size(), 1u);
    const auto& host = p->luaArray[0];
    // The message on screen and in the log.
    ASSERT_TRUE(p->luaDebugGroup->memberAt(0));
    EXPECT_EQ(p->luaDebugGroup->memberAt(0)->get_text(), std::string(limit, 'd'));
    EXPECT_TRUE(dir.traced({"Script mods/scripts/loud.lua: a text of 16777216 bytes is longer than 8192; the first 8192 are kept"}));
    EXPECT_TRUE(dir.traced({"short\t1"}));
    frame(17);
    EXPECT_TRUE(dir.traced({"hook \"onUpdate\" failed: eeee"}));
    std::size_t longest = 0;
    for (const std::string& line : dir.traces) longest = std::max(longest, line.size());
    EXPECT_LE(longest, limit + 200) << "no line is written whole";

    dir.traces.clear();
    host->call("flood");
    std::size_t written = 0;
    for (const std::string& line : dir.traces) written += line.size();
    EXPECT_LE(written, ScriptLog::kBurst + 2 * limit);
    EXPECT_GE(written, ScriptLog::kBurst - 2 * limit) << "the share is written before lines are left out";
    EXPECT_TRUE(dir.traced({"Script mods/scripts/loud.lua writes more than 64 KB a second to the log"}));
    dir.traces.clear();
    host->call("again");
    EXPECT_TRUE(dir.traces.empty()) << "no time has passed on the budget clock: " << dir.traces.size();
    clock.fetch_add(1000);
    host->call("again");
    EXPECT_TRUE(dir.traced({"Script mods/scripts/loud.lua: ", "lines were left out of the log"}));
    EXPECT_TRUE(dir.traced({std::string(limit, 'q')}));
    EXPECT_FALSE(host->closed());
    run(100);
    EXPECT_TRUE(p->exists);
}

// A hostile tempo would make every hold thousands of pieces in one place: it is refused for a
// playable one, and pieces are never closer than Song::kMinPieceMs, so a hold has the pieces its
// length shows.
TEST_F(PlayModLimitsTest, HoldsAtAHostileTempoHaveThePiecesTheirLengthShows) {
    struct Case {
        double bpm;
        double hold;
        double played;  // the tempo the song runs at
    };
    const int holds = 8;
    for (const Case& c : {Case{1e308, 1000, 100}, Case{1e9, 1000, 100}, Case{1000, 1000, 1000}, Case{150, 1000, 150}}) {
        SCOPED_TRACE(c.bpm);
        dir.traces.clear();
        std::string entries;
        for (int i = 0; i < holds; ++i)
            entries += (i ? "," : "") + std::string("[") + std::to_string(400 * i) + "," + std::to_string(i % 4) + "," +
                       rt::floatToText(c.hold) + "]";
        auto p = play(chartOf(c.bpm, entries));
        ASSERT_TRUE(p);
        EXPECT_EQ(Conductor::bpm, c.played);
        EXPECT_EQ(dir.traced({"is not from 1 to 1000 BPM; 100 BPM is used"}), c.played != c.bpm);
        const double step = std::max(60000 / c.played / 4, Song::kMinPieceMs);
        std::size_t pieces = 0;
        double closest = INFINITY;
        double last[4] = {NAN, NAN, NAN, NAN};  // the lane's previous piece of the same hold
        for (const auto& note : p->unspawnNotes) {
            const int lane = note->noteData % 4;
            if (!note->isSustainNote) {
                last[lane] = NAN;
                continue;
            }
            ++pieces;
            if (!std::isnan(last[lane])) closest = std::min(closest, note->strumTime - last[lane]);
            last[lane] = note->strumTime;
        }
        // One piece a step of the hold, and the end.
        EXPECT_EQ(pieces, std::size_t(holds) * (std::size_t(std::floor(c.hold / step)) + 1));
        EXPECT_GE(closest, Song::kMinPieceMs - 1e-9);
        run(100);
        EXPECT_TRUE(p->exists);
        leave();
    }
}

// A script that writes the clock's lengths to values no song counts steps by (0, NaN) is refused
// with the script, class and field named; the beats go on for every script.
TEST_F(PlayModLimitsTest, ClockLengthsNoSongCanCountAreRefused) {
    dir.write("mods/scripts/clock.lua",
              "function onCreatePost() setPropertyFromClass('Conductor', 'stepCrochet', 0) end\n"
              "function onCountdownStarted() setPropertyFromClass('Conductor', 'crochet', 0/0) end\n"
              "function onBeatHit() beat() end\n");
    auto p = play(playscene::simpleChart(150, 16));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->luaArray.size(), 1u);
    int beats = 0;
    p->luaArray[0]->addCallback("beat", {}, [&] { ++beats; });
    run(4000);
    EXPECT_EQ(Conductor::stepCrochet, 100);
    EXPECT_EQ(Conductor::crochet, 400);
    EXPECT_GE(beats, 4) << "beat hooks still fire";
    EXPECT_TRUE(dir.traced({"mods/scripts/clock.lua", "Conductor.stepCrochet 0 is not a length from 15 to 15000 ms; 100 is kept"}));
    EXPECT_TRUE(dir.traced({"mods/scripts/clock.lua", "Conductor.crochet NaN is not a length", "400 is kept"}));
    EXPECT_FALSE(p->luaArray[0]->closed()) << "a refused write does not stop the script";
    leave();
}

// The bytes of a PNG of the given size whose pixel data is not there: a reader that decodes it
// fails on the data, one that refuses it from its header says it is too large.
std::string pngClaiming(int width, int height) {
    const std::vector<uint8_t> real = platform::encodePng(std::vector<uint32_t>(1, 0xFF00FF00u).data(), 1, 1);
    std::string bytes(real.begin(), real.end());
    const auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, uint32_t(width));
    put32(20, uint32_t(height));
    // The header chunk's checksum over its type and data.
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= uint8_t(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    return bytes;
}

// Each kind of image has its size limit; past it the file is refused from its header with a trace
// naming it (no pixels are decoded), within it it loads.
TEST_F(PlayModLimitsTest, ImagesPastTheLimitOfTheirKindAreRefusedBeforeDecoding) {
    using Kind = Paths::ImageKind;
    struct Case {
        Kind kind;
        int width, height;
        bool real;  // a whole image, else only its header
        bool refused;
    };
    const Case cases[] = {
        {Kind::Icon, 1024, 2, true, false},       {Kind::Icon, 1025, 2, true, true},
        {Kind::Icon, 1024, 1025, false, true},    {Kind::Layer, 8192, 1, true, false},
        {Kind::Layer, 8193, 1, true, true},       {Kind::Layer, 8192, 4097, false, true},
        {Kind::Sheet, 8192, 4097, false, false},  {Kind::Sheet, 8192, 8193, false, true},
        {Kind::Layer, 16384, 16384, false, true}, {Kind::Sheet, 16384, 16384, false, true},
        {Kind::Icon, 16384, 16384, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string key = "kinds/image" + std::to_string(n++);
        const std::string file = "mods/images/" + key + ".png";
        SCOPED_TRACE(file);
        if (c.real) {
            const std::vector<uint32_t> pixels(std::size_t(c.width) * c.height, 0xFF336699u);
            dir.mkdir("mods/images/kinds");
            platform::savePngFile((std::filesystem::path(dir.root()) / file).string(), pixels.data(), c.width, c.height);
        } else {
            dir.write(file, pngClaiming(c.width, c.height));
        }
        dir.traces.clear();
        const auto graphic = Paths::addCustomGraphic(key, c.kind);
        const bool refused = dir.traced({"Cannot load the image " + file + " as " + Paths::imageLimit(c.kind).what, "than the limit"});
        EXPECT_EQ(refused, c.refused) << (dir.traces.empty() ? "" : dir.traces.back());
        // A header-only file within the limit fails on its missing pixels instead.
        EXPECT_EQ(graphic != nullptr, c.real && !c.refused);
        EXPECT_EQ(dir.traced({"Cannot load the image " + file}), !(c.real && !c.refused));
    }
}

// A character sheet and an icon past their limits in the play state: both refused with a trace
// naming the file, the character keeps its animations within the limit, and the song goes on.
TEST_F(PlayModLimitsTest, AHostileCharacterIsCutAndItsImagesRefused) {
    std::string animations;
    const std::size_t listed = Character::kMaxAnimations + 1;
    for (std::size_t i = 0; i < listed; ++i)
        animations += (i ? "," : "") + std::string(R"({"anim":"a)") + std::to_string(i) +
                      R"(","name":"idle","fps":24,"loop":false,"indices":[],"offsets":[)" + std::to_string(i) + ",0]}";
    dir.write("mods/characters/bomb.json", R"({"animations":[)" + animations +
                                               R"(],"image":"characters/bomb","scale":1,"sing_duration":4,)"
                                               R"("healthicon":"bomb","position":[0,0],"camera_position":[0,0],)"
                                               R"("flip_x":false,"no_antialiasing":false,"healthbar_colors":[1,2,3]})");
    dir.write("mods/images/characters/bomb.png", pngClaiming(16384, 16384));
    dir.write("mods/images/characters/bomb.xml", R"(<TextureAtlas imagePath="bomb.png"></TextureAtlas>)");
    dir.write("mods/images/icons/icon-bomb.png", pngClaiming(2048, 1024));
    auto p = play(chartOf(150, "[0,0,0]", "bomb"));
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->dad);
    EXPECT_EQ(p->dad->curCharacter, "bomb");
    EXPECT_EQ(p->dad->animOffsets->size(), Character::kMaxAnimations);
    EXPECT_TRUE(p->dad->animOffsets->exists("a" + std::to_string(Character::kMaxAnimations - 1)));
    EXPECT_FALSE(p->dad->animOffsets->exists("a" + std::to_string(Character::kMaxAnimations)));
    EXPECT_TRUE(dir.traced({"mods/characters/bomb.json", std::to_string(listed) + " animations"}));
    EXPECT_TRUE(dir.traced({"mods/images/characters/bomb.png", "a character sheet", "16384x16384"}));
    EXPECT_TRUE(dir.traced({"mods/images/icons/icon-bomb.png", "an icon", "2048x1024"}));
    run(200);
    EXPECT_TRUE(p->exists);
    leave();

    // A file past the size limit is not parsed at all: the default character stands in.
    dir.traces.clear();
    dir.write("mods/characters/huge.json", R"({"animations":[],"image":"characters/huge")" +
                                               std::string(std::size_t(Character::kMaxFileBytes), ' ') + "}");
    p = play(chartOf(150, "[0,0,0]", "huge"));
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->dad);
    EXPECT_TRUE(dir.traced({"Cannot read the character file mods/characters/huge.json", "using assets/characters/"}));
    run(100);
    EXPECT_TRUE(p->exists);
}

// A script text far past the limit keeps its first ScriptTexts::kMaxScriptText bytes (never half a
// character), with a trace naming the script; one within the limit is kept whole.
TEST_F(PlayModLimitsTest, ScriptTextsPastTheLimitKeepWhatFits) {
    const std::size_t limit = ScriptTexts::kMaxScriptText;
    dir.write("mods/scripts/texts.lua", R"(
        function onCreate()
            makeLuaText('lines', string.rep('x\n', 100000), 0, 0, 0)
            addLuaText('lines')
            makeLuaText('fits', string.rep('y', )" + std::to_string(limit) + R"(), 0, 0, 0)
            makeLuaText('wide', string.rep('z', )" + std::to_string(limit - 1) + R"() .. '\195\169', 0, 0, 0)
            makeLuaText('later', 'short', 0, 0, 0)
            setTextString('later', string.rep('w', 100000))
        end
    )");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    const auto textOf = [&](const std::string& tag) {
        const auto t = KelvorLua::getTextObject(tag);
        return t ? t->get_text() : std::string("(none)");
    };
    EXPECT_EQ(textOf("lines"), rt::str::replace(std::string(limit / 2, 'x'), "x", "x\n"));
    EXPECT_EQ(textOf("fits"), std::string(limit, 'y'));
    EXPECT_EQ(textOf("wide"), std::string(limit - 1, 'z')) << "the two bytes of the last character go together";
    EXPECT_EQ(textOf("later"), std::string(limit, 'w'));
    EXPECT_TRUE(dir.traced({"mods/scripts/texts.lua", "200000 bytes"}));
    EXPECT_TRUE(dir.traced({"mods/scripts/texts.lua", "100000 bytes"}));
    EXPECT_FALSE(dir.traced({"texts.lua", std::to_string(limit) + " bytes is longer"}));
    run(100);
    EXPECT_TRUE(p->exists);
}

// A rating name and a label a script sets for the score line, of megabytes, keep their first
// ScriptSandbox::kMaxText bytes, each with a line naming the script; the line is laid out when what
// it shows changes and not in the frames between.
TEST_F(PlayModLimitsTest, ShownRatingTextsAreCutAndTheScoreLineIsLaidOutOnlyWhenItChanges) {
    const std::size_t limit = ScriptSandbox::kMaxText;
    dir.write("mods/scripts/rating.lua", R"(
        function onCreatePost()
            setRatingName(string.rep('r', 1048576))
            setRatingFC(string.rep('f', 4194304))
        end
        function onRecalculateRating() return Function_Stop end
        function rename() setRatingName('short') end
    )");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->scoreTxt && p->scoreTxt->textField);
    EXPECT_EQ(p->ratingName, std::string(limit, 'r'));
    EXPECT_EQ(p->ratingFC, std::string(limit, 'f'));
    for (const char* bytes : {"1048576", "4194304"})
        EXPECT_TRUE(dir.traced({std::string("Script mods/scripts/rating.lua: a text of ") + bytes +
                                " bytes is longer than 8192; the first 8192 are kept"}));
    // Each frame as drawing it would: the text is measured (laid out when it changed).
    const auto drawnFrame = [&] {
        frame(17);
        p->scoreTxt->get_width();
    };
    drawnFrame();
    EXPECT_NE(p->scoreTxt->get_text().find(" | Rating: " + std::string(limit, 'r')), std::string::npos);
    // Within the countdown nothing the line shows changes.
    const uint64_t laidOut = p->scoreTxt->textField->layouts();
    for (int i = 0; i < 30; ++i) drawnFrame();
    EXPECT_EQ(p->scoreTxt->textField->layouts(), laidOut) << "no layout in frames where the line is the same";
    p->luaArray[0]->call("rename");
    drawnFrame();
    EXPECT_EQ(p->scoreTxt->get_text(), "Score: 0 | Misses: 0 | Rating: short (0%) - " + std::string(limit, 'f'));
    EXPECT_GT(p->scoreTxt->textField->layouts(), laidOut) << "a changed line is laid out";
    EXPECT_FALSE(p->luaArray[0]->closed());
    EXPECT_TRUE(p->exists);
}

// A dialogue file's lines past DialogueBoxOrvel::kMaxLineLength are cut there, with one trace
// naming the file; the box types what is left.
TEST_F(PlayModLimitsTest, DialogueLinesPastTheLimitAreCut) {
    const std::size_t limit = DialogueBoxOrvel::kMaxLineLength;
    const auto line = [](const std::string& text) {
        return R"({"portrait":"bf","expression":"talk","text":")" + text + R"(","boxState":"normal","speed":0.05})";
    };
    dir.write("mods/data/talk.json", R"({"dialogue":[)" + line(std::string(1 << 20, 'a')) + "," + line(std::string(limit, 'b')) +
                                         "," + line("short") + "]}");
    const rt::Dynamic record = DialogueBoxOrvel::parseDialogue("mods/data/talk.json");
    const rt::Dynamic lines = record.field("dialogue");
    ASSERT_TRUE(lines.isArray());
    ASSERT_EQ(lines.asArray()->size(), 3u);
    EXPECT_EQ(lines.at(0).field("text").asString(), std::string(limit, 'a'));
    EXPECT_EQ(lines.at(1).field("text").asString(), std::string(limit, 'b'));
    EXPECT_EQ(lines.at(2).field("text").asString(), "short");
    EXPECT_TRUE(dir.traced({"mods/data/talk.json", "1 lines longer than"}));
}

// The fields of the script texts t1 .. tN.
std::vector<std::shared_ptr<platform::TextField>> scriptTextFields(int texts) {
    std::vector<std::shared_ptr<platform::TextField>> fields;
    for (int i = 1; i <= texts; ++i)
        if (const auto text = KelvorLua::getTextObject("t" + std::to_string(i))) fields.push_back(text->textField);
    return fields;
}

// Thirty texts given a new text every frame (each call cheap), drawn: each layout costs 200 ms of
// the budget clock, as an 8 KB text's did on a slow machine (the texts are shorter, so the test is
// quick). No frame holds the clock past the budget and
// one layout's grain; the script is stopped with an alert naming it within a few frames, its texts
// keep what they show, and the frames are the game's own again.
TEST_F(PlayModLimitsTest, ThirtyTextsChangedEveryFrameStopTheirScriptWithinTheBudget) {
    const int texts = 30;
    const int64_t layoutMs = 200;
    dir.write("mods/scripts/texts.lua", R"(
        n = 0
        function onCreate()
            for i = 1, 30 do makeLuaText('t' .. i, '', 600, 0, 20 * i) addLuaText('t' .. i) end
        end
        function onUpdate()
            n = n + 1
            for i = 1, 30 do setTextString('t' .. i, string.rep(string.char(65 + (n + i) % 26), 256)) end
        end
    )");
    auto p = play(playscene::simpleChart(150, 64));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->luaArray.size(), 1u);
    const auto fields = scriptTextFields(texts);
    ASSERT_EQ(fields.size(), std::size_t(texts));
    // The clock moves with the game's frames and with every layout of the script's texts (no
    // layout runs inside a call, where the watchdog reads the clock too).
    std::atomic<int64_t> game{0};
    uint64_t laidOutBefore = 0;
    const auto laidOut = [&fields] {
        uint64_t n = 0;
        for (const auto& field : fields) n += field->layouts();
        return n;
    };
    laidOutBefore = laidOut();
    ScriptBudget::setClock([&] { return game.load() + layoutMs * int64_t(laidOut() - laidOutBefore); });
    ScriptBudget::setTimeLimit(1000);
    PxGame::drawing = true;
    int64_t longest = 0;
    std::vector<int64_t> costs;
    for (int f = 0; f < 16; ++f) {
        const int64_t before = ScriptBudget::now();
        game.fetch_add(17);
        frame(17);
        costs.push_back(ScriptBudget::now() - before);
        longest = std::max(longest, costs.back());
    }
    EXPECT_LE(longest, 17 + 1000 + layoutMs) << "the budget and one layout's grain";
    EXPECT_TRUE(p->luaArray[0]->closed());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("mods/scripts/texts.lua: stopped after laying out its texts"), std::string::npos) << alerts[0];
    EXPECT_TRUE(dir.traced({"Error on .LUA script! mods/scripts/texts.lua: stopped after laying out its texts"}));
    // Stopped, its texts keep what they show: no layout, and the frames are the game's own.
    for (std::size_t f = costs.size() - 8; f < costs.size(); ++f) EXPECT_EQ(costs[f], 17) << "frame " << f;
    EXPECT_TRUE(p->exists) << "the song goes on";
}

// A script text changed every frame, drawn with its outline: one layout a change (the border's
// colour and the text's are painted on the same layout), none in frames where it stays the same;
// its script, cheap, runs on.
TEST_F(PlayModLimitsTest, AChangedTextIsLaidOutOnceAChange) {
    dir.write("mods/scripts/clock.lua", R"(
        n = 0
        function onCreate() makeLuaText('t1', 'start', 300, 10, 10) addLuaText('t1') end
        function onUpdate() n = n + 1 if n <= 10 then setTextString('t1', 'frame ' .. n) end end
    )");
    auto p = play(playscene::simpleChart(150, 64));
    ASSERT_TRUE(p);
    const auto fields = scriptTextFields(1);
    ASSERT_EQ(fields.size(), 1u);
    PxGame::drawing = true;
    frame(17);
    const uint64_t before = fields[0]->layouts();
    for (int f = 0; f < 9; ++f) frame(17);
    EXPECT_EQ(fields[0]->layouts(), before + 9) << "one layout for each of the 9 changes";
    for (int f = 0; f < 5; ++f) frame(17);
    EXPECT_EQ(fields[0]->layouts(), before + 9) << "none while it stays the same";
    EXPECT_EQ(KelvorLua::getTextObject("t1")->get_text(), "frame 10");
    EXPECT_FALSE(p->luaArray[0]->closed());
    EXPECT_TRUE(alerts.empty());
}

// A text field whose next drawing throws, as a layout that runs out of memory does.
struct FailingField : platform::TextField {
    bool fails = true;
    void drawInto(platform::BitmapData& target, const platform::Matrix& matrix, const platform::ColorTransform* colour,
                  platform::BlendMode blend, const platform::Rectangle* clip, bool smoothing) override {
        if (std::exchange(fails, false)) throw std::runtime_error("no memory for the layout");
        TextField::drawInto(target, matrix, colour, blend, clip, smoothing);
    }
};

// A script text whose layout throws when it is drawn: the budget's timing of it ends with it, so
// the texts changed after it are laid out and drawn in the next frames, its own included.
TEST_F(PlayModLimitsTest, ATextWhoseLayoutThrowsLeavesLaterTextsDrawn) {
    dir.write("mods/scripts/texts.lua", R"(
        function onCreate() for i = 1, 2 do makeLuaText('t' .. i, 'start', 300, 10, 30 * i) addLuaText('t' .. i) end end
        function change(i, text) setTextString('t' .. i, text) end
    )");
    auto p = play(playscene::simpleChart(150, 64));
    ASSERT_TRUE(p);
    PxGame::drawing = true;
    frame(17);
    const auto failing = KelvorLua::getTextObject("t1");
    ASSERT_TRUE(failing);
    auto field = std::make_shared<FailingField>();
    field->setWidth(300);
    failing->textField = field;
    failing->set_text("boom");
    EXPECT_THROW(failing->draw(), std::runtime_error);

    const auto other = scriptTextFields(2).at(1);
    const uint64_t before = other->layouts();
    p->luaArray[0]->call("change", {2, "after"});
    for (int f = 0; f < 3; ++f) frame(17);
    EXPECT_GT(other->layouts(), before) << "a text changed after the throw is laid out";
    EXPECT_EQ(KelvorLua::getTextObject("t2")->get_text(), "after");
    failing->set_text("again");
    const uint64_t own = field->layouts();
    frame(17);
    EXPECT_GT(field->layouts(), own) << "and so is the one that threw, once it is changed again";
    EXPECT_FALSE(p->luaArray[0]->closed());
    EXPECT_TRUE(alerts.empty());
}

}  // namespace
