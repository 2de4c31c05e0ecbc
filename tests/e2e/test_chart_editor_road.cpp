// The real game, headless: from a song of the default content the chart key opens the chart
// editor, where the mouse places and deletes notes and a sustain, an event goes into the event
// column and a section gets a tempo of its own; Enter plays the edited chart. Escape play-tests the
// chart inside the editor, where presses on time hit notes, and Escape comes back.
#include "tests/e2e/ChartEditorRun.h"

#include "engine/PxCamera.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/math/PxPoint.h"
#include "source/content/Song.h"
#include "source/editors/chart/ChartingState.h"
#include "source/editors/playtest/EditorPlayState.h"
#include "source/play/Note.h"
#include "source/play/Conductor.h"
#include "source/play/PlayState.h"
#include "source/screens/FlashingState.h"
#include "source/screens/LoadingState.h"
#include "source/screens/TitleState.h"

namespace {

struct ChartEditorRoad : e2e::ChartEditorRun {
    // The window point over a world point of the editor's camera.
    std::pair<int, int> windowOf(double wx, double wy) const {
        return {static_cast<int>(std::ceil(wx - PxG::camera->scroll->x)), static_cast<int>(std::ceil(wy - PxG::camera->scroll->y))};
    }
    void clickWorld(double wx, double wy) {
        const auto [x, y] = windowOf(wx, wy);
        frameClick(x, y);
    }
    static rt::Array notesOf(int sec) { return PlayState::SONG.field("notes").at(sec).field("sectionNotes").asArray(); }
};

TEST_F(ChartEditorRoad, FromASongTheChartKeyEditsTheChartAndEnterPlaysIt) {
    PlayState::SONG = Song::loadFromJson("tutorial", "tutorial");
    PlayState::isStoryMode = false;
    MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
    ASSERT_TRUE(until<PlayState>(10));
    seconds(1);

    key(SDLK_7);  // the default "debug_1" binding
    auto editor = until<ChartingState>(5);
    ASSERT_TRUE(editor) << "the chart key opens the chart editor";
    EXPECT_TRUE(PlayState::chartingMode);
    seconds(1);
    ASSERT_EQ(editor->_song.field("notes").asArray(), PlayState::SONG.field("notes").asArray()) << "the very chart of the song";
    ChartingState::curSection = 0;
    editor->changeSection(0);
    app->runFrames(1);

    // An empty cell gets a note; E lengthens it; a click on it takes it away again.
    const size_t before = notesOf(0)->size();
    const double cellX = 7 * ChartingState::GRID_SIZE + 20, cellY = 13 * ChartingState::GRID_SIZE + 20;  // lane 6, step 13
    clickWorld(cellX, cellY);
    ASSERT_EQ(notesOf(0)->size(), before + 1);
    const rt::Array placed = notesOf(0)->back().asArray();
    EXPECT_DOUBLE_EQ(placed->at(1).toNumber(), 6);
    EXPECT_NEAR(placed->at(0).toNumber(), 13 * Conductor::stepCrochet, 1e-6);
    key(SDLK_e);
    EXPECT_DOUBLE_EQ(placed->at(2).toNumber(), Conductor::stepCrochet) << "E adds a step of sustain";
    EXPECT_EQ(editor->curRenderedSustains->length > 0, true);
    clickWorld(cellX, cellY);
    EXPECT_EQ(notesOf(0)->size(), before) << "a click on the note deletes it";

    // An event in the event column.
    const size_t events = PlayState::SONG.field("events").asArray()->size();
    clickWorld(20, 3 * ChartingState::GRID_SIZE + 20);
    ASSERT_EQ(PlayState::SONG.field("events").asArray()->size(), events + 1);
    EXPECT_EQ(editor->selectedEventText->text, "Selected Event: 1 / 1");

    // Section 1 gets 180 BPM through its panel's box and stepper.
    key(SDLK_d);
    ASSERT_EQ(ChartingState::curSection, 1);
    editor->check_changeBPM->set_checked(true);
    editor->getEvent(PxUICheckBox::CLICK_EVENT, rt::Dynamic(editor->check_changeBPM), rt::Dynamic());
    editor->stepperSectionBPM->set_value(180);
    editor->getEvent(PxUINumericStepper::CHANGE_EVENT, rt::Dynamic(editor->stepperSectionBPM), rt::Dynamic());
    const rt::Dynamic sec = PlayState::SONG.field("notes").at(1);
    EXPECT_TRUE(sec.field("changeBPM").isTruthy());
    EXPECT_DOUBLE_EQ(sec.field("bpm").toNumber(), 180);
    EXPECT_DOUBLE_EQ(Conductor::bpm, 180);

    // Enter plays the edited chart.
    key(SDLK_RETURN);
    auto play = until<PlayState>(10);
    ASSERT_TRUE(play) << "Enter leaves for the song";
    EXPECT_DOUBLE_EQ(PlayState::SONG.field("notes").at(1).field("bpm").toNumber(), 180);
    EXPECT_EQ(PlayState::SONG.field("events").asArray()->size(), events + 1);
}

TEST_F(ChartEditorRoad, EscapePlayTestsTheChartWherePressesHitAndEscapeComesBack) {
    PlayState::SONG = Song::loadFromJson("tutorial", "tutorial");
    PlayState::isStoryMode = false;
    MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>()));
    ASSERT_TRUE(until<PlayState>(10));
    seconds(1);
    key(SDLK_7);
    ASSERT_TRUE(until<ChartingState>(5));
    seconds(1);

    key(SDLK_ESCAPE);
    auto test = until<EditorPlayState>(10);
    ASSERT_TRUE(test) << "Escape opens the play-test";
    // A player's note is pressed in the frame it reaches its time, on its lane's key, and the key
    // stays down while that lane's held trail passes.
    const SDL_Keycode laneKeys[] = {SDLK_LEFT, SDLK_DOWN, SDLK_UP, SDLK_RIGHT};
    bool down[4] = {};
    for (int frame = 0; frame < 60 * 30 && test->songHits < 4; ++frame) {
        bool want[4] = {};
        test->notes->forEachAlive([&](const std::shared_ptr<Note>& n) {
            if (!n->mustPress || n->wasGoodHit || n->noteData < 0 || n->noteData > 3) return;
            const double ahead = n->strumTime - Conductor::songPosition;
            if (n->isSustainNote ? ahead < 40 : std::abs(ahead) < 17) want[n->noteData] = true;
        });
        for (int lane = 0; lane < 4; ++lane)
            if (want[lane] != down[lane]) hold(laneKeys[lane], down[lane] = want[lane]);
        app->runFrames(1);
    }
    for (int lane = 0; lane < 4; ++lane)
        if (down[lane]) hold(laneKeys[lane], false);
    EXPECT_GE(test->songHits, 4) << "presses on time hit the chart's notes";
    EXPECT_EQ(test->songMisses, 0);

    key(SDLK_ESCAPE);
    EXPECT_TRUE(until<ChartingState>(10)) << "Escape goes back to the editor";
}

}  // namespace
