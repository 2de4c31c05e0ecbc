// The options as a player works them on the default content and the driven clock: the options
// screen opened from the main menu, then a key rebound, a note colour, a delay, downscroll and a
// free-play modifier, each seen in a song and each still there after the game starts again on the
// same save folder.
#include "tests/e2e/E2EGame.h"
#include "tests/e2e/SongPresses.h"
#include "tests/source/screens/MenuScreenFixture.h"

#include "engine/PxCamera.h"
#include "engine/math/PxRect.h"
#include "engine/text/PxText.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/net/SharedObject.h"
#include "platform/text/FPS.h"
#include "source/options/BaseOptionsMenu.h"
#include "source/options/ControlsSubState.h"
#include "source/options/GameplayChangersSubstate.h"
#include "source/options/GameplaySettingsSubState.h"
#include "source/options/NoteOffsetState.h"
#include "source/options/NotesSubState.h"
#include "source/options/OptionsState.h"
#include "source/play/ColorSwap.h"
#include "source/play/PlayState.h"
#include "source/play/StrumNote.h"
#include "source/screens/FlashingState.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/StoryMenuState.h"
#include "source/screens/Alphabet.h"
#include "source/screens/CheckboxThingie.h"
#include "source/screens/TitleState.h"
#include "tests/source/SpriteInk.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

enum OptionsRow { NOTE_COLORS, CONTROLS, DELAY, GRAPHICS, VISUALS, GAMEPLAY };

struct OptionsRoadTest : e2e::GameRun {
    static void resetStatics() {
        menutest::resetScreenStatics();
        OptionsState::curSelected = 0;
        ControlsSubState::curSelected = -1;
        ControlsSubState::curAlt = false;
        NotesSubState::curSelected = NotesSubState::typeSelected = 0;
        PlayState::seenCutscene = false;
        PlayState::deathCounter = 0;
    }
    void SetUp() override {
        GameRun::SetUp();
        resetStatics();
    }
    void TearDown() override {
        GameRun::TearDown();
        PlayState::SONG = rt::Dynamic();
        Conductor::songPosition = 0;
        resetStatics();
    }
    std::shared_ptr<MainMenuState> mainMenu() {
        if (until<FlashingState>(3)) key(SDLK_RETURN);
        if (!until<TitleState>(3)) return nullptr;
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
        auto menu = until<MainMenuState>(3);
        seconds(1.2);
        return menu;
    }
    // The options screen through the main menu's options button, past its opening fade.
    std::shared_ptr<OptionsState> options() {
        launch();
        if (!mainMenu() || !PxG::camera) return nullptr;
        const double worldX = 1013 - 168, worldY = 277 + 32;
        const int x = static_cast<int>(640 + (worldX - 640) * PxG::camera->zoom);
        const int y = static_cast<int>(360 + (worldY - 360) * PxG::camera->zoom);
        moveMouse(x, y);
        quickClick(x, y);
        auto screen = until<OptionsState>(5);
        seconds(1);
        return screen;
    }
    // Moves from the screen's remembered row to `row` and opens it; a page is past its first
    // five updates when this returns.
    void openRow(int row) {
        while (OptionsState::curSelected != row) key(SDLK_DOWN);
        key(SDLK_RETURN);
        app->runFrames(6);
    }
    std::shared_ptr<FreeplayState> freeplayFromOptions() {
        key(SDLK_BACKSPACE);
        if (!until<MainMenuState>(4)) return nullptr;
        MusicBeatState::switchState(std::make_shared<FreeplayState>());
        auto menu = until<FreeplayState>(3);
        seconds(1.2);
        return menu;
    }
    // Accept on free play's first row (the tutorial) and wait for its count-in to end.
    std::shared_ptr<PlayState> playTutorial() {
        key(SDLK_RETURN);
        auto play = until<PlayState>(10);
        if (play) runUntil(12, [&] { return !play->startingSong; });
        return play;
    }
    // The game closed and started again on the same save folder, the settings read from it.
    void restartGame() {
        stop();
        resetStatics();
        gametest::resetGameStatics();
        platform::SharedObject::resetForTests();
        launch();
        until<TitleState>(3);
    }
    std::vector<NotePtr> playerNotes(const PlayState& play) const {
        std::vector<NotePtr> out;
        for (const auto& n : play.unspawnNotes)
            if (n->mustPress && !n->isSustainNote) out.push_back(n);
        return out;
    }
};

// One suite a change, so each runs as its own short process.
struct OptionsKeyRoad : OptionsRoadTest {};
struct OptionsColourRoad : OptionsRoadTest {};
struct OptionsDelayRoad : OptionsRoadTest {};
struct OptionsGameplayRoad : OptionsRoadTest {};
struct OptionsPageLayout : OptionsRoadTest {
    // What a row's letters draw, all glyphs together, on screen (the page's camera does not move).
    static gametest::InkBox inkOf(Alphabet& text) {
        gametest::InkBox all;
        for (const auto& glyph : text.lettersArray) {
            if (!glyph || !glyph->visible) continue;
            const gametest::InkBox g = gametest::inkOf(*glyph, 64);
            if (g.empty()) continue;
            all.left = std::min(all.left, g.left), all.right = std::max(all.right, g.right);
            all.top = std::min(all.top, g.top), all.bottom = std::max(all.bottom, g.bottom);
            all.count += g.count;
        }
        return all;
    }
};

TEST_F(OptionsKeyRoad, ARebindLeftNoteKeyHitsAndTheOldOneNoLongerDoes) {
    ASSERT_TRUE(options());
    openRow(CONTROLS);
    auto page = std::dynamic_pointer_cast<ControlsSubState>(PxG::get_state()->subState);
    ASSERT_TRUE(page);
    ASSERT_EQ(ControlsSubState::curSelected, 1) << "the left note key";
    key(SDLK_RIGHT);  // the alternate column, the LEFT arrow
    key(SDLK_RETURN);
    key(SDLK_j);
    ASSERT_EQ(ClientPrefs::keysOf("note_left"), (std::vector<int32_t>{PxKey::A, PxKey::J}));
    key(SDLK_BACKSPACE);
    ASSERT_FALSE(PxG::get_state()->subState);
    ASSERT_TRUE(freeplayFromOptions());
    auto play = playTutorial();
    ASSERT_TRUE(play);

    // The first half of the song's left notes pressed with J, the rest with the old LEFT arrow.
    std::vector<e2e::SongPress> presses = e2e::pressesFor(*play);
    const std::vector<NotePtr> heads = playerNotes(*play);
    ASSERT_EQ(presses.size(), heads.size());
    std::vector<std::size_t> lefts;
    for (std::size_t i = 0; i < presses.size(); ++i)
        if (presses[i].lane == 0) lefts.push_back(i);
    ASSERT_GE(lefts.size(), 4u);
    const std::size_t last = lefts[3];
    presses.resize(last + 1);
    const double switchAt = presses[lefts[1]].up + 1;
    const double endAt = presses.back().up + 400;
    e2e::playUntil(*app, presses, [&] { return Conductor::songPosition > endAt; }, 60 * 40,
                   [switchAt](const e2e::SongPress& p) -> SDL_Keycode {
                       if (p.lane != 0) return e2e::arrowOf(p);
                       return p.down < switchAt ? SDLK_j : SDLK_LEFT;
                   });
    ASSERT_GT(Conductor::songPosition, endAt);
    EXPECT_TRUE(heads[lefts[0]]->wasGoodHit);
    EXPECT_TRUE(heads[lefts[1]]->wasGoodHit);
    EXPECT_FALSE(heads[lefts[2]]->wasGoodHit) << "the LEFT arrow is no longer a note key";
    EXPECT_FALSE(heads[lefts[3]]->wasGoodHit);
    for (std::size_t i = 0; i <= last; ++i)
        if (presses[i].lane != 0) EXPECT_TRUE(heads[i]->wasGoodHit) << "press " << i;
    play.reset();

    restartGame();
    EXPECT_EQ(ClientPrefs::keysOf("note_left"), (std::vector<int32_t>{PxKey::A, PxKey::J}));
}

TEST_F(OptionsColourRoad, ANoteColourIsDrawnOnTheNotesOfASong) {
    ASSERT_TRUE(options());
    openRow(NOTE_COLORS);
    auto page = std::dynamic_pointer_cast<NotesSubState>(PxG::get_state()->subState);
    ASSERT_TRUE(page);
    key(SDLK_RETURN);  // edit the left lane's hue
    hold(SDLK_RIGHT, true);
    seconds(3);
    hold(SDLK_RIGHT, false);
    app->runFrames(1);
    ASSERT_EQ(NotesSubState::storedValue(0, 0), 180);
    key(SDLK_RETURN);
    key(SDLK_BACKSPACE);
    ASSERT_TRUE(freeplayFromOptions());
    auto play = playTutorial();
    ASSERT_TRUE(play);

    // Once a left note of the player's is well on screen, one frame is drawn and read back.
    NotePtr note;
    ASSERT_TRUE(runUntil(30, [&] {
        play->notes->forEachAlive([&](const NotePtr& n) {
            if (n->mustPress && !n->isSustainNote && n->noteData == 0 && n->y > 250 && n->y < 450) note = n;
        });
        return note != nullptr;
    }));
    ASSERT_TRUE(note->colorSwap);
    EXPECT_DOUBLE_EQ(note->colorSwap->hue, 0.5);
    if (Main::fpsVar) Main::fpsVar->setVisible(false);
    drawnFrames(1);
    ASSERT_TRUE(app->window());
    const auto frame = app->window()->captureFrame();
    ASSERT_TRUE(frame);
    const PxRectPtr box = note->getScreenBounds(nullptr, play->camHUD);
    // Only the points the arrow covers count: what shows around it is the stage and the figures.
    const auto arrow = note->updateFramePixels();
    ASSERT_TRUE(arrow);
    const auto covered = [&](int x, int y) {
        const int fx = int((x + 0.5 - box->x) / box->width * arrow->width());
        const int fy = int((y + 0.5 - box->y) / box->height * arrow->height());
        return fx >= 0 && fy >= 0 && fx < arrow->width() && fy < arrow->height() && (arrow->getPixel32(fx, fy) >> 24) == 0xFF;
    };
    int green = 0, purple = 0;
    for (int y = std::max(0, int(box->y)); y < std::min(frame->height(), int(box->y + box->height)); ++y)
        for (int x = std::max(0, int(box->x)); x < std::min(frame->width(), int(box->x + box->width)); ++x) {
            if (!covered(x, y)) continue;
            const uint32_t p = frame->getPixel32(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (g > r + 40 && g > b + 40) ++green;
            if (r > g + 40 && b > g + 40) ++purple;
        }
    box->put();
    EXPECT_GT(green, 800) << "the purple arrow turned half way round the colour wheel";
    EXPECT_LT(purple, 50);
    play.reset();
    note.reset();

    restartGame();
    EXPECT_EQ(NotesSubState::storedValue(0, 0), 180);
}

TEST_F(OptionsDelayRoad, ADelaySetInTheCalibrationShiftsTheJudgementOfATimedPress) {
    ASSERT_TRUE(options());
    openRow(DELAY);
    auto calibration = until<NoteOffsetState>(5);
    ASSERT_TRUE(calibration);
    seconds(1);
    key(SDLK_RETURN);  // to the delay
    ASSERT_FALSE(calibration->onComboMenu);
    hold(SDLK_RIGHT, true);
    seconds(1.1);
    hold(SDLK_RIGHT, false);
    app->runFrames(1);
    const int32_t delay = ClientPrefs::noteOffset;
    ASSERT_GT(delay, 50);
    ASSERT_LE(delay, 80) << "between the sick and the good windows";
    key(SDLK_BACKSPACE);
    ASSERT_TRUE(until<OptionsState>(5)) << "back to a new options screen";
    calibration.reset();
    seconds(1);
    ASSERT_TRUE(freeplayFromOptions());
    auto play = playTutorial();
    ASSERT_TRUE(play);

    // Four presses on the chart's beats, then four a delay later.
    std::vector<e2e::SongPress> presses = e2e::pressesFor(*play);
    ASSERT_GE(presses.size(), 8u);
    presses.resize(8);
    for (std::size_t i = 0; i < 4; ++i) presses[i].down -= delay, presses[i].up -= delay;
    const double endAt = presses.back().up + 300;
    e2e::playUntil(*app, presses, [&] { return Conductor::songPosition > endAt; }, 60 * 40);
    EXPECT_EQ(play->goods, 4) << "on the beat is " << delay << " ms early";
    EXPECT_EQ(play->sicks, 4);
    play.reset();

    restartGame();
    EXPECT_EQ(ClientPrefs::noteOffset, delay);
}

TEST_F(OptionsGameplayRoad, DownscrollAndBotplayFromFreePlayShowInTheSong) {
    ASSERT_TRUE(options());
    openRow(GAMEPLAY);
    auto page = std::dynamic_pointer_cast<GameplaySettingsSubState>(PxG::get_state()->subState);
    ASSERT_TRUE(page);
    key(SDLK_DOWN);
    ASSERT_EQ(page->curOption->name, "Downscroll");
    key(SDLK_RETURN);
    ASSERT_TRUE(ClientPrefs::downScroll);
    key(SDLK_BACKSPACE);
    auto freeplay = freeplayFromOptions();
    ASSERT_TRUE(freeplay);

    key(SDLK_LCTRL);
    auto modifiers = std::dynamic_pointer_cast<GameplayChangersSubstate>(freeplay->subState);
    ASSERT_TRUE(modifiers) << "CTRL opens the modifiers over free play";
    app->runFrames(6);
    while (modifiers->curOption->name != "Botplay") key(SDLK_DOWN);
    key(SDLK_RETURN);
    ASSERT_TRUE(ClientPrefs::getGameplaySetting("botplay", false).isTruthy());
    key(SDLK_BACKSPACE);
    ASSERT_FALSE(freeplay->subState);
    auto play = playTutorial();
    ASSERT_TRUE(play);

    ASSERT_TRUE(play->strumLineNotes && play->strumLineNotes->length > 0);
    play->strumLineNotes->forEach([](const std::shared_ptr<StrumNote>& strum) { EXPECT_GT(strum->y, 720 - 200) << "receptors at the bottom"; });
    EXPECT_TRUE(play->cpuControlled);
    ASSERT_TRUE(play->botplayTxt);
    EXPECT_TRUE(play->botplayTxt->visible);
    // No key pressed: the bot hits the notes.
    const std::vector<NotePtr> heads = playerNotes(*play);
    ASSERT_GE(heads.size(), 3u);
    const double endAt = heads[2]->strumTime + 300;
    ASSERT_TRUE(runUntil(40, [&] { return Conductor::songPosition > endAt; }));
    EXPECT_TRUE(heads[0]->wasGoodHit && heads[1]->wasGoodHit && heads[2]->wasGoodHit);
    EXPECT_EQ(play->songMisses, 0);
    play.reset();

    restartGame();
    EXPECT_TRUE(ClientPrefs::downScroll);
    EXPECT_TRUE(ClientPrefs::getGameplaySetting("botplay", false).isTruthy());
}

// On a settings page each label stands clear of its check box and level with it, at rest with any
// row selected and on every frame of the box turning on and off.
TEST_F(OptionsPageLayout, LabelsStandClearOfTheirCheckBoxes) {
    ASSERT_TRUE(options());
    openRow(GRAPHICS);
    auto page = std::dynamic_pointer_cast<BaseOptionsMenu>(PxG::get_state()->subState);
    ASSERT_TRUE(page);
    const auto labelOf = [&](int32_t row) { return page->grpOptions->memberAt(row); };
    const auto checkGaps = [&](const char* when) {
        page->checkboxGroup->forEach([&](const std::shared_ptr<CheckboxThingie>& box) {
            const gametest::InkBox boxInk = gametest::inkOf(*box, 64), labelInk = inkOf(*labelOf(box->ID));
            ASSERT_FALSE(boxInk.empty() || labelInk.empty());
            EXPECT_GE(labelInk.left - boxInk.right, 8) << when << ": row " << box->ID << " its first letter and its box";
            EXPECT_LT(boxInk.top, labelInk.bottom) << when << ": the box beside its label";
            EXPECT_GT(boxInk.bottom, labelInk.top) << when << ": the box beside its label";
        });
    };
    const int32_t rows = static_cast<int32_t>(page->optionsArray.size());
    ASSERT_GE(rows, 2);
    for (int32_t row = 0; row < rows; ++row) {
        SCOPED_TRACE(page->optionsArray[row]->name);
        seconds(1.5);  // the rows glide to their places
        checkGaps("at rest");
        key(SDLK_DOWN);
    }
    // A box turning on and off again, frame by frame.
    ASSERT_EQ(page->curSelected, 0);
    ASSERT_EQ(page->optionsArray[0]->get_type(), "bool");
    seconds(1.5);
    for (int turn = 0; turn < 2; ++turn) {
        key(SDLK_RETURN);
        for (int f = 0; f < 14; ++f) {
            checkGaps(turn == 0 ? "turning" : "turning back");
            app->runFrames(1);
        }
    }
}

}  // namespace
