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

#include <algorithm>
#include <cmath>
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

}  // namespace
