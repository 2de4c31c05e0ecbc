// A player's road through the default content on the driven clock: a perfect free-play run that
// free play then shows as the personal best; the pause menu's resume, restart and exit; a death,
// the game-over screen and a retry; the tutorial's story dialogue and the second story week's
// opening video, each handing over to its song's count-in.
#include "tests/e2e/E2EGame.h"
#include "tests/e2e/SongPresses.h"
#include "tests/source/screens/MenuScreenFixture.h"

#include "engine/group/PxSpriteGroup.h"
#include "engine/group/PxTypedGroupBase.h"
#include "engine/math/PxRect.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/text/PxText.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Point.h"
#include "platform/text/FPS.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/play/Note.h"
#include "source/play/Character.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/screens/FlashingState.h"
#include "source/screens/FreeplayState.h"
#include "source/play/GameOverSubstate.h"
#include "source/screens/MusicBeatState.h"
#include "source/play/PauseSubState.h"
#include "source/play/PlayState.h"
#include "source/screens/StoryMenuState.h"
#include "source/screens/TitleState.h"
#include "source/cutscenes/vlc/PxVideo.h"

#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace {

struct PlayerRoadTest : e2e::GameRun {
    void SetUp() override {
        GameRun::SetUp();
        menutest::resetScreenStatics();
        StoryMenuState::curWeek = 0;
        StoryMenuState::lastDifficultyName.clear();
        StoryMenuState::weekCompleted = std::make_shared<rt::StringMap>();
        PlayState::seenCutscene = false;
        PlayState::deathCounter = 0;
    }
    void TearDown() override {
        GameRun::TearDown();
        PlayState::SONG = rt::Dynamic();
        PlayState::seenCutscene = false;
        PlayState::deathCounter = 0;
        Conductor::songPosition = 0;
        menutest::resetScreenStatics();
    }
    bool toTitle() {
        launch();
        if (until<FlashingState>(3)) key(SDLK_RETURN);
        return until<TitleState>(3) != nullptr;
    }
    std::shared_ptr<FreeplayState> freeplay() {
        if (!toTitle()) return nullptr;
        MusicBeatState::switchState(std::make_shared<FreeplayState>());
        auto menu = until<FreeplayState>(3);
        seconds(1.2);  // under its opening fade
        return menu;
    }
    // Accept on free play's first row (the tutorial, normal) and wait for its song's screen.
    std::shared_ptr<PlayState> startTutorial() {
        auto menu = freeplay();
        if (!menu) return nullptr;
        EXPECT_EQ(menu->songs[FreeplayState::curSelected]->songName, "Tutorial");
        key(SDLK_RETURN);
        return until<PlayState>(10);
    }
    // The story menu from the title screen, past its opening fade.
    std::shared_ptr<StoryMenuState> storyMenu() {
        if (!toTitle()) return nullptr;
        MusicBeatState::switchState(std::make_shared<StoryMenuState>());
        auto menu = until<StoryMenuState>(3);
        seconds(1.2);
        return menu;
    }
    // A play state other than `old`, once the game has moved to it.
    std::shared_ptr<PlayState> nextPlay(const std::shared_ptr<PlayState>& old, double within) {
        std::shared_ptr<PlayState> next;
        runUntil(within, [&] {
            next = std::dynamic_pointer_cast<PlayState>(PxG::get_state());
            return next && next != old;
        });
        return next != old ? next : nullptr;
    }
};

TEST_F(PlayerRoadTest, APerfectFreePlayRunBecomesThePersonalBestShown) {
    auto play = startTutorial();
    ASSERT_TRUE(play);
    const std::vector<e2e::SongPress> presses = e2e::pressesFor(*play);
    ASSERT_GT(presses.size(), 10u);
    const int32_t best = static_cast<int32_t>(presses.size()) * 350;
    std::weak_ptr<PlayState> weak = play;
    play.reset();
    e2e::playUntil(*app, presses, [] { return std::dynamic_pointer_cast<FreeplayState>(PxG::get_state()) != nullptr; },
                   60 * 60);
    auto back = std::dynamic_pointer_cast<FreeplayState>(PxG::get_state());
    ASSERT_TRUE(back) << "the song's end leads back to free play";
    EXPECT_TRUE(weak.expired()) << "the song's screen is gone";
    EXPECT_EQ(FreeplayState::curSelected, 0);
    EXPECT_EQ(back->curDifficulty, 1);
    EXPECT_EQ(back->intendedScore, best);
    EXPECT_DOUBLE_EQ(back->intendedRating, 1);
    ASSERT_TRUE(runUntil(4, [&] { return back->lerpScore == best && back->lerpRating == 1; }))
        << "the shown score and rating climb to the new ones";
    app->runFrames(1);
    EXPECT_EQ(back->scoreText->get_text(), "PERSONAL BEST: " + std::to_string(best) + " (100.00%)");

    // Another difficulty of the same song keeps its own (empty) best.
    key(SDLK_RIGHT);
    EXPECT_EQ(back->curDifficulty, 2);
    EXPECT_EQ(back->intendedScore, 0);
}

// Every way out of a song gives back what it took: the song's screen and every note of its chart
// are freed, and once free play is back the graphics the song loaded have left the graphics cache.
TEST_F(PlayerRoadTest, EveryWayOutOfASongFreesItsScreenNotesAndGraphics) {
    struct Song {
        std::weak_ptr<PlayState> screen;
        std::vector<std::weak_ptr<Note>> notes;
        std::vector<double> times;  // each note's strumTime
        std::set<std::string> keys;  // cached while it plays and not by the menu before it
    };
    std::set<std::string> menuKeys;
    const auto takeMenuKeys = [&] {
        menuKeys.clear();
        for (const auto& [k, g] : PxG::bitmap()._cache) menuKeys.insert(k);
    };
    const auto track = [&](const std::shared_ptr<PlayState>& play) {
        Song song{play, {}, {}, {}};
        const auto add = [&](const NotePtr& n) {
            song.notes.push_back(n);
            song.times.push_back(n->strumTime);
        };
        for (const NotePtr& n : play->unspawnNotes) add(n);
        play->notes->forEach(add);
        for (const auto& [k, g] : PxG::bitmap()._cache)
            if (!menuKeys.count(k)) song.keys.insert(k);
        EXPECT_GT(song.notes.size(), 20u);
        return song;
    };
    const auto freed = [&](const Song& song, const char* road, bool inFreePlay) {
        SCOPED_TRACE(road);
        seconds(1);
        EXPECT_TRUE(song.screen.expired()) << "the song's screen is gone";
        std::size_t live = 0;
        for (const auto& n : song.notes) live += !n.expired();
        EXPECT_EQ(live, 0u) << "of " << song.notes.size() << " notes";
        if (!inFreePlay) return;
        EXPECT_GT(song.keys.size(), 5u) << "the song loaded its own graphics";
        for (const std::string& k : song.keys) EXPECT_FALSE(PxG::bitmap().checkCache(k)) << k;
    };
    const auto inFreePlay = [&](double within) {
        return runUntil(within, [] { return std::dynamic_pointer_cast<FreeplayState>(PxG::get_state()) != nullptr; });
    };
    const auto playing = [&](const std::shared_ptr<PlayState>& play) {
        return runUntil(12, [&] { return !play->startingSong && Conductor::songPosition > 2000; });
    };
    const auto pauseAndPick = [&](const std::shared_ptr<PlayState>& play, int row) {
        key(SDLK_RETURN);
        ASSERT_TRUE(std::dynamic_pointer_cast<PauseSubState>(play->subState));
        for (int i = 0; i < row; ++i) key(SDLK_DOWN);
        key(SDLK_RETURN);
    };

    ASSERT_TRUE(freeplay());
    takeMenuKeys();
    ClientPrefs::gameplaySettings->set("botplay", true);
    key(SDLK_RETURN);
    auto play = until<PlayState>(10);
    ASSERT_TRUE(play && playing(play));
    Song song = track(play);
    // Played notes go while the song plays on, though the notes after them link back to them.
    const double early = Conductor::songPosition + 1000;
    ASSERT_TRUE(runUntil(12, [&] { return Conductor::songPosition > early + 3000; }));
    std::size_t played = 0, kept = 0;
    for (std::size_t i = 0; i < song.notes.size(); ++i)
        if (song.times[i] < early) ++played, kept += !song.notes[i].expired();
    EXPECT_GT(played, 3u);
    EXPECT_EQ(kept, 0u) << "of " << played << " notes played seconds ago";
    play.reset();
    ASSERT_TRUE(inFreePlay(60)) << "bot play ends the song and the game goes back to free play";
    freed(song, "played to its end", true);

    takeMenuKeys();
    key(SDLK_RETURN);
    play = until<PlayState>(10);
    ASSERT_TRUE(play && playing(play));
    song = track(play);
    pauseAndPick(play, 1);  // Restart Song
    auto again = nextPlay(play, 4);
    ASSERT_TRUE(again);
    play.reset();
    freed(song, "restarted from the pause menu", false);

    ASSERT_TRUE(playing(again));
    song = track(again);
    pauseAndPick(again, 3);  // Exit to menu, with most of the chart still to come
    again.reset();
    ASSERT_TRUE(inFreePlay(4));
    freed(song, "left part way through", true);

    ClientPrefs::gameplaySettings->set("botplay", false);
    takeMenuKeys();
    key(SDLK_RETURN);
    play = until<PlayState>(10);
    ASSERT_TRUE(play);
    song = track(play);
    e2e::playUntil(*app, {}, [&] { return play->isDead; }, 60 * 60);
    ASSERT_TRUE(play->isDead) << "no keys: the health runs out";
    seconds(1);
    key(SDLK_RETURN);  // retry
    again = nextPlay(play, 6);
    ASSERT_TRUE(again);
    play.reset();
    freed(song, "lost and retried", false);
}

TEST_F(PlayerRoadTest, PauseResumesWhereItStoppedRestartsAndExitsToFreePlay) {
    auto play = startTutorial();
    ASSERT_TRUE(play);
    ASSERT_TRUE(runUntil(12, [&] { return !play->startingSong && Conductor::songPosition > 2000; }));
    key(SDLK_RETURN);
    auto pause = std::dynamic_pointer_cast<PauseSubState>(play->subState);
    ASSERT_TRUE(pause);
    const double pausedAt = Conductor::songPosition;
    seconds(1.5);
    EXPECT_DOUBLE_EQ(Conductor::songPosition, pausedAt) << "the song holds while paused";
    ASSERT_EQ(pause->curSelected, 0);
    key(SDLK_RETURN);  // Resume
    EXPECT_FALSE(play->subState);
    EXPECT_FALSE(play->paused);
    seconds(0.5);
    EXPECT_GT(Conductor::songPosition, pausedAt);
    EXPECT_LT(Conductor::songPosition, pausedAt + 1000) << "it goes on from the paused place, not the wall time";
    EXPECT_NEAR(e2e::songTime(), Conductor::songPosition, 100) << "the music goes on with it";

    key(SDLK_RETURN);
    pause = std::dynamic_pointer_cast<PauseSubState>(play->subState);
    ASSERT_TRUE(pause);
    key(SDLK_DOWN);
    key(SDLK_RETURN);  // Restart Song
    auto again = nextPlay(play, 4);
    ASSERT_TRUE(again) << "a fresh play state";
    play.reset();
    EXPECT_TRUE(again->startingSong);
    EXPECT_LT(Conductor::songPosition, 0) << "the count-in again";
    ASSERT_TRUE(runUntil(12, [&] { return !again->startingSong && Conductor::songPosition > 500; }));
    EXPECT_LT(Conductor::songPosition, pausedAt) << "the song started from its beginning";

    key(SDLK_RETURN);
    pause = std::dynamic_pointer_cast<PauseSubState>(again->subState);
    ASSERT_TRUE(pause);
    // Taps quicker than a frame, one frame apart, each move a row.
    for (int i = 0; i < 3; ++i) quickKey(SDLK_DOWN);
    app->runFrames(6);
    EXPECT_EQ(pause->curSelected, 3);
    key(SDLK_RETURN);  // Exit to menu
    EXPECT_TRUE(until<FreeplayState>(4)) << "free play again";
}

TEST_F(PlayerRoadTest, ADeathOpensGameOverAndRetryStartsTheSongAgain) {
    auto play = startTutorial();
    ASSERT_TRUE(play);
    ASSERT_TRUE(play->boyfriend && play->dad);
    const platform::Point firstPlayer(play->boyfriend->x, play->boyfriend->y), firstGirl(play->dad->x, play->dad->y);
    e2e::playUntil(*app, {}, [&] { return play->isDead; }, 60 * 60);
    ASSERT_TRUE(play->isDead) << "no keys: the health runs out";
    app->runFrames(2);
    auto over = std::dynamic_pointer_cast<GameOverSubstate>(play->subState);
    ASSERT_TRUE(over);
    EXPECT_EQ(PlayState::deathCounter, 1);

    // On screen is the dead figure alone: no stage, no standing player, no HUD, no rating.
    if (Main::fpsVar) Main::fpsVar->setVisible(false);
    seconds(1);
    drawnFrames(1);
    ASSERT_TRUE(app->window());
    const auto frame = app->window()->captureFrame();
    ASSERT_TRUE(frame);
    const PxRectPtr dead = over->boyfriend->getScreenBounds(nullptr, PxG::camera);
    int stray = 0, figure = 0;
    for (int y = 0; y < frame->height(); ++y)
        for (int x = 0; x < frame->width(); ++x) {
            if (frame->getPixel32(x, y) == 0xFF000000) continue;
            const bool onFigure = x >= dead->x - 2 && x <= dead->x + dead->width + 2 && y >= dead->y - 2 &&
                                  y <= dead->y + dead->height + 2;
            ++(onFigure ? figure : stray);
        }
    dead->put();
    EXPECT_EQ(stray, 0) << "pixels drawn outside the dead figure";
    EXPECT_GT(figure, 2000) << "the dead figure is drawn";

    key(SDLK_RETURN);  // retry
    auto again = nextPlay(play, 6);
    ASSERT_TRUE(again) << "retry gives a fresh play state";
    play.reset();
    over.reset();
    // One player figure in the new scene, at the player's place and clear of the girlfriend's.
    int players = 0;
    std::function<void(const PxBasicPtr&)> visit = [&](const PxBasicPtr& b) {
        if (!b || !b->exists || !b->visible) return;
        if (const auto group = std::dynamic_pointer_cast<PxTypedGroupBase>(b)) {
            if (group->members)
                for (const auto& m : *group->members) visit(m);
        } else if (const auto sprites = std::dynamic_pointer_cast<PxSpriteGroup>(b)) {
            for (const auto& m : sprites->membersValue()) visit(m);
        } else if (const auto who = std::dynamic_pointer_cast<Character>(b); who && who->isPlayer) {
            ++players;
        }
    };
    visit(again);
    EXPECT_EQ(players, 1);
    ASSERT_TRUE(again->boyfriend && again->dad);
    // The tutorial's opponent is the girlfriend herself, standing in her place.
    EXPECT_DOUBLE_EQ(again->boyfriend->x, firstPlayer.x);
    EXPECT_DOUBLE_EQ(again->boyfriend->y, firstPlayer.y);
    EXPECT_DOUBLE_EQ(again->dad->x, firstGirl.x);
    EXPECT_GT(again->boyfriend->x - again->dad->x, 300) << "the player stands right of her, as in the first run";
    EXPECT_FALSE(again->isDead);
    EXPECT_DOUBLE_EQ(again->health, 1);
    EXPECT_EQ(again->songMisses, 0);
    EXPECT_TRUE(again->startingSong);
    EXPECT_EQ(PlayState::deathCounter, 1) << "a retry keeps the count";
    EXPECT_EQ(PlayState::SONG.field("song").toString(), "Tutorial");
    EXPECT_TRUE(runUntil(8, [&] { return !again->startingSong; })) << "the song plays again";
    MusicBeatState::switchState(std::make_shared<FreeplayState>());
    EXPECT_TRUE(until<FreeplayState>(3));
}

// The story weeks' roads, a suite of their own so that they run beside the free-play ones.
struct PlayerStoryRoadTest : PlayerRoadTest {};

TEST_F(PlayerStoryRoadTest, TheTutorialsStoryDialogueGoesLineByLineThenCountsIn) {
    ASSERT_TRUE(storyMenu());
    key(SDLK_RETURN);  // the first week: the tutorial
    auto play = until<PlayState>(6);
    ASSERT_TRUE(play);
    EXPECT_EQ(PlayState::SONG.field("song").toString(), "Tutorial");
    ASSERT_TRUE(runUntil(2, [&] { return play->orvelDialogue != nullptr; })) << "the song opens with its dialogue";
    const auto box = play->orvelDialogue;
    EXPECT_TRUE(play->inCutscene);
    EXPECT_FALSE(play->startedCountdown) << "the dialogue holds the count-in";
    const rt::Array lines = box->lines();
    ASSERT_TRUE(lines);
    ASSERT_GE(lines->size(), 3u);
    for (int line = 0; line < int(lines->size()); ++line) {
        ASSERT_TRUE(runUntil(5, [&] { return box->daText && box->daText->finishedText; }))
            << "line " << line << " is typed out";
        EXPECT_EQ(box->currentText, line + 1) << "one press shows one line";
        EXPECT_EQ(box->textToType, lines->at(size_t(line)).field("text").toString());
        EXPECT_FALSE(play->startedCountdown) << "still on line " << line;
        EXPECT_EQ(play->orvelDialogue, box);
        key(SDLK_RETURN);
    }
    EXPECT_TRUE(box->dialogueEnded) << "a press on the last line closes the box";
    ASSERT_TRUE(runUntil(3, [&] { return play->startedCountdown; })) << "the closed box starts the count-in";
    EXPECT_FALSE(play->orvelDialogue);
    EXPECT_FALSE(play->inCutscene);
    EXPECT_FALSE(box->alive) << "the box has left the screen";
    ASSERT_TRUE(runUntil(8, [&] { return !play->startingSong; }));
    MusicBeatState::switchState(std::make_shared<StoryMenuState>());
    EXPECT_TRUE(until<StoryMenuState>(3));
}

// Enter while a line types shows the rest of that line at once and stays on it; the next Enter
// moves on. The first line is long enough to be typing still when Enter comes; the second
// ("Beep!") is short, so Enter comes before its first letter.
TEST_F(PlayerStoryRoadTest, EnterWhileALineTypesCompletesItAndTheNextEnterMovesOn) {
    ASSERT_TRUE(storyMenu());
    key(SDLK_RETURN);
    auto play = until<PlayState>(6);
    ASSERT_TRUE(play);
    ASSERT_TRUE(runUntil(2, [&] { return play->orvelDialogue != nullptr; }));
    const auto box = play->orvelDialogue;
    const rt::Array lines = box->lines();
    ASSERT_TRUE(lines && lines->size() >= 3u);
    const auto letters = [&] { return box->daText ? box->daText->get_length() : 0; };
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        const std::string text = lines->at(size_t(line)).field("text").toString();
        ASSERT_EQ(box->currentText, line + 1);
        ASSERT_EQ(box->textToType, text);
        if (line == 0) ASSERT_TRUE(runUntil(3, [&] { return letters() >= 4; })) << "the line types";
        ASSERT_TRUE(box->daText);
        ASSERT_FALSE(box->daText->finishedText) << "Enter comes while the line types";
        const int typed = letters();
        key(SDLK_RETURN);
        EXPECT_EQ(box->currentText, line + 1) << "the press stays on the line";
        EXPECT_EQ(box->textToType, text);
        ASSERT_TRUE(box->daText);
        EXPECT_TRUE(box->daText->finishedText) << "the whole line shows at once";
        const int whole = letters();
        EXPECT_GT(whole, typed);
        seconds(0.5);
        EXPECT_EQ(box->currentText, line + 1) << "and waits for the next press";
        EXPECT_EQ(letters(), whole) << "with nothing more to type";
        key(SDLK_RETURN);
        EXPECT_EQ(box->currentText, line + 2) << "the next press shows the next line";
    }
    EXPECT_FALSE(play->startedCountdown);
    MusicBeatState::switchState(std::make_shared<StoryMenuState>());
    EXPECT_TRUE(until<StoryMenuState>(3));
}

TEST_F(PlayerStoryRoadTest, TheStoryWeeksOpeningVideoHandsOverToItsSong) {
    ASSERT_TRUE(storyMenu());
    key(SDLK_DOWN);  // past the tutorial week, whose song opens with a dialogue; this one opens with a video
    key(SDLK_RETURN);
    auto play = until<PlayState>(6);
    ASSERT_TRUE(play);
    EXPECT_EQ(PlayState::SONG.field("song").toString(), "Best Friends");
    EXPECT_TRUE(play->inCutscene) << "the video holds the song";
    EXPECT_FALSE(play->startedCountdown);
    EXPECT_TRUE(PlayState::seenCutscene);
    // The video plays on its own clock: wait on its end with a bounded number of frames, pausing
    // the thread only while it is still on.
    for (int i = 0; i < 3000 && !play->startedCountdown; ++i) {
        if (PxVideo::vlcBitmap) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        app->runFrames(1);
    }
    ASSERT_TRUE(play->startedCountdown) << "the video's end starts the count-in";
    EXPECT_FALSE(PxVideo::vlcBitmap) << "the cutscene has let go of its bitmap";
    ASSERT_TRUE(runUntil(8, [&] { return !play->startingSong; }));
    EXPECT_GT(e2e::songTime(), 0) << "the song plays";
    MusicBeatState::switchState(std::make_shared<StoryMenuState>());
    EXPECT_TRUE(until<StoryMenuState>(3));
}

}  // namespace
