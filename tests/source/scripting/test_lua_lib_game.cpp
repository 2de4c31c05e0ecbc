// Game control from scripts: score and rating, characters, cameras, random numbers, other
// scripts, closing, messages, dialogues, videos and leaving the song.
#include "tests/source/scripting/LuaLibFixture.h"

#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "source/screens/CustomFadeTransition.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Calls game-control functions from Lua and checks their effect on the PlayState, its characters
// and cameras, and the list of running scripts. Most tests go through one calling host made in
// SetUp: its run function takes the name of a callback and its arguments, get reads a global, and
// try gives back the error text. Tests add further scripts when a hook has to answer or when a
// script acts on itself. Hooks can change the outcome, so the order in which scripts are added and
// removed matters, and static flags are set by hand before they are checked.
struct LuaLibGame : lualibtest::LuaLibTest {
    std::shared_ptr<KelvorLua> lua;
    void SetUp() override {
        LuaLibTest::SetUp();
        lua = caller();
    }
    // Gives an empty string when there is no animation controller, no current animation or no
    // name, so comparisons need no null checks.
    std::string animOf(const std::shared_ptr<Character>& c) const {
        const auto cur = c->animation ? c->animation->get_curAnim() : nullptr;
        return cur ? cur->name.value_or("") : "";
    }
};

TEST_F(LuaLibGame, EveryCallbackOfTheLibraryIsAScriptFunction) {
    // The library's whole catalogue, texts and sounds included, in registration order.
    const char* const names[] = {
        "addLuaScript", "getProperty", "setProperty", "getPropertyFromGroup", "setPropertyFromGroup",
        "removeFromGroup", "getPropertyFromClass", "setPropertyFromClass", "getObjectOrder", "setObjectOrder",
        "doTweenX", "doTweenY", "doTweenAngle", "doTweenAlpha", "doTweenZoom", "doTweenColor", "noteTweenX",
        "noteTweenY", "mouseClicked", "mousePressed", "mouseReleased", "noteTweenAngle", "noteTweenAlpha",
        "cancelTween", "runTimer", "cancelTimer", "addScore", "addMisses", "addHits", "setScore", "setMisses",
        "setHits", "setHealth", "addHealth", "getHealth", "getColorFromHex", "keyJustPressed", "keyPressed",
        "keyReleased", "addCharacterToList", "precacheImage", "precacheSound", "triggerEvent", "startCountdown",
        "endSong", "restartSong", "exitSong", "getSongPosition", "getCharacterX", "setCharacterX", "getCharacterY",
        "setCharacterY", "cameraSetTarget", "cameraShake", "cameraFlash", "cameraFade", "setRatingPercent",
        "setRatingName", "setRatingFC", "getMouseX", "getMouseY", "characterPlayAnim", "characterDance",
        "makeLuaSprite", "makeAnimatedLuaSprite", "makeGraphic", "addAnimationByPrefix", "addAnimationByIndices",
        "objectPlayAnimation", "setScrollFactor", "addLuaSprite", "setGraphicSize", "scaleObject", "updateHitbox",
        "updateHitboxFromGroup", "removeLuaSprite", "setObjectCamera", "setBlendMode", "screenCenter", "isColliding",
        "getPixelColor", "getRandomInt", "getRandomFloat", "getRandomBool", "startDialogue", "startVideo",
        "playMusic", "playSound", "stopSound", "pauseSound", "resumeSound", "soundFadeIn", "soundFadeOut",
        "soundFadeCancel", "getSoundVolume", "setSoundVolume", "getSoundTime", "setSoundTime", "debugPrint", "close",
        "changePresence", "makeLuaText", "setTextString", "setTextSize", "setTextWidth", "setTextBorder",
        "setTextColor", "setTextFont", "setTextItalic", "setTextAlignment", "getTextString", "getTextSize",
        "getTextFont", "getTextWidth", "addLuaText", "removeLuaText", "luaSpriteMakeGraphic",
        "luaSpriteAddAnimationByPrefix", "luaSpriteAddAnimationByIndices", "luaSpritePlayAnimation",
        "setLuaSpriteCamera", "setLuaSpriteScrollFactor", "scaleLuaSprite", "getPropertyLuaSprite",
        "setPropertyLuaSprite", "musicFadeIn", "musicFadeOut"};
    // Guards the list itself: a name dropped or added by accident changes the count, which the
    // script check below could not notice.
    EXPECT_EQ(std::size(names), 127u);
    // Returns the names that are not functions, joined by spaces, so a failure shows which are
    // absent. An empty string means they are all there.
    auto catalogue = script("catalogue", R"(
        function missing(list)
            local out = {}
            for _, name in ipairs(list) do if type(_G[name]) ~= 'function' then out[#out + 1] = name end end
            return table.concat(out, ' ')
        end
    )");
    const rt::Array list = rt::makeArray();
    for (const char* name : names) list->push_back(name);
    EXPECT_EQ(catalogue->call("missing", {list}), rt::Dynamic(""));
}

TEST_F(LuaLibGame, ScoreCountsAndHealthRecalculateTheRatingUnlessAScriptStopsIt) {
    // Starts away from 0, so that the 0 below can only come from the call.
    play->songScore = 50;
    lua->call("run", {"setScore"});
    EXPECT_EQ(play->songScore, 0) << "no argument sets 0";
    EXPECT_EQ(lua->call("get", {"score"}), rt::Dynamic(0));
    lua->call("run", {"addScore", -100});
    lua->call("run", {"addMisses", 12});
    lua->call("run", {"addHits", 2});
    // setHits replaces the 2 just added, so the total is 7 and not 9.
    lua->call("run", {"setHits", 7});
    EXPECT_EQ(play->songScore, -100);
    EXPECT_EQ(play->songMisses, 12);
    EXPECT_EQ(play->songHits, 7);
    EXPECT_EQ(lua->call("get", {"score"}), rt::Dynamic(-100)) << "the recalculation publishes the counts";
    EXPECT_EQ(play->ratingFC, std::optional<std::string>("Clear"));

    lua->call("run", {"setHealth", 5});
    // 5 minus 0.5 gives 4.5.
    lua->call("run", {"addHealth", -0.5});
    EXPECT_EQ(play->health, 4.5) << "no clamping here";
    EXPECT_EQ(lua->call("run", {"getHealth"}), rt::Dynamic(4.5));

    // The three rating setters write their fields directly. The values last until the next
    // recalculation, which addScore sets off below.
    lua->call("run", {"setRatingName", "Mine"});
    lua->call("run", {"setRatingPercent", 0.5});
    lua->call("run", {"setRatingFC", "X"});
    EXPECT_EQ(play->ratingName, "Mine");
    EXPECT_EQ(play->ratingPercent, 0.5);
    lua->call("run", {"addScore", 1});
    EXPECT_EQ(play->ratingName, "?") << "recalculated";

    // From here on the hook answers each recalculation, so the name set next survives addScore.
    script("keeper", "function onRecalculateRating() return Function_Stop end");
    lua->call("run", {"setRatingName", "Mine"});
    lua->call("run", {"addScore", 1});
    EXPECT_EQ(play->ratingName, "Mine") << "a script that answers Function_Stop keeps its own rating";
    // The hook stops the rating but not the count: -100 plus the two single points is -98.
    EXPECT_EQ(play->songScore, -98);
}

TEST_F(LuaLibGame, ColourTextAndInputWithoutDevices) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Results are signed 32-bit colours. FFFFFF becomes opaque 0xFFFFFFFF, which is -1, and FF0000
    // becomes 0xFFFF0000, which is -65536. 0xFF is taken as it stands, without added alpha, and
    // unreadable text gives 255.
    for (const Case& c : {Case{"FFFFFF", -1}, Case{"0xFF", 255}, Case{"zz", 255}, Case{"FF0000", -65536}})
        EXPECT_EQ(lua->call("run", {"getColorFromHex", c.text}), rt::Dynamic(c.value)) << c.text;
    // Each callback gets key names and button names alike, in either case. A name that does not
    // suit the callback must answer false and not raise an error.
    for (const char* callback : {"keyPressed", "keyJustPressed", "keyReleased", "mouseClicked", "mousePressed"})
        for (const char* name : {"LEFT", "left", "space", "middle"})
            EXPECT_EQ(lua->call("run", {callback, name}), rt::Dynamic(false)) << callback << " " << name;
}

TEST_F(LuaLibGame, CharactersBySelector) {
    // The capitals show that the case of a selector does not matter here, unlike for
    // cameraSetTarget.
    EXPECT_EQ(lua->call("run", {"getCharacterX", "OPPONENT"}), rt::Dynamic(100.0));
    EXPECT_EQ(lua->call("run", {"getCharacterY", "girlfriend"}), rt::Dynamic(130.0));
    const double dadY = play->dad->y;
    // The group goes from 100 to 140, and its member moves by the same 40.
    lua->call("run", {"setCharacterY", "dad", 140});
    EXPECT_EQ(play->dadGroup->y, 140);
    EXPECT_EQ(play->dad->y, dadY + 40) << "the group moves its members";
    // An unknown selector falls back to the player's group.
    lua->call("run", {"setCharacterX", "nobody", 10});
    EXPECT_EQ(play->boyfriendGroup->x, 10);

    lua->call("run", {"characterPlayAnim", "dad", "hey", true});
    EXPECT_EQ(animOf(play->dad), "hey");
    // An animation the character does not have leaves the current one playing.
    lua->call("run", {"characterPlayAnim", "dad", "noSuchAnim"});
    EXPECT_EQ(animOf(play->dad), "hey");
    // Puts the player in another animation first, so that the return to idle shows who danced.
    play->boyfriend->playAnim("hey");
    lua->call("run", {"characterDance", "opponent"});
    EXPECT_EQ(animOf(play->boyfriend), "idle") << "opponent names the player here";
    EXPECT_EQ(animOf(play->dad), "hey");

    play->gf.reset();
    lua->call("run", {"characterDance", "gf"});  // no girlfriend: nothing happens
    // The character and its group can be absent separately. Without the group there is no position
    // to read, and the answer is 0.
    play->gfGroup.reset();
    EXPECT_EQ(lua->call("run", {"getCharacterX", "gf"}), rt::Dynamic(0.0));
}

TEST_F(LuaLibGame, CamerasShakeFlashAndFade) {
    // The arguments are the camera, the strength and the seconds.
    lua->call("run", {"cameraShake", "hud", 0.05, 1});
    EXPECT_DOUBLE_EQ(play->camHUD->_fxShakeIntensity, 0.05);
    EXPECT_DOUBLE_EQ(play->camHUD->_fxShakeDuration, 1);
    // Six digits give an opaque colour, so FF0000 is stored as 0xFFFF0000.
    lua->call("run", {"cameraFlash", "other", "FF0000", 0.5, true});
    EXPECT_EQ(play->camOther->_fxFlashColor, 0xFFFF0000u);
    // An empty camera name means the game camera. The 0x form keeps its own alpha of 0x80, and the
    // last argument of false leaves the fade-in flag off.
    lua->call("run", {"cameraFade", "", "0x80000000", 2, false});
    EXPECT_EQ(play->camGame->_fxFadeColor, 0x80000000u);
    EXPECT_DOUBLE_EQ(play->camGame->_fxFadeDuration, 2);
    EXPECT_FALSE(play->camGame->_fxFadeIn);

    // cameraSetTarget moves this point, so the test supplies one before the first call.
    play->camFollow = std::make_shared<PxPoint>();
    lua->call("run", {"cameraSetTarget", "dad"});
    const double atDad = play->camFollow->x;
    lua->call("run", {"cameraSetTarget", "Dad"});
    EXPECT_NE(play->camFollow->x, atDad) << "only the exact text aims at the opponent";
}

TEST_F(LuaLibGame, RandomNumbersHonourExclusionsAndEndWhenNoneIsLeft) {
    std::set<int32_t> seen;
    // With two values left, a fair pick would miss one of them in 100 draws with a chance of 2 in
    // 2 to the 100th, so the set is sure to hold both.
    for (int i = 0; i < 100; ++i) seen.insert(lua->call("run", {"getRandomInt", 1, 3, "2"}).asInt());
    EXPECT_EQ(seen, (std::set<int32_t>{1, 3}));
    // The space after the comma must not stop the 2 from being excluded; 3 is the one value left.
    EXPECT_EQ(lua->call("run", {"getRandomInt", 1, 3, "1, 2"}), rt::Dynamic(3));
    // The list covers the whole range from 0 to 1. Drawing again until a value fits would never
    // end, so the call must raise an error, which try returns as text.
    const std::string none = lua->call("try", {"getRandomInt", 0, 1, "0,1"}).toString();
    EXPECT_NE(none.find("exclusion list leaves no value"), std::string::npos) << none;
    // 0 and 100 are the ends of the percentage, where the answer is certain whatever number is
    // drawn.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(lua->call("run", {"getRandomBool", 0}), rt::Dynamic(false));
        EXPECT_EQ(lua->call("run", {"getRandomBool", 100}), rt::Dynamic(true));
        const double f = lua->call("run", {"getRandomFloat", 2, 3}).toNumber();
        EXPECT_TRUE(f >= 2 && f <= 3) << f;
    }
}

TEST_F(LuaLibGame, OtherScriptsStartOnceUnlessAskedAndCloseQueuesItsOwnHost) {
    dir.write("mods/scripts/extra.lua", "started = (started or 0) + 1");
    // Both folders hold the script, so the name of the started host shows which one was looked in
    // first.
    dir.write("assets/scripts/extra.lua", "fromAssets = true");
    // The calling host is already in the list, so the checks count from this size and not from
    // zero.
    const size_t hosts = play->luaArray.size();
    lua->call("run", {"addLuaScript", "scripts/extra"});
    ASSERT_EQ(play->luaArray.size(), hosts + 1);
    EXPECT_EQ(play->luaArray.back()->scriptName, "mods/scripts/extra.lua") << "the mod file first";
    lua->call("run", {"addLuaScript", "scripts/extra"});
    EXPECT_EQ(play->luaArray.size(), hosts + 1);
    EXPECT_EQ(traced("The script \"mods/scripts/extra.lua\" is already running!"), 1);
    // The third argument skips the check for a running copy, so a second host of the same file
    // starts.
    lua->call("run", {"addLuaScript", "scripts/extra", true});
    EXPECT_EQ(play->luaArray.size(), hosts + 2);
    // The name is given without its extension, so 'scripts/extra.lua' is not found although
    // extra.lua exists. The others climb out of the folder, are absolute or do not exist. Each of
    // the four leaves one message, counted below.
    for (const char* path : {"scripts/extra.lua", "../outside", "/etc/passwd", "scripts/missing"}) {
        SCOPED_TRACE(path);
        lua->call("run", {"addLuaScript", path});
        EXPECT_EQ(play->luaArray.size(), hosts + 2);
    }
    EXPECT_EQ(traced("Script doesn't exist!"), 4);

    // Debug mode is switched on so that the stopping message is shown. The second close must
    // neither queue the host again nor repeat the message.
    auto leaving = script("leaving", "function onCreate() luaDebugMode = true end function bye() close(true) close(true) end");
    leaving->call("bye");
    EXPECT_EQ(traced("Stopping lua script: mods/scripts/leaving.lua"), 1);
    ASSERT_EQ(play->closeLuas.size(), 1u);
    EXPECT_EQ(play->closeLuas.front(), leaving) << "the host whose script called close";
    EXPECT_TRUE(leaving->gonnaClose);
    EXPECT_FALSE(lua->gonnaClose);
}

TEST_F(LuaLibGame, DebugPrintShowsAlwaysAndFilteredMessagesOnlyInDebugMode) {
    // debugPrint joins its arguments without separators and nil adds nothing, which gives a3true.
    auto quiet = script("quiet", "function say() debugPrint('a', nil, 3, true) startVideo('nope') end");
    quiet->call("say");
    EXPECT_EQ(traced("a3true"), 1);
    EXPECT_EQ(traced("Video file not found: nope"), 0) << "the script's debug mode is off";
    // The calling host does show the message, so the silence above came from the quiet script's
    // own setting.
    lua->call("run", {"startVideo", "../../escape"});
    EXPECT_EQ(traced("Video file not found: ../../escape"), 1);
}

TEST_F(LuaLibGame, AMissingDialogueStartsTheCountdownUnlessAScriptStopsIt) {
    // Answers the hook that is asked before the countdown, which a failed startDialogue falls back
    // to.
    script("holder", "function onStartCountdown() return Function_Stop end");
    lua->call("run", {"startDialogue", "nope"});
    EXPECT_EQ(traced("Trying to load dialogue: "), 1);
    EXPECT_EQ(traced("Dialogue file not found"), 1);
    EXPECT_FALSE(play->startedCountdown) << "stopped by the hook";
    lua->call("run", {"startDialogue", "../../../outside"});
    EXPECT_EQ(traced("Dialogue file not found"), 2) << "a name that leaves the data folder is not looked for";
    // Takes out the holder, which comes second after the calling host, so that nothing stops the
    // countdown any more.
    play->luaArray.erase(play->luaArray.begin() + 1);
    lua->call("run", {"startCountdown", "ignored"});
    EXPECT_TRUE(play->startedCountdown);
}

TEST_F(LuaLibGame, LeavingTheSongSkipsTheFadesWhenAskedAndClearsTheEditorFlags) {
    // The flags are static and outlive a test, so each gets a known value here, opposite to the
    // expected one where a change is checked.
    PlayState::chartingMode = true;
    PlayState::changedDifficulty = true;
    PxTransitionableState::skipNextTransIn = false;
    PxTransitionableState::skipNextTransOut = false;
    CustomFadeTransition::nextCamera = play->camHUD;
    lua->call("run", {"exitSong", true});
    EXPECT_FALSE(PxTransitionableState::skipNextTransIn) << "taken by the switch, which skipped the leaving fade";
    EXPECT_TRUE(PxTransitionableState::skipNextTransOut) << "and the menu's entering fade is skipped too";
    EXPECT_EQ(CustomFadeTransition::nextCamera, nullptr);
    EXPECT_FALSE(PlayState::chartingMode);
    EXPECT_FALSE(PlayState::changedDifficulty);
    EXPECT_TRUE(play->transitioning);

    // The first exit left this flag on, so it is cleared to show that an exit without the argument
    // does not set it.
    PxTransitionableState::skipNextTransOut = false;
    lua->call("run", {"exitSong"});
    EXPECT_EQ(CustomFadeTransition::nextCamera, play->camOther) << "the fade draws over everything";
    EXPECT_FALSE(PxTransitionableState::skipNextTransOut);
    // The camera belongs to this test's PlayState, and the static must not carry it into the next
    // test.
    CustomFadeTransition::nextCamera = nullptr;
}

}  // namespace
