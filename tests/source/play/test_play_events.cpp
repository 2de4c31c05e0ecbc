// Chart events of the play state: firing order and time, the number rules of their values, and
// the camera, character and scroll-speed events.
#include "tests/source/play/PlayStateFixture.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "platform/system/FileSystem.h"
#include "source/input/ClientPrefs.h"
#include "source/scripting/ModchartSprite.h"
#include "tests/support/TraceCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Events reach the play state in two ways here. fire calls triggerEventNote directly, as a script
// would, while fireFromChart queues an event with its chart's place and lets checkEventNote find
// it due. The place matters for the log lines.
struct PlayEventsTest : playtest::PlayStateFixture {
    void fire(const std::string& name, const std::string& v1 = "", const std::string& v2 = "") {
        play->triggerEventNote(name, rt::Dynamic(v1), rt::Dynamic(v2));
    }
    // A chart's event as the chart loader makes it: from the file, entry `entry` of its "events".
    EventNote chartEvent(int32_t entry, const std::string& name, const std::string& v1, const std::string& v2) const {
        // Two times are given: strumTime 0 makes the event due at once, while 1234 is the time the
        // log line shows. The entry and the 0 after it become the place, as in "events[5][1][0]".
        return EventNote{0, name, v1, v2, chartFile, entry, 0, 1234};
    }
    // Fires the event as its time comes, as often as asked.
    void fireFromChart(const EventNote& event, int times = 1) {
        for (int i = 0; i < times; ++i) {
            // Firing takes an event out of the list, so a repeat has to queue it again. The copy
            // keeps the same chart and place, which is how a repeat can be told from a new event.
            play->eventNotes.push_back(event);
            play->checkEventNote();
        }
    }
    // Counting by the chart's path leaves out other log lines, such as those about a script's
    // event.
    int linesOfChart() const { return testsupport::timesTraced(dir.traces, "mods/data/test/test.json: "); }
    std::shared_ptr<const std::string> chartFile = std::make_shared<const std::string>("mods/data/test/test.json");
};

TEST_F(PlayEventsTest, DueEventsFireInListOrderAndLaterOnesWait) {
    // The two events at 100 carry 3 and then 2, so the final speed tells the order: 2 means list
    // order, and 3 would mean that the first entry fired last.
    play->eventNotes = {{100, "Set GF Speed", "3", ""}, {100, "Set GF Speed", "2", ""}, {250, "Set GF Speed", "7", ""}};
    Conductor::songPosition = 99.9;
    play->checkEventNote();
    EXPECT_EQ(play->gfSpeed, 1);
    EXPECT_EQ(play->eventNotes.size(), 3u);

    Conductor::songPosition = 100;  // an event at the song position fires
    play->checkEventNote();
    EXPECT_EQ(play->gfSpeed, 2) << "both due events fired, the later entry last";
    ASSERT_EQ(play->eventNotes.size(), 1u);
    EXPECT_EQ(play->eventNotes.front().strumTime, 250);
}

// The steps are added to the current zooms: 1.0 with "0.1" and "0.25" gives 1.1 and 1.25. The game
// camera's zoom alone decides about the cap, and at 1.35 the HUD camera gets no step either.
TEST_F(PlayEventsTest, AddCameraZoomReadsItsStepsAndKeepsTheCap) {
    struct Case {
        const char* what;
        std::string v1, v2;
        double startZoom;
        bool zoomSetting;
        double game, hud;
    };
    const Case cases[] = {
        {"empty values take the defaults", "", "", 1.0, true, 1.015, 1.03},
        {"numbers", "0.1", "0.25", 1.0, true, 1.1, 1.25},
        {"text that is no number reads NaN, then the default", "zoom", "x2", 1.0, true, 1.015, 1.03},
        {"at the cap nothing changes", "0.1", "0.1", 1.35, true, 1.35, 1.0},
        {"zooms off", "0.1", "0.1", 1.0, false, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting and both zooms are set anew for each case, since a step adds to whatever
        // zoom the case before it left behind.
        ClientPrefs::camZooms = c.zoomSetting;
        play->camGame->set_zoom(c.startZoom);
        play->camHUD->set_zoom(1);
        fire("Add Camera Zoom", c.v1, c.v2);
        EXPECT_NEAR(play->camGame->get_zoom(), c.game, 1e-9);
        EXPECT_NEAR(play->camHUD->get_zoom(), c.hud, 1e-9);
    }
}

// Leading blanks and trailing text are ignored, so " 4beats" reads 4. A plain 0 is a real value
// and is kept, unlike "abc", which falls back to 1.
TEST_F(PlayEventsTest, NumberValuesFollowTheirEventsFallbacks) {
    struct Case {
        const char* value;
        int32_t gfSpeed;
    };
    // A text without a number gives the event's fallback; a long number saturates, never wraps.
    for (const Case& c : {Case{"", 1}, Case{"2", 2}, Case{"abc", 1}, Case{"0", 0}, Case{" 4beats", 4},
                          Case{"99999999999", INT32_MAX}, Case{"-99999999999", INT32_MIN}}) {
        fire("Set GF Speed", c.value);
        EXPECT_EQ(play->gfSpeed, c.gfSpeed) << '"' << c.value << '"';
    }
    // A script's nil arrives as null and reads as no number too.
    play->triggerEventNote("Set GF Speed", rt::Dynamic(), rt::Dynamic());
    EXPECT_EQ(play->gfSpeed, 1);
}

// One number is enough to pin the camera, and the missing coordinate then counts as 0: "300" with
// an empty second value gives (300, 0). The release needs both values to be no numbers.
TEST_F(PlayEventsTest, CameraFollowPosPinsTheTargetUntilTwoNonNumbers) {
    play->camFollow = std::make_shared<PxPoint>(5, 6);
    fire("Camera Follow Pos", "300", "");
    EXPECT_TRUE(play->isCameraOnForcedPos);
    EXPECT_DOUBLE_EQ(play->camFollow->x, 300);
    EXPECT_DOUBLE_EQ(play->camFollow->y, 0);
    fire("Camera Follow Pos", "", "");
    EXPECT_FALSE(play->isCameraOnForcedPos);
    EXPECT_DOUBLE_EQ(play->camFollow->x, 300) << "a release leaves the target where it was";
}

// The first value drives the game camera and the second the HUD camera. Each holds a duration and
// an intensity in one text, parted by a comma, so "1" alone lacks the intensity and shakes
// nothing.
TEST_F(PlayEventsTest, ScreenShakeShakesOnlyTheCamerasWithAPositiveDuration) {
    fire("Screen Shake", "0.5, 0.01", "");
    EXPECT_DOUBLE_EQ(play->camGame->_fxShakeDuration, 0.5);
    EXPECT_DOUBLE_EQ(play->camGame->_fxShakeIntensity, 0.01);
    EXPECT_DOUBLE_EQ(play->camHUD->_fxShakeDuration, 0);
    fire("Screen Shake", "", "1");
    EXPECT_DOUBLE_EQ(play->camHUD->_fxShakeDuration, 0) << "no intensity: no shake";
}

// Names are matched in lower case. "Dad" therefore matches nothing, reads as no number and falls
// to side 0, the player, while a number outside 0 to 2 changes nobody.
TEST_F(PlayEventsTest, ChangeCharacterPicksTheSideAndSwapsInAPreloadedCharacter) {
    struct Case {
        const char* who;
        int side;  // 0 player, 1 opponent, 2 girlfriend, 3 nobody
    };
    const Case cases[] = {{"BF", 0}, {"Dad", 0}, {"", 0}, {"dad", 1}, {"opponent", 1}, {"1", 1},
                          {"gf", 2},  {"girlfriend", 2}, {"2", 2}, {"7", 3}, {"-1", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // Each case needs the starting characters and empty maps, so the fixture is torn down and
        // built again. Pointers taken before this would belong to the old play state.
        TearDown();
        SetUp();
        const CharacterPtr before[] = {play->boyfriend, play->dad, play->gf};
        // Three different alphas show whether a new character took over the right one: 0.7 - 0.1 *
        // side gives 0.7, 0.6 and 0.5.
        before[0]->set_alpha(0.7);
        before[1]->set_alpha(0.6);
        before[2]->set_alpha(0.5);
        fire("Change Character", c.who, "pico");
        const CharacterPtr after[] = {play->boyfriend, play->dad, play->gf};
        const PlayState::MapPtr maps[] = {play->boyfriendMap, play->dadMap, play->gfMap};
        const PxSpriteGroupPtr groups[] = {play->boyfriendGroup, play->dadGroup, play->gfGroup};
        for (int side = 0; side < 3; ++side) {
            // An empty map shows that no character was even built for a side the event does not
            // name.
            if (side != c.side) {
                EXPECT_EQ(after[side], before[side]) << "side " << side << " unchanged";
                EXPECT_EQ(maps[side]->size(), 0u);
                continue;
            }
            ASSERT_NE(after[side], before[side]);
            EXPECT_EQ(after[side]->curCharacter, "pico");
            EXPECT_EQ(maps[side]->get("pico").asObject<Character>(), after[side]);
            EXPECT_NEAR(after[side]->alpha, 0.7 - 0.1 * side, 1e-9) << "the new one takes the old one's alpha";
            EXPECT_NEAR(before[side]->alpha, 0.00001, 1e-9) << "the old one stays, almost invisible";
            const auto members = groups[side]->membersValue();
            EXPECT_NE(std::find(members.begin(), members.end(), after[side]), members.end()) << "added to its group";
        }
        if (c.side == 0) EXPECT_EQ(play->iconP1->getCharacter(), "pico");
        if (c.side == 1) EXPECT_EQ(play->iconP2->getCharacter(), "pico");
    }
}

// The map holds characters built for a swap, not the one the song started with. Going dad, pico,
// dad, pico builds pico and a second dad, and the last step finds pico again, so the map ends with
// 2 entries.
TEST_F(PlayEventsTest, ChangeCharacterToTheSameNameOrBackReusesObjects) {
    const auto first = play->dad;
    fire("Change Character", "dad", "dad");
    EXPECT_EQ(play->dad, first) << "the name it already has changes nothing";
    EXPECT_EQ(play->dadMap->size(), 0u);

    fire("Change Character", "dad", "pico");
    const auto pico = play->dad;
    fire("Change Character", "dad", "dad");
    const auto second = play->dad;
    EXPECT_NE(second, first) << "the starting character is in no map: a second one is built";
    fire("Change Character", "dad", "pico");
    EXPECT_EQ(play->dad, pico) << "a name in the map reuses its object";
    EXPECT_EQ(play->dadMap->size(), 2u);
}

// The hidden character is play->gf itself, which stays in place while the opponent's side changes.
// Swapping the opponent again has to show her, or she would stay hidden for the rest of the song.
TEST_F(PlayEventsTest, AnOpponentGirlfriendHidesTheGirlfriendUntilSheIsSwappedOut) {
    fire("Change Character", "dad", "gf-car");
    EXPECT_FALSE(play->gf->visible);
    fire("Change Character", "dad", "pico");
    EXPECT_TRUE(play->gf->visible);
}

// The target is worked out from the setting and the chart, never from the current speed: 1.5 x 2 x
// 2 gives 6, and a multiplier of 1 then gives 3 again, not 6.
TEST_F(PlayEventsTest, ChangeScrollSpeedSetsAtOnceOrTweensThere) {
    ClientPrefs::gameplaySettings->set("scrollspeed", 1.5);
    fire("Change Scroll Speed", "2", "");
    EXPECT_DOUBLE_EQ(play->songSpeed, 6) << "setting x chart speed x multiplier, at once";
    EXPECT_EQ(play->songSpeedTween, nullptr);

    fire("Change Scroll Speed", "nonsense", "0");
    EXPECT_DOUBLE_EQ(play->songSpeed, 3) << "a multiplier that is no number counts 1";

    fire("Change Scroll Speed", "1", "1");
    ASSERT_NE(play->songSpeedTween, nullptr);
    run(0.5);
    EXPECT_NEAR(play->songSpeed, 3, 1e-9) << "the same target: the speed holds";
    // This event comes while the earlier tween still has half its second to go. The new one starts
    // from 3, so half a second later the speed must lie between 3.5 and 6, and it ends on 6 after
    // 1.1 s.
    fire("Change Scroll Speed", "2", "1");
    run(0.5);
    EXPECT_GT(play->songSpeed, 3.5);
    EXPECT_LT(play->songSpeed, 6);
    run(0.6);
    EXPECT_DOUBLE_EQ(play->songSpeed, 6);
    EXPECT_EQ(play->songSpeedTween, nullptr) << "the finished tween clears its field";
}

// Numbers mean other sides here than in Change Character: 1 is the player, not the opponent, and
// an unknown 9 falls to the opponent. Words may differ in case and have blanks around them, as "
// Boyfriend " does.
TEST_F(PlayEventsTest, AltIdleAndPlayAnimationTargetByWordOrNumber) {
    fire("Alt Idle Animation", "GF", "-alt");
    EXPECT_EQ(play->gf->idleSuffix, "-alt");
    fire("Alt Idle Animation", "1", "-x");
    EXPECT_EQ(play->boyfriend->idleSuffix, "-x");
    fire("Alt Idle Animation", "9", "-o");
    EXPECT_EQ(play->dad->idleSuffix, "-o");

    // Play Animation takes the animation first and the character second, the reverse of Alt Idle
    // Animation.
    fire("Play Animation", "hey", " Boyfriend ");
    EXPECT_TRUE(play->boyfriend->specialAnim);
    EXPECT_EQ(*play->boyfriend->animation->get_curAnim()->name, "hey");
    EXPECT_FALSE(play->dad->specialAnim);
}

TEST_F(PlayEventsTest, HeyCheersTheChosenSidesForItsDuration) {
    struct Case {
        const char* who;
        const char* duration;
        bool girl, player;
        double time;
    };
    for (const Case& c : {Case{" GF ", "", true, false, 0.6}, Case{"0", "2", false, true, 2},
                          Case{"2", "-1", true, true, 0.6}, Case{"", "x", true, true, 0.6}}) {
        SCOPED_TRACE(c.who);
        // Both timers go back to 0, so that a cheer left from the case before cannot pass for one
        // this event started.
        play->gf->heyTimer = play->boyfriend->heyTimer = 0;
        // "0" picks the player alone, and "2" or an empty value picks both. A duration that is
        // negative or no number becomes 0.6 s, while "2" is taken as it stands.
        fire("Hey!", c.who, c.duration);
        EXPECT_DOUBLE_EQ(play->gf->heyTimer, c.girl ? c.time : 0);
        EXPECT_DOUBLE_EQ(play->boyfriend->heyTimer, c.player ? c.time : 0);
    }
}

TEST_F(PlayEventsTest, ExplosionSwapsThePlayerAndArmsTheBomb) {
    // The swap needs a character file of this name; without one another character would stand in
    // and the name check below would fail.
    writeCharacter("bfexplode");
    PlayState::exploding = false;
    fire("ExplosionEvent");
    EXPECT_EQ(play->boyfriend->curCharacter, "bfexplode");
    EXPECT_EQ(play->explodeTimer, 3);
    EXPECT_TRUE(PlayState::exploding);
    // The flag is static and outlives this test's play state, so it is cleared again for the tests
    // that follow.
    PlayState::exploding = false;
}

TEST_F(PlayEventsTest, BlammedLightsDarkenTheStageColourTheCharactersAndSwitchOff) {
    play->blammedLightsBlack = std::make_shared<ModchartSprite>();
    play->blammedLightsBlack->makeGraphic(10, 10, static_cast<int32_t>(0xFF000000u));
    // The black starts fully clear, so the first event has to fade it in, and the colours fade
    // along with it. Later events find it dark and take the shorter way.
    play->blammedLightsBlack->set_alpha(0);
    const auto black = play->blammedLightsBlack;
    // The colours are read again at each call, so one lambda serves before and after the tweens.
    const auto colours = [this] {
        return std::vector<int32_t>{play->boyfriend->color, play->gf->color, play->dad->color};
    };

    fire("Blammed Lights", "1");
    EXPECT_EQ(play->curLightEvent, 1);
    ASSERT_TRUE(play->blammedLightsBlackTween);
    // The fades take a second; the extra 0.05 s lets them finish, so that the exact end values and
    // the cleared tween fields can be checked.
    run(1.05);
    EXPECT_DOUBLE_EQ(black->alpha, 1);
    EXPECT_EQ(play->blammedLightsBlackTween, nullptr);
    EXPECT_EQ(colours(), std::vector<int32_t>(3, 0x31A2FD));
    EXPECT_EQ(play->boyfriend->colorTween, nullptr) << "the finished colour tweens clear their fields";

    fire("Blammed Lights", "3");
    EXPECT_EQ(colours(), std::vector<int32_t>(3, 0xF794F7)) << "already dark: the colour changes at once";
    // A single pick could differ from the light before it by chance. Twenty in a row, each checked
    // against its predecessor and the range 1 to 5, make a repeat likely to show.
    for (int i = 0; i < 20; ++i) {
        const int32_t before = play->curLightEvent;
        fire("Blammed Lights", "6");
        EXPECT_NE(play->curLightEvent, before) << "a number above 5 picks another colour";
        EXPECT_GE(play->curLightEvent, 1);
        EXPECT_LE(play->curLightEvent, 5);
    }

    // The last pick varies, so the number to repeat is read back from the play state. The light
    // number drops to 0 at once, while the black and the colours need their second to fade back.
    const std::string same = std::to_string(play->curLightEvent);
    fire("Blammed Lights", same);
    EXPECT_EQ(play->curLightEvent, 0) << "the same number twice switches the lights off";
    run(1.05);
    EXPECT_DOUBLE_EQ(black->alpha, 0);
    EXPECT_EQ(colours(), std::vector<int32_t>(3, 0xFFFFFF));
    for (const char* off : {"0", "-3", "lights"}) {
        fire("Blammed Lights", off);
        EXPECT_EQ(play->curLightEvent, 0) << off;
    }
}

// A value an event cannot use gets one line naming the chart, the event's place and what the game
// does instead, however often the event fires; an empty value and an event the game does not
// know get none.
TEST_F(PlayEventsTest, AValueAnEventCannotUseGetsOneLineNamingTheChartAndPlace) {
    struct Case {
        const char* name;
        const char* v1;
        const char* v2;
        const char* said;  // nullptr: no line
    };
    // The cases share one play state, so their order counts: the Alt Idle line names "dad" as the
    // opponent and must come before the swap that puts bf in his place. Blank text such as " "
    // counts as empty and gets no line.
    const Case cases[] = {
        {"Add Camera Zoom", "abc", "def",
         "value 1 \"abc\" is not a number, so the game camera's zoom step is 0.015; value 2 \"def\" is not a number, so the "
         "HUD camera's zoom step is 0.03"},
        {"Add Camera Zoom", "20", "", "value 1 \"20\" would take the game camera's zoom to 21, not above 0 and at most 10, so it stays 1"},
        {"Add Camera Zoom", "", " ", nullptr},
        {"Alt Idle Animation", "nobody", "-alt",
         "value 1 \"nobody\" names no character (bf, gf, dad, or 1, 2, 0), so the opponent's idle changes; value 2 \"-alt\" gives "
         "no animation of \"dad\""},
        {"Alt Idle Animation", "gf", "", nullptr},
        {"Blammed Lights", "red", "", "value 1 \"red\" is not a light number, so it counts as 0: the lights are off"},
        {"Camera Follow Pos", "left", "", "value 1 \"left\" is not a number, so the camera is let go to follow the song"},
        {"Camera Follow Pos", "left", "300", "value 1 \"left\" is not a number, so x 0 is used"},
        {"Camera Follow Pos", "", "", nullptr},
        {"Change Character", "Dad", "pico", "value 1 \"Dad\" names no side (gf, girlfriend, dad, opponent in lower case, or 0, 1, 2), "
                                            "so the player's character changes"},
        {"Change Character", "7", "pico", "value 1 \"7\" names no side (gf, girlfriend, dad, opponent, or 0, 1, 2), so no character changes"},
        {"Change Character", "dad", "nobody2", "value 2 \"nobody2\" has no usable character file, so bf stands in"},
        {"Change Character", "BF", "pico", nullptr},
        {"Change Scroll Speed", "-5", "1", "value 1 \"-5\" is refused: it gives the scroll speed -10, not above 0 and at most 100"},
        {"Change Scroll Speed", "fast", "soon",
         "value 1 \"fast\" is not a number, so the multiplier is 1; value 2 \"soon\" is not a number, so the change is made at once"},
        {"Change Scroll Speed", "", "", nullptr},
        {"ExplosionEvent", "", "", nullptr},  // its swap to a character of no file is the game's own
        {"Hey!", "5", "6", "value 1 \"5\" names no one (bf, gf, or 0, 1), so both cheer"},
        {"Hey!", " GF ", "x", "value 2 \"x\" is not a duration above 0, so it is 0.6 s"},
        {"Hey!", "bf", "", nullptr},
        {"Play Animation", "nosuchanim", "gf", "value 1 \"nosuchanim\" is no animation of \"gf\", so nothing plays"},
        {"Play Animation", "hey", "nobody", "value 2 \"nobody\" names no character (bf, gf, dad, or 1, 2, 0), so the opponent plays it"},
        {"Play Animation", "hey", " bf ", nullptr},
        {"Screen Shake", "0.5", "", "value 1 \"0.5\" is not a duration and an intensity (as in \"0.5, 0.01\"), so the game camera does not shake"},
        {"Screen Shake", "", "1, 5", "value 2 \"1, 5\" is refused: a shake needs a finite duration and an intensity from -1 to 1"},
        {"Screen Shake", "0", "0.5, 0.01", nullptr},
        {"Set GF Speed", "fast", "", "value 1 \"fast\" is not a whole number, so the speed is 1"},
        {"Set GF Speed", "2", "", nullptr},
        {"My Mod Event", "abc", "-5", nullptr},
    };
    // The default character, which stands in for one of no file.
    dir.write("assets/characters/bf.json", platform::FileSystem::getContent("mods/characters/bf.json"));
    // Each case takes its own entry number. Events are told apart by their place in the chart, so
    // with a shared number a later case could be taken for a repeat and stay silent.
    int entry = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.v1 + " / " + c.v2);
        dir.clearTraces();
        // Earlier zoom events move the camera, and the expected text "to 21 ... so it stays 1"
        // holds only from a zoom of 1.
        play->camGame->set_zoom(1);
        const EventNote event = chartEvent(entry, c.name, c.v1, c.v2);
        fireFromChart(event, 2);
        // The traces were emptied for this case, so a count of 1 after two firings shows that the
        // second was silent.
        EXPECT_EQ(linesOfChart(), c.said ? 1 : 0) << "once, though it fired twice";
        if (c.said)
            EXPECT_TRUE(dir.traced({"mods/data/test/test.json: \"events[" + std::to_string(entry) + "][1][0]\" at 1234 ms (" +
                                        c.name + "): " + c.said}));
        ++entry;
    }
    // The ExplosionEvent case sets this static flag, which would otherwise carry over into later
    // tests.
    PlayState::exploding = false;
}

// An event a script fires is in no chart: its line says so, each time it is fired.
TEST_F(PlayEventsTest, AScriptsEventWithAValueItCannotUseSaysItIsInNoChart) {
    // fire passes no chart or place, so the line cannot name one. The chart count of 0 makes sure
    // that it is not laid at the chart's door.
    fire("Hey!", "everyone", "");
    EXPECT_TRUE(dir.traced({"The event \"Hey!\" a script gave (in no chart): value 1 \"everyone\" names no one"}));
    EXPECT_EQ(linesOfChart(), 0);
}

// A chart full of such events names the first ones, then says once that it names no more.
TEST_F(PlayEventsTest, LinesAboutEventValuesStopAfterTheFirstOnes) {
    // A second apart, as a song's events come: the log folds a burst of lines that differ only in
    // their numbers, and it is the song's own bound that is tested here.
    for (int i = 0; i < 40; ++i, dir.traceNow += rt::kRepeatMs) fireFromChart(chartEvent(i, "Set GF Speed", "fast", ""));
    EXPECT_EQ(testsupport::timesTraced(dir.traces, "(Set GF Speed): value 1"), 32);
    EXPECT_EQ(testsupport::timesTraced(dir.traces, "has more events with values the game cannot use; past the first 32 they are not named"), 1);
    // The bound is checked from both sides: entry 31 is the 32nd event and still named, while
    // entry 32 is the first one left out.
    EXPECT_TRUE(dir.traced({"\"events[31][1][0]\""}));
    EXPECT_FALSE(dir.traced({"\"events[32][1][0]\""}));
}

}  // namespace
