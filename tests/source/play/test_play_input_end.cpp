// How a song ends: the music's end with the note offset, the penalty for notes still owed, the
// death when health runs out, what the game-over screen keeps running, and the achievements.
#include "tests/source/play/SongLoopFixture.h"

#include "engine/tweens/misc/VarTween.h"
#include "source/content/Achievements.h"
#include "source/play/GameOverSubstate.h"
#include "source/content/Highscore.h"
#include "source/screens/StoryMenuState.h"
#include "source/content/WeekData.h"
#include "engine/addons/transition/PxTransitionableState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Brings a song to its end through endSong, finishSong, the death check or plain frames, and reads
// the outcome from endingSong, transitioning, isDead and the requested substate. The end goes in
// stages: owed notes cost health first, which may turn the end into a death; then an earned
// achievement holds it until its toast is done; then scores are saved and the next screen or song
// is chosen. Tests that expect transitioning straight after endSong therefore call
// earnNothingAtTheEnd beforehand. The second fixture adds story mode, whose playlist, campaign
// totals and completed weeks are static and have to be cleared between tests.
struct PlayEndTest : songloop::SongLoopTest {
    // Null when no substate has been requested or when it is of another kind, so it serves as a
    // yes or no as well as for access.
    std::shared_ptr<GameOverSubstate> gameOver() const {
        return std::dynamic_pointer_cast<GameOverSubstate>(play->_requestedSubState);
    }
};

TEST_F(PlayEndTest, OnlyThePlayersOwedNotesCostHealthAtTheEnd) {
    // The cut-off falls at 9833.3 ms, between the notes at 9800 and 9900.
    play->songLength = 10000;  // the cut-off is 10000 - 166.7 ms
    addNote(5000, 0);                                   // owed
    addNote(9800, 1);                                   // owed, just before the cut-off
    addNote(9900, 1);                                   // after the cut-off
    addNote(5000, 2, false);                            // the opponent's
    addNote(5000, 3)->ignoreNote = true;                // meant to be left alone
    addNote(5000, 0, true, nullptr, true)->wasGoodHit = true;  // a held piece already hit
    play->unspawnNotes.push_back(std::make_shared<Note>(7000, 2));
    play->unspawnNotes.back()->mustPress = true;        // owed, not yet spawned
    play->healthLoss = 2;
    earnNothingAtTheEnd();
    play->endSong();
    // Three notes are owed, each costing 0.05 times the loss multiplier of 2, so health goes from
    // 1 to 0.7.
    EXPECT_NEAR(play->health, 1 - 3 * 0.05 * 2, 1e-9);
    EXPECT_TRUE(play->endingSong);
    EXPECT_FALSE(play->isDead);
    EXPECT_TRUE(play->transitioning);
}

TEST_F(PlayEndTest, ASongWithoutAPlayableInstrumentalRunsOnTheProgramClockToItsLastNote) {
    // The fixture's song has no instrumental anywhere: the music loads nothing and has no length.
    addNote(1000, 0);
    addNote(1500, 1)->sustainLength = 300;
    earnNothingAtTheEnd();
    play->startingSong = true;
    play->startedCountdown = true;
    // One 20 ms frame carries the position from -20 to 0, where the song starts and its length is
    // settled.
    Conductor::songPosition = -20;
    frame(20);
    ASSERT_FALSE(play->startingSong);
    // The last note starts at 1500 and is held for 300 ms; its tail counts, not just its start.
    EXPECT_DOUBLE_EQ(play->songLength, 1800) << "the chart's last note ends the song";
    EXPECT_TRUE(traced("The instrumental \"songs:assets/songs/fixture/Inst.ogg\" of \"Fixture\" cannot be played"));
    // Fifty frames of 20 ms make 1000 ms. A clock that followed the silent track would still be
    // near 0.
    for (int i = 0; i < 50; ++i) frame(20);
    EXPECT_NEAR(Conductor::songPosition, 1000, 1) << "the clock is not pulled back to the silent track";
    EXPECT_FALSE(play->endingSong);
    // At most 900 ms more, enough to pass 1800 with five frames to spare, so a song that never
    // ends fails the check instead of hanging the test.
    for (int i = 0; i < 45 && !play->endingSong; ++i) frame(20);
    EXPECT_TRUE(play->endingSong);
    EXPECT_NEAR(Conductor::songPosition, 1800, 20);
}

TEST_F(PlayEndTest, ThePenaltyCanKillThePlayerInsteadOfEndingTheSong) {
    play->songLength = 10000;
    // Three owed notes at 0.05 each cost 0.15, all the health set below.
    for (int i = 0; i < 3; ++i) addNote(5000 + i, i);
    play->health = 0.15;
    play->endSong();
    EXPECT_TRUE(play->isDead);
    EXPECT_FALSE(play->endingSong) << "the death takes over";
    EXPECT_TRUE(gameOver());
}

TEST_F(PlayEndTest, HealthAtZeroKillsUnlessPractising) {
    struct Case {
        const char* what;
        bool practice, instakill;
        double health;
        bool dies;
    };
    // A single missed note decides each row. It costs at least 0.04 but less than 0.5 health, and
    // the instant kill has to work with 1.5 health left.
    const Case cases[] = {
        {"health runs out with a miss", false, false, 0.04, true},
        {"health left after the miss", false, false, 0.5, false},
        {"practice mode", true, false, 0.04, false},
        {"instant kill on a miss", false, true, 1.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        play->practiceMode = c.practice;
        play->instakillOnMiss = c.instakill;
        play->health = c.health;
        addNote(1000, 0);
        Conductor::songPosition = 1000;
        while (play->notes->length > 0 && Conductor::songPosition < 3000) frame(16);
        // One frame more lets the death check see the health the miss left, whichever of the two
        // comes first in update.
        frame(16);
        EXPECT_EQ(play->songMisses, 1);
        EXPECT_EQ(play->isDead, c.dies);
        EXPECT_EQ(static_cast<bool>(gameOver()), c.dies);
        if (!c.dies) continue;
        EXPECT_TRUE(play->paused);
        EXPECT_TRUE(play->boyfriend->stunned);
        EXPECT_FALSE(play->persistentUpdate) << "the dead song no longer updates under the game-over screen";
        EXPECT_EQ(PlayState::deathCounter, 1);
        // The health is still at its deadly value or the miss still counted, so only the dead
        // state itself keeps a second death from being reported.
        EXPECT_FALSE(play->doDeathCheck()) << "a dead player does not die again";
        // The counter is static and goes up with each death; the next row that dies expects 1
        // again.
        PlayState::deathCounter = 0;
    }
}

TEST_F(PlayEndTest, ScriptTweensAndTimersRunOnTheGameOverScreen) {
    auto target = std::make_shared<PxSprite>();
    auto tween = PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(target)),
                                rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), 1.0);
    auto timer = std::make_shared<PxTimer>();
    timer->start(1.0);
    // Entered in the maps for script tweens and timers, since the test is about those and not
    // about tweens in general.
    play->modchartTweens->set("fade", rt::Dynamic(std::static_pointer_cast<rt::Object>(tween)));
    play->modchartTimers->set("wait", rt::Dynamic(std::static_pointer_cast<rt::Object>(timer)));
    play->health = 0;
    play->doDeathCheck();
    ASSERT_TRUE(gameOver());
    EXPECT_TRUE(tween->active);
    EXPECT_TRUE(timer->active);
    // Half of the one-second fade from 1 to 0 leaves an alpha of 0.5. The manager is updated
    // directly, so a tween paused by the death would stay at 1.
    PxTween::globalManager->update(0.5);
    EXPECT_NEAR(target->alpha, 0.5, 1e-6) << "the script's fade goes on behind the game-over screen";
}

TEST_F(PlayEndTest, TheDeathCharacterIsTheDyingVariantExceptForBf) {
    struct Case {
        const char* player;
        std::string death;
    };
    // The third row shows that the exception is wider than the exact name "bf": a longer name that
    // begins with it keeps its own character too.
    for (const Case& c : {Case{"bf", "bf"}, Case{"pico", "picoFuckingDies"}, Case{"bfexplode", "bfexplode"}}) {
        SCOPED_TRACE(c.player);
        TearDown();
        SetUp();
        play->boyfriend->curCharacter = c.player;
        play->die(c.player);
        ASSERT_TRUE(gameOver());
        ASSERT_TRUE(gameOver()->boyfriend);
        EXPECT_EQ(gameOver()->boyfriend->curCharacter, c.death);
    }
}

TEST_F(PlayEndTest, TheMusicsEndWaitsForTheNoteOffset) {
    ClientPrefs::noteOffset = 0;
    play->finishSong();
    EXPECT_TRUE(play->endingSong) << "at once without an offset";
    // The first half has already ended its song, so the delayed case needs a fresh one.
    TearDown();
    SetUp();
    ClientPrefs::noteOffset = 200;
    play->finishSong();
    EXPECT_FALSE(play->endingSong);
    ASSERT_TRUE(play->finishTimer);
    // The offset is in milliseconds and the timer in seconds: 200 becomes 0.2, not reached after
    // 0.15 and passed after 0.25 in total.
    PxTimer::globalManager->update(0.15);
    EXPECT_FALSE(play->endingSong);
    PxTimer::globalManager->update(0.1);
    EXPECT_TRUE(play->endingSong) << "0.2 s later";
}

TEST_F(PlayEndTest, FreePlaySavesTheScoreWhenTheChartAllowsIt) {
    // The valid row runs first, so the 0 expected in the second also relies on the rebuild
    // dropping the saved 4200.
    for (bool valid : {true, false}) {
        SCOPED_TRACE(valid ? "valid score" : "no valid score");
        TearDown();
        SetUp();
        PlayState::SONG.setField("validScore", valid);
        earnNothingAtTheEnd();
        play->songScore = 4200;
        // NaN stands for a song without a usable rating. Stored as it is, it would never compare
        // equal to anything, so it has to become 0 on the way.
        play->ratingPercent = std::nan("");
        play->endSong();
        EXPECT_EQ(Highscore::getScore("Fixture", PlayState::storyDifficulty), valid ? 4200 : 0);
        EXPECT_EQ(Highscore::getRating("Fixture", PlayState::storyDifficulty), 0) << "a rating that is no number is 0";
        EXPECT_TRUE(traced("WENT BACK TO FREEPLAY??"));
        EXPECT_TRUE(play->transitioning);
    }
}

TEST_F(PlayEndTest, KillNotesLeavesNothingPending) {
    for (int i = 0; i < 5; ++i) addNote(1000 + i * 100, i % 4);
    play->notes->remove(play->notes->memberAt(2));  // a hole in the group
    play->unspawnNotes.push_back(std::make_shared<Note>(9000, 0));
    play->eventNotes.push_back(EventNote{9000, "Hey!", "", ""});
    // The group must end at length 0 although one slot holds no note. Unspawned notes and events
    // have to go as well, or they would still come up later in the song.
    play->KillNotes();
    EXPECT_EQ(play->notes->length, 0);
    EXPECT_TRUE(play->unspawnNotes.empty());
    EXPECT_TRUE(play->eventNotes.empty());
}

TEST_F(PlayEndTest, AchievementsUnlockOnTheirConditions) {
    struct Case {
        const char* what;
        // A function rather than a value, because it has to act on the play state that SetUp
        // builds for the row; the table is made before that.
        std::function<void()> arrange;
        std::vector<std::string> tags;
        std::optional<std::string> unlocked;
    };
    // The tags are the candidates the play state may award. Practice, bot play and charting each
    // block one whose condition is met, the key rows need exactly two lanes used, and a tag nobody
    // knows gives nothing.
    const Case cases[] = {
        {"a low accuracy", [&] { play->ratingPercent = 0.1; }, {"ur_bad", "ur_good"}, "ur_bad"},
        {"a low accuracy in practice", [&] {
             play->ratingPercent = 0.1;
             play->practiceMode = true;
         }, {"ur_bad"}, std::nullopt},
        {"a perfect song", [&] { play->ratingPercent = 1; }, {"ur_bad", "ur_good"}, "ur_good"},
        {"bot play", [&] {
             play->ratingPercent = 1;
             play->cpuControlled = true;
         }, {"ur_good"}, std::nullopt},
        {"the chart editor's test", [&] {
             play->ratingPercent = 1;
             PlayState::chartingMode = true;
         }, {"ur_good"}, std::nullopt},
        {"two keys", [&] { play->keysPressed = {true, false, true, false}; }, {"two_keys"}, "two_keys"},
        {"three keys", [&] { play->keysPressed = {true, true, true, false}; }, {"two_keys"}, std::nullopt},
        {"holding on", [&] { play->boyfriend->holdTimer = 10; }, {"oversinging"}, "oversinging"},
        {"an unknown tag", [] {}, {"no_such_tag"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.arrange();
        EXPECT_EQ(play->checkForAchievement(c.tags), c.unlocked);
        if (c.unlocked) {
            EXPECT_TRUE(Achievements::isAchievementUnlocked(*c.unlocked));
            EXPECT_FALSE(play->checkForAchievement(c.tags)) << "once unlocked it is not given again";
        }
        // Static, so it would otherwise block the achievements of the next rows and tests.
        PlayState::chartingMode = false;
    }
}

TEST_F(PlayEndTest, AnAchievementAtTheEndIsShownBeforeTheSongEnds) {
    earnNothingAtTheEnd();
    // Comes after earnNothingAtTheEnd so that this one condition is met again.
    play->ratingPercent = 0.1;  // earns "ur_bad"
    play->endSong();
    ASSERT_TRUE(play->achievementObj);
    EXPECT_TRUE(traced("Giving achievement ur_bad"));
    EXPECT_FALSE(play->transitioning) << "the toast holds the end";
    // Called directly in place of waiting for the toast to finish; it clears the object and takes
    // up the end where endSong left it.
    play->achievementEnd();
    EXPECT_FALSE(play->achievementObj);
    EXPECT_TRUE(play->transitioning) << "the end goes on when the toast is done";
}

}  // namespace

namespace {

// Sets up a story week for the tests below: one week in the list, a chart whose score counts, and
// a song with 700 points and 2 misses. The base SetUp comes first because it creates the play
// state these values go into, and TearDown undoes the story statics before the base one runs.
struct PlayStoryEndTest : PlayEndTest {
    void SetUp() override {
        PlayEndTest::SetUp();
        PlayState::isStoryMode = true;
        PlayState::storyWeek = 0;
        WeekData::weeksList = {"week1"};
        PlayState::SONG.setField("validScore", true);
        earnNothingAtTheEnd();
        // An empty record, so a weekCompleted field found later can only have been written by the
        // test's own endSong.
        PxG::save->data = rt::Dynamic(rt::makeRecord());
        play->songScore = 700;
        play->songMisses = 2;
    }
    void TearDown() override {
        PlayState::storyPlaylist.clear();
        PxTransitionableState::skipNextTransIn = PxTransitionableState::skipNextTransOut = false;
        PlayState::prevCamFollow = nullptr;
        PlayState::prevCamFollowPos = nullptr;
        // A new map instead of clearing the old one, so no finished week carries over.
        StoryMenuState::weekCompleted = std::make_shared<rt::StringMap>();
        PlayEndTest::TearDown();
    }
};

TEST_F(PlayStoryEndTest, TheLastSongOfAWeekCompletesItUnlessPractisedOrBotPlayed) {
    for (const char* setting : {"", "practice", "botplay"}) {
        SCOPED_TRACE(*setting ? setting : "played for real");
        TearDown();
        SetUp();
        // Goes into the settings map, not into play->practiceMode or play->cpuControlled, so the
        // end of the week has to respect the setting itself.
        if (*setting) ClientPrefs::gameplaySettings->set(setting, true);
        PlayState::campaignScore = 300;
        // The first entry is the song being finished. With nothing after it the list runs empty,
        // and that is what completes the week.
        PlayState::storyPlaylist = {"Night Circuit"};
        play->endSong();
        EXPECT_TRUE(PlayState::storyPlaylist.empty());
        // The song's 700 points join the 300 from earlier songs. The totals grow in practice and
        // bot play too; only the saved week score and the completion are withheld.
        EXPECT_EQ(PlayState::campaignScore, 1000);
        EXPECT_EQ(PlayState::campaignMisses, 2);
        const bool counts = !*setting;
        EXPECT_EQ(StoryMenuState::weekCompleted->exists("week1"), counts);
        EXPECT_EQ(Highscore::getWeekScore("week1", PlayState::storyDifficulty), counts ? 1000 : 0);
        EXPECT_EQ(PxG::save->data.field("weekCompleted").isNull(), !counts);
        EXPECT_TRUE(play->transitioning);
    }
}

TEST_F(PlayStoryEndTest, TheNextSongOfTheWeekIsLoadedFromItsHardChart) {
    // Again the first entry is the song just played: it is dropped and the second one is loaded.
    PlayState::storyPlaylist = {"Best Friends", "Copper Line"};
    play->endSong();
    EXPECT_TRUE(traced("LOADING NEXT SONG"));
    ASSERT_EQ(PlayState::storyPlaylist.size(), 1u);
    EXPECT_EQ(PlayState::SONG.field("song").toString(), "Copper Line");
    EXPECT_EQ(PlayState::prevCamFollow, play->camFollow) << "the camera target goes on to the next song";
    EXPECT_TRUE(play->transitioning);
}

TEST_F(PlayStoryEndTest, ABrokenNextChartEndsTheWeekInsteadOfTheGame) {
    // The second entry has no chart, so loading fails after the finished song has already been
    // taken off the list.
    PlayState::storyPlaylist = {"Best Friends", "No Such Song"};
    const rt::Dynamic before = PlayState::SONG;
    play->endSong();
    EXPECT_TRUE(traced("Could not load the next song"));
    // The song that could not be loaded is removed as well, which leaves the week with nothing
    // more to play.
    EXPECT_TRUE(PlayState::storyPlaylist.empty());
    EXPECT_EQ(PlayState::SONG, before) << "the chart to play is not replaced by nothing";
    EXPECT_TRUE(play->transitioning);
}

}  // namespace
