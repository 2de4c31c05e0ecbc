// Script sprites made, drawn, changed and removed by scripts, and the sprite operations on the
// game's own sprites.
#include "tests/source/scripting/LuaLibFixture.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "source/input/ClientPrefs.h"

#include <gtest/gtest.h>

namespace {

using LuaLibSprites = lualibtest::LuaLibTest;

// One sprite is followed through its whole life: made, added, taken off but kept, added again,
// replaced by a new one and removed. Each step relies on the state the last one left.
TEST_F(LuaLibSprites, MadeAddedRemovedAndRemadeUnderTheirTag) {
    auto lua = caller();
    // The preference is switched off first, so that finding antialiasing off on the new sprite
    // shows that it follows the setting.
    ClientPrefs::globalAntialiasing = false;
    // A point separates the parts of a property path, so a tag containing one could not be used
    // there. The sprite is stored as "mysprite".
    lua->call("run", {"makeLuaSprite", "my.sprite", "", 10, 20});
    const auto made = sprite("mysprite");
    ASSERT_TRUE(made) << "points are dropped from the tag";
    EXPECT_EQ(made->x, 10);
    EXPECT_EQ(made->y, 20);
    EXPECT_FALSE(made->antialiasing);
    lua->call("run", {"addLuaSprite", "my.sprite"});
    EXPECT_EQ(orderOf(made), -1) << "the other callbacks take the tag as it is";

    // The second add asks for the front but is ignored, because the sprite is already in the
    // scene. The count grows by one and the position stays 1.
    const int32_t before = play->slotCount();
    lua->call("run", {"addLuaSprite", "mysprite"});
    lua->call("run", {"addLuaSprite", "mysprite", true});
    EXPECT_EQ(play->slotCount(), before + 1) << "added once";
    EXPECT_EQ(orderOf(made), 1);
    EXPECT_TRUE(made->wasAdded);

    // With false the sprite leaves the screen but stays alive under its tag. Clearing wasAdded is
    // what lets the next addLuaSprite work.
    lua->call("run", {"removeLuaSprite", "mysprite", false});
    EXPECT_EQ(orderOf(made), -1);
    EXPECT_FALSE(made->wasAdded);
    EXPECT_TRUE(made->alive);
    EXPECT_EQ(sprite("mysprite"), made) << "kept under its tag";
    lua->call("run", {"addLuaSprite", "mysprite", true});
    EXPECT_EQ(orderOf(made), play->slotCount() - 1) << "in front of everything";

    // The test's own pointer keeps the old sprite within reach, so its end can be checked after
    // the tag has passed to the new one.
    lua->call("run", {"makeLuaSprite", "mysprite", "", 0, 0});
    EXPECT_EQ(orderOf(made), -1) << "a new sprite under the tag ends the old one";
    EXPECT_FALSE(made->exists);
    ASSERT_TRUE(sprite("mysprite"));
    EXPECT_NE(sprite("mysprite"), made);
    // Without the extra false the removal is final and the tag goes too.
    lua->call("run", {"removeLuaSprite", "mysprite"});
    EXPECT_FALSE(play->modchartSprites->exists("mysprite"));
}

TEST_F(LuaLibSprites, GraphicsSizesAndPixels) {
    auto lua = caller();
    lua->call("run", {"makeLuaSprite", "g", "", 0, 0});
    lua->call("run", {"makeGraphic", "g", 4, 2, "FF0000"});
    // Opaque red, 0xFFFF0000, reads as -65536 in a signed 32-bit number.
    EXPECT_EQ(lua->call("run", {"getPixelColor", "g", 1, 1}), rt::Dynamic(-65536));
    // The graphic is 4 by 2, so x = 4 and y = 2 are the first positions past its edges. Outside
    // pixels read as 0.
    for (const auto& [x, y] : {std::pair{4, 0}, std::pair{-1, 0}, std::pair{0, 2}})
        EXPECT_EQ(lua->call("run", {"getPixelColor", "g", x, y}), rt::Dynamic(0));
    EXPECT_EQ(lua->call("run", {"getPixelColor", "nope", 0, 0}), rt::Dynamic(0));

    // A width of 8 on a frame 4 wide means a scale of 2, so the height of 2 becomes 4.
    lua->call("run", {"setGraphicSize", "g", 8});
    EXPECT_DOUBLE_EQ(sprite("g")->width, 8);
    EXPECT_DOUBLE_EQ(sprite("g")->height, 4) << "a height of 0 keeps the proportions";
    // The factors apply to the frame, not to the present size: 4 * 3 = 12 and 2 * 1 = 2, although
    // the sprite measured 8 by 4 just before.
    lua->call("run", {"scaleObject", "g", 3, 1});
    EXPECT_DOUBLE_EQ(sprite("g")->width, 12);
    EXPECT_DOUBLE_EQ(sprite("g")->height, 2);
    // Sizes no bitmap can hold, and numbers beyond any whole number, are no fault of the game's.
    EXPECT_EQ(lua->call("try", {"makeGraphic", "g", 1e300, -5, "FF0000"}).toString(), "ok");
    EXPECT_EQ(lua->call("try", {"setGraphicSize", "g", -1e300, 0}).toString(), "ok");
    // "try" gives "ok" for a call that succeeds, not the colour, so this checks only that the huge
    // coordinates raise no error.
    EXPECT_EQ(lua->call("try", {"getPixelColor", "g", 1e300, -1e300}), rt::Dynamic("ok"));
    lua->call("run", {"makeGraphic", "g", 4, 2, "FF0000"});
    lua->call("run", {"setGraphicSize", "g", 4});
    // Each of the three callbacks logs one message for the unknown name, which makes the count of
    // 3 below.
    for (const char* callback : {"setGraphicSize", "scaleObject", "updateHitbox"}) lua->call("run", {callback, "nope", 1, 1});
    EXPECT_EQ(traced("Couldnt find object: nope"), 3);

    // The game's own sprites by property name.
    lua->call("run", {"scaleObject", "boyfriend", 2, 2});
    EXPECT_EQ(play->boyfriend->scale->x, 2);
    // The two axes get different factors, so swapped arguments would be noticed.
    lua->call("run", {"setScrollFactor", "dad", 0.5, 0.25});
    EXPECT_EQ(play->dad->scrollFactor->x, 0.5);
    EXPECT_EQ(play->dad->scrollFactor->y, 0.25);
}

TEST_F(LuaLibSprites, ImagesAtlasesAndAnimations) {
    auto lua = caller();
    lua->call("run", {"makeLuaSprite", "still", "chars/play", 0, 0});
    EXPECT_EQ(sprite("still")->frameWidth, 60) << "the mod image of the key";
    // A key that climbs out of the content folders still makes the sprite, but without a graphic
    // and with one logged message. Scripts can therefore go on using the tag.
    lua->call("run", {"makeLuaSprite", "escape", "../../secret", 0, 0});
    ASSERT_TRUE(sprite("escape"));
    EXPECT_FALSE(sprite("escape")->graphic);
    EXPECT_EQ(traced("Image key leaves the assets and mods folders: ../../secret"), 1);

    lua->call("run", {"makeAnimatedLuaSprite", "anim", "chars/play", 0, 0});
    const auto anim = sprite("anim");
    // Both the sprite and its frames are needed from here on, so the test stops if either is
    // missing.
    ASSERT_TRUE(anim && anim->frames);
    // No frame rate is given, so the default of 24 applies. An animation added by prefix loops by
    // default; the one added by indices below does not.
    lua->call("run", {"addAnimationByPrefix", "anim", "idle", "Play idle"});
    ASSERT_TRUE(anim->animation->get_curAnim()) << "the first animation plays at once";
    EXPECT_EQ(anim->animation->get_curAnim()->name, "idle");
    EXPECT_EQ(anim->animation->get_curAnim()->frameRate, 24);
    EXPECT_TRUE(anim->animation->get_curAnim()->looped);

    // The empty middle piece counts as frame 0 and is not skipped, so three frames result.
    lua->call("run", {"addAnimationByIndices", "anim", "hey", "Play hey", "1,,0"});
    const auto hey = anim->animation->getByName("hey");
    ASSERT_TRUE(hey);
    EXPECT_EQ(hey->get_numFrames(), 3) << "indices 1, 0, 0: a piece with no number is 0";
    EXPECT_FALSE(hey->looped);
    EXPECT_EQ(hey->frameRate, 24);
    EXPECT_EQ(anim->animation->get_curAnim()->name, "idle") << "a later animation waits to be played";
    lua->call("run", {"objectPlayAnimation", "anim", "hey", true});
    EXPECT_EQ(anim->animation->get_curAnim()->name, "hey");
}

TEST_F(LuaLibSprites, CamerasBlendModesCentringAndCollisions) {
    auto lua = caller();
    lua->call("run", {"makeLuaSprite", "g", "", 0, 50});
    lua->call("run", {"makeGraphic", "g", 100, 10, "FFFFFF"});
    struct Cam {
        const char* name;
        PxCameraPtr camera;
    };
    // Letter case is ignored and both the short and the long camera names work. Spaces are not
    // trimmed, so "hud " is unknown and falls back to the game camera, unlike blend modes, whose
    // names are trimmed.
    for (const Cam& c : {Cam{"HUD", play->camHUD}, Cam{"camOther", play->camOther}, Cam{"hud ", play->camGame},
                         Cam{"", play->camGame}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lua->call("run", {"setObjectCamera", "g", c.name}), rt::Dynamic(true));
        // The new camera must replace the old one; a list that grew with each call would draw the
        // sprite several times. The size is asserted before the first element is read.
        ASSERT_EQ(sprite("g")->get_cameras()->size(), 1u);
        EXPECT_EQ(sprite("g")->get_cameras()->front(), c.camera);
    }
    EXPECT_EQ(lua->call("run", {"setObjectCamera", "nope", "hud"}), rt::Dynamic(false));

    EXPECT_EQ(lua->call("run", {"setBlendMode", "g", " Multiply "}), rt::Dynamic(true));
    EXPECT_EQ(sprite("g")->blend, platform::BlendMode::MULTIPLY);
    lua->call("run", {"setBlendMode", "g", "sparkle"});
    EXPECT_EQ(sprite("g")->blend, platform::BlendMode::NORMAL);
    EXPECT_EQ(lua->call("run", {"setBlendMode", "nope"}), rt::Dynamic(false));

    // Only x moves, to (1280 - 100) / 2 = 590, and y keeps its 50. Without an axis the next call
    // centres y as well, at (720 - 10) / 2 = 355.
    lua->call("run", {"screenCenter", "g", "X"});
    EXPECT_DOUBLE_EQ(sprite("g")->x, (1280 - 100) / 2.0);
    EXPECT_DOUBLE_EQ(sprite("g")->y, 50);
    lua->call("run", {"screenCenter", "g"});
    EXPECT_DOUBLE_EQ(sprite("g")->y, (720 - 10) / 2.0);
    lua->call("run", {"screenCenter", "nope"});
    // The three messages come from setObjectCamera, setBlendMode and screenCenter, each called
    // once with the unknown name.
    EXPECT_EQ(traced("Object nope doesn't exist!"), 3);

    lua->call("run", {"makeLuaSprite", "h", "", 0, 0});
    // This sprite covers the whole screen, so the two surely overlap and the false below is not
    // owed to distance.
    lua->call("run", {"makeGraphic", "h", 1280, 720, "FFFFFF"});
    EXPECT_EQ(lua->call("run", {"isColliding", "g", "h"}), rt::Dynamic(false)) << "still objects have nothing to separate";
    EXPECT_EQ(lua->call("run", {"isColliding", "g", "nope"}), rt::Dynamic(false));
}

// The old names log a warning and then do their work. Unlike the newer callbacks they look only
// among script sprites, so the game's own "boyfriend" counts as unknown here.
TEST_F(LuaLibSprites, DeprecatedNamesWarnThenActOnSpriteTags) {
    auto lua = caller();
    lua->call("run", {"makeLuaSprite", "old", "", 0, 0});
    lua->call("run", {"luaSpriteMakeGraphic", "old", 2, 2, "00FF00"});
    EXPECT_EQ(traced("luaSpriteMakeGraphic is deprecated! Use makeGraphic instead"), 1);
    EXPECT_EQ(sprite("old")->frameWidth, 2);
    lua->call("run", {"setPropertyLuaSprite", "old", "scale.x", 4});
    EXPECT_EQ(lua->call("run", {"getPropertyLuaSprite", "old", "scale.x"}), rt::Dynamic(4));
    EXPECT_EQ(lua->call("run", {"setLuaSpriteCamera", "old", "other"}), rt::Dynamic(true));
    EXPECT_EQ(sprite("old")->get_cameras()->front(), play->camOther);
    EXPECT_EQ(lua->call("run", {"setLuaSpriteCamera", "boyfriend", "other"}), rt::Dynamic(false)) << "tags only";
    lua->call("run", {"setPropertyLuaSprite", "nope", "x", 1});
    // The camera call and the property write each log their own unknown tag once.
    EXPECT_EQ(traced("Lua sprite with tag: boyfriend doesn't exist!"), 1);
    EXPECT_EQ(traced("Lua sprite with tag: nope doesn't exist!"), 1);

    // The flag is a global of the script. Turning it off silences the warning only, and the scale
    // is still applied.
    lua->set("luaDeprecatedWarnings", false);
    lua->call("run", {"scaleLuaSprite", "old", 2, 2});
    EXPECT_EQ(traced("scaleLuaSprite is deprecated!"), 0);
    EXPECT_EQ(sprite("old")->scale->x, 2);
}

}  // namespace
