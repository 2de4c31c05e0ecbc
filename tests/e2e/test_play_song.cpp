// The real game, headless, plays a song of its default content from the count-in to the end:
// keys pressed at the chart's note times (and held through the held notes) give a perfect run
// whose score and rating are saved; a run without a key press loses.
#include "tests/e2e/PlaySongFixture.h"
#include "tests/source/GameTestSupport.h"

#include "engine/PxG.h"
#include "engine/PxGame.h"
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
#include "source/content/Song.h"
#include "source/screens/TitleState.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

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
