// Mod songs made to hold the game, played in the real game from free play's loading on the driven
// clock with a player's keys: a chart of more than a hundred thousand events, scroll speed events
// of values no song plays at, and an instrumental with no samples. Each refused input is traced
// with its file or event and value, and the song plays on to its end.
#include "tests/e2e/HostileSongMod.h"
#include "tests/e2e/PlaySongFixture.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/math/PxMath.h"
#include "source/content/Achievements.h"
#include "source/content/Highscore.h"
#include "source/content/Song.h"
#include "source/screens/FreeplayState.h"
#include "source/play/Character.h"
#include "source/play/NoteLanes.h"
#include "source/play/PauseSubState.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

struct HostileSongTest : e2e::PlaySongTest {
    void TearDown() override {
        // A failed case shows the game's last lines, which say what it refused.
        if (HasFailure())
            for (size_t i = dir.traces.size() > 40 ? dir.traces.size() - 40 : 0; i < dir.traces.size(); ++i)
                std::printf("trace: %s\n", dir.traces[i].substr(0, 300).c_str());
        e2e::PlaySongTest::TearDown();
    }
    void writeChart(const std::string& chartJson) {
        dir.write("mods/data/" + hostile::kSong + "/" + hostile::kSong + ".json", chartJson);
    }
    // Plays the song with every key its chart asks for until the game has left it, at most
    // `frames`; `each` sees the song after every frame.
    void playToEnd(const std::shared_ptr<PlayState>& play, int frames, const std::function<void(PlayState&)>& each = {}) {
        const std::vector<e2e::SongPress> presses = e2e::pressesFor(*play);
        std::weak_ptr<PlayState> weak = play;
        playUntil(presses,
                  [&] {
                      const auto p = weak.lock();
                      if (p && each && PxG::get_state() == p) each(*p);
                      return !p || PxG::get_state() != p;
                  },
                  frames);
    }
    // The song's screens as the game shows them, for `frames` at most or until `done`: each new one
    // is kept (so no later one can take its address).
    void collectScreens(std::vector<std::shared_ptr<PlayState>>& songs, int frames, const std::function<bool()>& done = {}) {
        for (int i = 0; i < frames && !(done && done()); ++i) {
            app->runFrames(1);
            auto shown = std::dynamic_pointer_cast<PlayState>(PxG::get_state());
            if (shown && (songs.empty() || shown != songs.back())) songs.push_back(shown);
        }
    }
    // A chart of 40 beats and the script mods/scripts/restart.lua, started as free play starts it.
    std::shared_ptr<PlayState> startWithScript(const std::string& lua) {
        writeChart(hostile::chart(40, {}));
        dir.write("mods/scripts/restart.lua", lua);
        return startSong(hostile::kSong);
    }
    // A key pressed and let go at the platform, a frame each.
    void press(SDL_Keycode key) {
        e2e::laneKey(*app, key, true);
        app->runFrames(1);
        e2e::laneKey(*app, key, false);
        app->runFrames(1);
    }
    // The pause menu over the song, opened with `key` (Return or Escape) once the song lets it.
    std::shared_ptr<PauseSubState> pauseWith(const std::shared_ptr<PlayState>& song, SDL_Keycode key) {
        for (int i = 0; i < 300; ++i) {
            if (auto menu = std::dynamic_pointer_cast<PauseSubState>(song->subState)) return menu;
            press(key);
        }
        return nullptr;
    }
    // Chooses a row of the open pause menu as a player does: Down to it, then Return.
    void choose(PauseSubState& menu, const std::string& row) {
        int32_t at = -1;
        for (std::size_t i = 0; i < menu.menuItems->size(); ++i)
            if ((*menu.menuItems)[i].toString() == row) at = static_cast<int32_t>(i);
        ASSERT_GE(at, 0) << row;
        for (int i = 0; i < 20 && menu.curSelected != at; ++i) press(SDLK_DOWN);
        ASSERT_EQ(menu.curSelected, at);
        press(SDLK_RETURN);
    }
    std::size_t tracesWith(const std::string& piece) const {
        return std::size_t(std::count_if(dir.traces.begin(), dir.traces.end(),
                                         [&](const std::string& line) { return line.find(piece) != std::string::npos; }));
    }
};

// 102,601 events in the first 40 s: the chart keeps Song::kMaxEvents, the event of a 1 MB name
// and the characters past PlayState::kMaxSwapCharacters are left out, absurd camera values are
// refused, and the song is played to its end without a miss.
TEST_F(HostileSongTest, AChartOfAHundredThousandEventsPlaysToItsEnd) {
    const int beats = 110;  // 44 s
    writeChart(hostile::chart(beats, hostile::floodEvents()));
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    const std::string file = "mods/data/" + hostile::kSong + "/" + hostile::kSong + ".json";
    EXPECT_TRUE(dir.traced({"The chart " + file + " holds 102601 events, more than 10000; its events past that are left out"}));
    EXPECT_EQ(play->eventNotes.size(), std::size_t(Song::kMaxEvents) - 1) << "all but the one of a 1 MB name";
    EXPECT_TRUE(dir.traced({file + ": \"events[", "]\" at 1000 ms (Play Animation) has a name or value of 1048576 bytes"}));
    const std::size_t built = play->boyfriendMap->size() + play->dadMap->size() + play->gfMap->size();
    EXPECT_EQ(built, PlayState::kMaxSwapCharacters);
    EXPECT_TRUE(dir.traced({"The character nobody", "is not built to swap in: a song builds at most 16 characters"}));

    double largestZoom = 0;
    playToEnd(play, 60 * 60, [&](PlayState& p) {
        for (const PxCameraPtr& camera : {PxG::camera, p.camHUD})
            if (camera) largestZoom = std::max(largestZoom, std::abs(camera->zoom));
    });
    EXPECT_TRUE(play->endingSong) << "the song reached its end at " << Conductor::songPosition;
    EXPECT_FALSE(play->isDead);
    EXPECT_EQ(play->songMisses, 0);
    EXPECT_TRUE(play->eventNotes.empty());
    EXPECT_LE(largestZoom, 10);
    EXPECT_TRUE(dir.traced({"The event \"Add Camera Zoom\" value 1 1e308 is refused"}));
    EXPECT_TRUE(dir.traced({"The event \"Screen Shake\"", "is refused: a shake needs a finite duration"}));
}

// Two hundred speed changes of values such as 0/0, -1 and 1e308, instant and tweened, one on
// another: the refused ones are traced, the latest change wins, the speed never leaves the
// playable range, and the song is played to its end without a miss.
TEST_F(HostileSongTest, ScrollSpeedEventsOfAbsurdValuesLeaveTheSongPlayable) {
    std::vector<std::string> events;
    const char* speeds[] = {"0/0", "-1", "1e308", "2", "0.5", "1e-320", "nan", "1", "0", "-0.001"};
    const char* durations[] = {"", "1", "0", "1e308", "-1", "0.5", "3", "inf"};
    for (int i = 0; i < 200; ++i)
        events.push_back(hostile::eventEntry(1600 + 20.0 * i, "Change Scroll Speed", speeds[i % 10], durations[(i / 10) % 8]));
    // After the flood, one change the song must still follow.
    events.push_back(hostile::eventEntry(12000, "Change Scroll Speed", "1.5", ""));
    writeChart(hostile::chart(40, events));
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    double lowest = INFINITY, highest = 0, at13 = 0;
    playToEnd(play, 60 * 30, [&](PlayState& p) {
        lowest = std::min(lowest, p.songSpeed);
        highest = std::max(highest, p.songSpeed);
        if (at13 == 0 && Conductor::songPosition >= 13000) at13 = p.songSpeed;
    });
    EXPECT_TRUE(play->endingSong);
    EXPECT_FALSE(play->isDead);
    EXPECT_EQ(play->songMisses, 0);
    EXPECT_GT(PxMath::roundDecimal(lowest, 2), 0);
    EXPECT_LE(highest, Song::kMaxScrollSpeed);
    EXPECT_DOUBLE_EQ(at13, 1.5) << "the change after the flood holds";
    EXPECT_TRUE(dir.traced({"The event \"Change Scroll Speed\" value 1 1e308 is refused: it gives the scroll speed 1e+308"}));
    EXPECT_TRUE(dir.traced({"The event \"Change Scroll Speed\" value 1 -1 is refused"}));
}

// A chart of scroll speed 1e308 and notes in lanes no note field holds (2^32 and past, -2^32):
// the speed is refused for 1 with a line naming the file, each such note is left out with a line,
// and the song is played to its end at its pace without a miss.
TEST_F(HostileSongTest, AChartsSpeedAndLanesPastTheirBoundsLeaveTheSongPlayable) {
    const int beats = 16;
    const char* lanes[] = {"4294967296", "4294967299", "-4294967296", "2147483648", "1e308"};
    std::string extra;
    for (std::size_t i = 0; i < std::size(lanes); ++i)
        extra += (i ? "," : "") + std::string("[") + rt::floatToText(hostile::kCrochet * (i + 1.5)) + "," + lanes[i] + ",0]";
    writeChart(hostile::chart(beats, {}, "1e308", extra));
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    const std::string file = "mods/data/" + hostile::kSong + "/" + hostile::kSong + ".json";
    EXPECT_TRUE(dir.traced({file + ": \"speed\" is 1e+308, not above 0 and at most 100; using 1"}));
    EXPECT_DOUBLE_EQ(play->songSpeed, 1);
    for (const char* lane : lanes) {
        SCOPED_TRACE(lane);
        EXPECT_TRUE(dir.traced({"A chart note [", "," + rt::floatToText(rt::parseFloat(lane)) + ",0]",
                                "has no usable time or lane (lanes are from 0 to 2147483647); it is left out"}));
    }
    EXPECT_EQ(play->unspawnNotes.size(), std::size_t(beats)) << "only the notes of the beats";
    double endedAt = -1;
    playToEnd(play, 60 * 15, [&](PlayState& p) {
        if (endedAt < 0 && p.endingSong) endedAt = Conductor::songPosition;
    });
    EXPECT_TRUE(play->endingSong);
    EXPECT_FALSE(play->isDead);
    EXPECT_EQ(play->songMisses, 0);
    EXPECT_EQ(play->songHits, beats);
    EXPECT_NEAR(endedAt, beats * hostile::kCrochet, 50) << "the song ends at its last note";
}

// An instrumental of its three headers and an end-of-stream page with no audio, and a vocal track
// whose last page claims 2^63 - 1 frames: the song goes on in silence for its chart's length,
// judged on the song clock, and ends there.
TEST_F(HostileSongTest, AnInstrumentalWithNoSamplesGoesOnInSilenceForTheChartsLength) {
    const int beats = 30;  // the last note at 12 s
    writeChart(hostile::chart(beats, {}));
    dir.mkdir("mods/songs/" + hostile::kSong);
    ASSERT_TRUE(testsupport::writeBytes(dir.root() + "/mods/songs/" + hostile::kSong + "/Inst.ogg", hostile::silentOgg()));
    ASSERT_TRUE(testsupport::writeBytes(dir.root() + "/mods/songs/" + hostile::kSong + "/Voices.ogg", hostile::endlessOgg()));
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    double endedAt = -1;
    playToEnd(play, 60 * 20, [&](PlayState& p) {
        if (endedAt < 0 && p.endingSong) endedAt = Conductor::songPosition;
    });
    EXPECT_TRUE(dir.traced({"The instrumental mods/songs/" + hostile::kSong + "/Inst.ogg of Hostile Song cannot be played; the song goes on in silence"}));
    EXPECT_TRUE(play->endingSong);
    EXPECT_FALSE(play->isDead);
    EXPECT_EQ(play->songMisses, 0);
    EXPECT_EQ(play->songHits, beats);
    EXPECT_NEAR(endedAt, beats * hostile::kCrochet, 50) << "the song ends at its last note";
}

// A script leaves the song at beat 8 and, in "onDestroy", ends and restarts it and makes a sprite,
// a tween, a timer and a sound: the ends are refused with traces naming the script, no achievement
// is earned and no score saved for the song that was left, and the game reaches free play and
// stays there.
TEST_F(HostileSongTest, TheEndOfASongFromOnDestroyIsRefused) {
    writeChart(hostile::chart(40, {}));
    dir.write("mods/scripts/leave.lua", R"(
        function onBeatHit()
          if curBeat == 8 then exitSong(true) end
        end
        function onDestroy()
          endSong()
          restartSong(true)
          exitSong(false)
          makeLuaSprite('late', '', 0, 0)
          makeGraphic('late', 64, 64, 'FF0000')
          addLuaSprite('late')
          doTweenX('lateTween', 'late', 400, 5, 'linear')
          runTimer('lateTimer', 0.5, 0)
          playSound('scrollMenu', 1, 'lateSound')
        end
        function onTweenCompleted(tag) ranAfter = true end
        function onTimerCompleted(tag) ranAfter = true end
    )");
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    std::weak_ptr<PlayState> weak = play;
    play.reset();
    e2e::playUntil(*app, {}, [&] { return std::dynamic_pointer_cast<FreeplayState>(PxG::get_state()) != nullptr; }, 60 * 20);
    ASSERT_TRUE(std::dynamic_pointer_cast<FreeplayState>(PxG::get_state())) << "the song was left for free play";
    EXPECT_TRUE(weak.expired()) << "the song's screen is gone";
    app->runFrames(120);
    EXPECT_TRUE(std::dynamic_pointer_cast<FreeplayState>(PxG::get_state())) << "and stays left";
    for (const char* what : {"endSong", "restartSong", "exitSong"})
        EXPECT_TRUE(dir.traced({std::string("Script mods/scripts/leave.lua: ") + what + " in \"onDestroy\" is refused: the song is being left"}))
            << what;
    EXPECT_FALSE(Achievements::isAchievementUnlocked("ur_bad"));
    const std::string row = Highscore::formatSong("Hostile Song", PlayState::storyDifficulty);
    EXPECT_FALSE(Highscore::songScores->exists(row)) << "no score row for the song that was left: " << Highscore::songScores->keys()[0];
    EXPECT_FALSE(dir.traced({"Giving achievement"}));
}

// The stacked chart: a player note on each of 24 beats, a real chord and a hold; 23,000 opponent
// notes at one time in one lane; 5,000 player notes within 1 ms in one lane, the last with a hold;
// and 1,800 opponent notes a millisecond apart in one lane, all within 1.8 s (each its own note).
// 29,827 entries, 29,841 notes and hold pieces: within the chart's 30,000, so reading it, which
// keeps every note, cuts none.
std::string stackedChart() {
    std::string extra;
    const auto add = [&extra](double time, int lane, double hold) {
        if (!extra.empty()) extra += ',';
        extra += "[" + rt::floatToText(time) + "," + std::to_string(lane) + "," + rt::floatToText(hold) + "]";
    };
    add(1800, 0, 0);
    add(1800, 3, 0);
    add(2600, 1, 800);
    for (int i = 0; i < 23000; ++i) add(4000, 5, 0);
    for (int i = 0; i < 5000; ++i) add(4400 + i * 0.0001, 0, i == 4999 ? 400 : 0);
    for (int i = 0; i < 1800; ++i) add(6000 + i, 6, 0);
    return hostile::chart(24, {}, "1", extra);
}

// Stacked notes are one note, with a line naming the chart and the count; the notes in play are
// bounded, with a line naming the chart. The budget: no frame places or draws more than
// NoteLanes::kMaxLiveNotes notes (the group's slots each frame visits). The chord, the holds and
// every beat are played as charted, without a miss, to the song's end.
TEST_F(HostileSongTest, StackedNotesPlayAsOneAndTheNotesInPlayStayBounded) {
    writeChart(stackedChart());
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    const std::string file = "mods/data/" + hostile::kSong + "/" + hostile::kSong + ".json";
    EXPECT_TRUE(dir.traced({file + " has 27998 notes stacked on another of their lane, side and type "
                            "(within 1 ms); each stack is played as one note"}));
    EXPECT_FALSE(dir.traced({"notes and hold pieces, more than"})) << "nothing cut from a chart within the bound";
    int heads = 0, pieces = 0, chord = 0, opponentStack = 0, playerStack = 0, spaced = 0;
    double stackHold = -1;
    for (const auto& n : play->unspawnNotes) {
        if (n->isSustainNote) {
            ++pieces;
            continue;
        }
        ++heads;
        if (n->strumTime == 1800) ++chord;
        if (!n->mustPress && n->strumTime == 4000) ++opponentStack;
        if (n->mustPress && n->noteData == 0 && n->strumTime >= 4400 && n->strumTime < 4401) {
            ++playerStack;
            stackHold = n->sustainLength;
        }
        if (!n->mustPress && n->noteData == 2 && n->strumTime >= 6000) ++spaced;
    }
    EXPECT_EQ(chord, 2) << "a chord of two lanes stays";
    EXPECT_EQ(opponentStack, 1);
    EXPECT_EQ(playerStack, 1);
    EXPECT_DOUBLE_EQ(stackHold, 400) << "the merged note keeps the stack's hold";
    EXPECT_EQ(spaced, 1800) << "notes a millisecond apart are notes of their own";
    EXPECT_EQ(heads, 24 + 3 + 1 + 1 + 1800);
    EXPECT_GT(pieces, 0);

    int most = 0;
    playToEnd(play, 60 * 20, [&](PlayState& p) { most = std::max(most, p.notes ? p.notes->slotCount() : 0); });
    EXPECT_TRUE(play->endingSong) << "the song reached its end at " << Conductor::songPosition;
    EXPECT_FALSE(play->isDead);
    EXPECT_EQ(most, NoteLanes::kMaxLiveNotes) << "the stacked notes fill the bound, and no frame goes past it";
    EXPECT_TRUE(dir.traced({file + ": it has more than 1000 notes in play at once; the notes past that wait until "
                            "some have gone"}));
    EXPECT_EQ(tracesWith("notes in play at once"), 1u);
    EXPECT_EQ(play->songMisses, 0);
    EXPECT_EQ(play->songHits, 24 + 3 + 1);
}

// While the stacked notes fill the bound a SIGTERM ends the game at the next frame: the window's
// handler asks the loop to quit, and a frame is bounded.
TEST_F(HostileSongTest, ASigtermEndsTheGameWhileStackedNotesAreInPlay) {
    writeChart(stackedChart());
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
    ASSERT_NE(current.sa_handler, SIG_DFL) << "a SIGTERM would end the test itself";
    playUntil(e2e::pressesFor(*play), [&] { return play->notes && play->notes->slotCount() >= NoteLanes::kMaxLiveNotes; }, 60 * 10);
    ASSERT_EQ(play->notes->slotCount(), NoteLanes::kMaxLiveNotes);
    ASSERT_TRUE(app->running());
    std::raise(SIGTERM);
    app->runFrames(1);
    EXPECT_FALSE(app->running()) << "the game ends";
}

// A script restarting the song after one frame of play: three restarts, then the next is refused
// with a line naming the script, and the song plays on. Return opens the pause menu, whose
// restart still works (the script's next three are let through again, then refused), and after
// it Escape opens the menu and "Exit to menu" leaves for free play.
TEST_F(HostileSongTest, ARestartLoopIsRefusedAfterThreeAndThePlayerCanLeave) {
    auto first = startWithScript("function onUpdatePost(elapsed) restartSong(true) end\n");
    ASSERT_TRUE(first);
    std::vector<std::shared_ptr<PlayState>> songs{first};
    collectScreens(songs, 120);
    EXPECT_EQ(songs.size(), std::size_t(1 + PlayState::kMaxScriptRestarts));
    const std::string refused = "Script mods/scripts/restart.lua: restartSong is refused: the song was restarted 3 "
                                "times in a row, each within 2 s of play";
    EXPECT_TRUE(dir.traced({refused}));
    EXPECT_EQ(tracesWith("restartSong is refused"), 1u) << "said once, not every frame";
    const auto song = songs.back();
    const double at = Conductor::songPosition;
    app->runFrames(60);
    EXPECT_EQ(std::dynamic_pointer_cast<PlayState>(PxG::get_state()), song) << "no restart since";
    EXPECT_GT(Conductor::songPosition, at + 900) << "the song plays";

    auto menu = pauseWith(song, SDLK_RETURN);
    ASSERT_TRUE(menu) << "Return opens the pause menu";
    choose(*menu, "Restart Song");
    menu.reset();
    std::vector<std::shared_ptr<PlayState>> again{song};
    collectScreens(again, 300);
    again.erase(again.begin());
    ASSERT_FALSE(again.empty()) << "the pause menu's restart made a new song screen";
    EXPECT_EQ(again.size(), std::size_t(1 + PlayState::kMaxScriptRestarts)) << "a player's restart starts the count again";
    EXPECT_EQ(tracesWith("restartSong is refused"), 2u);

    menu = pauseWith(again.back(), SDLK_ESCAPE);
    ASSERT_TRUE(menu) << "Escape opens the pause menu";
    choose(*menu, "Exit to menu");
    menu.reset();
    e2e::playUntil(*app, {}, [&] { return std::dynamic_pointer_cast<FreeplayState>(PxG::get_state()) != nullptr; }, 60 * 10);
    EXPECT_TRUE(std::dynamic_pointer_cast<FreeplayState>(PxG::get_state())) << "the player left for free play";
}

// A script's honest restarts, each after 2.5 s of play, are all let through.
TEST_F(HostileSongTest, RestartsSpacedApartAreLetThrough) {
    auto first = startWithScript("function onUpdatePost(elapsed) if getSongPosition() >= 500 then restartSong(true) end end\n");
    ASSERT_TRUE(first);
    std::vector<std::shared_ptr<PlayState>> songs{first};
    const std::size_t wanted = 2 + PlayState::kMaxScriptRestarts;
    collectScreens(songs, 60 * 20, [&] { return songs.size() >= wanted; });
    EXPECT_EQ(songs.size(), wanted) << "each restart made a new screen";
    EXPECT_FALSE(dir.traced({"restartSong is refused"}));
}

// An instrumental of 255 channels is refused with a line naming the file and the count, and the
// song goes on in silence to its end; its stereo vocal track plays as it is.
TEST_F(HostileSongTest, AnInstrumentalOfTwoHundredFiftyFiveChannelsIsRefused) {
    const int beats = 12;
    writeChart(hostile::chart(beats, {}));
    const std::string folder = "mods/songs/" + hostile::kSong;
    dir.mkdir(folder);
    testsupport::OggOptions wide;
    wide.channels = 255;
    wide.rate = 8000;
    ASSERT_TRUE(testsupport::writeBytes(dir.root() + "/" + folder + "/Inst.ogg",
                                        testsupport::encodeOgg(testsupport::sineWave(440, 0.25, 8000, 255), wide)));
    testsupport::OggOptions stereo;
    stereo.channels = 2;
    ASSERT_TRUE(testsupport::writeBytes(dir.root() + "/" + folder + "/Voices.ogg",
                                        testsupport::encodeOgg(testsupport::sineWave(440, 6, 44100, 2), stereo)));
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    EXPECT_TRUE(dir.traced({folder + "/Inst.ogg", "255 channels, more than the 8 a sound may have"}));
    ASSERT_TRUE(play->vocals);
    EXPECT_NEAR(play->vocals->get_length(), 6000, 5) << "the stereo track is read";
    playToEnd(play, 60 * 12);
    EXPECT_TRUE(dir.traced({"The instrumental " + folder + "/Inst.ogg of Hostile Song cannot be played; the song goes on in silence"}));
    EXPECT_TRUE(play->endingSong);
    EXPECT_EQ(play->songMisses, 0);
    EXPECT_EQ(play->songHits, beats);
}

}  // namespace
