// The song clock and the note pass: the clock runs on under the pause flag and in exact frame
// time, notes spawn within their window and sit where their time puts them, the vocal track is
// resynchronised past 20 ms of drift, and beats are handled once each.
#include "tests/source/play/SongLoopFixture.h"

#include "engine/math/PxMath.h"
#include "source/play/PlaySongLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives the play state by hand: the tests write Conductor::songPosition, PxG::elapsed and the
// step and beat counters, call update, stepHit, beatHit or the camera methods, then read note,
// receptor and camera positions back. Much of what they touch is static and outlives a test, so
// tables with several rows call TearDown and SetUp before each row that needs a fresh song, and
// write that row's settings only afterwards. An elapsed of 0 makes update place notes without
// moving the clock, which lets positions be compared exactly.
struct PlayClockTest : songloop::SongLoopTest {
    // Read when the fixture object is built, before SetUp, so it stays right however often a test
    // calls TearDown and SetUp itself.
    bool oldFixed = PxG::fixedTimestep;
    void TearDown() override {
        PxG::fixedTimestep = oldFixed;
        SongLoopTest::TearDown();
    }
};

TEST_F(PlayClockTest, TheSongPositionRunsOnWhilePausedOnlyTheTimeBarStops) {
    Conductor::songPosition = 1000;
    play->songTime = 1000;
    play->paused = true;
    frame(100);
    EXPECT_DOUBLE_EQ(Conductor::songPosition, 1100);
    EXPECT_DOUBLE_EQ(play->songTime, 1000) << "the smoothed time freezes";
    play->paused = false;
    frame(100);
    EXPECT_DOUBLE_EQ(Conductor::songPosition, 1200);
    EXPECT_NE(play->songTime, 1000);

    // With the song still to start and no countdown begun, the clock must hold at the 1200 the
    // frame before left.
    play->startingSong = true;
    play->startedCountdown = false;
    frame(100);
    EXPECT_DOUBLE_EQ(Conductor::songPosition, 1200) << "before the countdown the clock stands still";
}

TEST_F(PlayClockTest, NotesMoveInExactFrameTimeWhateverTheEnginesRounding) {
    PxG::fixedTimestep = false;
    auto note = addNote(3000, 1);
    Conductor::songPosition = 1000;
    // One step is 6.944 ms, which whole milliseconds can only show as 6 or 7. A clock that added
    // up PxG::elapsed would jitter by up to a millisecond a frame and the notes with it.
    const double step = 1000.0 / 144;  // frames the engine measures in whole milliseconds
    int32_t lastTicks = static_cast<int32_t>(std::floor(clock.now()));
    double lastY = NAN, lastPosition = NAN;
    for (int i = 0; i < 60; ++i) {
        clock.advance(step);
        const int32_t ticks = static_cast<int32_t>(std::floor(clock.now()));
        // The engine's rounded measure is passed in on purpose: the checks below hold only if the
        // song clock takes its time from elsewhere.
        PxG::elapsed = (ticks - lastTicks) / 1000.0;
        lastTicks = ticks;
        game->ticks = ticks;
        keys->update();
        play->update(PxG::elapsed);
        // The first frame has no earlier one to compare with; lastY and lastPosition are still NaN
        // there.
        if (i > 0) {
            EXPECT_NEAR(Conductor::songPosition - lastPosition, step, 1e-6) << "frame " << i;
            // Notes scroll up at 0.45 pixels a millisecond, so y falls by 3.125 in each frame.
            EXPECT_NEAR(lastY - note->y, step * 0.45, 1e-6) << "frame " << i;
        }
        lastY = note->y;
        lastPosition = Conductor::songPosition;
    }
    // A halted frame (a long load) takes the engine's capped step, not the whole gap.
    clock.advance(2000);
    // Here the clock must follow elapsed after all: 0.1 s gives 100 ms, although 2000 ms have gone
    // by.
    PxG::elapsed = 0.1;
    play->update(PxG::elapsed);
    EXPECT_NEAR(Conductor::songPosition - lastPosition, 100, 1e-6);
}

TEST_F(PlayClockTest, NotesSpawnWithinTheirWindow) {
    struct Case {
        double speed;
        double window;
    };
    // The window is 1500 ms divided by the speed rounded to two decimals, and speeds above 1 do
    // not shorten it. At 0.994 that is 1500 / 0.99 = 1515.15 ms; the unrounded speed would give
    // 1509.05 and leave the note at 1514.15 unspawned.
    for (const Case& c : {Case{0.5, 3000}, Case{0.994, 1500 / 0.99}, Case{1, 1500}, Case{2.5, 1500}}) {
        SCOPED_TRACE(c.speed);
        TearDown();
        SetUp();
        play->generatedMusic = false;  // only spawning, no note pass
        play->songSpeed = c.speed;
        Conductor::songPosition = 0;
        // The NaN note goes in first because every ordered comparison with NaN is false: a spawn
        // loop that stops at the first note not yet due would wait at it forever and hold back the
        // good note behind it.
        for (double t : {std::nan(""), c.window - 1, c.window + 1}) {
            auto n = std::make_shared<Note>(t, 0);
            n->mustPress = true;
            play->unspawnNotes.push_back(n);
        }
        PxG::elapsed = 0;
        play->update(0);
        ASSERT_EQ(play->notes->length, 1);
        EXPECT_DOUBLE_EQ(play->notes->memberAt(0)->strumTime, c.window - 1);
        // What remains is the note 1 ms outside the window.
        EXPECT_EQ(play->unspawnNotes.size(), 1u) << "a note whose time is no number is dropped, not waited for";
    }
}

TEST_F(PlayClockTest, ANoteSitsWhereItsTimeAndTheRoundedSpeedPutIt) {
    struct Case {
        bool downScroll;
        double speed, ahead;
    };
    for (const Case& c : {Case{false, 1, 1000}, Case{true, 1, 1000}, Case{false, 2.345, 400}, Case{true, 2.345, 400}}) {
        SCOPED_TRACE(std::string(c.downScroll ? "down-scroll" : "up-scroll") + " at " + std::to_string(c.speed));
        TearDown();
        SetUp();
        ClientPrefs::downScroll = c.downScroll;
        play->songSpeed = c.speed;
        auto n = addNote(1000 + c.ahead, 2);
        PxG::elapsed = 0;
        Conductor::songPosition = 1000;
        play->update(0);
        const auto strum = play->playerStrums->memberAt(2);
        // At speed 1 a note 1000 ms ahead is 450 pixels from its receptor, below it in up-scroll
        // and above it in down-scroll. The speed is rounded with the engine's own function, so the
        // test does not depend on which way 2.345 goes.
        const double distance = c.ahead * 0.45 * PxMath::roundDecimal(c.speed, 2);
        EXPECT_NEAR(n->y, strum->y + (c.downScroll ? -distance : distance), 1e-9);
        EXPECT_DOUBLE_EQ(n->x, strum->x);
        ClientPrefs::downScroll = false;
    }
}

TEST_F(PlayClockTest, ANoteBehindOneThatLeavesIsStillPlacedInTheSameFrame) {
    // The opponent's note is hit and leaves the group during the pass; the next one must not wait.
    auto opponents = addNote(1000, 1, false);
    // Added after the opponent's note, so it follows it in the group. If removal shifted the
    // members under the running loop, this is the one that would be skipped.
    auto next = addNote(1400, 1);
    Conductor::songPosition = 1000;
    // Set by hand, this flag makes the pass resolve the opponent's note at once, with no earlier
    // frame needed.
    opponents->wasGoodHit = true;
    PxG::elapsed = 0;
    play->update(0);
    EXPECT_TRUE(opponents->hitByOpponent);
    EXPECT_EQ(play->notes->length, 1);
    EXPECT_NEAR(next->y, play->playerStrums->memberAt(1)->y + 400 * 0.45, 1e-9);
}

TEST_F(PlayClockTest, NotesOfLanesThatDoNotExistAreNeitherPlacedNorHit) {
    ClientPrefs::ghostTapping = false;
    auto stray = addNote(1000, 0);
    stray->noteData = -3;  // a script wrote it
    stray->set_y(300);
    auto far = addNote(1000, 0, false);
    far->noteData = 9;
    far->wasGoodHit = true;
    Conductor::songPosition = 1000;
    PxG::elapsed = 0;
    play->update(0);
    EXPECT_DOUBLE_EQ(stray->y, 300) << "a note without a receptor is not placed";
    EXPECT_TRUE(far->hitByOpponent) << "it still resolves, only without a receptor";
    // From here on each call gets a lane outside 0 to 3, directly or through the stray note, and
    // must come back without reaching for a receptor that is not there.
    play->StrumPlayAnim(true, -1, 0.15);
    play->StrumPlayAnim(false, 12, 0.15);
    play->spawnNoteSplashOnNote(stray);
    play->noteMissPress(-7);
    play->noteMiss(stray);
    // One miss from noteMissPress and one from noteMiss: a bad lane drops the animation, not the
    // count.
    EXPECT_EQ(play->songMisses, 2);
}

TEST_F(PlayClockTest, TheVocalsAreResyncedOnlyPastTwentyMillisecondsOfDrift) {
    startMusic(5);
    while (PxG::sound->music->get_time() < 500) frame(10);
    play->curStep = 1;
    struct Case {
        double drift;
        bool resync;
    };
    // The limit itself is still tolerated: 20 ms either way leaves the position alone, 20.001 ms
    // moves it to the music's time.
    for (const Case& c : {Case{20, false}, Case{-20, false}, Case{20.001, true}, Case{-20.001, true}, Case{5, false}}) {
        SCOPED_TRACE(c.drift);
        const double music = PxG::sound->music->get_time();
        // A positive drift puts the song position behind the music, a negative one ahead of it.
        Conductor::songPosition = music - c.drift;
        play->stepHit();
        if (c.resync)
            EXPECT_DOUBLE_EQ(Conductor::songPosition, PxG::sound->music->get_time());
        else
            EXPECT_DOUBLE_EQ(Conductor::songPosition, music - c.drift);
    }
}

TEST_F(PlayClockTest, EachBeatIsHandledOnceAndBumpsTheZoomOnEveryFourth) {
    ClientPrefs::camZooms = true;
    play->camZooming = true;
    for (int32_t beat = 1; beat <= 8; ++beat) {
        SCOPED_TRACE(beat);
        const double zoom = play->camGame->zoom;
        play->curStep = beat * 4;
        play->curBeat = beat;
        play->beatHit();
        EXPECT_EQ(play->lastBeatHit, beat);
        EXPECT_NEAR(play->camGame->zoom - zoom, beat % 4 == 0 ? 0.015 : 0, 1e-12);
        EXPECT_DOUBLE_EQ(play->iconP1->scale->x, 1.2);
        // Put back to 1 so that a second bump for the same beat would show as 1.2 again.
        play->iconP1->scale->set(1, 1);
        play->beatHit();
        EXPECT_DOUBLE_EQ(play->iconP1->scale->x, 1) << "a beat again does nothing";
    }
    play->camGame->set_zoom(1.35);
    // Beat 12 is a fourth beat, so only the zoom limit can hold the bump back.
    play->curBeat = 12;
    play->beatHit();
    EXPECT_DOUBLE_EQ(play->camGame->zoom, 1.35) << "no bump at 1.35";
    // A girlfriend speed of 0 or less dances on every beat, as 1 does (odd beats too).
    ASSERT_TRUE(play->gf && play->gf->danceIdle);
    // Odd beats tell a plain remainder apart from the rule: 15 % -2 is 1 and 17 % -3 is 2, so
    // neither would dance, and a remainder by 0 is undefined.
    int32_t beat = 13;
    for (const int32_t speed : {0, -2, -3}) {
        play->gfSpeed = speed;
        play->curBeat = beat;
        const bool before = play->gf->danced;
        play->beatHit();
        EXPECT_EQ(play->lastBeatHit, beat);
        EXPECT_NE(play->gf->danced, before) << "speed " << speed;
        beat += 2;
    }
}

TEST_F(PlayClockTest, TheSectionPointsTheCameraAtItsSinger) {
    const auto section = [](bool mustHit, bool gfSection) {
        return rt::Dynamic(rt::makeRecord({{"mustHitSection", mustHit}, {"gfSection", gfSection}}));
    };
    // The third section is not the player's either, so the girlfriend flag has to win over the
    // opponent.
    PlayState::SONG.setField("notes", rt::Dynamic(rt::makeArray({section(true, false), section(false, false),
                                                                  section(false, true)})));
    // Works out the target from the character's midpoint, a fixed shift and the character's own
    // camera offset. The x offset is subtracted for the player, hence the sign, while y is added
    // for all three.
    const auto expectAt = [&](Character& c, double dx, double dy, double sign) {
        PxPointPtr mid = c.getMidpoint();
        const double cx = playloop::numberAt(c.cameraPosition, 0), cy = playloop::numberAt(c.cameraPosition, 1);
        EXPECT_NEAR(play->camFollow->x, mid->x + dx + sign * cx, 1e-9);
        EXPECT_NEAR(play->camFollow->y, mid->y + dy + cy, 1e-9);
        mid->put();
    };
    play->moveCameraSection(0);
    expectAt(*play->boyfriend, -100, -100, -1);
    play->moveCameraSection(1);
    expectAt(*play->dad, 150, -100, 1);
    play->moveCameraSection(2);
    expectAt(*play->gf, 0, 0, 1);
    const double x = play->camFollow->x;
    play->moveCameraSection(7);
    play->moveCameraSection(-1);
    EXPECT_EQ(play->camFollow->x, x) << "a section that does not exist moves nothing";
}

TEST_F(PlayClockTest, OnTheTutorialOneCameraZoomRunsAtATime) {
    PlayState::SONG.setField("song", "Tutorial");
    PxG::camera->set_zoom(1.05);
    play->moveCamera(true);
    ASSERT_TRUE(play->cameraTwn);
    const auto first = play->cameraTwn;
    play->moveCamera(false);
    EXPECT_EQ(play->cameraTwn, first) << "a second move while the tween runs starts none";
    // Ten seconds in one step take the tween past its end, so its completion runs here.
    PxTween::globalManager->update(10);
    EXPECT_FALSE(play->cameraTwn) << "the tween clears its field when done";
    EXPECT_NEAR(PxG::camera->zoom, 1.3, 1e-9);
}

}  // namespace
