// A mod script working the library during a running song of the default content: its sprite goes
// behind the characters the set-up built, its tween and timer run on the game's own clock.
#include "tests/source/play/PlaySceneFixture.h"

#include "engine/PxCamera.h"
#include "source/play/Boyfriend.h"
#include "source/scripting/KelvorLua.h"
#include "source/scripting/ModchartSprite.h"

#include <gtest/gtest.h>

namespace {

using LuaLibSong = playscene::PlaySceneFixture;

TEST_F(LuaLibSong, AModScriptMakesTweensAndTimesThingsDuringTheSong) {
    // The script has to be on disk before the scene is built below. In it, slid keeps its true
    // once set, so a later tween cannot clear it; behind compares the drawing positions inside
    // Lua, and got lets the test read a global by name.
    dir.write("mods/scripts/show.lua", R"(
        ticks, slid = 0, false
        function onCreatePost()
            makeLuaSprite('box', '', 0, 0)
            makeGraphic('box', 10, 10, 'FF0000')
            addLuaSprite('box', false)
            setObjectCamera('box', 'hud')
            doTweenX('slide', 'box', 300, 0.5, 'linear')
            runTimer('tick', 0.25, 2)
            setProperty('boyfriend.alpha', 0.5)
        end
        function onTimerCompleted(tag, loops, left) ticks = ticks + 1 end
        function onTweenCompleted(tag) slid = slid or tag == 'slide' end
        function behind() return getObjectOrder('box') < getObjectOrder('gfGroup') end
        function got(name) return _G[name] end
    )");
    auto p = play(playscene::simpleChart());
    ASSERT_TRUE(p);
    run(100);
    ASSERT_EQ(p->luaArray.size(), 1u);
    const auto lua = p->luaArray.front();
    const rt::Dynamic box = p->modchartSprites->get("box");
    // An ASSERT is used because the lines after it go through the sprite.
    ASSERT_TRUE(box.isObject());
    const auto sprite = box.asObject<ModchartSprite>();
    EXPECT_TRUE(sprite->wasAdded);
    EXPECT_EQ(lua->call("behind"), rt::Dynamic(true)) << "drawn behind the characters, over the stage";
    EXPECT_EQ(sprite->get_cameras()->front(), p->camHUD);
    EXPECT_DOUBLE_EQ(p->boyfriend->alpha, 0.5);

    // The tween lasts 0.5 seconds and the timer fires twice, 0.25 seconds apart, so both end well
    // within this stretch.
    run(1000);
    EXPECT_DOUBLE_EQ(sprite->x, 300);
    EXPECT_EQ(lua->call("got", {"slid"}), rt::Dynamic(true));
    EXPECT_EQ(lua->call("got", {"ticks"}), rt::Dynamic(2));
    // Finished tweens and timers take their tags out of the maps, which frees the names for
    // another use.
    EXPECT_FALSE(p->modchartTweens->exists("slide"));
    EXPECT_FALSE(p->modchartTimers->exists("tick"));
}

}  // namespace
