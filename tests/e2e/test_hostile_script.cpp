// A mod script that calls every game callback with values of the wrong kind (nil, tables, huge
// numbers, NaN) in its first frame: the player dies, and the game-over screen still shows and
// answers the player's Enter.
#include "tests/e2e/PlaySongFixture.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "source/play/GameOverSubstate.h"
#include "source/play/PlayState.h"
#include "llua/ScriptBudget.h"
#include "platform/app/Timer.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>
#include <string>

namespace {

// The scripts' budget on the game's own manual clock while it lives: 2000 calls a frame are slow
// in a sanitizer build on a busy machine, and the tests that make them are about the log.
struct BudgetOnGameClock {
    BudgetOnGameClock() { llua::ScriptBudget::setClock([] { return static_cast<int64_t>(platform::Clock::now()); }); }
    ~BudgetOnGameClock() { llua::ScriptBudget::setClock(nullptr); }
};

struct HostileScriptTest : e2e::PlaySongTest {
    // Each trace line so far (the song's first frames ran as it started), then each of the
    // following frames' lines as its frame ends.
    void eachTraceOver(int frames, const std::function<void(const std::string&)>& each) {
        for (int frame = 0; frame <= frames; ++frame) {
            if (frame > 0) app->runFrames(1);
            for (const std::string& l : dir.traces) each(l);
            dir.traces.clear();
        }
    }
    // A tap of the key, the way the window hands it to the game.
    void tap(SDL_Keycode code) {
        e2e::laneKey(*app, code, true);
        app->runFrames(1);
        e2e::laneKey(*app, code, false);
        app->runFrames(1);
    }
};

// The callbacks the script calls in its first update; `only` names them ("" for all it finds
// among its globals but the ones that leave the song), and each gets each of the values as all
// of its arguments. Then setHealth(nil).
std::string hostileScript(const std::string& only) {
    return "local base = {}\n"
           "for k in pairs(_G) do base[k] = true end\n"
           "local only = '" + only + "'\n"
           "local leaving = {endSong = true, exitSong = true, restartSong = true, close = true, startVideo = true,\n"
           "  startDialogue = true, addLuaScript = true}\n"
           "local done = false\n"
           "function onUpdate()\n"
           "  if done then return end\n"
           "  done = true\n"
           "  local names = {}\n"
           "  for k, v in pairs(_G) do\n"
           "    if type(v) == 'function' and not base[k] and not leaving[k] and not k:match('^on') and\n"
           "       (only == '' or (',' .. only .. ','):find(',' .. k .. ',', 1, true)) then names[#names + 1] = k end\n"
           "  end\n"
           "  table.sort(names)\n"
           "  local values = {n = 9, nil, {}, {1, {}}, 0/0, math.huge, -math.huge, 1e308, -1e308, 2^63}\n"
           "  for _, name in ipairs(names) do\n"
           "    for i = 1, values.n do local v = values[i] pcall(_G[name], v, v, v, v, v) end\n"
           "  end\n"
           "  setHealth(nil)\n"
           "end\n";
}

// Every callback the script finds, then the ones that put the player at NaN (the player's figure
// on the game-over screen starts where the player stood, and its camera follows it).
TEST_F(HostileScriptTest, AfterEveryCallbackWithValuesOfTheWrongKindTheGameOverScreenAnswersEnter) {
    dir.write("mods/scripts/hostile.lua", hostileScript(""));
    dir.write("mods/scripts/placed.lua", hostileScript("setCharacterX,setCharacterY"));
    auto play = startSong("tutorial");
    ASSERT_TRUE(play);
    std::weak_ptr<PlayState> weak = play;
    play.reset();
    for (int i = 0; i < 120 && !GameOverSubstate::instance; ++i) app->runFrames(1);
    ASSERT_TRUE(GameOverSubstate::instance) << "setHealth(nil) kills the player";
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(weak.lock()->isDead);
    // Past the twelfth frame of the death, when the camera starts following the figure.
    app->runFrames(60);
    const auto over = GameOverSubstate::instance;
    ASSERT_TRUE(over->isFollowingAlready);
    ASSERT_TRUE(PxG::camera);
    const auto& cam = *PxG::camera;
    const std::pair<const char*, double> values[] = {
        {"camera scroll x", cam.scroll->x}, {"camera scroll y", cam.scroll->y},   {"camera zoom", cam.zoom},
        {"camera alpha", cam.alpha},        {"camera x", cam.x},                  {"camera y", cam.y},
        {"followed x", over->camFollowPos->x}, {"followed y", over->camFollowPos->y}, {"player x", over->boyfriend->x},
        {"player y", over->boyfriend->y}};
    for (const auto& [what, v] : values) EXPECT_TRUE(std::isfinite(v)) << what << " " << v;
    EXPECT_GT(cam.zoom, 0);
    EXPECT_GT(cam.alpha, 0);
    EXPECT_TRUE(cam.visible);
    for (const char* script : {"hostile", "placed"})
        for (const char* call : {"setCharacterX(NaN)", "setCharacterY(Infinity)", "setCharacterX(1e+308)", "setCharacterY(-1e+308)"})
            EXPECT_TRUE(dir.traced({std::string("Script mods/scripts/") + script + ".lua: " + call +
                                    " is refused: it takes a number from -16777216 to 16777216"}))
                << script << " " << call;
    EXPECT_TRUE(dir.traced({"Script mods/scripts/hostile.lua: setHealth(NaN) is refused: it takes a finite number"}));
    tap(SDLK_RETURN);
    EXPECT_TRUE(over->isEnding) << "Enter restarts the song from the game-over screen";
}

// A script that refuses the same setting 2000 times a frame for three seconds: the log has the
// refusal once and then a count of its repeats once a second, and a line the script prints in
// the middle of the flood is written in that frame.
TEST_F(HostileScriptTest, ALineRepeatedThousandsOfTimesAFrameIsWrittenOnceAndCounted) {
    const BudgetOnGameClock budget;
    dir.write("mods/scripts/stubborn.lua",
              "local frames = 0\n"
              "function onUpdate()\n"
              "  frames = frames + 1\n"
              "  if frames > 180 then return end\n"
              "  for i = 1, 2000 do setPropertyFromClass('ClientPrefs', 'framerate', 1e9) end\n"
              "  if frames == 90 then print('in the flood, frame ' .. frames) end\n"
              "end\n");
    auto play = startSong("tutorial");
    ASSERT_TRUE(play);
    const std::string refusal = "Script mods/scripts/stubborn.lua: ClientPrefs.framerate takes 60 to 240; 1000000000 is not written";
    std::vector<std::string> lines;
    bool printedInItsFrame = false;
    eachTraceOver(300, [&](const std::string& l) {
        if (l.find(refusal) != std::string::npos) lines.push_back(l);
        // The refusals of frame 90 come before the print in the same frame.
        if (l.ends_with("in the flood, frame 90")) printedInItsFrame = true;
    });
    EXPECT_TRUE(printedInItsFrame) << "a distinct line in a flood is written at once";
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(refusal)) << "first the line itself: " << lines[0];
    EXPECT_LE(lines.size(), 1u + 3u) << "then a count a second";
    uint64_t counted = 1;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto at = lines[i].find(" [repeated ");
        ASSERT_NE(at, std::string::npos) << lines[i];
        counted += std::stoull(lines[i].substr(at + 11));
    }
    EXPECT_EQ(counted, 180u * 2000) << "the counts say how often it came";
    EXPECT_FALSE(play->luaArray.empty());
}

// A script that triggers "Add Camera Zoom" hundreds of times a frame with values the event
// refuses, each with a fresh number: the log has the first few refusals whole, then a line a second.
TEST_F(HostileScriptTest, RefusalsThatDifferInTheirNumbersCostTheLogALineASecond) {
    const BudgetOnGameClock budget;
    dir.write("mods/scripts/zoom.lua",
              "local n = 0\n"
              "function onUpdate()\n"
              "  for i = 1, 300 do n = n + 1 triggerEvent('Add Camera Zoom', tostring(9 + n / 1e7), '0') end\n"
              "end\n");
    auto play = startSong("tutorial");
    ASSERT_TRUE(play);
    const std::string refusal = "The event \"Add Camera Zoom\" a script gave (in no chart): value 1 \"";
    std::vector<std::string> lines;
    const int seconds = 3;
    eachTraceOver(seconds * 60, [&](const std::string& l) {
        if (l.find(refusal) != std::string::npos) lines.push_back(l);
    });
    std::size_t bytes = 0;
    for (const std::string& l : lines) bytes += l.size() + 1;
    ASSERT_GE(lines.size(), rt::kNumberVariants + 1);
    for (std::size_t i = 0; i < rt::kNumberVariants; ++i)
        EXPECT_NE(lines[i].find("\" would take the game camera's zoom to 10.0"), std::string::npos) << "whole: " << lines[i];
    EXPECT_NE(lines.back().find(" more with other numbers; this is the last]"), std::string::npos) << lines.back();
    EXPECT_LE(lines.size(), rt::kNumberVariants + seconds + 2) << "a line a second";
    EXPECT_LE(bytes, 200u * (rt::kNumberVariants + seconds + 2));
}

// A global script failing to load with an error that holds what a terminal acts on: the alert's
// echo on standard error is one line with all of it escaped, however many lines its box has.
TEST_F(HostileScriptTest, AnAlertsEchoInTheLogIsEscapedOnOneLine) {
    dir.write("mods/scripts/terminal.lua", "error('\\27[2J\\27]0;TITLE\\7\\27[31mred \\226\\128\\174gnp.exe \\226\\129\\166x', 0)\n");
    dir.write("mods/scripts/marks.lua", "error(string.rep('\\226\\128\\143', 33333), 0)\n");
    ::testing::internal::CaptureStderr();
    auto play = startSong("tutorial");
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(play);
    for (const char* raw : {"\x1b", "\x07", "\u202e", "\u2066", "\u200f"})
        EXPECT_EQ(log.find(raw), std::string::npos) << "nothing raw: " << rt::str::escapeControls(raw);
    std::size_t echoes = 0;
    for (const std::string& line : rt::str::split(log, "\n")) {
        if (!line.starts_with("Error on .LUA script!: ")) continue;
        ++echoes;
        if (line.find("terminal.lua") != std::string::npos)
            EXPECT_NE(line.find("\\x1b[2J\\x1b]0;TITLE\\x07\\x1b[31mred \\u202egnp.exe \\u2066x"), std::string::npos) << line;
        else
            EXPECT_NE(line.find("\\u200f\\u200f\\u200f"), std::string::npos) << line.substr(0, 200);
    }
    EXPECT_EQ(echoes, 2u) << "one line an alert: " << log.substr(0, 400);
}

}  // namespace
