// The real game, headless: the chart editor opened from the main menu's editor hub, scrolled to a
// later section and half way into it, answers the mouse where its side panel is drawn. Each tab,
// a check box, "Save" and a stepper's "+" react at the centre of their drawn rectangles; clicks on
// empty screen change nothing in the chart, and the clearing buttons act only where they are drawn.
#include "tests/e2e/ChartEditorClicks.h"
#include "tests/e2e/ChartEditorRun.h"
#include "tests/support/FakeDialogProgram.h"
#include "tests/support/PixelAssert.h"

#include "engine/PxCamera.h"
#include "engine/PxSprite.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/addons/ui/PxUITypedButton.h"
#include "engine/math/PxPoint.h"
#include "engine/ui/PxButton.h"
#include "platform/system/FileSystem.h"
#include "runtime/Json.h"
#include "source/content/Song.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/editors/chart/ChartingState.h"
#include "source/play/Conductor.h"
#include "source/play/Note.h"
#include "source/play/PlayState.h"
#include "source/screens/FlashingState.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/TitleState.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using e2e::drawnCentre;
using e2e::songButton;

struct ChartEditorMouse : e2e::ChartEditorRun {
    testsupport::FakeDialogProgram dialog;

    void clickAt(int x, int y) {
        frameClick(x, y);
        app->runFrames(1);
    }
    void clickDrawn(PxObject& o) {
        const auto [x, y] = drawnCentre(o);
        clickAt(x, y);
    }
    // A hand that comes from elsewhere and clicks at once (back from a dialog, or xdotool): the
    // pointer's move and both button events reach the window before the next frame.
    void jumpClick(int x, int y) {
        mouse(SDL_MOUSEMOTION, x, y);
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        mouse(SDL_MOUSEBUTTONUP, x, y);
        app->runFrames(1);
    }
    // The window point where the main camera draws a world point of the grid.
    static std::pair<int, int> windowPoint(double wx, double wy) {
        const PxCameraPtr& cam = PxG::camera;
        return {static_cast<int>(std::floor(cam->x + (wx - cam->scroll->x - cam->viewOffsetX) * cam->zoom)),
                static_cast<int>(std::floor(cam->y + (wy - cam->scroll->y - cam->viewOffsetY) * cam->zoom))};
    }
    // "Save" on the Song page, clicked where it is drawn, the dialog answering a file of the
    // scratch folder; that file's path, or "" without the button.
    std::string clickSave(ChartingState& editor) {
        editor.UI_box->set_selected_tab_id("Song");
        app->runFrames(1);
        const std::shared_ptr<PxButton> save = songButton(editor, "Save");
        if (!save) return "";
        const std::string saved = dir.root() + "/tutorial-saved.json";
        dialog.answer(saved);
        clickDrawn(*save);
        return saved;
    }
    static std::string chartText(const rt::Dynamic& song) {
        return rt::json::stringify(song.field("notes")) + rt::json::stringify(song.field("events"));
    }
    static size_t noteCount(const rt::Dynamic& song) {
        size_t n = 0;
        for (const rt::Dynamic& sec : *song.field("notes").asArray()) n += sec.field("sectionNotes").asArray()->size();
        return n;
    }
};

TEST_F(ChartEditorMouse, ThePanelAnswersWhereItIsDrawnAndEmptyScreenChangesNothing) {
    // The chart a song left behind.
    PlayState::SONG = Song::loadFromJson("tutorial", "tutorial");
    auto editor = openFromTheHub();
    ASSERT_TRUE(editor) << "main menu, editor key, the hub's chart editor row";
    ASSERT_GT(noteCount(editor->_song), 0u);
    if (editor->_song.field("events").asArray()->empty()) editor->addNote(300.0, -1, 0);
    ASSERT_FALSE(editor->_song.field("events").asArray()->empty());

    // A later section, then half way into it with the wheel, the music paused.
    key(SDLK_d);
    key(SDLK_d);
    ASSERT_EQ(ChartingState::curSection, 2);
    const int step0 = editor->curStep;
    for (int i = 0; i < 10; ++i) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = -1;
        app->handleEvent(e);
        app->runFrames(1);
    }
    seconds(0.5);
    ASSERT_EQ(ChartingState::curSection, 2);
    ASSERT_GE(editor->curStep - step0, 6) << "half way into the section";
    ASSERT_GT(std::abs(PxG::camera->scroll->x), 100);
    ASSERT_GT(std::abs(PxG::camera->scroll->y), 10) << "the view is scrolled";

    // Empty screen: right of the panel, below it, left of the grid.
    const std::string before = chartText(editor->_song);
    const size_t sections = editor->_song.field("notes").asArray()->size();
    const std::string tab = editor->UI_box->get_selected_tab_id();
    for (const auto& [x, y] : {std::pair{1272, 400}, std::pair{1272, 424}, std::pair{1100, 600}, std::pair{1272, 60}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        clickAt(x, y);
        EXPECT_EQ(chartText(editor->_song), before);
        EXPECT_EQ(editor->_song.field("notes").asArray()->size(), sections);
        EXPECT_EQ(editor->UI_box->get_selected_tab_id(), tab);
    }

    // Every tab, at its drawn centre.
    EXPECT_EQ(editor->UI_box->getTabs().size(), ChartingState::tabNames.size());
    for (const std::string& name : {"Charting", "Events", "Note", "Section", "Song"}) {
        SCOPED_TRACE(name);
        auto t = editor->UI_box->getTab(name);
        ASSERT_TRUE(t);
        clickDrawn(*t);
        EXPECT_EQ(editor->UI_box->get_selected_tab_id(), name);
    }

    // The Section page: a check box and a stepper's "+".
    editor->UI_box->set_selected_tab_id("Section");
    app->runFrames(1);
    const rt::Dynamic sec = editor->_song.field("notes").at(2);
    const bool mustHit = sec.field("mustHitSection").isTruthy();
    clickDrawn(*editor->check_mustHitSection->box);
    EXPECT_EQ(editor->check_mustHitSection->checked, !mustHit);
    EXPECT_EQ(sec.field("mustHitSection").isTruthy(), !mustHit) << "the box writes the section";
    const double length = sec.field("lengthInSteps").toNumber();
    clickDrawn(*editor->stepperLength->button_plus);
    EXPECT_DOUBLE_EQ(editor->stepperLength->value, length + 4);
    EXPECT_DOUBLE_EQ(sec.field("lengthInSteps").toNumber(), length + 4);

    // The Song page: "Save" asks where, and writes there.
    const std::string saved = clickSave(*editor);
    ASSERT_FALSE(saved.empty()) << "the Song page's Save button";
    ASSERT_TRUE(untilDialogsEnd());
    EXPECT_NE(dialog.asked().find("tutorial.json"), std::string::npos) << dialog.asked();
    EXPECT_TRUE(platform::FileSystem::isFile(saved)) << "Save wrote the chart";

    // The clearing buttons: nothing at the empty places beside them, all at their drawn centres.
    const std::shared_ptr<PxButton> clearEvents = songButton(*editor, "Clear events"), clearNotes = songButton(*editor, "Clear notes");
    ASSERT_TRUE(clearEvents && clearNotes);
    const std::string kept = chartText(editor->_song);
    // Above the upper one, below the lower one, right of both.
    for (const auto& [b, rows] : {std::pair{clearEvents, -2}, std::pair{clearNotes, 2}}) {
        const auto [x, y] = drawnCentre(*b);
        clickAt(x, y + rows * static_cast<int>(b->get_height()));
        clickAt(x + static_cast<int>(b->get_width()), y);
    }
    EXPECT_EQ(chartText(editor->_song), kept) << "beside the buttons nothing is cleared";
    const size_t notes = noteCount(editor->_song);
    clickDrawn(*clearEvents);
    EXPECT_TRUE(editor->_song.field("events").asArray()->empty());
    EXPECT_EQ(noteCount(editor->_song), notes) << "the notes stay";
    clickDrawn(*clearNotes);
    EXPECT_EQ(noteCount(editor->_song), 0u);
    EXPECT_EQ(editor->_song.field("notes").asArray()->size(), sections) << "the sections stay, emptied";
}

TEST_F(ChartEditorMouse, TheGameGoesOnWhileTheSaveDialogIsUpAndTheFirstClickAfterItPlacesItsNote) {
    PlayState::SONG = Song::loadFromJson("tutorial", "tutorial");
    auto editor = openFromTheHub();
    ASSERT_TRUE(editor);

    // "Save": the dialog comes up and stays up until the test lets it answer.
    dialog.hold();
    const std::string saved = clickSave(*editor);
    ASSERT_FALSE(saved.empty()) << "the Song page's Save button";
    ASSERT_TRUE(editor->_file) << "the dialog is up once Save is clicked";
    // Meanwhile the game has its frames and the editor its keys.
    const uint64_t frames = PxG::game->frames;
    const int32_t section = ChartingState::curSection;
    key(SDLK_d);
    app->runFrames(30);
    EXPECT_EQ(PxG::game->frames, frames + 32);
    EXPECT_EQ(ChartingState::curSection, section + 1) << "a key pressed while the dialog is up";
    EXPECT_TRUE(editor->_file) << "the dialog is still up";
    EXPECT_FALSE(platform::FileSystem::isFile(saved));

    dialog.release();
    ASSERT_TRUE(untilDialogsEnd());
    EXPECT_FALSE(editor->_file) << "the dialog's end reached the editor";
    EXPECT_TRUE(platform::FileSystem::isFile(saved)) << "Save wrote the chart";
    EXPECT_NE(dialog.asked().find("tutorial.json"), std::string::npos) << dialog.asked();

    // The first click after it, straight from the dialog onto a cell of the grid: a note there.
    const rt::Array notes = editor->_song.field("notes").at(ChartingState::curSection).field("sectionNotes").asArray();
    const size_t before = notes->size();
    const int32_t lane = 5;
    const double grid = ChartingState::GRID_SIZE;
    const auto cellCentre = [&](int32_t row) {
        return std::make_shared<PxPoint>(editor->gridBG->x + grid * (1 + lane) + grid / 2, editor->gridBG->y + grid * row + grid / 2);
    };
    const auto drawnAt = [&](const PxPointPtr& p) {
        for (int32_t i = 0; i < editor->curRenderedNotes->slotCount(); ++i)
            if (auto n = editor->curRenderedNotes->memberAt(i); n && n->alive && n->exists && n->overlapsPoint(p)) return true;
        return false;
    };
    int32_t row = 6;
    while (row < 15 && drawnAt(cellCentre(row))) ++row;
    ASSERT_FALSE(drawnAt(cellCentre(row))) << "an empty cell in the lane";
    const auto [x, y] = windowPoint(cellCentre(row)->x, cellCentre(row)->y);
    jumpClick(x, y);
    app->runFrames(1);
    ASSERT_EQ(notes->size(), before + 1) << "the first click placed a note";
    const rt::Dynamic note = notes->back();
    EXPECT_EQ(note.at(1).toNumber(), lane);
    const double rowTime = row * grid * 16 * Conductor::stepCrochet / (editor->gridBG->height / editor->gridMult);
    EXPECT_NEAR(note.at(0).toNumber(), editor->sectionStartTime() + rowTime, 1e-6) << "in the row clicked";
}

// The grid at each zoom of the list: a sprite of the full height whose drawing is made of pieces
// no bitmap of which is over the largest side, the checkerboard ones stacked without a gap.
void expectWholeGrid(const ChartingState& editor, double zoom) {
    ASSERT_TRUE(editor.gridBG);
    const double height = std::trunc(ChartingState::GRID_SIZE * 32 * zoom);
    EXPECT_DOUBLE_EQ(editor.gridBG->height, height);
    EXPECT_DOUBLE_EQ(editor.gridBG->width, ChartingState::GRID_SIZE * 9);
    std::vector<std::pair<double, double>> checker;
    for (int i = 0; i < editor.gridLayer->length; ++i) {
        auto piece = std::dynamic_pointer_cast<PxSprite>(editor.gridLayer->memberAt(i));
        ASSERT_TRUE(piece) << "piece " << i;
        ASSERT_TRUE(piece->graphic) << "piece " << i << " has a picture";
        EXPECT_LE(piece->get_frameHeight(), platform::BitmapData::kMaxSide);
        EXPECT_GT(piece->get_frameHeight(), 0);
        if (piece->graphic == editor.gridBG->graphic) checker.emplace_back(piece->y, piece->get_frameHeight());
    }
    std::sort(checker.begin(), checker.end());
    double reached = 0;
    for (const auto& [top, h] : checker) {
        EXPECT_DOUBLE_EQ(top, reached) << "no gap or overlap in the checkerboard";
        reached = top + h;
    }
    EXPECT_DOUBLE_EQ(reached, height) << "the checkerboard reaches the grid's foot";
}

TEST_F(ChartEditorMouse, EveryZoomOfTheListDrawsTheGridWhileTheSongPlays) {
    PlayState::SONG = Song::loadFromJson("tutorial", "tutorial");
    auto editor = openFromTheHub();
    ASSERT_TRUE(editor);
    key(SDLK_SPACE);
    ASSERT_TRUE(PxG::sound->music && PxG::sound->music->get_playing()) << "the song plays";
    const std::vector<double> zooms = editor->zoomList;
    ASSERT_EQ(editor->curZoom, 1);
    std::vector<int> walk;  // up to the deepest, down to the shallowest, back to the first
    for (int i = 2; i < static_cast<int>(zooms.size()); ++i) walk.push_back(i);
    for (int i = static_cast<int>(zooms.size()) - 2; i >= 0; --i) walk.push_back(i);
    walk.push_back(1);
    for (int target : walk) {
        key(target > editor->curZoom ? SDLK_x : SDLK_z);
        app->runFrames(5);
        ASSERT_EQ(editor->curZoom, target);
        SCOPED_TRACE(testing::Message() << "zoom " << zooms[static_cast<size_t>(target)]);
        ASSERT_EQ(PxG::get_state(), editor) << "the editor is still there";
        expectWholeGrid(*editor, zooms[static_cast<size_t>(target)]);
        EXPECT_EQ(editor->zoomTxt->text, "Zoom: " + rt::Dynamic(zooms[static_cast<size_t>(target)]).toString() + "x");
    }

    // At 24x, stopped half way between two steps of the section (no note row in the view), the
    // window shows the checkerboard cell for cell far below the first tile.
    editor->clearNotes();
    for (int i = 1; i < static_cast<int>(zooms.size()); ++i) key(SDLK_x);
    ASSERT_EQ(editor->curZoom, static_cast<int>(zooms.size()) - 1);
    key(SDLK_SPACE);
    ASSERT_FALSE(PxG::sound->music->get_playing());
    mouse(SDL_MOUSEMOTION, 1270, 710);
    PxG::sound->music->set_time(editor->sectionStartTime() + 8.5 * Conductor::stepCrochet);
    app->runFrames(3);
    expectWholeGrid(*editor, zooms.back());
    ASSERT_GT(editor->strumLine->y, ChartingState::GRID_SIZE * 32 * 2) << "well past the first tile";
    drawnFrames(1);
    const auto frame = app->window()->captureFrame();
    ASSERT_TRUE(frame);
    const double scrollX = PxG::camera->scroll->x, scrollY = PxG::camera->scroll->y;
    int checked = 0;
    const int G = ChartingState::GRID_SIZE;
    for (int row = static_cast<int>(std::ceil(scrollY / G)); (row * G + G / 2) - scrollY < 700; ++row) {
        const int y = static_cast<int>(std::lround(row * G + G / 2 - scrollY));
        if (y < 20 || (y > 330 && y < 430)) continue;  // clear of the strum line and its receptors
        for (int col = 1; col <= 8; ++col) {
            const int x = static_cast<int>(std::lround(col * G + G / 2 - scrollX));
            ASSERT_TRUE(x > 0 && x < frame->width());
            const uint32_t want = (col + row) % 2 == 0 ? 0xFFE7E6E6u : 0xFFD9D5D5u;
            SCOPED_TRACE(testing::Message() << "lane column " << col << ", grid row " << row);
            EXPECT_TRUE(testsupport::pixelNear(frame->getPixel32(x, y), want));
            ++checked;
        }
    }
    EXPECT_GE(checked, 16);
}

}  // namespace
