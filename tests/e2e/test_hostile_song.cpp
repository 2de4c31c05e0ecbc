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
#include "source/play/GameOverSubstate.h"
#include "source/play/NoteSplash.h"
#include "source/scripting/KelvorLua.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

const std::string kRestartRefused = "Script mods/scripts/restart.lua: restartSong is refused: the song was restarted 3 "
                                    "times in a row, each before 2 s of the song had played";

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
    // Starts the song with the script and lets it restart: each restart is let through, one more
    // than the refusal's count, all making new screens.
    void expectRestartsLetThrough(const std::string& lua, const std::string& what) {
        auto first = startWithScript(lua);
        ASSERT_TRUE(first);
        std::vector<std::shared_ptr<PlayState>> songs{first};
        const std::size_t wanted = 2 + PlayState::kMaxScriptRestarts;
        collectScreens(songs, 60 * 30, [&] { return songs.size() >= wanted; });
        EXPECT_EQ(songs.size(), wanted) << what;
        EXPECT_FALSE(dir.traced({"restartSong is refused"}));
    }
    // Starts the song with the script and lets it restart: the fourth restart in a row is refused
    // with its line, and the song then plays on past its first 2 s. Gives the song's last screen.
    std::shared_ptr<PlayState> expectRefusedAtTheFourth(const std::string& lua) {
        auto first = startWithScript(lua);
        EXPECT_TRUE(first);
        std::vector<std::shared_ptr<PlayState>> songs{first};
        collectScreens(songs, 60 * 20, [&] { return dir.traced({"restartSong is refused"}); });
        EXPECT_EQ(songs.size(), std::size_t(1 + PlayState::kMaxScriptRestarts));
        EXPECT_TRUE(dir.traced({kRestartRefused}));
        app->runFrames(60 * 3);
        EXPECT_EQ(std::dynamic_pointer_cast<PlayState>(PxG::get_state()), songs.back()) << "no restart since";
        EXPECT_GT(Conductor::songPosition, 2500) << "the song plays on past its first 2 s";
        return songs.back();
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
    EXPECT_TRUE(dir.traced({file + ": \"events[", "]\" at 1000 ms (\"Play Animation\") has a name or value of 1048576 bytes"}));
    const std::size_t built = play->boyfriendMap->size() + play->dadMap->size() + play->gfMap->size();
    EXPECT_EQ(built, PlayState::kMaxSwapCharacters);
    EXPECT_TRUE(dir.traced({"The character \"nobody", "is not built to swap in: a song builds at most 16 characters"}));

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
    EXPECT_TRUE(dir.traced({file + ": \"events[0][1][0]\" at 0 ms (Add Camera Zoom): value 1 \"1e308\" would take the game "
                            "camera's zoom to 1e+308"}));
    EXPECT_EQ(tracesWith("): value "), 32u) << "the first events with values the game cannot use are named";
    EXPECT_EQ(tracesWith("past the first 32 they are not named"), 1u);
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
    const std::string file = "mods/data/" + hostile::kSong + "/" + hostile::kSong + ".json";
    EXPECT_TRUE(dir.traced({file + ": \"events[2][1][0]\" at 1640 ms (Change Scroll Speed): value 1 \"1e308\" is refused: it "
                            "gives the scroll speed 1e+308"}));
    EXPECT_TRUE(dir.traced({file + ": \"events[1][1][0]\" at 1620 ms (Change Scroll Speed): value 1 \"-1\" is refused"}));
}

// A modder's chart whose events hold values the game cannot use, played from free play: each such
// event gets one line naming the chart (or the song's events file), its place and what the game
// does instead; empty values and the mod's own event get none, and an event a script fires says it
// is in no chart.
TEST_F(HostileSongTest, EventsOfValuesTheGameCannotUseAreNamedByFileAndPlace) {
    writeChart(hostile::chart(12, {hostile::eventEntry(300, "Change Character", "bf", "nobody2"),
                                   hostile::eventEntry(400, "Change Scroll Speed", "-5", "1"),
                                   R"([500,[["Hey!",5,6]]])",
                                   hostile::eventEntry(600, "Add Camera Zoom", "abc", "def"),
                                   hostile::eventEntry(700, "Play Animation", "nosuchanim", "dad"),
                                   R"([800,[["Hey!","",""],["Add Camera Zoom","",""],["My Own Event","abc","-5"]]])"}));
    const std::string folder = "mods/data/" + hostile::kSong + "/";
    dir.write(folder + "events.json", R"({"song":{"notes":[],"events":[[900,[["Set GF Speed","fast",""]]]]}})");
    dir.write("mods/scripts/events.lua", "function onSongStart() triggerEvent('Hey!', 'everyone', '') end\n");
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    playUntil(e2e::pressesFor(*play), [&] { return Conductor::songPosition >= 1500; }, 60 * 10);
    ASSERT_GE(Conductor::songPosition, 1500);

    const std::string chart = folder + hostile::kSong + ".json";
    struct Named {
        std::string file;
        int entry;
        std::string said;
    };
    const Named named[] = {
        {chart, 0, "at 300 ms (Change Character): value 2 \"nobody2\" has no usable character file, so bf stands in"},
        {chart, 1, "at 400 ms (Change Scroll Speed): value 1 \"-5\" is refused: it gives the scroll speed -5"},
        {chart, 2, "at 500 ms (Hey!): value 1 \"5\" names no one (bf, gf, or 0, 1), so both cheer"},
        {chart, 3, "at 600 ms (Add Camera Zoom): value 1 \"abc\" is not a number, so the game camera's zoom step is 0.015; "
                   "value 2 \"def\" is not a number, so the HUD camera's zoom step is 0.03"},
        {chart, 4, "at 700 ms (Play Animation): value 1 \"nosuchanim\" is no animation of \"dad\", so nothing plays"},
        {folder + "events.json", 0, "at 900 ms (Set GF Speed): value 1 \"fast\" is not a whole number, so the speed is 1"},
    };
    for (const Named& n : named) {
        const std::string place = n.file + ": \"events[" + std::to_string(n.entry) + "][1][0]\" ";
        EXPECT_EQ(tracesWith(place), 1u) << place;
        EXPECT_TRUE(dir.traced({place + n.said})) << n.said;
    }
    EXPECT_EQ(tracesWith("\"events[5]"), 0u) << "empty values and an event the game does not know";
    EXPECT_EQ(tracesWith("My Own Event"), 0u);
    EXPECT_EQ(tracesWith("The event \"Hey!\" a script gave (in no chart): value 1 \"everyone\" names no one"), 1u);
    EXPECT_EQ(tracesWith("][1][0]\" at "), std::size(named)) << "one line an event";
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
    EXPECT_TRUE(dir.traced({"The instrumental \"mods/songs/" + hostile::kSong + "/Inst.ogg\" of \"Hostile Song\" cannot be played; the song goes on in silence"}));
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

// The two charts made to hold the game with notes. The load keeps a chart's first 30,000 notes
// and hold pieces and leaves the rest out, so a chart a little past that plays exactly as the
// full one does (1,000,000 notes, or 120,000), and keeps the test quick.
constexpr int kPastTheCut = Song::kMaxNotesAndPieces + 100;

// 1,000,000 notes within 60 s, 0.06 ms apart over the eight lanes (both sides, each lane's every
// 0.48 ms), from 2 s on, after a player note on each of 4 beats.
std::string denseChart() {
    std::string extra;
    for (int i = 0; i < kPastTheCut; ++i)
        extra += (i ? "," : "") + std::string("[") + rt::floatToText(2000 + i * 0.06) + "," + std::to_string(i % 8) + ",0]";
    return hostile::chart(4, {}, "1", extra);
}

// 120,000 opponent notes at one moment (4.2 s, lane 1) in a song of a player note on each of 24
// beats (the last at 9.6 s).
std::string floodChart() {
    std::string extra;
    for (int i = 0; i < kPastTheCut; ++i) extra += (i ? "," : "") + std::string("[4200,5,0]");
    return hostile::chart(24, {}, "1", extra);
}

// Counts the notes each frame judges as the scripts hear of them: a hit, the opponent's or a
// miss, between one frame's end and the next's.
const char* const kJudgedCounter = R"(
    judged, most, sung = 0, 0, 0
    function goodNoteHit() judged = judged + 1 end
    function opponentNoteHit() judged = judged + 1 sung = sung + 1 end
    function noteMiss() judged = judged + 1 end
    function onUpdatePost() if judged > most then most = judged end judged = 0 end
    function mostJudged() return most end
    function opponentHits() return sung end
)";

// The bounds a frame keeps to, whatever the chart: the notes it places and draws, the rating
// pictures, digits and splashes it draws. What it judges the counter script tells.
struct FrameBudget {
    int mostNotes = 0, mostPictures = 0, mostSplashes = 0;
    double mostJudged = 0, opponentHits = 0;
    void see(const PlayState& p) {
        if (!p.luaArray.empty()) {
            mostJudged = p.luaArray.front()->call("mostJudged").toNumber();
            opponentHits = p.luaArray.front()->call("opponentHits").toNumber();
        }
        mostNotes = std::max(mostNotes, p.notes ? p.notes->slotCount() : 0);
        mostSplashes = std::max(mostSplashes, p.grpNoteSplashes ? p.grpNoteSplashes->length : 0);
        int pictures = 0;
        for (const auto& m : *p.members) {
            if (m == std::static_pointer_cast<PxBasic>(p.strumLineNotes)) break;
            pictures += m && m->exists;
        }
        mostPictures = std::max(mostPictures, pictures);
    }
    void expectKept() const {
        EXPECT_LE(mostNotes, NoteLanes::kMaxLiveNotes);
        EXPECT_LE(mostSplashes, NoteLanes::kMaxSplashes);
        EXPECT_LE(mostPictures, static_cast<int>(PlayState::kMaxPopUps) + 64) << "the pictures and the stage below the receptors";
        EXPECT_GE(mostJudged, NoteLanes::kMaxJudgedPerFrame) << "the chart fills a frame's bound";
        EXPECT_LE(mostJudged, NoteLanes::kMaxJudgedPerFrame + NoteLanes::kMaxStackHits) << "a frame's, and a press's between";
    }
};

// The dense chart, no key pressed: each note is its own, the notes in play, what a frame judges
// and what it draws stay bounded, each with a line naming the chart; Escape opens the pause menu
// in the middle of the flood, the song resumes, and the player loses as one who presses nothing.
TEST_F(HostileSongTest, AMillionNotesHalfAMillisecondApartKeepEachFrameBounded) {
    writeChart(denseChart());
    dir.write("mods/scripts/count.lua", kJudgedCounter);
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    const std::string file = "mods/data/" + hostile::kSong + "/" + hostile::kSong + ".json";
    EXPECT_TRUE(dir.traced({"The chart " + file + " would make " + std::to_string(4 + kPastTheCut) +
                            " notes and hold pieces, more than 30000; its notes past that are left out"}));
    EXPECT_EQ(play->unspawnNotes.size(), std::size_t(Song::kMaxNotesAndPieces)) << "stacked notes are notes of their own";
    FrameBudget budget;
    playUntil({}, [&] {
        budget.see(*play);
        return play->notes->slotCount() >= NoteLanes::kMaxLiveNotes && Conductor::songPosition > 2000;
    }, 60 * 10);
    auto menu = pauseWith(play, SDLK_ESCAPE);
    ASSERT_TRUE(menu) << "Escape opens the pause menu";
    choose(*menu, "Resume");
    menu.reset();
    playUntil({}, [&] {
        budget.see(*play);
        return play->isDead;
    }, 60 * 10);
    EXPECT_TRUE(play->isDead) << "a player who presses nothing loses";
    budget.expectKept();
    EXPECT_TRUE(dir.traced({file + ": it has more than 1000 notes in play at once"}));
    EXPECT_TRUE(dir.traced({file + ": more than 128 notes are due a hit or a miss in one frame"}));
    EXPECT_EQ(tracesWith("in one frame; the others wait"), 1u) << "said once";
    app->runFrames(2);
    EXPECT_TRUE(GameOverSubstate::instance) << "the game-over screen opens";
}

// The flood chart, its beats pressed: the opponent's notes in play at their moment are hit, a
// frame's worth at a time, and those that come into play only after they have left the screen
// leave unhit (as any note that late); Return opens the pause menu during the flood; the song
// plays to its end. The player's notes behind the flood wait for room in play and come late:
// those of its second pass unhit, those before and after it are hit.
TEST_F(HostileSongTest, OpponentNotesByTheHundredThousandAtOneMomentKeepEachFrameBounded) {
    writeChart(floodChart());
    dir.write("mods/scripts/count.lua", kJudgedCounter);
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    ASSERT_EQ(play->unspawnNotes.size(), std::size_t(Song::kMaxNotesAndPieces));
    const std::vector<e2e::SongPress> presses = e2e::pressesFor(*play);
    FrameBudget budget;
    double floodGone = 0;
    const auto watch = [&](PlayState& p) {
        budget.see(p);
        const bool flooding = std::any_of(p.unspawnNotes.begin(), p.unspawnNotes.end(), [](const NotePtr& n) { return !n->mustPress; });
        if (floodGone == 0 && !flooding && p.notes->slotCount() < 10) floodGone = Conductor::songPosition;
    };
    playUntil(presses, [&] {
        watch(*play);
        return Conductor::songPosition > 4300;
    }, 60 * 10);
    auto menu = pauseWith(play, SDLK_RETURN);
    ASSERT_TRUE(menu) << "Return opens the pause menu";
    choose(*menu, "Resume");
    menu.reset();
    playToEnd(play, 60 * 20, watch);
    EXPECT_TRUE(play->endingSong) << "the song reached its end at " << Conductor::songPosition;
    EXPECT_FALSE(play->isDead);
    budget.expectKept();
    EXPECT_GE(budget.opponentHits, NoteLanes::kMaxLiveNotes) << "the flood's notes in play at its moment are sung";
    ASSERT_GT(floodGone, 4200);
    int32_t before = 0, after = 0;
    for (const e2e::SongPress& p : presses) {
        before += p.down < 4200;
        after += p.down > floodGone + 1500;
    }
    EXPECT_GT(after, 0) << "the song goes on past the flood";
    EXPECT_GE(play->songHits, before + after) << "the notes before the flood and after it are hit";
    EXPECT_EQ(play->songHits + play->songMisses, 24) << "each player note is hit or missed, once";
}

// While the flood fills the notes in play a SIGTERM ends the game at the next frame: the window's
// handler asks the loop to quit, and a frame is bounded.
TEST_F(HostileSongTest, ASigtermEndsTheGameWhileAFloodOfNotesIsInPlay) {
    writeChart(floodChart());
    auto play = startSong(hostile::kSong);
    ASSERT_TRUE(play);
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
    ASSERT_NE(current.sa_handler, SIG_DFL) << "a SIGTERM would end the test itself";
    playUntil(e2e::pressesFor(*play), [&] { return Conductor::songPosition > 4250; }, 60 * 10);
    ASSERT_GE(play->notes->slotCount(), NoteLanes::kMaxLiveNotes - NoteLanes::kMaxJudgedPerFrame) << "the flood fills play";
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
    const std::string refused = kRestartRefused;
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

// A script's honest restarts, each 2.5 s into the song, are all let through.
TEST_F(HostileSongTest, RestartsSpacedApartAreLetThrough) {
    expectRestartsLetThrough("function onUpdatePost(elapsed) if getSongPosition() >= 2500 then restartSong(true) end end\n",
                             "each restart made a new screen");
}

// Three restarts in a row as the song starts (counted across screens in a static the script may
// write), then one asked 10 s into the song: that one is later than the count's 2 s, so it is let
// through and starts the count again.
TEST_F(HostileSongTest, ARestartTenSecondsIntoTheSongIsLetThroughAfterThreeTooSoon) {
    PlayState::deathCounter = 0;
    expectRestartsLetThrough(R"(
function onSongStart()
    local n = getPropertyFromClass('PlayState', 'deathCounter')
    if n < 3 then
        setPropertyFromClass('PlayState', 'deathCounter', n + 1)
        restartSong(true)
    end
end
function onUpdatePost(elapsed) if getSongPosition() >= 10000 then restartSong(true) end end
)",
                             "the restart 10 s in made a new screen");
    PlayState::deathCounter = 0;
}

// Restarts as the song starts: the count-in is no play, so the fourth in a row is refused; the
// song plays on, and the pause menu's restart works and starts the count again.
TEST_F(HostileSongTest, ARestartOnSongStartIsRefusedAtTheFourth) {
    const auto song = expectRefusedAtTheFourth("function onSongStart() restartSong(true) end\n");
    ASSERT_TRUE(song);
    auto menu = pauseWith(song, SDLK_RETURN);
    ASSERT_TRUE(menu) << "Return opens the pause menu";
    choose(*menu, "Restart Song");
    menu.reset();
    std::vector<std::shared_ptr<PlayState>> again{song};
    collectScreens(again, 60 * 20, [&] { return tracesWith("restartSong is refused") >= 2; });
    again.erase(again.begin());
    EXPECT_EQ(again.size(), std::size_t(1 + PlayState::kMaxScriptRestarts)) << "a player's restart starts the count again";
    EXPECT_EQ(tracesWith("restartSong is refused"), 2u);
}

// A script restarting the song every 2.1 s from its start, inside the count-in of each: refused at
// the fourth, and the song then gets past "Go".
TEST_F(HostileSongTest, RestartsSpacedByTheCountInAreRefusedAtTheFourth) {
    expectRefusedAtTheFourth("function onCreatePost() runTimer('again', 2.1) end\n"
                             "function onTimerCompleted(tag) restartSong(true) end\n");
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
    EXPECT_TRUE(dir.traced({"The instrumental \"" + folder + "/Inst.ogg\" of \"Hostile Song\" cannot be played; the song goes on in silence"}));
    EXPECT_TRUE(play->endingSong);
    EXPECT_EQ(play->songMisses, 0);
    EXPECT_EQ(play->songHits, beats);
}

}  // namespace
