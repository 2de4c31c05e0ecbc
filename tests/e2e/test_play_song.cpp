// The real game, headless, plays a song of its default content from the count-in to the end:
// keys pressed at the chart's note times (and held through the held notes) give a perfect run
// whose score and rating are saved; a run without a key press loses.
#include "tests/e2e/PlaySongFixture.h"
#include "tests/source/GameTestSupport.h"

#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/PxSprite.h"
#include "engine/graphics/PxGraphic.h"
#include "runtime/Num.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/sound/PxSound.h"
#include "engine/system/PxBasePreloader.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/app/Application.h"
#include "platform/app/Timer.h"
#include "platform/media/SoundChannel.h"
#include "platform/utils/Assets.h"
#include "source/startup/ApplicationMain.h"
#include "source/play/Conductor.h"
#include "source/screens/FlashingState.h"
#include "source/play/GameOverSubstate.h"
#include "source/content/Highscore.h"
#include "source/screens/LoadingState.h"
#include "source/startup/Main.h"
#include "source/screens/MusicBeatState.h"
#include "source/play/Note.h"
#include "source/input/ClientPrefs.h"
#include "source/content/Song.h"
#include "source/screens/TitleState.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

using e2e::PlaySongTest;

TEST_F(PlaySongTest, APerfectRunScoresEveryNoteSickAndIsSaved) {
    auto play = startSong("tutorial");
    ASSERT_TRUE(play);
    const std::vector<e2e::SongPress> presses = e2e::pressesFor(*play);
    const int32_t heads = static_cast<int32_t>(presses.size());
    ASSERT_GT(heads, 10);
    std::weak_ptr<PlayState> weak = play;
    play.reset();

    auto ended = weak.lock();
    // Until the song has ended and the game has left it for the menu.
    playUntil(presses, [&] { return PxG::get_state() != ended; }, 60 * 60);
    ASSERT_NE(PxG::get_state(), ended) << "the song ended";
    EXPECT_TRUE(ended->endingSong);
    EXPECT_FALSE(ended->isDead);
    EXPECT_EQ(ended->songMisses, 0);
    EXPECT_EQ(ended->sicks, heads);
    EXPECT_EQ(ended->songHits, heads);
    EXPECT_EQ(ended->songScore, heads * 350);
    EXPECT_DOUBLE_EQ(ended->ratingPercent, 1);
    EXPECT_EQ(ended->ratingName, "Perfect!!");
    EXPECT_EQ(ended->ratingFC, std::optional<std::string>("SFC"));
    EXPECT_EQ(Highscore::getScore("tutorial", 1), heads * 350) << "saved under the song and difficulty";
    EXPECT_DOUBLE_EQ(Highscore::getRating("tutorial", 1), 1);
    EXPECT_EQ(Highscore::getScore("tutorial", 2), 0) << "another difficulty keeps its own";
}

// The rating pictures and combo digits in the air (the state's sprites below the receptors), by
// picture ("sick", "num0", ...).
std::multiset<std::string> shownPictures(const PlayState& play) {
    std::multiset<std::string> shown;
    if (!play.members) return shown;
    for (const auto& m : *play.members) {
        if (m == std::static_pointer_cast<PxBasic>(play.strumLineNotes)) break;
        const auto sprite = std::dynamic_pointer_cast<PxSprite>(m);
        if (!sprite || !sprite->exists || !sprite->graphic || !sprite->graphic->key) continue;
        const std::string key = *sprite->graphic->key;
        const std::size_t slash = key.rfind('/'), dot = key.rfind('.');
        const std::string name = slash == std::string::npos || dot < slash ? key : key.substr(slash + 1, dot - slash - 1);
        static const std::set<std::string> pictures{"sick", "good", "bad",  "shit", "num0", "num1", "num2",
                                                    "num3", "num4", "num5", "num6", "num7", "num8", "num9"};
        if (pictures.count(name)) shown.insert(name);
    }
    return shown;
}

// A mod chart of nine notes, one a beat, then three stacks of two notes of lane 0, 0.5, 1 and 5 ms
// apart, each pressed once on its first note as a player does: under 1 ms apart the press hits
// both (two judgements, two rating pictures, the digits of both combos, combo + 2), 1 ms apart or
// more only the earlier, which a press 100 ms later hits. The chart is read note for note.
TEST_F(PlaySongTest, OnePressHitsTheNotesStackedUnderAMillisecondOfAChartFile) {
    struct Case {
        double gap;
        int32_t hits;  // by the press on the first note
        std::multiset<std::string> shown;  // the pictures in the air after it
    };
    const Case cases[] = {
        {0.5, 2, {"sick", "sick", "num0", "num1", "num0", "num0", "num1", "num1"}},  // combo 10 and 11
        {1, 1, {"sick", "num0", "num1", "num2"}},                                      // 12
        {5, 1, {"sick", "num0", "num1", "num4"}},                                      // 14
    };
    const std::string song = "stacked-song";
    const double beat = 400;
    const auto stackAt = [&](std::size_t i) { return (12 + 3 * i) * beat; };
    std::string notes;
    for (int i = 1; i <= 9; ++i) notes += "[" + rt::floatToText(i * beat) + "," + std::to_string(1 + i % 3) + ",0],";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        notes += "[" + rt::floatToText(stackAt(i)) + ",0,0],[" + rt::floatToText(stackAt(i) + cases[i].gap) + ",0,0],";
    notes += "[" + rt::floatToText(stackAt(std::size(cases))) + ",3,0]";  // the song goes on past the last stack
    dir.write("mods/data/" + song + "/" + song + ".json",
              R"({"song":{"song":"Stacked Song","bpm":150,"speed":1,"needsVoices":false,"notes":[)"
              R"({"mustHitSection":true,"sectionNotes":[)" + notes + "]}]}}");
    auto play = startSong(song);
    ASSERT_TRUE(play);
    ASSERT_EQ(play->unspawnNotes.size(), 10u + 2 * std::size(cases)) << "every note of the chart is read";
    ASSERT_TRUE(ClientPrefs::ghostTapping) << "a press with nothing left to hit costs nothing";
    std::vector<e2e::SongPress> presses;
    for (int i = 1; i <= 9; ++i) presses.push_back({1 + i % 3, i * beat, i * beat + 40});
    playUntil(presses, [&] { return e2e::songTime() > 10 * beat; }, 60 * 10);
    ASSERT_EQ(play->combo, 9);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.gap) + " ms apart");
        const double at = stackAt(i);
        const int32_t hits = play->songHits, combo = play->combo, sicks = play->sicks;
        playUntil({{0, at, at + 40}}, [&] { return e2e::songTime() > at + 60; }, 60 * 10);
        EXPECT_EQ(play->songHits - hits, c.hits);
        EXPECT_EQ(play->combo - combo, c.hits);
        EXPECT_EQ(play->sicks - sicks, c.hits) << "each hit judged";
        EXPECT_EQ(shownPictures(*play), c.shown);
        playUntil({{0, at + 100, at + 140}}, [&] { return e2e::songTime() > at + 300; }, 60 * 2);
        EXPECT_EQ(play->songHits - hits, 2) << "the press after it finds the other note, if the first left it";
    }
    EXPECT_EQ(play->songMisses, 0);
}

// Its own suite, so the two long runs can go side by side.
struct PlaySongLossTest : PlaySongTest {};

TEST_F(PlaySongLossTest, ARunWithoutAKeyLoses) {
    auto play = startSong("tutorial");
    ASSERT_TRUE(play);
    std::weak_ptr<PlayState> weak = play;
    play.reset();
    playUntil({}, [&] { return weak.expired() || weak.lock()->isDead; }, 60 * 60);
    auto lost = weak.lock();
    ASSERT_TRUE(lost);
    EXPECT_TRUE(lost->isDead);
    EXPECT_LE(lost->health, 0);
    EXPECT_GT(lost->songMisses, 0);
    app->runFrames(2);
    EXPECT_TRUE(GameOverSubstate::instance) << "the game-over screen opens";
    EXPECT_EQ(Highscore::getScore("tutorial", 1), 0) << "a lost song saves nothing";
}

}  // namespace
