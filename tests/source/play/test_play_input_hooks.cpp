// What the song loop tells scripts and what a script's answer stops: the hooks of hits, misses,
// keys, steps and beats with their arguments, and Function_Stop on the pause, the rating, the
// death and the end of the song.
#include "tests/source/play/SongLoopFixture.h"

#include "source/play/GameOverSubstate.h"
#include "source/scripting/KelvorLua.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Each test writes one script with script(), drives the song loop by hand and reads the log back
// with report(). `host` stays null until script() has loaded its file, so report() must not be
// called before that.
struct PlayHooksTest : songloop::SongLoopTest {
    std::function<void(const std::string&, const std::string&)> oldAlert;
    std::shared_ptr<KelvorLua> host;

    void SetUp() override {
        SongLoopTest::SetUp();
        // The alert handler is static and outlives the test, so the old one is kept for TearDown()
        // to put back.
        oldAlert = KelvorLua::alert;
        KelvorLua::alert = [](const std::string&, const std::string&) {};
        PlayState::instance = play.get();
    }
    void TearDown() override {
        // The fixture's hold on the script ends before the base fixture takes down what the script
        // was started from.
        host.reset();
        KelvorLua::alert = oldAlert;
        PlayState::instance = nullptr;
        SongLoopTest::TearDown();
    }
    // A script whose hooks append "name(args)" to a log that report() returns, plus `extra`.
    void script(const std::string& extra = "") {
        std::string source = "local log = {}\nfunction report() return table.concat(log, ' ') end\n";
        // select('#', ...) counts nil arguments too, and tostring turns them into text, which
        // table.concat needs: a nil third argument shows up as in goodNoteHit(0,2,nil,false).
        for (const char* hook : {"goodNoteHit", "opponentNoteHit", "noteMiss", "noteMissPress", "onKeyPress",
                                 "onKeyRelease", "onStepHit", "onBeatHit"})
            source += std::string("function ") + hook +
                      "(...) local a = {} for i = 1, select('#', ...) do a[i] = tostring((select(i, ...))) end "
                      "log[#log + 1] = '" + hook + "(' .. table.concat(a, ',') .. ')' end\n";
        // Coming last, `extra` can define a hook again and so replace the logging one; being in
        // the same chunk, it still reaches the local `log`.
        source += extra;
        // Scripts load from the mods tree of the working directory: the scratch folder's, for
        // the moment of the load, so the built content tree gets no files.
        std::filesystem::create_directories(scratch + "/mods/scripts");
        std::FILE* f = std::fopen((scratch + "/mods/scripts/hooks.lua").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(source.c_str(), f);
        std::fclose(f);
        const auto contentRoot = std::filesystem::current_path();
        // The working directory belongs to the whole process, so it is put back before the
        // asserts, which leave this function at once when they fail.
        std::filesystem::current_path(scratch);
        host = play->startLua("mods/scripts/hooks.lua");
        std::filesystem::current_path(contentRoot);
        ASSERT_TRUE(host);
        ASSERT_EQ(play->luaArray.size(), 1u);
    }
    std::string report() { return host->call("report").toString(); }
};

TEST_F(PlayHooksTest, HitsMissesAndKeysReachScriptsWithTheirArguments) {
    ClientPrefs::ghostTapping = false;
    script();
    addNote(1000, 2);
    // Marked as hit by hand: no key plays the opponent's note, and its hook is reported only by
    // the update() further down.
    addNote(1000, 1, false)->wasGoodHit = true;
    Conductor::songPosition = 1000;
    key(2, true);
    key(2, false);
    keys->update();
    key(0, true);
    EXPECT_EQ(report(), "goodNoteHit(0,2,nil,false) onKeyPress(2) onKeyRelease(2) noteMissPress(0) onKeyPress(0)");
    // No time passes in this update, so the notes are handled at 1000 exactly.
    PxG::elapsed = 0;
    play->update(0);
    EXPECT_NE(report().find("opponentNoteHit(0,1,nil,false)"), std::string::npos) << report();
}

TEST_F(PlayHooksTest, StepsAndBeatsAreReportedWithTheirCounters) {
    script("function onBeatHit() log[#log + 1] = 'beat' .. curBeat end\n"
           "function onStepHit() log[#log + 1] = 'step' .. curStep end\n");
    // The beats are 0, 1, 1, 1. Step 3 is inside a beat and logs only itself, the first 4 logs its
    // beat before its step, the second 4 adds nothing, and 5 logs only its step.
    for (int32_t step : {3, 4, 4, 5}) {
        play->curStep = step;
        play->curBeat = step / 4;
        play->stepHit();
    }
    EXPECT_EQ(report(), "step3 beat1 step4 step5") << "a step again is not reported twice in a row";
}

TEST_F(PlayHooksTest, AStopAnswerCancelsTheDefaultAction) {
    struct Case {
        const char* hook;
        std::function<void()> act;
        std::function<bool()> happened;
    };
    // The lambdas reach `play` through the fixture when they run, not when they are made, so they
    // see the new state that each round below sets up.
    const Case cases[] = {
        {"onGameOver",
         [&] {
             play->health = 0;
             play->doDeathCheck();
         },
         [&] { return play->isDead; }},
        {"onEndSong",
         [&] {
             earnNothingAtTheEnd();
             play->endSong();
         },
         [&] { return play->transitioning; }},
        {"onRecalculateRating",
         [&] {
             play->totalNotesHit = 1;
             // With nothing played the name would stay "?" whatever the script answers, and the
             // two rounds could not be told apart.
             play->totalPlayed = 1;
             play->RecalculateRating();
         },
         [&] { return play->ratingName != "?"; }},
    };
    for (const Case& c : cases) {
        for (bool stop : {false, true}) {
            SCOPED_TRACE(std::string(c.hook) + (stop ? " stopped" : " let through"));
            // The framework has already run SetUp() once and runs TearDown() once more after the
            // test, so this order keeps the calls paired while each round gets a fresh state.
            TearDown();
            SetUp();
            script(std::string("function ") + c.hook + "() return " + (stop ? "Function_Stop" : "Function_Continue") +
                   " end\n");
            c.act();
            EXPECT_EQ(c.happened(), !stop);
        }
    }
}

TEST_F(PlayHooksTest, TheRatingGlobalsAreSentEvenWhenAScriptKeepsItsOwnRating) {
    script("function onRecalculateRating() return Function_Stop end\n"
           "function rating_seen()\n"
           "  return tostring(score) .. ' ' .. tostring(rating) .. ' ' .. tostring(ratingName)\n"
           "end\n");
    play->songScore = 70;
    // The counts below would give 1 of 1, a rating of 1. Reading 0.25 back shows both that the
    // stop kept the old value and that the globals were sent after it.
    play->ratingPercent = 0.25;
    play->totalNotesHit = 1;
    play->totalPlayed = 1;
    play->RecalculateRating();
    EXPECT_EQ(play->ratingName, "?");
    EXPECT_EQ(host->call("rating_seen").toString(), "70 0.25 ?");
}

TEST_F(PlayHooksTest, TheSongLoopsMethodsAreReachableByName) {
    const rt::Dynamic state(std::static_pointer_cast<rt::Object>(play));
    EXPECT_EQ(state.field("getKeyFromEvent").call(songloop::keyCodes[2]), rt::Dynamic(2));
    EXPECT_EQ(state.field("getKeyFromEvent").call(-1), rt::Dynamic(-1));
    ClientPrefs::ghostTapping = false;
    addNote(1000, 1);
    Conductor::songPosition = 1000;
    stage->dispatchKey(true, songloop::keyCodes[1], 0, {}, false, false, false, false);
    state.field("onKeyPress").call(songloop::keyCodes[1]);
    EXPECT_EQ(play->sicks, 1) << "a key code by name is a key press";
    // 1 of 4 is 0.25, in place of whatever the key press above left in the totals.
    play->totalNotesHit = 1;
    play->totalPlayed = 4;
    state.field("RecalculateRating").call();
    EXPECT_EQ(play->ratingName, "Shit");
    EXPECT_EQ(state.field("doDeathCheck").call(), rt::Dynamic(false));
}

}  // namespace
