// Scripts reading and changing the play state by path: properties, tags, groups, arrays, class
// statics and the drawing order.
#include "tests/source/scripting/LuaLibFixture.h"

#include "engine/PxCamera.h"
#include "engine/math/PxPoint.h"
#include "engine/tweens/PxEase.h"
#include "source/play/Conductor.h"
#include "source/play/GameOverSubstate.h"

#include <gtest/gtest.h>

namespace {

using LuaLibPaths = lualibtest::LuaLibTest;

// Values cross the border in both directions: first C++ sets fields and the script reads them,
// then the script writes and C++ checks. The script's "run" takes a callback's name and its
// arguments and gives back the result; "try" gives back "ok" or the text of the error.
TEST_F(LuaLibPaths, PropertiesReadAndWriteAlongTheirPath) {
    auto lua = caller();
    play->boyfriend->x = 12;
    play->camGame->set_zoom(0.75);
    play->health = 1.5;
    struct Read {
        const char* path;
        rt::Dynamic expected;
    };
    // The last rows break at the first, a middle or the final part of the path. All of them expect
    // nil without an error, so reading is more lenient than the writing checked further down.
    const Read reads[] = {
        {"boyfriend.x", 12},    {"camGame.zoom", 0.75},   {"health", 1.5},  {"boyfriend.scale.x", 1},
        {"noSuch", nullptr},    {"noSuch.x", nullptr},   {"boyfriend..x", nullptr},
        {"boyfriend.noSuchField", nullptr},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(lua->call("run", {"getProperty", r.path}), r.expected);
    }

    // Each new value differs from the one set above, x from 12 to 300 and health from 1.5 to 0.25,
    // so a callback that did nothing could not pass.
    lua->call("run", {"setProperty", "boyfriend.x", 300});
    lua->call("run", {"setProperty", "boyfriend.scale.y", 2.5});
    lua->call("run", {"setProperty", "health", 0.25});
    EXPECT_EQ(play->boyfriend->x, 300);
    EXPECT_EQ(play->boyfriend->scale->y, 2.5);
    EXPECT_EQ(play->health, 0.25);

    // A missing field is refused loudly, a path that breaks off at nil quietly.
    EXPECT_EQ(lua->call("try", {"setProperty", "boyfriend.noSuchField", 1}).toString(), "Invalid field:noSuchField");
    EXPECT_EQ(lua->call("try", {"setProperty", "noSuchTag.x", 1}).toString(), "ok");
    // A value of the wrong kind never reaches the field.
    const std::string wrongKind = lua->call("try", {"setProperty", "boyfriend.x", "left"}).toString();
    // Only the start of the message is looked for, so the wording after it may change freely.
    EXPECT_NE(wrongKind.find("Invalid field type"), std::string::npos) << wrongKind;
    // 300 comes from the earlier write that succeeded. The refused text must not leave a converted
    // value such as 0 behind.
    EXPECT_EQ(play->boyfriend->x, 300);
    EXPECT_FALSE(lua->closed()) << "the script goes on after the error";
}

// The number of parts decides where the first name is looked up. "logo.x" finds the script sprite
// and gives 5, while a bare "logo" is asked of the play state alone and gives nil.
TEST_F(LuaLibPaths, TagsNameScriptSpritesOnlyInLongerPaths) {
    auto lua = caller();
    lua->call("run", {"makeLuaSprite", "logo", "", 5, 6});
    EXPECT_EQ(lua->call("run", {"getProperty", "logo.x"}), rt::Dynamic(5));
    EXPECT_TRUE(lua->call("run", {"getProperty", "logo"}).isNull()) << "one part is the play state's property";
    lua->call("run", {"setProperty", "logo.alpha", 0.5});
    EXPECT_EQ(sprite("logo")->alpha, 0.5);
}

TEST_F(LuaLibPaths, GroupsAndArraysByIndex) {
    auto lua = caller();
    // The receptor is held here so that the script's write is checked on the very object the index
    // names.
    const auto receptor = play->strumLineNotes->memberAt(5);
    EXPECT_EQ(lua->call("run", {"getPropertyFromGroup", "strumLineNotes", 5, "x"}), rt::Dynamic(receptor->x));
    // The field may itself be a path: index 5 picks the receptor, then "scale.x" is walked from
    // there.
    lua->call("run", {"setPropertyFromGroup", "strumLineNotes", 5, "scale.x", 3});
    EXPECT_EQ(receptor->scale->x, 3);
    // Indexes outside an engine group give nil without a message.
    for (int index : {8, -1}) EXPECT_TRUE(lua->call("run", {"getPropertyFromGroup", "strumLineNotes", index, "x"}).isNull());
    lua->call("run", {"setPropertyFromGroup", "strumLineNotes", -1, "x", 1});
    // traced counts the logged messages holding the given text. Engine groups stay silent about a
    // bad index, whereas the plain array below logs one message.
    EXPECT_EQ(traced("from group"), 0);

    // The play state's member list is an array: members[2] is the opponent's group.
    EXPECT_EQ(lua->call("run", {"getPropertyFromGroup", "members", 2, "x"}), rt::Dynamic(play->dadGroup->x));
    // Writing to an array element goes by the same steps: the index picks the object, then the
    // field is set on it.
    lua->call("run", {"setPropertyFromGroup", "members", 2, "alpha", 0.5});
    EXPECT_EQ(play->dadGroup->alpha, 0.5);
    EXPECT_TRUE(lua->call("run", {"getPropertyFromGroup", "members", 40, "x"}).isNull());
    EXPECT_EQ(traced("Object #40 from group: members doesn't exist!"), 1);

    // Arrays of arrays take a whole-number field as an index; the text "1" is a property name.
    play->singAnimations = {"singLEFT", "singDOWN"};
    // Index 1 picks the row {40, 83}. A field of 0 then gives 40 and a field of 1 gives 83.
    play->keysArray = {{37, 65}, {40, 83}};
    EXPECT_EQ(lua->call("run", {"getPropertyFromGroup", "keysArray", 1, 0}), rt::Dynamic(40));
    EXPECT_EQ(lua->call("run", {"getPropertyFromGroup", "keysArray", 1, 1}), rt::Dynamic(83));
    EXPECT_TRUE(lua->call("run", {"getPropertyFromGroup", "keysArray", 1, "1"}).isNull());
    // Positions past the end or below zero of the two-element row answer nil, as a missing
    // property does.
    EXPECT_TRUE(lua->call("run", {"getPropertyFromGroup", "keysArray", 1, 5}).isNull());
    EXPECT_TRUE(lua->call("run", {"getPropertyFromGroup", "keysArray", 1, -1}).isNull());
}

// The callback's last argument decides the member's fate: with true it is only taken out of the
// group, and without it the member is killed as well.
TEST_F(LuaLibPaths, RemovingFromAGroupKillsUnlessKeptAlive) {
    auto lua = caller();
    // The pointer is taken before the removal, because afterwards the group no longer leads to the
    // object.
    const auto last = play->strumLineNotes->memberAt(7);
    lua->call("run", {"removeFromGroup", "strumLineNotes", 7, true});
    EXPECT_EQ(play->strumLineNotes->length, 7);
    EXPECT_TRUE(last->alive && last->exists);
    const auto first = play->strumLineNotes->memberAt(0);
    lua->call("run", {"removeFromGroup", "strumLineNotes", 0});
    EXPECT_EQ(play->strumLineNotes->length, 6);
    // The removed member must leave its slot, not merely be marked dead in place.
    EXPECT_NE(play->strumLineNotes->memberAt(0), first);
    EXPECT_FALSE(first->alive);
    EXPECT_FALSE(first->exists);
    // Two removals leave six members, so 6 is the first index past the end; -1 and 1000 lie
    // further out on either side.
    for (int index : {-1, 6, 1000}) lua->call("run", {"removeFromGroup", "strumLineNotes", index});
    EXPECT_EQ(play->strumLineNotes->length, 6) << "indexes outside the group remove nothing";
}

TEST_F(LuaLibPaths, ClassStaticsByFullName) {
    auto lua = caller();
    PlayState::storyDifficulty = 2;
    EXPECT_EQ(lua->call("run", {"getPropertyFromClass", "PlayState", "storyDifficulty"}), rt::Dynamic(2));
    // The path goes on below the static: SONG is found on the class, then song is read from it.
    EXPECT_EQ(lua->call("run", {"getPropertyFromClass", "PlayState", "SONG.song"}), rt::Dynamic("Test"));
    lua->call("run", {"setPropertyFromClass", "Conductor", "songPosition", 500});
    EXPECT_EQ(Conductor::songPosition, 500);
    lua->call("run", {"setPropertyFromClass", "PlayState", "SONG.song", "Other"});
    EXPECT_EQ(PlayState::SONG.field("song"), rt::Dynamic("Other"));
    EXPECT_TRUE(lua->call("run", {"getPropertyFromClass", "NoSuchClass", "x"}).isNull());
    // Both a missing class and a missing static swallow the write, so "try" answers "ok".
    // setProperty differs here, since it raises an error for a missing field of an existing
    // object.
    EXPECT_EQ(lua->call("try", {"setPropertyFromClass", "NoSuchClass", "x", 1}).toString(), "ok");
    EXPECT_EQ(lua->call("try", {"setPropertyFromClass", "Conductor", "noSuchStatic", 1}).toString(), "ok");
}

// Position 0 is the back of the scene. The test starts with the backdrop at 0 and the girlfriend's
// group at 1, and every later number follows from the moves before it, so the steps cannot be
// reordered.
TEST_F(LuaLibPaths, DrawingOrderOfTagsAndProperties) {
    auto lua = caller();
    EXPECT_EQ(lua->call("run", {"getObjectOrder", "gfGroup"}), rt::Dynamic(1));
    lua->call("run", {"makeLuaSprite", "back", "", 0, 0});
    // Both lookups here give -1, but for different reasons. A sprite that exists and is not on
    // screen logs nothing; an unknown name logs one message.
    EXPECT_EQ(lua->call("run", {"getObjectOrder", "back"}), rt::Dynamic(-1)) << "made, not added";
    EXPECT_EQ(traced("doesn't exist"), 0);
    EXPECT_EQ(lua->call("run", {"getObjectOrder", "nope"}), rt::Dynamic(-1));
    EXPECT_EQ(traced("Object nope doesn't exist!"), 1);

    // With false the sprite takes the girlfriend's slot, 1, and pushes her group to 2.
    lua->call("run", {"addLuaSprite", "back", false});
    EXPECT_EQ(orderOf(sprite("back")), 1) << "behind the girlfriend, the opponent and the player";
    EXPECT_EQ(orderOf(play->gfGroup), 2);
    lua->call("run", {"setObjectOrder", "back", 0});
    EXPECT_EQ(orderOf(sprite("back")), 0);
    EXPECT_EQ(orderOf(backdrop), 1);
    // This puts the player's group at 0 and moves "back" from 0 to 1, which is the place the
    // refused move below has to preserve.
    lua->call("run", {"setObjectOrder", "boyfriendGroup", 0});
    EXPECT_EQ(orderOf(play->boyfriendGroup), 0);
    // The count is taken so that a move which removed the sprite and then failed to put it back,
    // or put it in twice, would show.
    const int32_t count = play->slotCount();
    lua->call("run", {"setObjectOrder", "back", -3});
    EXPECT_EQ(orderOf(sprite("back")), 1) << "a negative position is refused and the sprite keeps its place";
    EXPECT_EQ(play->slotCount(), count);

    // setObjectOrder inserts an object that is not in the scene yet. wasAdded still stays false,
    // so that flag does not tell whether a sprite is on screen.
    lua->call("run", {"makeLuaSprite", "never", "", 0, 0});
    lua->call("run", {"setObjectOrder", "never", 0});
    EXPECT_EQ(orderOf(sprite("never")), 0) << "put on screen though never added";
    EXPECT_FALSE(sprite("never")->wasAdded);
}

// These methods are called on the host object by name, without passing through the script's own
// functions, so their names and argument order are part of what is checked.
TEST_F(LuaLibPaths, TheHostsSharedLookupsAnswerByName) {
    auto lua = caller();
    const rt::Dynamic host(std::static_pointer_cast<rt::Object>(lua));
    const auto call = [&host](const char* method, std::vector<rt::Dynamic> args) {
        return rt::callMethod(host, method, args);
    };
    EXPECT_EQ(call("cameraFromString", {"HUD"}).asObject(), play->camHUD);
    // A null name falls back to the game camera instead of failing.
    EXPECT_EQ(call("cameraFromString", {rt::Dynamic()}).asObject(), play->camGame);
    // Spaces around the name are ignored, and an unknown name gets the fallback 10 rather than
    // null.
    EXPECT_EQ(call("blendModeFromString", {" add "}), rt::Dynamic(0));
    EXPECT_EQ(call("blendModeFromString", {"nothing"}), rt::Dynamic(10));
    EXPECT_EQ(call("getPxEaseByString", {"CircOut"}), rt::Dynamic(rt::staticFunction(&PxEase::circOut)));
    call("setGroupStuff", {rt::Dynamic(play->boyfriend), "scale.x", 3});
    EXPECT_EQ(call("getGroupStuff", {rt::Dynamic(play->boyfriend), "scale.x"}), rt::Dynamic(3.0));
    lua->call("run", {"makeLuaSprite", "s", "", 0, 0});
    // The lookup answers the object at the end of the path, here the sprite's scale point, so that
    // a tween can work on its fields.
    EXPECT_EQ(call("tweenShit", {"t", "s.scale"}).asObject(), sprite("s")->scale);
    call("resetSpriteTag", {"s"});
    EXPECT_FALSE(play->modchartSprites->exists("s"));
    lua->call("run", {"runTimer", "t", 1});
    call("cancelTimer", {"t"});
    EXPECT_FALSE(play->modchartTimers->exists("t"));
}

TEST_F(LuaLibPaths, WhileThePlayerIsDeadPathsStartAtTheGameOverScreen) {
    auto lua = caller();
    // The screen is put into the static instance by hand and the old instance is kept, because the
    // static outlives this test.
    auto over = std::make_shared<GameOverSubstate>(0, 0, 0, 0, "bf");
    const auto oldInstance = GameOverSubstate::instance;
    GameOverSubstate::instance = over;
    play->isDead = true;
    // The two characters get different positions, -40 and 900, so the value read tells which
    // screen the path started from.
    over->boyfriend->set_x(-40);
    play->boyfriend->x = 900;
    EXPECT_EQ(lua->call("run", {"getProperty", "boyfriend.x"}), rt::Dynamic(-40.0));
    lua->call("run", {"makeLuaSprite", "ghost", "", 0, 0});
    EXPECT_TRUE(play->modchartSprites->exists("ghost")) << "tags stay the play state's";
    lua->call("run", {"addLuaSprite", "ghost", false});
    EXPECT_EQ(over->memberAt(0), sprite("ghost")) << "just behind the dead character";
    EXPECT_EQ(over->memberAt(1), over->boyfriend);
    EXPECT_EQ(lua->call("run", {"getObjectOrder", "ghost"}), rt::Dynamic(0));
    // orderOf searches the play state, where the sprite never went, while the script's
    // getObjectOrder just above searched the game over screen.
    EXPECT_EQ(orderOf(sprite("ghost")), -1);
    lua->call("run", {"removeLuaSprite", "ghost"});
    EXPECT_NE(over->memberAt(0), sprite("ghost"));
    EXPECT_FALSE(play->modchartSprites->exists("ghost"));
    // The flag and the static are put back before the screen is destroyed, so nothing can reach a
    // destroyed screen through them. The checks above are EXPECTs, so this runs even when one
    // fails.
    play->isDead = false;
    GameOverSubstate::instance = oldInstance;
    over->destroy();
}

}  // namespace
