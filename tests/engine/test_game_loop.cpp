// The game object's frame loop: fixed steps from a capped accumulator, variable steps, focus
// loss, resizes and the frame-rate setters, on a headless stage and a manual clock.
#include "GameLoopFixture.h"

#include "engine/PxCamera.h"
#include "engine/PxSprite.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/VCRFrontEnd.h"
#include "engine/system/ui/PxSoundTray.h"
#include "platform/media/Sound.h"
#include "platform/system/FreeMemory.h"
#include "tests/support/OggWriter.h"

#include <algorithm>
#include <cmath>

using namespace gameloop;

namespace {

// GoogleTest names a suite after its fixture type, so this empty struct gives the tests here a
// suite of their own while the setup stays in GameFixture.
struct LoopTest : GameFixture {};

// Elapsed time goes into the accumulator, which is held to a cap, and each update takes one step
// length out. At 60/60 the frames 0 and 100 ms run like this: 16.67 pays for one step and leaves
// 0, then 100 is cut to 32.33, one step runs and 15.67 is carried.
TEST_F(LoopTest, AccumulatorRunsWholeStepsAndCarriesTheRest) {
    struct Case {
        const char* name;
        int32_t updateRate, drawRate;
        std::vector<int32_t> frames;     // ms between frames
        std::vector<int> stepsPerFrame;  // update steps each frame ran
        double leftover;                 // accumulator after the last frame
    };
    const double step60 = 1000.0 / 60;
    // Two rows turn on the cap of 2000 / drawRate - 1. At 20 draws it is 99 ms: five steps use
    // 83.33 and leave 15.67. At 60 draws it would be 32.33 ms, less than the 33.33 ms step of 30
    // updates, so the step length is used instead and nothing is left.
    const Case cases[] = {
        // The accumulator starts at one step, so the first frame steps even with no time passed.
        {"first frame steps at once", 60, 60, {0}, {1}, 0},
        // A slow frame is capped at 2000/60 - 1 ms: one step, the rest carried.
        {"slow frame is capped", 60, 60, {0, 100}, {1, 1}, 2000.0 / 60 - 1 - step60},
        {"short frame steps nothing", 60, 60, {0, 5}, {1, 0}, 5},
        {"short frames add up", 60, 60, {0, 9, 9}, {1, 0, 1}, 18 - step60},
        // A low draw rate raises the cap: a long frame catches up with several steps.
        {"low draw rate catches up", 60, 20, {0, 100}, {1, 5}, 99 - 5 * step60},
        // The cap never falls below one step.
        {"slow update rate", 30, 60, {0, 50}, {1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already called SetUp once for this test, so a row tears down first and
        // then sets up again. The last row's SetUp is matched by the TearDown that GoogleTest runs
        // after the body.
        TearDown();
        SetUp();
        // The previous row left the clock at its own end time, so it goes back to 0 before the
        // next game starts.
        now = 0;
        startGame(640, 360, c.updateRate, c.drawRate);
        auto state = current();
        ASSERT_TRUE(state);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const int before = state->updates, drawsBefore = state->draws;
            frame(c.frames[i]);
            EXPECT_EQ(state->updates - before, c.stepsPerFrame[i]) << "frame " << i;
            EXPECT_EQ(state->draws - drawsBefore, 1) << "every frame draws once";
        }
        // The leftover comes from subtracting 1000 / 60, which a double cannot hold exactly, hence
        // the tolerance.
        EXPECT_NEAR(game->_accumulator, c.leftover, 1e-9);
    }
}

TEST_F(LoopTest, SixtyStepsAndSixtyDrawsASecond) {
    startGame();
    auto state = current();
    for (int i = 1; i <= 60; ++i) {
        // Frames land on whole milliseconds: 17, 33, 50 and so on up to 1000. The clock is set one
        // millisecond short and frame(1) supplies the last one. The uneven 16 and 17 ms frames
        // average one step, so the carried rest must neither skip an update nor add one.
        now = static_cast<int32_t>(std::lround(i * 1000.0 / 60)) - 1;
        frame(1);
    }
    EXPECT_EQ(state->updates, 60);
    EXPECT_EQ(state->draws, 60);
    EXPECT_DOUBLE_EQ(PxG::elapsed, 1.0 / 60);
    EXPECT_EQ(game->ticks, 1000);
}

TEST_F(LoopTest, ElapsedFollowsTimeScaleAndTheVariableStepCap) {
    startGame();
    auto state = current();
    struct Case {
        bool fixed;
        double timeScale;
        int32_t frameMs;
        double elapsed;
    };
    // With variable steps the cap of 0.1 s applies to real time and the scale comes on top: 500 ms
    // is cut to 0.1 and scale 2 makes it 0.2. Capping the scaled value would give 0.1. With fixed
    // steps the frame length does not matter, only the step and the scale.
    const Case cases[] = {
        {true, 1, 17, 1.0 / 60},
        {true, 0.5, 17, 0.5 / 60},
        {false, 1, 30, 0.03},
        {false, 1, 500, 0.1},
        {false, 2, 500, 0.2},
    };
    for (const Case& c : cases) {
        PxG::fixedTimestep = c.fixed;
        PxG::timeScale = c.timeScale;
        const int before = state->updates;
        frame(c.frameMs);
        EXPECT_EQ(state->updates - before, 1);
        EXPECT_DOUBLE_EQ(state->lastElapsed, c.elapsed) << c.frameMs << " ms, scale " << c.timeScale;
    }
}

TEST_F(LoopTest, InactiveStateIsNeitherUpdatedNorSwitchedAndInvisibleOneNotDrawn) {
    startGame();
    auto state = current();
    // An active state would let the switch below go through in the next frame, and the later
    // checks would no longer be about the current state.
    state->active = false;
    PxG::switchState(std::make_shared<RecState>(&log, "B"));
    frame(17);
    EXPECT_EQ(state->updates, 0);
    EXPECT_EQ(PxG::get_state(), state) << "a pending switch waits while the state is inactive";
    EXPECT_EQ(state->draws, 1);
    // The state is still inactive here, yet it was drawn in the frame before: drawing depends on
    // visible alone, updating on active.
    state->visible = false;
    frame(17);
    EXPECT_EQ(state->draws, 1);
}

TEST_F(LoopTest, ReplayPauseHoldsFramesButNotASingleStepOrAPendingSwitch) {
    startGame();
    auto a = current();
    ASSERT_TRUE(PxG::vcr);
    PxG::vcr->paused = true;
    frame(17);
    frame(17);
    EXPECT_EQ(a->updates, 0);
    EXPECT_EQ(a->draws, 0);
    // The request is good for one frame. The loop clears it while serving it, so the replay stays
    // paused afterwards.
    PxG::vcr->stepRequested = true;
    frame(17);
    EXPECT_FALSE(PxG::vcr->stepRequested);
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(a->draws, 1);
    auto b = std::make_shared<RecState>(&log, "B");
    // The replay is paused and no step is requested, so only the pending switch can let the next
    // frame through.
    PxG::switchState(b);
    frame(17);
    EXPECT_EQ(PxG::get_state(), b);
    EXPECT_EQ(b->draws, 1);
    frame(17);
    EXPECT_EQ(b->draws, 1) << "paused again once the switch is done";
    PxG::vcr->paused = false;
}

// The step follows the size of the update rate, and the cap is the larger of 2000 / draw rate - 1
// and the step. For 120 draws that is 15.67 against 16.67, so 16.67 is kept. A setter returns its
// argument even when refused; a negative update rate is stored with its sign, a negative draw rate
// without it.
TEST_F(LoopTest, FrameRateSettersComputeStepAndCap) {
    makeGame();
    struct Case {
        bool update;
        int32_t value;
        int32_t returned;
        int32_t stored;
        double stepMS, cap;
    };
    // Each row starts from 60 updates and 60 draws.
    const Case cases[] = {
        {true, 30, 30, 30, 1000.0 / 30, 1000.0 / 30},
        {true, -30, -30, -30, 1000.0 / 30, 1000.0 / 30},
        {false, -30, -30, 30, 1000.0 / 60, 2000.0 / 30 - 1},
        {false, 120, 120, 120, 1000.0 / 60, 1000.0 / 60},
        {true, 0, 0, 60, 1000.0 / 60, 2000.0 / 60 - 1},  // refused: no step at all would run
        {false, 0, 0, 60, 1000.0 / 60, 2000.0 / 60 - 1},
    };
    for (const Case& c : cases) {
        PxG::set_updateFramerate(60);
        PxG::set_drawFramerate(60);
        // Written directly so that the cap a row expects depends on the tested call alone and not
        // on the row before.
        game->_maxAccumulation = 2000.0 / 60 - 1;
        const int32_t r = c.update ? PxG::set_updateFramerate(c.value) : PxG::set_drawFramerate(c.value);
        EXPECT_EQ(r, c.returned);
        EXPECT_EQ(c.update ? PxG::updateFramerate : PxG::drawFramerate, c.stored) << c.value;
        EXPECT_DOUBLE_EQ(game->_stepMS, c.stepMS) << c.value;
        EXPECT_DOUBLE_EQ(game->_stepSeconds, c.stepMS / 1000) << c.value;
        EXPECT_DOUBLE_EQ(game->_maxAccumulation, c.cap) << c.value;
    }
}

TEST_F(LoopTest, DrawRateReachesTheStageOnceTheGameIsOnIt) {
    makeGame();
    // A rate that neither setter call uses, so an early write to the stage would show.
    stage->setFrameRate(24);
    PxG::set_drawFramerate(50);
    EXPECT_EQ(stage->frameRate(), 24) << "not on the stage yet";
    // Joining the stage applies the draw rate that was set earlier; after that the setter reaches
    // the stage directly.
    stage->addChild(game);
    EXPECT_EQ(stage->frameRate(), 50);
    PxG::set_drawFramerate(30);
    EXPECT_EQ(stage->frameRate(), 30);
}

TEST_F(LoopTest, ZeroSizeTakesTheStageSize) {
    // The stage must be replaced before makeGame, because the game's size is already settled when
    // that returns.
    stage = std::make_shared<platform::Stage>(800, 600);
    PxG::hostStage = stage;
    makeGame(0, 0);
    EXPECT_EQ(PxG::width, 800);
    EXPECT_EQ(PxG::height, 600);
    EXPECT_EQ(PxG::initialWidth, 800);
}

std::shared_ptr<platform::Sound> tone() {
    static std::shared_ptr<platform::Sound> s;
    // The tone is encoded on the first call only, and later calls share the same Sound.
    if (!s) {
        testsupport::OggOptions o;
        o.quality = 0.0f;
        s = platform::Sound::fromBytes(testsupport::encodeOgg(testsupport::sineWave(330.0, 3.0, 44100, 1), o));
    }
    return s;
}

TEST_F(LoopTest, FocusLossPausesUpdatesDrawsAndSoundsUntilFocusReturns) {
    startGame();
    auto state = current();
    PxG::inputs->add(std::make_shared<RecInput>(&log));
    PxG::sound->playMusic(tone());
    ASSERT_TRUE(PxG::sound->music && PxG::sound->music->get_playing());
    int lost = 0, gained = 0;
    PxG::signals->focusLost.add([&] { ++lost; });
    PxG::signals->focusGained.add([&] { ++gained; });
    frame(17);
    // The baseline is taken after a normal frame, and the log is emptied so that it holds only
    // what the activation change causes.
    const int updates = state->updates, draws = state->draws;
    log.clear();

    stage->broadcastActivation(false);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(stage->frameRate(), 10);
    EXPECT_FALSE(PxG::sound->music->get_playing());
    EXPECT_EQ(log, (Log{"A.focusLost", "inputs.focusLost"}));
    // These frames are 100 ms apart, matching the lowered rate of 10 a second. Half a second
    // passes without an update or a draw.
    for (int i = 0; i < 5; ++i) frame(100);
    EXPECT_EQ(state->updates, updates);
    EXPECT_EQ(state->draws, draws);
    EXPECT_EQ(game->ticks, now) << "time is still measured";

    log.clear();
    stage->broadcastActivation(true);
    EXPECT_EQ(gained, 1);
    EXPECT_EQ(stage->frameRate(), 60);
    EXPECT_TRUE(PxG::sound->music->get_playing());
    EXPECT_EQ(log, (Log{"A.focus", "inputs.focus"}));
    frame(17);
    EXPECT_EQ(state->updates, updates + 1) << "the unfocused time is not caught up";
    EXPECT_EQ(state->draws, draws + 1);
}

TEST_F(LoopTest, WithoutAutoPauseFocusLossOnlyTellsTheStateAndListeners) {
    startGame();
    auto state = current();
    PxG::sound->playMusic(tone());
    // With this off, the music, the stage rate and the updates must all carry on through the focus
    // loss.
    PxG::autoPause = false;
    int lost = 0;
    PxG::signals->focusLost.add([&] { ++lost; });
    log.clear();
    stage->broadcastActivation(false);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(log, (Log{"A.focusLost"}));
    EXPECT_EQ(stage->frameRate(), 60);
    EXPECT_TRUE(PxG::sound->music->get_playing());
    const int updates = state->updates;
    frame(17);
    EXPECT_EQ(state->updates, updates + 1);
}

TEST_F(LoopTest, ResizeMeasuresTellsStateCamerasAndListeners) {
    startGame(640, 360);
    int32_t seenW = 0, seenH = 0;
    PxG::signals->gameResized.add([&](int32_t w, int32_t h) { seenW = w; seenH = h; });
    log.clear();
    // The width allows a scale of 1280 / 640 = 2 and the height 1000 / 360 = 2.78. The smaller one
    // is used for both axes so the whole game fits.
    stage->resize(1280, 1000);
    EXPECT_EQ(log, (Log{"A.resize 1280x1000"}));
    EXPECT_EQ(seenW, 1280);
    EXPECT_EQ(seenH, 1000);
    // The 16:9 game fits the width: 1280 x 720, centred vertically.
    EXPECT_DOUBLE_EQ(PxCamera::stageScale().x, 2.0);
    EXPECT_DOUBLE_EQ(PxCamera::stageScale().y, 2.0);
    EXPECT_DOUBLE_EQ(game->x(), 0);
    // Half of the height left over: (1000 - 720) / 2.
    EXPECT_DOUBLE_EQ(game->y(), 140);
    EXPECT_EQ(PxG::width, 640) << "the logical size stays";
}

TEST_F(LoopTest, DisplayLayersAreCamerasThenInputLayerThenTray) {
    startGame();
    ASSERT_TRUE(game->soundTray);
    // Children are drawn in index order, so the tray at n - 1 lies over everything else and the
    // input layer is just below it.
    const int n = game->numChildren();
    EXPECT_EQ(game->getChildIndex(game->soundTray.get()), n - 1);
    EXPECT_EQ(game->getChildIndex(game->_inputContainer.get()), n - 2);
    EXPECT_EQ(game->getChildIndex(PxG::camera->flashSprite.get()), 0);
    auto extra = std::make_shared<PxCamera>();
    // A new camera goes in above the existing cameras but under the input layer, which moves up
    // from 1 to 2. Appending it at the end would cover the input layer and the tray.
    PxG::cameras->add(extra);
    EXPECT_EQ(game->getChildIndex(extra->flashSprite.get()), 1);
    EXPECT_EQ(game->getChildIndex(game->_inputContainer.get()), 2);
}

}  // namespace

namespace {
// What the returner saw when the switch called it.
struct AtReturn {
    // The returner is a static function without arguments, so what it needs and what it saw are
    // kept in static members.
    static inline Log* log = nullptr;
    // A weak pointer, since a shared one would itself keep the old state alive and expired() could
    // not become true.
    static inline std::weak_ptr<PxState> old;
    // Both start at the failing value, so a returner that never runs cannot pass the checks.
    static inline bool oldGone = false, graphicCached = true;
    static void run() {
        // The entry goes into the same log the states write to, so its position shows when the
        // call came.
        log->push_back("giveBack");
        oldGone = old.expired();
        graphicCached = PxG::bitmap().checkCache("only-in-a");
    }
};
}  // namespace

// What the allocator holds free goes back at a switch, once the old state is gone and the graphics
// only it used have left the cache, and before the next state builds.
TEST_F(LoopTest, AStateSwitchHandsMemoryBackBetweenTheOldStateAndTheNew) {
    startGame();
    auto sprite = std::make_shared<PxSprite>();
    sprite->makeGraphic(32, 32, static_cast<int32_t>(0xFFFF0000u), false, "only-in-a");
    current()->add(sprite);
    // The state must be the sprite's only owner, or the sprite and its graphic would outlive the
    // switch. For the same reason this test keeps no shared pointer to the state itself.
    sprite.reset();
    ASSERT_TRUE(PxG::bitmap().checkCache("only-in-a"));
    AtReturn::log = &log;
    AtReturn::old = current();
    log.clear();
    platform::FreeMemory::setReturner(&AtReturn::run);
    PxG::switchState(std::make_shared<RecState>(&log, "B"));
    frame(17);
    // Removed before the first assertion, which may leave the test early: run writes through a
    // pointer to this fixture's log, which is gone once the test ends.
    platform::FreeMemory::setReturner(nullptr);
    ASSERT_EQ(std::count(log.begin(), log.end(), "giveBack"), 1) << "once, at the switch";
    // Gives the index of the first matching entry, or the log's size if there is none.
    const auto at = [&](const std::string& what) { return std::find(log.begin(), log.end(), what) - log.begin(); };
    EXPECT_LT(at("giveBack"), at("B.create"));
    EXPECT_TRUE(AtReturn::oldGone) << "the old state was freed first";
    EXPECT_FALSE(AtReturn::graphicCached) << "and its graphic left the cache";
}

TEST_F(LoopTest, StateSwitchKeepsPersistentSoundsAndMusicAndDestroysTheRest) {
    startGame();
    const auto before = current();
    PxG::sound->playMusic(tone());
    // These pointers keep the sound objects alive past the switch, so their flags can still be
    // read after they have been destroyed as game objects.
    const PxSoundPtr music = PxG::sound->music;
    const PxSoundPtr kept = PxG::sound->play(tone(), 1.0, true);
    // Only this sound is marked. The music survives without the flag being set here.
    kept->persist = true;
    const PxSoundPtr dropped = PxG::sound->play(tone(), 1.0, true);
    ASSERT_TRUE(kept->get_playing() && dropped->get_playing());
    PxG::switchState(std::make_shared<RecState>(&log, "B"));
    frame(17);
    ASSERT_NE(PxG::get_state(), before) << "the switch happened";
    EXPECT_TRUE(kept->exists && kept->get_playing()) << "a persistent sound plays on";
    // The same object must still be there, not a new one playing the same tone.
    EXPECT_EQ(PxG::sound->music, music);
    EXPECT_TRUE(music->get_playing());
    EXPECT_FALSE(dropped->exists) << "other sounds are destroyed at the switch";
    EXPECT_FALSE(dropped->get_playing());
}
