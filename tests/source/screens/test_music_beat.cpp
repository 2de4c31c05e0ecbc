/*
 * Checks how song time becomes steps and beats, and how screens hand over to one another. The
 * Conductor tests cover ratings, the tempo map and refused tempos; the screen tests run a PxGame
 * on a simulated timer and watch MusicBeatState call its hooks, fades open and close, and
 * LoadingState wait for its callbacks. Tempo, fade flags, the forced folder and the asset
 * libraries are static, so they are put back between tests, and a fade flag must be set before the
 * switch it is meant for.
 */
#include "tests/source/GameTestSupport.h"

#include "tests/engine/GameLoopFixture.h"
#include "tests/support/DrawingOff.h"

#include "engine/PxSprite.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "platform/utils/Assets.h"
#include "source/play/Conductor.h"
#include "source/screens/CustomFadeTransition.h"
#include "source/screens/LoadingState.h"
#include "source/screens/MusicBeatState.h"
#include "source/content/StageData.h"

#include "source/screens/MultiCallback.h"
#include "tests/support/OggWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// changeBPM also sets the lengths, here 600 ms a beat and 150 ms a step, the base for many numbers
// below. The map is replaced by an empty one, so no old tempo change moves the step count.
void resetClock() {
    Conductor::changeBPM(100);
    Conductor::songPosition = 0;
    Conductor::bpmChangeMap = rt::makeArray();
}

TEST(ConductorTest, JudgementTempoAndTheTempoMap) {
    gametest::ScratchDir dir;
    gametest::resetGameStatics();
    struct Judge {
        double diff;
        const char* rating;
    };
    // The offset is judged by its size, so -10 rates like 10, and each window includes its edge:
    // 45 is still the best rating, and 90 and 135 keep theirs. NaN falls through to the worst.
    for (const Judge& j : {Judge{0, "sick"}, Judge{45, "sick"}, Judge{-10, "sick"}, Judge{45.5, "good"}, Judge{90, "good"},
                           Judge{135, "bad"}, Judge{135.5, "shit"}, Judge{NAN, "shit"}})
        EXPECT_EQ(Conductor::judgeNote({}, j.diff), j.rating) << j.diff;
    // The first window is now wider than the second: 55 lies outside 50 but within 60, and the
    // better rating wins.
    ClientPrefs::sickWindow = 60;
    ClientPrefs::goodWindow = 50;
    EXPECT_EQ(Conductor::judgeNote({}, 55), "sick");
    EXPECT_NEAR(Conductor::safeZoneOffset, 166.6666, 1e-3);

    Conductor::changeBPM(150);
    EXPECT_EQ(Conductor::crochet, 400);
    EXPECT_EQ(Conductor::stepCrochet, 100);

    const auto section = [](double length, bool change, rt::Dynamic bpm) {
        return rt::Dynamic(rt::makeRecord({{"lengthInSteps", length}, {"changeBPM", change}, {"bpm", bpm}}));
    };
    struct Case {
        const char* what;
        rt::Array sections;
        std::string map;
    };
    // Times add up section by section at the tempo then in force. At 100 BPM a step is 150 ms, so
    // 16 steps put the change at 2400 ms; 12.9 steps count as 12, giving 1800 ms. A section with a
    // refused tempo gets no entry, but its steps still count: 2 * 16 steps make step 32 at 4800
    // ms.
    const Case cases[] = {
        {"no change", rt::makeArray({section(16, false, 100), section(16, false, 100)}), "[]"},
        {"a change", rt::makeArray({section(16, false, 100), section(16, true, 200)}),
         "[{ stepTime : 16, songTime : 2400, bpm : 200 }]"},
        {"same tempo", rt::makeArray({section(16, false, 100), section(16, true, 100)}), "[]"},
        {"fraction of a step", rt::makeArray({section(12.9, false, 100), section(4, true, 50)}),
         "[{ stepTime : 12, songTime : 1800, bpm : 50 }]"},
        {"tempo zero skipped", rt::makeArray({section(16, true, 0), section(16, true, rt::Dynamic()), section(4, true, 200)}),
         "[{ stepTime : 32, songTime : 4800, bpm : 200 }]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conductor::mapBPMChanges(rt::Dynamic(rt::makeRecord({{"bpm", 100}, {"notes", c.sections}})));
        EXPECT_EQ(rt::Dynamic(Conductor::bpmChangeMap).toString(), c.map);
    }
    EXPECT_TRUE(dir.traced({"new BPM map BUDDY"}));
    EXPECT_TRUE(dir.traced({"is not from 1 to 1000 BPM", "skipped"}));
    resetClock();
    gametest::resetGameStatics();
}

// A refused tempo must leave all three values as they were: 120 BPM, 500 ms a beat and 125 ms a
// step. The limits 1 and 1000 themselves are accepted.
TEST(ConductorTest, TempoChangesThatAreNotPositiveAreRefused) {
    gametest::ScratchDir dir;
    Conductor::changeBPM(120);
    // Past either end the steps of a song can no longer be counted (1e308 makes every step 0).
    for (double bad : {0.0, -60.0, double(NAN), double(INFINITY), 0.99, 1000.5, 1e308}) {
        Conductor::changeBPM(bad);
        EXPECT_EQ(Conductor::bpm, 120) << bad;
        EXPECT_EQ(Conductor::crochet, 500) << bad;
        EXPECT_EQ(Conductor::stepCrochet, 125) << bad;
    }
    EXPECT_TRUE(dir.traced({"Tempo 0", "is not from 1 to 1000 BPM", "120 is kept"}));
    EXPECT_TRUE(dir.traced({"Tempo 1e+308", "120 is kept"}));
    for (double edge : {1.0, 1000.0}) {
        Conductor::changeBPM(edge);
        EXPECT_EQ(Conductor::bpm, edge);
    }
    Conductor::changeBPM(120);
    // By name the tempo alone changes: the lengths follow only through changeBPM.
    rt::Dynamic conductor(rt::resolveClass("Conductor"));
    conductor.setField("bpm", 60.0);
    EXPECT_EQ(Conductor::bpm, 60);
    EXPECT_EQ(Conductor::crochet, 500);
    conductor.setField("crochet", 250.0);
    conductor.setField("stepCrochet", 62.5);
    EXPECT_EQ(Conductor::crochet, 250);
    EXPECT_EQ(Conductor::stepCrochet, 62.5);
    // A write by name that would stop every beat is refused and the old value kept.
    struct Write {
        const char* field;
        double value;
        const char* message;
    };
    // The bounds for the lengths match those for the tempo: 60000 / 1000 and 60000 / 1 give 60 to
    // 60000 ms a beat, and a quarter of each gives 15 to 15000 ms a step.
    const Write refused[] = {
        {"bpm", 1e308, "Conductor.bpm 1e+308 is not from 1 to 1000 BPM; 60 is kept"},
        {"bpm", 0, "Conductor.bpm 0 is not from 1 to 1000 BPM; 60 is kept"},
        {"crochet", NAN, "Conductor.crochet NaN is not a length from 60 to 60000 ms; 250 is kept"},
        {"crochet", 1e6, "Conductor.crochet 1000000 is not a length from 60 to 60000 ms; 250 is kept"},
        {"stepCrochet", 0, "Conductor.stepCrochet 0 is not a length from 15 to 15000 ms; 62.5 is kept"},
        {"stepCrochet", -INFINITY, "Conductor.stepCrochet -Infinity is not a length from 15 to 15000 ms; 62.5 is kept"},
    };
    // A write that goes through reaches ADD_FAILURE, which is not fatal, so the remaining writes
    // are still tried. The checks after the loop make sure that a refused write left nothing
    // behind.
    for (const Write& w : refused) {
        try {
            conductor.setField(w.field, w.value);
            ADD_FAILURE() << w.field << " took " << w.value;
        } catch (const rt::Error& e) {
            EXPECT_EQ(e.message(), w.message);
        }
    }
    EXPECT_EQ(Conductor::bpm, 60);
    EXPECT_EQ(Conductor::crochet, 250);
    EXPECT_EQ(Conductor::stepCrochet, 62.5);
    resetClock();
}

}  // namespace

// A screen that logs its hooks; registered, so that a reset can make a fresh one by its class.
struct BeatProbe : MusicBeatState {
    RT_CLASS(BeatProbe)

public:
    // The step is logged before the base hook runs; beatHit below logs its beat and does not call
    // its base.
    void stepHit() override {
        steps.push_back(curStep);
        MusicBeatState::stepHit();
    }
    void beatHit() override { beats.push_back(curBeat); }
    std::vector<int32_t> steps, beats;
};
RT_REGISTER_CLASS(BeatProbe)
void BeatProbe::describe(rt::ClassBuilder<BeatProbe>& c) {
    c.name("tests.BeatProbe").parent<MusicBeatState>();
    c.constructor<>();
}

namespace {

struct PlainState : PxState {};

struct ScreenTest : gameloop::GameFixture {
    testsupport::DrawingOff drawingOff;
    gametest::ScratchDir dir;
    void SetUp() override {
        GameFixture::SetUp();
        gametest::resetGameStatics();
        resetClock();
    }
    void TearDown() override {
        // These statics outlive the game: a flag left set would skip a fade in the next test, and
        // a forced folder or song could change what it loads.
        PxTransitionableState::skipNextTransIn = PxTransitionableState::skipNextTransOut = false;
        CustomFadeTransition::finishCallback = {};
        StageData::forceNextDirectory.reset();
        PlayState::SONG = {};
        resetClock();
        gametest::resetGameStatics();
        platform::Assets::reset();
        GameFixture::TearDown();
    }
    // Adding the game to the stage brings up the first state, so current() finds it right after
    // this call, without a frame. Flags for the opening fade must therefore be set earlier.
    template <class S>
    void start(int32_t w = 1280, int32_t h = 720) {
        game = std::make_shared<PxGame>(w, h, PxGame::stateClass<S>(), 1, 60, 60, true);
        // The game reads the fixture's time, so fades advance with the test's frames and not with
        // real time.
        game->getTimer = [this] { return now; };
        stage->addChild(game);
    }
    template <class S>
    std::shared_ptr<S> current() const { return std::dynamic_pointer_cast<S>(PxG::get_state()); }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) frame(17);
    }
};

TEST_F(ScreenTest, StepsAndBeatsFollowTheSongClock) {
    PxTransitionableState::skipNextTransOut = true;
    start<BeatProbe>();
    auto probe = current<BeatProbe>();
    ASSERT_TRUE(probe);
    EXPECT_FALSE(probe->subState) << "the opening fade was skipped";
    EXPECT_FALSE(PxTransitionableState::skipNextTransOut);
    struct Step {
        double position;
        int32_t step, beat;
        std::vector<int32_t> hits, beats;  // hooks called in this frame
    };
    // With 150 ms a step, 599.9 is still step 3 and 600 is step 4, the start of beat 1. A jump
    // calls the step hook once, for the step reached: from 1 to 3, step 2 is not reported. Going
    // back to 450 reports step 3 again, without a beat. Negative time rounds down, -1500 being
    // step -10 and beat -3 (from -2.5), and calls no hook.
    const Step steps[] = {
        {0, 0, 0, {}, {}},       {150, 1, 0, {1}, {}},     {599.9, 3, 0, {3}, {}},  {600, 4, 1, {4}, {1}},
        {750, 5, 1, {5}, {}},    {450, 3, 0, {3}, {}},     {750, 5, 1, {5}, {}},    {-1500, -10, -3, {}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.position);
        probe->steps.clear();
        probe->beats.clear();
        Conductor::songPosition = s.position;
        frame(17);
        EXPECT_EQ(probe->curStep, s.step);
        EXPECT_EQ(probe->curBeat, s.beat);
        EXPECT_EQ(probe->steps, s.hits);
        EXPECT_EQ(probe->beats, s.beats);
    }
    // The map entry gives the base and the Conductor's present step length the rest. 300 ms past
    // the change are 2 steps of 150 ms, so 16 + 2 = 18; after changeBPM(200) they are 4 steps of
    // 75 ms, so 20.
    Conductor::bpmChangeMap = rt::makeArray({rt::makeRecord({{"stepTime", 16}, {"songTime", 2400}, {"bpm", 200}})});
    Conductor::songPosition = 2700;
    frame(17);
    EXPECT_EQ(probe->curStep, 18);
    Conductor::changeBPM(200);
    frame(17);
    EXPECT_EQ(probe->curStep, 20);

    resetClock();
    // The screen subtracts the offset: 610 - 20 = 590 ms is step 3, while the overlay's 610 ms is
    // step 4.
    ClientPrefs::noteOffset = 20;
    Conductor::songPosition = 610;
    frame(17);
    EXPECT_EQ(probe->curStep, 3) << "the screen counts 20 ms later";
    auto overlay = std::make_shared<MusicBeatSubstate>();
    overlay->update(0.016);
    EXPECT_EQ(overlay->curStep, 4) << "an overlay counts the plain clock";
    EXPECT_EQ(overlay->curBeat, 1);
    EXPECT_EQ(probe->get_controls(), nullptr) << "no players yet";
    PlayerSettings::init();
    EXPECT_EQ(probe->get_controls(), PlayerSettings::player1->controls);
}

TEST_F(ScreenTest, SwitchesFadeOutUnlessSkipped) {
    PxTransitionableState::skipNextTransOut = true;
    start<BeatProbe>();
    auto first = current<BeatProbe>();
    ASSERT_TRUE(first);

    // Skipped: the switch happens on the next update, and the next screen opens with its fade.
    auto second = std::make_shared<BeatProbe>();
    PxTransitionableState::skipNextTransIn = true;
    MusicBeatState::switchState(second);
    EXPECT_FALSE(PxTransitionableState::skipNextTransIn);
    frame(17);
    ASSERT_EQ(current<BeatProbe>(), second);
    auto opening = std::dynamic_pointer_cast<CustomFadeTransition>(second->subState);
    ASSERT_TRUE(opening);
    EXPECT_TRUE(opening->isTransIn);
    seconds(1.2);
    EXPECT_FALSE(second->subState) << "the opening fade closes itself";

    // Not skipped: a closing fade, then the switch.
    auto third = std::make_shared<BeatProbe>();
    MusicBeatState::switchState(third);
    frame(17);
    auto closing = std::dynamic_pointer_cast<CustomFadeTransition>(second->subState);
    ASSERT_TRUE(closing);
    EXPECT_FALSE(closing->isTransIn);
    // Two checks bracket the closing fade: after 25 frames, 425 ms, the old screen is still up,
    // and after 30 more, 935 ms in all, the new one is.
    seconds(0.4);
    EXPECT_EQ(current<BeatProbe>(), second);
    seconds(0.5);
    EXPECT_EQ(current<BeatProbe>(), third);

    // Resetting makes a fresh screen of the same class, with or without the fade.
    PxTransitionableState::skipNextTransOut = true;
    PxTransitionableState::skipNextTransIn = true;
    MusicBeatState::resetState();
    frame(17);
    auto fresh = current<BeatProbe>();
    ASSERT_TRUE(fresh);
    // The old screen is still held by third, so a new one cannot sit at its address and comparing
    // pointers is enough.
    EXPECT_NE(fresh, third);
    PxTransitionableState::skipNextTransOut = true;
    MusicBeatState::resetState();
    seconds(1);
    ASSERT_TRUE(current<BeatProbe>());
    EXPECT_NE(current<BeatProbe>(), fresh);
    EXPECT_TRUE(MusicBeatState::getState());
}

TEST_F(ScreenTest, NoMusicBeatScreenNoState) {
    start<PlainState>();
    EXPECT_EQ(MusicBeatState::getState(), nullptr);
}

TEST_F(ScreenTest, TheWipeCoversTheCameraView) {
    start<PlainState>();
    struct Case {
        double zoom;
        double gradientW, gradientH, blackH, x;
    };
    // The wipe covers 1280 x 720 divided by the zoom, but is not made smaller than at zoom 1. Zoom
    // 0.5 gives 2560 x 1440, and x is (1280 - 2560) / 2 = -640 to keep it centred. The black part
    // is 400 px taller than the gradient: 1440 + 400 = 1840.
    for (const Case& c : {Case{1, 1280, 720, 1120, 0}, Case{0.5, 2560, 1440, 1840, -640}, Case{2, 1280, 720, 1120, 0}}) {
        SCOPED_TRACE(c.zoom);
        PxG::camera->set_zoom(c.zoom);
        for (bool in : {true, false}) {
            auto fade = std::make_shared<CustomFadeTransition>(1, in);
            EXPECT_EQ(fade->transGradient->width, c.gradientW);
            EXPECT_EQ(fade->transGradient->height, c.gradientH);
            EXPECT_EQ(fade->transBlack->height, c.blackH);
            EXPECT_EQ(fade->transGradient->x, c.x);
            EXPECT_EQ(fade->transBlack->x, c.x);
            // An opening wipe starts above the view by the black part's height, a closing one by
            // the gradient's: at zoom 1, -1120 and -720.
            EXPECT_EQ(fade->transGradient->y, in ? -c.blackH : -c.gradientH);
            fade->destroy();
        }
    }
    PxG::camera->set_zoom(1);
    auto only = std::make_shared<PxCamera>();
    // The chosen camera serves one fade: making the fade takes it and sets the static back to
    // null.
    CustomFadeTransition::nextCamera = only;
    auto fade = std::make_shared<CustomFadeTransition>(1, true);
    EXPECT_EQ(fade->transBlack->get_cameras()->size(), 1u);
    EXPECT_EQ(fade->transBlack->get_cameras()->front(), only);
    EXPECT_EQ(CustomFadeTransition::nextCamera, nullptr);
}

TEST_F(ScreenTest, TheLoadingStepSetsTheAssetFolder) {
    auto target = std::make_shared<PlainState>();
    struct Case {
        std::optional<std::string> forced;
        const char* level;
    };
    // Without a forced name the level is "shared". A forced "Week2" becomes the level "week2",
    // while the trace keeps its spelling. The call clears the request, so it holds for one load.
    for (const Case& c : {Case{std::nullopt, "shared"}, Case{"", "shared"}, Case{"Week2", "week2"}}) {
        StageData::forceNextDirectory = c.forced;
        EXPECT_EQ(LoadingState::getNextState(target), target);
        EXPECT_EQ(Paths::currentLevel, c.level);
        EXPECT_EQ(StageData::forceNextDirectory, std::nullopt);
        EXPECT_TRUE(dir.traced({std::string("Setting asset folder to ") + (c.forced && !c.forced->empty() ? *c.forced : "shared")}));
    }
}

struct Goal : PxState {};

TEST_F(ScreenTest, TheLoadingScreenLoadsNoModSongTwiceAndTracksTheRest) {
    platform::Assets::registerLibrary("songs", std::make_shared<platform::AssetLibrary>("songs"));
    platform::Assets::registerLibrary("shared", std::make_shared<platform::AssetLibrary>("shared"));
    // A real but very short Ogg file, 0.05 s of tone, so that the mod's track can be loaded as a
    // sound. The title "My Song" is looked up in the folder my-song.
    const auto ogg = testsupport::encodeOgg(testsupport::sineWave(440, 0.05, 44100, 1), {});
    dir.write("mods/songs/my-song/Inst.ogg", std::string(ogg.begin(), ogg.end()));
    PlayState::SONG = rt::Dynamic(rt::makeRecord({{"song", "My Song"}, {"needsVoices", true}}));
    PxTransitionableState::skipNextTransOut = true;
    start<PlainState>();
    auto goal = std::make_shared<Goal>();
    auto loading = std::make_shared<LoadingState>(goal, false, "shared");
    ASSERT_TRUE(LoadingState::getSongPath().sound) << "the mod's instrumental is a loaded sound";
    PxG::switchState(loading);
    frame(17);
    ASSERT_TRUE(loading->callbacks);
    // The voices track was asked for (and is missing); the mod's instrumental was not asked again.
    EXPECT_EQ(loading->callbacks->getFired(), std::vector<std::string>{"1:song:songs:assets/songs/my-song/Voices.ogg"});
    // Number 0 is the intro's callback and number 1 the voices track. A missing track fires as
    // well, which lets the screen go on.
    EXPECT_EQ(loading->callbacks->length, 2);
    seconds(2.4);
    EXPECT_EQ(PxG::get_state(), goal);
}

TEST_F(ScreenTest, TheLoadingScreenWaitsItsTimeAndGoesOnPastMissingLibraries) {
    PxTransitionableState::skipNextTransOut = true;
    start<PlainState>();
    for (bool songsReady : {true, false}) {
        SCOPED_TRACE(songsReady ? "songs library ready" : "no songs library");
        // Libraries from the previous round would still be registered, so each round starts from
        // none.
        platform::Assets::reset();
        if (songsReady) platform::Assets::registerLibrary("songs", std::make_shared<platform::AssetLibrary>("songs"));
        platform::Assets::registerLibrary("shared", std::make_shared<platform::AssetLibrary>("shared"));
        auto goal = std::make_shared<Goal>();
        // Building the screen by class name also tests the registered constructor and the
        // conversion of its Dynamic arguments.
        const rt::Dynamic args[] = {rt::Dynamic(goal), rt::Dynamic(false), rt::Dynamic("nolibrary")};
        auto loading = std::dynamic_pointer_cast<LoadingState>(rt::createInstance(rt::resolveClass("LoadingState"), args));
        ASSERT_TRUE(loading);
        PxG::switchState(loading);
        frame(17);
        ASSERT_EQ(PxG::get_state(), loading);
        ASSERT_TRUE(loading->callbacks);
        // With no song set, the intro's callback is the one still waiting after a frame; the
        // missing library does not hold the screen.
        EXPECT_EQ(loading->callbacks->getUnfired(), std::vector<std::string>{"0:introComplete"});
        EXPECT_TRUE(dir.traced({"Missing library: nolibrary"}));
        if (!songsReady) EXPECT_TRUE(dir.traced({"songs", "loading goes on without it"}));
        // 78 frames, with the one before, make 1343 ms, when the loading screen must still be up;
        // 60 more bring it to 2363 ms, by when the goal must be current.
        seconds(1.3);
        EXPECT_EQ(PxG::get_state(), loading) << "at least half a second and the minimum time";
        seconds(1.0);
        EXPECT_EQ(PxG::get_state(), goal);
    }
}

}  // namespace
