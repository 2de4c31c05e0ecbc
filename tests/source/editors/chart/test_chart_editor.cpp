/*
 * Drives the chart editor through keys, clicks, widget events and direct calls, then checks the
 * chart it edits and the sprites it draws. A test hands a chart to open(), which puts it in
 * PlayState::SONG, so edits are read back from that same record through notesOf and chartEvents.
 * ChartingState's static section and song name outlive an editor, so a test that depends on them
 * sets them before open(), and a test that opens several editors restarts the game between them.
 * Expected numbers follow from 100 BPM and 40-pixel cells: one step is 150 ms and one row, and a
 * note's lane is its grid column less one, since column 0 holds the events.
 */
#include "tests/source/editors/chart/ChartEditorFixture.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/text/PxText.h"
#include "source/editors/AttachedPxText.h"
#include "source/play/HealthIcon.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"
#include "source/editors/PxUIDropDownHeader.h"
#include "source/play/Conductor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using charttest::chart;
using charttest::section;

struct ChartEditorTest : charttest::ChartEditorFixture {};

TEST_F(ChartEditorTest, WithNoChartTheEditorMakesTheDefaultOneAndKeepsItInThePlayState) {
    open(rt::Dynamic());
    EXPECT_EQ(PlayState::SONG.field("song").toString(), "Test");
    // Both sides must give the same notes array, since the later tests edit through the editor and
    // read the result from PlayState::SONG.
    EXPECT_EQ(editor->_song.field("notes").asArray(), PlayState::SONG.field("notes").asArray());
    // Two sections are the default chart's single one plus the empty one that opening the editor
    // appends.
    EXPECT_EQ(PlayState::SONG.field("notes").asArray()->size(), 2u);
    EXPECT_DOUBLE_EQ(PlayState::SONG.field("bpm").toNumber(), 150);
    EXPECT_EQ(ChartingState::curSection, 0);
    EXPECT_EQ(editor->zoomTxt->text, "Zoom: 1x");
    // These two counts are the entries offered with no mod files present. The test of custom
    // events and note types adds one of each and expects 16 and 7, so a new built-in entry changes
    // the numbers in both places.
    EXPECT_EQ(editor->eventStuff.size(), 15u);
    EXPECT_EQ(editor->noteTypeMap.size(), 6u);
}

// Each of the Song page's lists shows the name that a save writes, whether or not a character or
// stage file offers it.
TEST_F(ChartEditorTest, TheSongPageListsShowTheNamesTheChartWillSave) {
    struct Case {
        const char* name;
        rt::Dynamic song;
    };
    // The cases cover names the editor fills in itself, names given by the chart, and names such
    // as "vex" and "nowhere" that the test supplies no file for. The last must still appear in the
    // lists, or a save would write something other than what is shown.
    const Case cases[] = {
        {"the default chart", rt::Dynamic()},
        {"named characters", chart(section(), "Tested Song", R"("gfVersion":"gf-onstage","stage":"stage",)")},
        {"an unknown opponent", rt::json::parse(R"({"song":"S","bpm":100,"player1":"vex","player2":"nobody-here",)"
                                                R"("gfVersion":"gf","stage":"nowhere","notes":[],"events":[]})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartGame();
        open(c.song);
        std::vector<std::string> shown, saved;
        // The lists are found by type among the Song tab's members, so a further drop-down on that
        // tab would add an entry to `shown` and break the comparison. The text is read from the
        // header, which is what the user sees, and a menu without a header counts as an empty
        // name.
        for (const auto& member : *editor->UI_box->getTabGroup("Song")->get_members())
            if (auto menu = std::dynamic_pointer_cast<PxUIDropDownMenuCustom>(member))
                shown.push_back(menu->header && menu->header->text ? menu->header->text->text : "");
        for (const char* key : {"player1", "player2", "gfVersion", "stage"}) saved.push_back(editor->_song.field(key).toString());
        // Tab members come in layout order and the saved names in key order, so both are sorted
        // before comparing. Repeated names still count, because the vectors must match in length
        // too.
        std::sort(shown.begin(), shown.end());
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(shown, saved);
    }
}

// A note type or event that this editor does not know shows by its own name when its entry is
// selected, and the entry keeps it.
TEST_F(ChartEditorTest, ASelectedEntryOfAnUnknownKindShowsItsOwnName) {
    // The note at 600 ms lies on step 4 (600 / 150) in lane 2, which is cell (3, 4). The event at
    // 1200 ms lies on step 8, which is cell (0, 8).
    const rt::Dynamic song = chart(section(R"([600,2,0,"Mystery Note"])") + "," + section());
    song.setField("events", rt::json::parse(R"([[1200,[["Secret Event","a","b"]]]])"));
    open(song);
    // Control turns a click on a drawn entry into a selection. Without it the same click would
    // delete the note and leave nothing to check.
    keyDown(PxKey::CONTROL);
    clickAt(cell(3, 4).first, cell(3, 4).second);
    keyUp(PxKey::CONTROL);
    ASSERT_EQ(editor->curSelectedNote, notesOf(0)->at(0).asArray());
    EXPECT_EQ(editor->noteTypeDropDown->header->text->text, "Mystery Note");
    EXPECT_EQ(notesOf(0)->at(0).at(3).toString(), "Mystery Note");

    keyDown(PxKey::CONTROL);
    clickAt(cell(0, 8).first, cell(0, 8).second);
    keyUp(PxKey::CONTROL);
    // Still one event: the click selected the drawn one and neither removed it nor placed another
    // at the same time.
    ASSERT_EQ(editor->_song.field("events").asArray()->size(), 1u);
    EXPECT_EQ(editor->eventDropDown->header->text->text, "Secret Event");
    EXPECT_EQ(editor->_song.field("events").at(0).at(1).at(0).at(0).toString(), "Secret Event");
}

TEST_F(ChartEditorTest, ComingBackToTheSameSongKeepsTheSectionAndAnotherSongStartsAtZero) {
    const rt::Dynamic song = chart(section() + "," + section() + "," + section());
    // Section 7 lies past this three-section chart, while "tested-song" is the stored form of the
    // title "Tested Song", so the editor takes this as a return to the same song. The music is
    // opened at 4800 ms, two sections of 2400 ms in, to agree with section 2.
    ChartingState::curSection = 7;
    ChartingState::lastSong = "tested-song";
    open(song, 4800);
    EXPECT_EQ(ChartingState::curSection, 2) << "brought back into the chart, kept for the same song";
    // The editor works on the very record passed in, so the appended section shows through `song`:
    // three sections become four.
    EXPECT_EQ(song.field("notes").asArray()->size(), 4u) << "every visit appends one empty section";

    restartGame();
    // Section 2 would be valid in this chart, so only the differing song name can send the editor
    // back to 0.
    ChartingState::curSection = 2;
    ChartingState::lastSong = "another-song";
    open(song);
    EXPECT_EQ(ChartingState::curSection, 0);
}

TEST_F(ChartEditorTest, GridPositionsFollowTheZoom) {
    open(chart(section()));
    // The width is nine 40-pixel columns, one for events and eight for lanes. The height is 32
    // rows of 40, 16 for the shown section and 16 for the next one below it.
    EXPECT_DOUBLE_EQ(editor->gridBG->width, 360);
    EXPECT_DOUBLE_EQ(editor->gridBG->height, 1280);
    // One step is 40 pixels at factor 1, with the zoom applied twice when asked for.
    EXPECT_DOUBLE_EQ(editor->getYfromStrum(4 * 150, false), 160);
    // The inverse of the check above: 160 pixels are 4 rows, and 4 steps of 150 ms make 600 ms.
    EXPECT_DOUBLE_EQ(editor->getStrumTime(160, false), 600);
    EXPECT_DOUBLE_EQ(editor->getYfromStrum(4 * 150), 160);

    // One press moves one place down the list of zoom factors, from 1 to 0.5. Rows shrink to 20
    // pixels, so the grid halves to 640 and step 4 moves from 160 to 80.
    press(PxKey::Z);
    EXPECT_EQ(editor->zoomTxt->text, "Zoom: 0.5x");
    EXPECT_DOUBLE_EQ(editor->gridBG->height, 640);
    EXPECT_DOUBLE_EQ(editor->getYfromStrum(4 * 150, false), 80);
    press(PxKey::Z);
    // curZoom is a position in the list of factors and not a factor, so 0 here stands for 0.5x.
    // Two presses of X then go through 1x to 2x.
    EXPECT_EQ(editor->curZoom, 0) << "no factor below the first";
    press(PxKey::X);
    press(PxKey::X);
    EXPECT_EQ(editor->zoomTxt->text, "Zoom: 2x");
    EXPECT_DOUBLE_EQ(editor->gridBG->height, 2560);
}

TEST_F(ChartEditorTest, TheHoverMarkerSnapsToTheCellUnderTheMouseInsideTheShownSection) {
    open(chart(section() + "," + section()));
    struct Case {
        double x, y;
        bool shift, visible;
        double markerX, markerY;
    };
    // Snapping takes the cell's top left corner: x 130 is in column 3 (120 to 160) and y 250 in
    // row 6 (240 to 280), giving 120, 240. The grid ends at x 360, and the shown section at y 640
    // (16 rows of 40), so 370 and 650 hide the marker.
    const Case cases[] = {
        {130, 250, false, true, 120, 240},
        {130, 250, true, true, 120, 250},  // Shift keeps the free y
        {5, 39, false, true, 0, 0},        // the event column
        {370, 250, false, false, 0, 0},    // right of the grid
        {130, 650, false, false, 0, 0},    // in the dimmed next section
    };
    for (const Case& c : cases) {
        if (c.shift) keyDown(PxKey::SHIFT);
        moveTo(c.x, c.y);
        // Shift stays down for this extra frame too, so the marker is read in the state the case
        // asks for.
        frame(17);
        if (c.shift) keyUp(PxKey::SHIFT);
        // The pointer must have landed on the exact world pixel first. Otherwise a rounding error
        // in the screen conversion would look like a snapping error of the editor.
        ASSERT_EQ(PxG::mouse->x, static_cast<int>(c.x));
        ASSERT_EQ(PxG::mouse->y, static_cast<int>(c.y));
        EXPECT_EQ(editor->dummyArrow->visible, c.visible) << c.x << "," << c.y;
        // A hidden marker's position is not checked, so the zeros in those cases are only fillers.
        if (!c.visible) continue;
        EXPECT_DOUBLE_EQ(editor->dummyArrow->x, c.markerX);
        EXPECT_DOUBLE_EQ(editor->dummyArrow->y, c.markerY);
    }
}

TEST_F(ChartEditorTest, SectionStartTimesAddFourBeatsOfEachSectionsTempo) {
    struct Case {
        const char* name;
        std::string secondSection;
        int sec;
        double start, next;
    };
    // Four beats last 2400 ms at 100 BPM and 1200 ms at 200 BPM. In the first case section 2
    // starts at 2400 + 1200 = 3600 and, having no change of its own, keeps 200 BPM, so the next
    // starts at 4800. In the others the tempo stays 100 and each section adds 2400.
    const Case cases[] = {
        {"a change to 200 BPM", section("", R"("changeBPM":true,"bpm":200,)"), 2, 2400 + 1200, 3600 + 1200},
        {"a change without the flag", section("", R"("bpm":200,)"), 2, 4800, 7200},
        {"a tempo of 0 keeps the one before", section("", R"("changeBPM":true,"bpm":0,)"), 2, 4800, 7200},
        {"a negative tempo too", section("", R"("changeBPM":true,"bpm":-50,)"), 1, 2400, 4800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(chart(section() + "," + c.secondSection + "," + section() + "," + section()));
        editor->changeSection(c.sec);
        EXPECT_EQ(ChartingState::curSection, c.sec);
        EXPECT_DOUBLE_EQ(editor->sectionStartTime(), c.start);
        EXPECT_DOUBLE_EQ(editor->sectionStartTime(1), c.next);
        // The step length is derived by dividing by the tempo, so accepting the tempo of 0 would
        // make it infinite and spread to the positions and times computed from it.
        EXPECT_TRUE(std::isfinite(Conductor::stepCrochet));
        restartGame();
        // The cases share one song name, so without this reset the next editor would count as a
        // return to the same song and start from the section the last case ended on.
        resetEditorStatics();
    }
}

TEST_F(ChartEditorTest, ASectionOfLengthZeroStillPlacesNotesAndTheStrumLine) {
    open(chart(section("[300,1,0]", R"("lengthInSteps":0,)") + "," + section()));
    // A note at 300 ms is two steps in, so it is drawn at y 80 even though its section claims no
    // steps. Dividing by that length would give no finite position for the note or the strum line.
    ASSERT_EQ(editor->curRenderedNotes->length, 1);
    const auto note = editor->curRenderedNotes->memberAt(0);
    EXPECT_DOUBLE_EQ(note->y, 80);
    EXPECT_TRUE(std::isfinite(editor->strumLine->y));
    // Clicks still land: the grid bound counts such a section as 16 steps.
    clickAt(charttest::ChartEditorFixture::cell(4, 10).first, charttest::ChartEditorFixture::cell(4, 10).second);
    EXPECT_EQ(notesOf(0)->size(), 2u);
}

TEST_F(ChartEditorTest, MouseClicksPlaceSelectAndDeleteNotesAndSustains) {
    open(chart(section() + "," + section()));
    const auto [x, y] = cell(3, 4);  // lane 2, step 4
    // The cell's centre maps back to its own lane and step: column 3 gives lane 2 and row 4 gives
    // 4 x 150 = 600 ms. The new note is also selected, which the sustain keys below rely on.
    clickAt(x, y);
    ASSERT_EQ(notesOf(0)->size(), 1u);
    EXPECT_EQ(text(notesOf(0)->at(0)), R"([600,2,0])") << "an empty type is dropped when drawn";
    EXPECT_EQ(editor->curSelectedNote, notesOf(0)->at(0).asArray());
    EXPECT_EQ(editor->strumTimeInputText->text, "600");

    press(PxKey::E);
    press(PxKey::E);
    // Each press of E lengthens the selected note by one step, so two make 2 x 150 = 300 ms.
    EXPECT_DOUBLE_EQ(notesOf(0)->at(0).at(2).toNumber(), 300);
    EXPECT_EQ(editor->curRenderedSustains->length, 1);
    const auto trail = std::dynamic_pointer_cast<PxSprite>(editor->curRenderedSustains->memberAt(0));
    EXPECT_DOUBLE_EQ(trail->height, 40 + 80 - 20) << "one cell plus two steps, less half a cell";
    // Two presses take the 300 ms off again and the third finds nothing left to take. At length 0
    // the trail has to disappear from its group as well.
    press(PxKey::Q);
    press(PxKey::Q);
    press(PxKey::Q);
    EXPECT_DOUBLE_EQ(notesOf(0)->at(0).at(2).toNumber(), 0) << "never below 0";
    EXPECT_EQ(editor->curRenderedSustains->length, 0);

    // The same click that placed the note now lands on it and deletes it. The selection has to go
    // too, or later edits would write into a note that is no longer in the chart.
    clickAt(x, y);
    EXPECT_EQ(notesOf(0)->size(), 0u);
    EXPECT_FALSE(editor->curSelectedNote);
    EXPECT_EQ(editor->curRenderedNotes->length, 0);

    // Control places the mirror note on the other side; only the first is selected.
    keyDown(PxKey::CONTROL);
    // Column 2 is lane 1 and row 8 is 1200 ms. The mirror lies four lanes on, in lane 5 at the
    // same time, and is stored second.
    clickAt(cell(2, 8).first, cell(2, 8).second);
    keyUp(PxKey::CONTROL);
    ASSERT_EQ(notesOf(0)->size(), 2u);
    EXPECT_EQ(text(notesOf(0)), R"([[1200,1,0],[1200,5,0]])");
    EXPECT_EQ(editor->curSelectedNote, notesOf(0)->at(0).asArray());

    // Control on a drawn note selects it, Alt also gives it the current type.
    editor->currentType = 3;
    keyDown(PxKey::ALT);
    // Column 6 is lane 5, so this hits the mirror note at index 1. The count below stays at two
    // because the click changes that note and places no other.
    clickAt(cell(6, 8).first, cell(6, 8).second);
    keyUp(PxKey::ALT);
    EXPECT_EQ(editor->curSelectedNote, notesOf(0)->at(1).asArray());
    EXPECT_EQ(notesOf(0)->at(1).at(3).toString(), "Hurt Note");
    EXPECT_EQ(notesOf(0)->size(), 2u);
}

TEST_F(ChartEditorTest, AClickInTheEventColumnAddsAnEventFromThePanel) {
    open(chart(section() + "," + section()));
    // The panel's current name and values are what a click in the event column stores, so they are
    // filled in before the click.
    editor->eventDropDown->set_selectedLabel("Hey!");
    editor->value1InputText->set_text("BF");
    editor->value2InputText->set_text("0.6");
    keyDown(PxKey::CONTROL);  // no mirror for events
    clickAt(cell(0, 2).first, cell(0, 2).second);
    keyUp(PxKey::CONTROL);
    ASSERT_EQ(chartEvents()->size(), 1u);
    // An event record is a time followed by a list of [name, value 1, value 2] entries, so several
    // events can share one time. Row 2 gives 300 ms.
    EXPECT_EQ(text(chartEvents()->at(0)), R"([300,[["Hey!","BF","0.6"]]])");
    EXPECT_EQ(editor->selectedEventText->text, "Selected Event: 1 / 1");
    EXPECT_EQ(notesOf(0)->size(), 0u);
    ASSERT_EQ(editor->curRenderedNoteType->length, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<PxText>(editor->curRenderedNoteType->memberAt(0))->text,
              "Event: Hey! (300 ms)\nValue 1: BF\nValue 2: 0.6");

    // A click on the drawn event removes it and the selection with it.
    clickAt(cell(0, 2).first, cell(0, 2).second);
    EXPECT_EQ(chartEvents()->size(), 0u);
    EXPECT_EQ(editor->selectedEventText->text, "Selected Event: None");
}

TEST_F(ChartEditorTest, TheEventsPanelStepsAddsAndRemovesTheEventsOfOneTime) {
    open(chart(section() + "," + section()));
    chartEvents()->push_back(rt::json::parse(R"([0,[["Hey!","a",""],["Set GF Speed","2",""],["Screen Shake","1","2"]]])"));
    // The record was pushed straight into the chart, and a click finds events by their drawn
    // sprites, so the grid has to be redrawn before this one can be selected.
    editor->updateGrid();
    // Selecting with Control shows the last event of the time.
    keyDown(PxKey::CONTROL);
    clickAt(cell(0, 0).first, cell(0, 0).second);
    keyUp(PxKey::CONTROL);
    ASSERT_EQ(editor->curSelectedNote, chartEvents()->at(0).asArray());
    EXPECT_EQ(editor->selectedEventText->text, "Selected Event: 3 / 3");
    EXPECT_EQ(editor->value1InputText->text, "1");
    editor->changeEventSelected(1);
    EXPECT_EQ(editor->selectedEventText->text, "Selected Event: 1 / 3") << "wraps to the first";
    editor->changeEventSelected(-1);
    EXPECT_EQ(editor->selectedEventText->text, "Selected Event: 3 / 3") << "wraps to the last";
    // Index 2 was shown, so one step back reaches index 1, the middle entry, with no wrap.
    editor->changeEventSelected(-1);
    EXPECT_EQ(editor->eventDropDown->get_selectedLabel(), "Set GF Speed");

    // The argument is an id passed as text, and "1" stands for "Hey!". The name is written into
    // the middle entry of the record, the one now shown.
    editor->chooseEvent("1");  // renames the shown event
    EXPECT_EQ(chartEvents()->at(0).at(1).at(1).at(0).toString(), "Hey!");
    // Removing the middle entry of three shows the one before it, hence 1 / 2.
    editor->removeShownEvent();
    EXPECT_EQ(editor->selectedEventText->text, "Selected Event: 1 / 2");
    // The blank entry goes to the end of the list while the shown position moves on by one. The
    // list is then "Hey!", "Screen Shake" and the blank, with "Screen Shake" shown as 2 / 3.
    editor->addEventToSelection();
    EXPECT_EQ(editor->selectedEventText->text, "Selected Event: 2 / 3");
    EXPECT_EQ(text(chartEvents()->at(0).at(1).at(2)), R"(["","",""])");
    // The first removal takes "Screen Shake" and steps back to "Hey!", the second takes "Hey!",
    // and the blank entry remains as 1 / 1.
    editor->removeShownEvent();
    editor->removeShownEvent();
    EXPECT_EQ(editor->selectedEventText->text, "Selected Event: 1 / 1");
    // Removing the last entry of a time removes the whole record from the chart and clears the
    // selection, so no event without entries is left to be drawn or saved.
    editor->removeShownEvent();
    EXPECT_EQ(chartEvents()->size(), 0u);
    EXPECT_FALSE(editor->curSelectedNote);
    EXPECT_EQ(editor->selectedEventText->text, "Selected Event: None");
}

TEST_F(ChartEditorTest, TheSectionPanelChangesTheTempoLengthAndFlagsOfTheShownSection) {
    open(chart(section("[2400,1,0]") + "," + section("[2400,1,0]") + "," + section()));
    editor->changeSection(1);
    // Through the widgets' own events, as a click or a typed value reports them.
    editor->check_changeBPM->set_checked(true);
    // The widget passed as sender tells getEvent which field to change. Setting the widget's state
    // comes first, because the handler reads the new value from it.
    editor->getEvent(PxUICheckBox::CLICK_EVENT, rt::Dynamic(editor->check_changeBPM), rt::Dynamic());
    editor->stepperSectionBPM->set_value(200);
    editor->getEvent(PxUINumericStepper::CHANGE_EVENT, rt::Dynamic(editor->stepperSectionBPM), rt::Dynamic());
    const rt::Dynamic sec = PlayState::SONG.field("notes").at(1);
    EXPECT_TRUE(sec.field("changeBPM").isTruthy());
    EXPECT_DOUBLE_EQ(sec.field("bpm").toNumber(), 200);
    EXPECT_DOUBLE_EQ(Conductor::bpm, 200) << "the redraw takes the section's tempo";
    // One beat at 200 BPM is 300 ms, and a step is a quarter of that.
    EXPECT_DOUBLE_EQ(Conductor::stepCrochet, 75);
    editor->changeSection(2);
    EXPECT_DOUBLE_EQ(editor->sectionStartTime(), 2400 + 1200);
    EXPECT_DOUBLE_EQ(editor->musicTime(), 3600) << "the music moves to the section's start";

    editor->changeSection(0);
    editor->stepperLength->set_value(15.7);
    // The field is written directly after the setter so that the event carries exactly 15.7,
    // whatever rounding or limits the setter applies.
    editor->stepperLength->value = 15.7;
    editor->getEvent(PxUINumericStepper::CHANGE_EVENT, rt::Dynamic(editor->stepperLength), rt::Dynamic());
    // Comparing the JSON text shows that the length is stored as a whole number, cut down from
    // 15.7 and not rounded to 16.
    EXPECT_EQ(text(PlayState::SONG.field("notes").at(0).field("lengthInSteps")), "15");
    editor->check_mustHitSection->set_checked(false);
    editor->getEvent(PxUICheckBox::CLICK_EVENT, rt::Dynamic(editor->check_mustHitSection), rt::Dynamic());
    EXPECT_FALSE(PlayState::SONG.field("notes").at(0).field("mustHitSection").isTruthy());
    // The next section's lane-1 note now shows on the other side.
    ASSERT_EQ(editor->nextRenderedNotes->length, 1);
    // The shown section now belongs to the other side while the next one still has mustHitSection
    // true, so its lane 1 is drawn four lanes over: lane 5 is column 6, at x 240.
    EXPECT_DOUBLE_EQ(editor->nextRenderedNotes->memberAt(0)->x, 40 * 6);

    // With nothing selected the sustain stepper goes back to 0.
    editor->stepperSusLength->value = 300;
    editor->getEvent(PxUINumericStepper::CHANGE_EVENT, rt::Dynamic(editor->stepperSusLength), rt::Dynamic());
    EXPECT_DOUBLE_EQ(editor->stepperSusLength->value, 0);
}

TEST_F(ChartEditorTest, TheStrumTimeBoxReadsTheLeadingNumber) {
    open(chart(section("[600,2,0]") + "," + section()));
    keyDown(PxKey::CONTROL);
    clickAt(cell(3, 4).first, cell(3, 4).second);
    keyUp(PxKey::CONTROL);
    ASSERT_EQ(editor->curSelectedNote, notesOf(0)->at(0).asArray());
    // The selection refers to the note's own array, so each pass edits the same note although its
    // time has moved away from the cell that was clicked. Text with no leading number counts as 0.
    for (const auto& [typed, time] : std::vector<std::pair<std::string, double>>{{"12.5abc", 12.5}, {"abc", 0}, {"900", 900}}) {
        editor->strumTimeInputText->set_text(typed);
        editor->getEvent(PxUIInputText::CHANGE_EVENT, rt::Dynamic(editor->strumTimeInputText), rt::Dynamic());
        EXPECT_DOUBLE_EQ(notesOf(0)->at(0).at(0).toNumber(), time) << typed;
    }
    // Value boxes do nothing while a note is selected.
    editor->value1InputText->set_text("x");
    editor->getEvent(PxUIInputText::CHANGE_EVENT, rt::Dynamic(editor->value1InputText), rt::Dynamic());
    EXPECT_EQ(text(notesOf(0)->at(0)), "[900,2,0]");
}

TEST_F(ChartEditorTest, SectionButtonsCopyPasteClearAndSwap) {
    // Sections start at 0, 2400, 4800 and 7200 ms, and the last has one note of its own, 100 ms
    // in.
    open(chart(section("[100,1,0,\"Hey!\"],[200,6,50]") + "," + section() + "," + section() + "," + section("[7300,0,0]")));
    chartEvents()->push_back(rt::json::parse(R"([0,[["Hey!","",""]]])"));
    chartEvents()->push_back(rt::json::parse(R"([2400,[["Hey!","",""]]])"));
    editor->copySection();
    editor->changeSection(2);
    editor->pasteSection();
    editor->pasteSection();
    // Pasting shifts each note by the distance between the two section starts, here 4800 ms, so
    // 100 becomes 4900 and 200 becomes 5000. Nothing is merged: a second paste repeats the notes
    // and the event.
    EXPECT_EQ(text(notesOf(2)), R"([[4900,1,0,"Hey!"],[5000,6,50],[4900,1,0,"Hey!"],[5000,6,50]])");
    EXPECT_EQ(chartEvents()->size(), 4u) << "the event at the next section's start is not copied";
    EXPECT_EQ(text(chartEvents()->at(2)), R"([4800,[["Hey!","",""]]])");

    editor->changeSection(3);
    // The argument counts sections back from the shown one, so 1 copies section 2. Its four notes
    // move by 2400 ms (4900 to 7300) and follow the one already there, and its two events at 4800
    // are copied to 7200.
    editor->copyLastSection(1);
    EXPECT_EQ(notesOf(3)->size(), 5u);
    EXPECT_EQ(text(notesOf(3)->at(1)), R"([7300,1,0,"Hey!"])");
    EXPECT_EQ(chartEvents()->size(), 6u);
    editor->copyLastSection(9);  // past the chart: nothing changes
    EXPECT_EQ(notesOf(3)->size(), 5u);

    // Swapping moves a note to the same lane on the other side, 0 to 4, so a second swap restores
    // it.
    editor->swapSection();
    EXPECT_DOUBLE_EQ(notesOf(3)->at(0).at(1).toNumber(), 4);
    editor->swapSection();
    EXPECT_DOUBLE_EQ(notesOf(3)->at(0).at(1).toNumber(), 0);

    editor->changeSection(2);
    editor->clearSection();
    EXPECT_EQ(notesOf(2)->size(), 0u);
    // The section's own two events at 4800 ms go with its notes, leaving four of the six.
    EXPECT_EQ(chartEvents()->size(), 4u);
    editor->clearEvents();
    EXPECT_EQ(chartEvents()->size(), 0u);
    EXPECT_EQ(notesOf(0)->size(), 2u) << "clearing events keeps the notes";
    editor->clearSong();
    EXPECT_EQ(notesOf(0)->size(), 0u);
}

TEST_F(ChartEditorTest, DrawnEntriesLoseEmptyTypesAndNameNumberedOnes) {
    open(chart(section(R"([100,2,0,""],[200,2,0,1],[300,2,0,99],[400,2,0,"Mine"])") + "," + section()));
    // Opening the chart already rewrites the record itself: an empty type is removed and a known
    // number becomes its name. The number 99 matches no type, so it stays as it is and gets no
    // label, which leaves two labels for four notes.
    EXPECT_EQ(text(notesOf(0)), R"([[100,2,0],[200,2,0,"Alt Animation"],[300,2,0,99],[400,2,0,"Mine"]])");
    // Labels: the type's number, or "?" for a name the editor does not know.
    ASSERT_EQ(editor->curRenderedNoteType->length, 2);
    EXPECT_EQ(std::dynamic_pointer_cast<PxText>(editor->curRenderedNoteType->memberAt(0))->text, "1");
    EXPECT_EQ(std::dynamic_pointer_cast<PxText>(editor->curRenderedNoteType->memberAt(1))->text, "?");
}

TEST_F(ChartEditorTest, CustomEventsAndNoteTypesComeFromTheModsFolders) {
    dir.write("mods/custom_events/readme.txt", "read me");
    dir.write("mods/custom_events/Lights Out.txt", "Turns the lights out.");
    dir.write("mods/custom_events/Lights Out.lua", "");
    dir.write("mods/custom_notetypes/Hey!.lua", "");
    dir.write("mods/custom_notetypes/Bomb.lua", "");
    dir.mkdir("mods/custom_notetypes/Folder.lua");
    open(chart(section() + "," + section()));
    // One event is added to the 15: the text file gives "Lights Out" its description, the script
    // of the same name adds no second entry, and readme.txt is skipped.
    ASSERT_EQ(editor->eventStuff.size(), 16u);
    EXPECT_EQ(editor->eventStuff.back().first, "Lights Out");
    EXPECT_EQ(editor->eventStuff.back().second, "Turns the lights out.");
    // Only "Bomb" is added to the six known types, because "Hey!" already exists and a directory
    // ending in .lua is not a script. The known types use the numbers 0 to 5, so "Bomb" takes 6,
    // and both maps must agree on it.
    EXPECT_EQ(editor->noteTypeMap.size(), 7u);
    EXPECT_EQ(editor->noteTypeMap.at("Bomb"), 6);
    EXPECT_EQ(editor->noteTypeIntMap.at(6), "Bomb");
}

TEST_F(ChartEditorTest, MissingOrHostileCharactersShowTheFaceIcon) {
    // A missing file, a path that climbs out of the characters folder and an empty name all end at
    // the same fallback icon.
    for (const std::string& name : {std::string("nobody"), std::string("../../../etc/passwd"), std::string("")})
        EXPECT_EQ(ChartingState::loadHealthIconFromCharacter(name), "face") << name;
    // The icon name comes from the healthicon field and not from the character's name, so the two
    // differ here on purpose.
    dir.write("mods/characters/pico.json", R"({"healthicon":"pico-icon","animations":[]})");
    EXPECT_EQ(ChartingState::loadHealthIconFromCharacter("pico"), "pico-icon");
    dir.write("mods/characters/broken.json", "{not json");
    EXPECT_EQ(ChartingState::loadHealthIconFromCharacter("broken"), "face");
}

// Everything a redraw shows, member by member: where and how each note, trail and label is
// drawn, and what a note holds (its flags, type, tint and frame).
std::vector<std::string> drawnGrid(const ChartingState& editor) {
    std::vector<std::string> out;
    const auto number = [](double v) { return rt::Dynamic(v).toString(); };
    const auto sprite = [&](const PxSprite& s) {
        return number(s.x) + "," + number(s.y) + " " + number(s.width) + "x" + number(s.height) + " scale " +
               number(s.scale->x) + "," + number(s.scale->y) + " alpha " + number(s.alpha) + " colour " +
               std::to_string(s.color) + " graphic " + (s.graphic && s.graphic->key ? *s.graphic->key : "-");
    };
    const auto notes = [&](const char* group, const PxTypedGroup<Note>& g) {
        // Groups can hold empty slots, so the loop runs over the slots and skips nulls. The lines
        // come out in slot order, so comparing two results compares the order of the members as
        // well.
        for (int32_t i = 0; i < g.slotCount(); ++i) {
            const auto n = g.memberAt(i);
            if (!n) continue;
            const auto& anim = n->animation ? n->animation->get_curAnim() : nullptr;
            out.push_back(std::string(group) + " " + sprite(*n) + " t " + number(n->strumTime) + " lane " +
                          std::to_string(n->noteData) + " type " + n->noteType.value_or("-") + " sus " + number(n->sustainLength) +
                          " must " + std::to_string(n->mustPress) + " hit " + std::to_string(n->canBeHit) +
                          std::to_string(n->tooLate) + std::to_string(n->wasGoodHit) + std::to_string(n->ignoreNote) +
                          std::to_string(n->hitCausesMiss) + " anim " + (anim ? anim->name.value_or("?") + "#" + std::to_string(anim->curFrame) : std::string("-")) +
                          " tint " + (n->colorSwap ? number(n->colorSwap->hue) + "," + number(n->colorSwap->saturation) + "," +
                                                         number(n->colorSwap->brightness)
                                                   : "-") +
                          " event " + n->eventName + "/" + std::to_string(n->eventLength) + "/" + n->eventVal1 + "/" + n->eventVal2 +
                          " splash " + n->noteSplashTexture.value_or("-"));
        }
    };
    const auto plain = [&](const char* group, const PxTypedGroup<PxBasic>& g) {
        for (int32_t i = 0; i < g.slotCount(); ++i) {
            const auto member = g.memberAt(i);
            // Labels are tested before plain sprites, because a label that also passes as a sprite
            // would otherwise be written out as a trail and lose its text and its note.
            if (const auto label = std::dynamic_pointer_cast<AttachedPxText>(member)) {
                // The followed note is recorded by its slot and not its address, since two editors
                // never share note objects. It stays -1 when the label follows a note outside the
                // current group, so a stale link shows up as a difference.
                int32_t tracked = -1;
                for (int32_t k = 0; k < editor.curRenderedNotes->slotCount(); ++k)
                    if (editor.curRenderedNotes->memberAt(k) == label->sprTracker) tracked = k;
                out.push_back(std::string(group) + " label \"" + label->text + "\" " + number(label->x) + "," + number(label->y) +
                              " alpha " + number(label->alpha) + " angle " + number(label->angle) + " on note " + std::to_string(tracked));
            } else if (const auto s = std::dynamic_pointer_cast<PxSprite>(member)) {
                out.push_back(std::string(group) + " trail " + sprite(*s));
            }
        }
    };
    notes("current", *editor.curRenderedNotes);
    notes("next", *editor.nextRenderedNotes);
    plain("current", *editor.curRenderedSustains);
    plain("next", *editor.nextRenderedSustains);
    plain("current", *editor.curRenderedNoteType);
    return out;
}

// A page turn hands the last page's notes, trails and labels out again: a page reached after
// other pages were shown, played past, selected and turned by S and by D is drawn exactly as
// the same page opened first. Each page holds notes of the kinds of the one before, with other
// types, sustains, sides and events.
TEST_F(ChartEditorTest, APageReachedByTurningIsDrawnAsTheSamePageOpenedFirst) {
    // The page between has none of the selected note's kind: that note waits in the pool until
    // the last page, which has two of them.
    const std::string sections =
        section(R"([600,2,300,"Hurt Note"],[900,5,0,"Hey!"],[1200,1,0],[1500,2,0],[1800,6,0])") + "," +
        section(R"([3300,1,450],[3600,6,0,"No Animation"])", R"("mustHitSection":false,)") + "," +
        section(R"([4800,2,0],[5100,2,600],[5400,1,0,"Hurt Note"],[5700,6,0],[6000,5,150,"Hey!"],[6300,2,0,"Hey!"],[6600,1,0])") + "," +
        section(R"([7300,2,0,"Hurt Note"],[7400,2,0,"Hurt Note"],[7500,1,0],[7600,2,200],[7700,6,0])", R"("mustHitSection":false,)");
    const char* const events =
        R"([[0,[["Hey!","BF",""]]],[2400,[["Hey!","a","b"],["Screen Shake","1","2"]]],[4800,[["Hey!","x",""]]],)"
        R"([5000,[["Set GF Speed","2",""]]],[7200,[["Set GF Speed","3",""]]]])";
    // Each visit needs a new chart: the editor appends a section to the record it is given, so a
    // shared one would differ on the second visit.
    const auto song = [&] {
        const rt::Dynamic c = chart(sections);
        c.setField("events", rt::json::parse(events));
        return c;
    };

    // These two statics and the music at 4800 ms make the editor open straight on the third
    // section, which gives the reference drawing with no page turned before it.
    ChartingState::curSection = 2;
    ChartingState::lastSong = "tested-song";
    open(song(), 4800);
    frames(2);
    const std::vector<std::string> first = drawnGrid(*editor);
    ASSERT_EQ(editor->curRenderedNotes->length, 9) << "seven notes and two events";
    ASSERT_EQ(editor->curRenderedNoteType->length, 5) << "three typed notes and two events";

    restartGame();
    open(song());
    // The Hurt note selected: its tint pulses while it is shown.
    keyDown(PxKey::CONTROL);
    // This is the Hurt note at 600 ms in lane 2. The selection has to be live before the pages
    // turn, since its tint is one of the things a reused note could carry over.
    clickAt(cell(3, 4).first, cell(3, 4).second);
    keyUp(PxKey::CONTROL);
    ASSERT_EQ(editor->curSelectedNote, notesOf(0)->at(0).asArray());
    frames(3);
    ASSERT_NE(editor->curRenderedNotes->memberAt(0)->color, 0xFFFFFF) << "the selection tints its note";
    // S held runs the strum line over the first page, past its notes, until the page turns.
    keyDown(PxKey::SHIFT);
    keyDown(PxKey::S);
    // The limit of 200 frames, 3.4 s of driven time, keeps a page that never turns from looping
    // forever. The check after the keys are released then reports it.
    for (int i = 0; i < 200 && ChartingState::curSection == 0; ++i) frame(17);
    keyUp(PxKey::S);
    keyUp(PxKey::SHIFT);
    ASSERT_EQ(ChartingState::curSection, 1);
    frames(2);
    press(PxKey::D);
    ASSERT_EQ(ChartingState::curSection, 2);
    // The music must stand at the same time as in the first visit, because a note's hit flags and
    // alpha can depend on it and would otherwise differ for reasons unrelated to reuse.
    ASSERT_DOUBLE_EQ(editor->musicTime(), 4800);
    frames(2);
    const std::vector<std::string> turned = drawnGrid(*editor);
    EXPECT_EQ(turned, first);
    for (int32_t i = 0; i < editor->curRenderedNotes->slotCount(); ++i)
        EXPECT_EQ(editor->curRenderedNotes->memberAt(i)->color, 0xFFFFFF) << "no note keeps the selection's tint";
    // Notes of the next section are dimmed to 0.6, so a note that was in the current group before
    // must be given that alpha again.
    for (int32_t i = 0; i < editor->nextRenderedNotes->slotCount(); ++i)
        EXPECT_DOUBLE_EQ(editor->nextRenderedNotes->memberAt(i)->alpha, 0.6);
    // The third section has two sustained notes (600 and 150 ms) and the fourth has one (200 ms),
    // so trails left from earlier pages would raise these counts.
    EXPECT_EQ(editor->curRenderedSustains->length, 2);
    EXPECT_EQ(editor->nextRenderedSustains->length, 1);
}

// A page turn that swaps the singers' sides shows each head's icon in the other head: the very
// images already loaded, none decoded again.
TEST_F(ChartEditorTest, APageTurnThatSwapsTheSidesKeepsBothIconImages) {
    // The icons of the built content, which its cache drops once no sprite uses them.
    const std::string root = KELVOR_CONTENT_ROOT;
    platform::Assets::registerLibrary(
        "default", platform::AssetLibrary::fromManifest(platform::AssetManifest::fromFile(root + "/manifest/default.json", root)));
    // The two characters are given different icons, so the heads hold different images and a swap
    // can be seen.
    dir.write("mods/characters/bf.json", R"({"healthicon":"bf","animations":[]})");
    dir.write("mods/characters/dad.json", R"({"healthicon":"brass","animations":[]})");
    open(chart(section() + "," + section("", R"("mustHitSection":false,)")));
    const auto left = editor->leftIcon->graphic, right = editor->rightIcon->graphic;
    ASSERT_TRUE(left && right);
    ASSERT_NE(left, right);
    press(PxKey::D);
    ASSERT_EQ(ChartingState::curSection, 1);
    // This compares the graphic objects themselves, so an equal image loaded a second time would
    // not pass.
    EXPECT_EQ(editor->leftIcon->graphic, right);
    EXPECT_EQ(editor->rightIcon->graphic, left);
    press(PxKey::A);
    EXPECT_EQ(editor->leftIcon->graphic, left);
    EXPECT_EQ(editor->rightIcon->graphic, right);
}

TEST_F(ChartEditorTest, KeysTurnSectionsWrapAndStayInsideTheChart) {
    open(chart(section() + "," + section() + "," + section()));  // four sections with the appended one
    press(PxKey::D);
    EXPECT_EQ(ChartingState::curSection, 1);
    press(PxKey::A);
    press(PxKey::A);
    EXPECT_EQ(ChartingState::curSection, 3) << "left of the first is the last";
    pressTogether({PxKey::SHIFT, PxKey::D});
    EXPECT_EQ(ChartingState::curSection, 0) << "past the chart falls back to the first";
    EXPECT_EQ(editor->UI_box->get_selected_tab_id(), "Song");
    press(PxKey::TAB);
    EXPECT_EQ(editor->UI_box->get_selected_tab_id(), "Section");
    // Two more presses go from Section through Note and back to Song. Shift with Tab then steps
    // backwards from the first tab and wraps to Note.
    press(PxKey::TAB);
    press(PxKey::TAB);
    EXPECT_EQ(editor->UI_box->get_selected_tab_id(), "Song") << "Tab cycles the first three tabs";
    pressTogether({PxKey::SHIFT, PxKey::TAB});
    EXPECT_EQ(editor->UI_box->get_selected_tab_id(), "Note");
    // Keys typed into a text box never reach the bindings.
    editor->UI_songTitle->set_hasFocus(true);
    // D would turn the page if the bindings saw it, so an unchanged section shows that the focused
    // text box kept the key.
    press(PxKey::D);
    EXPECT_EQ(ChartingState::curSection, 0);
    press(PxKey::ENTER);
    EXPECT_FALSE(editor->UI_songTitle->hasFocus);
    EXPECT_TRUE(current<ChartingState>() == editor) << "Enter there only drops the focus";
}

}  // namespace
