// Tagged tweens and timers started by scripts, on the tween and timer managers the test drives.
#include "tests/source/scripting/LuaLibFixture.h"

#include "engine/math/PxPoint.h"
#include "engine/tweens/PxEase.h"

#include <gtest/gtest.h>

namespace {

// Each test starts work through the script's run, which calls a global by name, moves time with
// the fixture's own run(seconds), then compares positions, the play state's tag maps and the hooks
// the script noted.
struct LuaLibTweens : lualibtest::LuaLibTest {
    // A script that runs callbacks and records every completion hook it receives.
    std::shared_ptr<KelvorLua> recorder(const std::string& name = "recorder") {
        // completed joins the noted hooks with commas and empties the list, so each read covers
        // only what fired since the last one. A timer hook is noted as tag:loops:left, such as
        // t:3:2 after the first of three loops.
        return script(name, R"(
            function onCreate() luaDebugMode = true end
            done = {}
            function onTweenCompleted(tag) done[#done + 1] = tag end
            function onTimerCompleted(tag, loops, left) done[#done + 1] = tag .. ':' .. loops .. ':' .. left end
            function completed() local s = table.concat(done, ',') done = {} return s end
            function run(name, a, b, c, d, e) return _G[name](a, b, c, d, e) end
        )");
    }
};

TEST_F(LuaLibTweens, PropertyTweensFinishWithTheirHookAndFreeTheirTag) {
    auto lua = recorder();
    play->boyfriend->x = 100;
    lua->call("run", {"doTweenX", "move", "boyfriend", 500, 1, "linear"});
    ASSERT_TRUE(play->modchartTweens->exists("move"));
    // Half of a one-second linear tween from 100 to 500: 100 + 400 * 0.5 = 300, with the hook
    // still unsent.
    run(0.5);
    EXPECT_NEAR(play->boyfriend->x, 300, 1e-6);
    EXPECT_EQ(lua->call("completed").toString(), "");
    // 1.1 s in all oversteps the end; the value must land on 500 exactly, not run on to 540.
    run(0.6);
    EXPECT_DOUBLE_EQ(play->boyfriend->x, 500);
    EXPECT_EQ(lua->call("completed").toString(), "move");
    EXPECT_FALSE(play->modchartTweens->exists("move"));

    // Eases by name, spaces in the path, and the zoom of a camera reached by path.
    play->boyfriend->y = 0;
    lua->call("run", {"doTweenY", "ease", "boyfriend", 100, 1, " QuadOut "});
    // No ease is passed here or for the zoom, and the halfway values expected are plain midpoints:
    // 1 to 2 gives 1.5, 1 to 0.5 gives 0.75.
    lua->call("run", {"doTweenX", "scale", "boyfriend . scale", 2, 1});
    lua->call("run", {"doTweenZoom", "zoom", "camHUD", 0.5, 1});
    run(0.5);
    EXPECT_NEAR(play->boyfriend->y, 100 * PxEase::quadOut(0.5), 0.5);
    EXPECT_NEAR(play->boyfriend->scale->x, 1.5, 1e-6);
    EXPECT_NEAR(play->camHUD->zoom, 0.75, 1e-6);
    run(0.6);
    // All three end within the same run, so this also pins the order of the hooks to the order of
    // starting.
    EXPECT_EQ(lua->call("completed").toString(), "ease,scale,zoom");
}

TEST_F(LuaLibTweens, ATagInUseIsCancelledWhereItStandsAndCancelTweenSendsNoHook) {
    auto lua = recorder();
    play->boyfriend->x = 0;
    play->dad->x = 0;
    lua->call("run", {"doTweenX", "t", "boyfriend", 100, 1});
    run(0.5);
    lua->call("run", {"doTweenX", "t", "dad", 100, 1});
    // Long enough for the first tween to have finished too, had it lived: boyfriend staying at 50
    // and a single t in the list show that the replaced tween neither moves nor reports.
    run(1.1);
    EXPECT_NEAR(play->boyfriend->x, 50, 1e-6) << "the replaced tween stopped where it stood";
    EXPECT_DOUBLE_EQ(play->dad->x, 100);
    EXPECT_EQ(lua->call("completed").toString(), "t");

    lua->call("run", {"doTweenAlpha", "fade", "dad", 0, 1});
    run(0.5);
    lua->call("run", {"cancelTween", "fade"});
    lua->call("run", {"cancelTween", "unknown"});
    run(1);
    EXPECT_NEAR(play->dad->alpha, 0.5, 1e-6);
    EXPECT_EQ(lua->call("completed").toString(), "");
    EXPECT_FALSE(play->modchartTweens->exists("fade"));
}

TEST_F(LuaLibTweens, TargetsThatCannotBeTweenedAreReportedNotStarted) {
    auto lua = recorder();
    // curSong is text: the engine could not read a start number from it on the tween's first step.
    for (const char* path : {"nope", "boyfriend.nope", "curSong"}) {
        SCOPED_TRACE(path);
        lua->call("run", {"doTweenX", "bad", path, 1, 1});
        EXPECT_EQ(traced(std::string("Couldnt find object: ") + path), 1);
        EXPECT_FALSE(play->modchartTweens->exists("bad"));
    }
    // Longer than the refused tweens' one second, so one that had started unnoticed would show up
    // as a hook.
    run(1.1);
    EXPECT_EQ(lua->call("completed").toString(), "");
}

TEST_F(LuaLibTweens, ColourTweensGoTowardTheColourTextAndTextTagsWin) {
    auto lua = recorder();
    play->boyfriend->set_color(0xFFFFFF);
    lua->call("run", {"doTweenColor", "red", "boyfriend", "FF0000", 1});
    run(1.1);
    EXPECT_EQ(play->boyfriend->color & 0xFFFFFF, 0xFF0000);
    EXPECT_DOUBLE_EQ(play->boyfriend->alpha, 1);
    EXPECT_EQ(lua->call("completed").toString(), "red");

    lua->call("run", {"doTweenColor", "clear", "boyfriend", "0x0000FF", 1});
    run(1.1);
    EXPECT_EQ(play->boyfriend->color & 0xFFFFFF, 0x0000FF);
    EXPECT_DOUBLE_EQ(play->boyfriend->alpha, 0) << "0x keeps the text's own alpha, here none";

    // A tag held by a sprite and a text names the text for tweens.
    lua->call("run", {"makeLuaSprite", "both", "", 0, 0});
    lua->call("run", {"makeLuaText", "both", "hi", 100, 0, 0});
    lua->call("run", {"doTweenX", "which", "both", 40, 1});
    run(1.1);
    EXPECT_DOUBLE_EQ(sprite("both")->x, 0);
    EXPECT_DOUBLE_EQ(play->modchartTexts->get("both").field("x").toNumber(), 40);
}

TEST_F(LuaLibTweens, ReceptorTweensClampAndWrapTheirIndex) {
    auto lua = recorder();
    lua->call("run", {"noteTweenAlpha", "a", -2, 0, 1});
    // Index 9 wraps to member 1, while -2 above is clamped to 0 rather than wrapped; 4 is in range
    // and used as it is.
    lua->call("run", {"noteTweenX", "x", 9, 777, 1});
    lua->call("run", {"noteTweenAngle", "r", 4, 90, 1});
    run(1.1);
    EXPECT_DOUBLE_EQ(play->strumLineNotes->memberAt(0)->alpha, 0);
    EXPECT_DOUBLE_EQ(play->strumLineNotes->memberAt(1)->x, 777);
    EXPECT_DOUBLE_EQ(play->strumLineNotes->memberAt(4)->angle, 90) << "the player's first receptor";
    EXPECT_EQ(lua->call("completed").toString(), "a,x,r");

    play->strumLineNotes->clear();
    lua->call("run", {"noteTweenY", "none", 3, 1, 1});  // no receptors yet: nothing to wrap onto
    EXPECT_FALSE(play->modchartTweens->exists("none"));
}

TEST_F(LuaLibTweens, TimersReportEveryLoopAndCancelByTag) {
    auto lua = recorder();
    const double kStep = 0.125;  // exact in binary: loops end on the step they are due
    lua->call("run", {"runTimer", "t", 0.5, 3});
    std::vector<std::string> hooks;
    for (int i = 0; i < 3; ++i) {
        // Four steps of 0.125 make one 0.5 s loop, and reading the list after each round ties
        // every hook to its own loop.
        run(0.5, kStep);
        hooks.push_back(lua->call("completed").toString());
    }
    EXPECT_EQ(hooks, (std::vector<std::string>{"t:3:2", "t:3:1", "t:3:0"}));
    EXPECT_FALSE(play->modchartTimers->exists("t"));

    lua->call("run", {"runTimer", "c", 0.5, 3});
    run(0.5, kStep);
    lua->call("run", {"cancelTimer", "c"});
    // Time enough for the two loops left; only the hook from before the cancel may be there.
    run(2, kStep);
    EXPECT_EQ(lua->call("completed").toString(), "c:3:2");

    lua->call("run", {"runTimer", "default"});  // one second, one loop
    // Seven steps stop one short of the full second; the eighth below must fire the hook.
    run(0.875, kStep);
    EXPECT_EQ(lua->call("completed").toString(), "");
    run(0.125, kStep);
    EXPECT_EQ(lua->call("completed").toString(), "default:1:0");
}

TEST_F(LuaLibTweens, CompletionsReachEveryRunningScriptAndSkipClosedOnes) {
    auto starter = recorder("starter");
    auto other = recorder("other");
    starter->call("run", {"doTweenX", "shared", "boyfriend", 10, 0.5});
    starter->call("run", {"runTimer", "shared", 0.5});
    starter->stop();
    // Relies on starter, made first, being the first entry of the array. The tween and timer it
    // began run on in the play state and report to other.
    play->luaArray.erase(play->luaArray.begin());
    run(0.6);
    EXPECT_EQ(other->call("completed").toString(), "shared,shared:1:0") << "a tween and a timer may share a tag";
    EXPECT_EQ(starter->call("completed"), rt::Dynamic(KelvorLua::Function_Continue));

    // With the play state gone the handlers have nowhere to report, and do nothing.
    other->call("run", {"runTimer", "late", 0.5});
    // Only the global pointer is cleared; play still holds the object, and the pointer goes back
    // before the script is read.
    PlayState::instance = nullptr;
    run(0.6);
    PlayState::instance = play.get();
    EXPECT_EQ(other->call("completed").toString(), "");
}

}  // namespace
