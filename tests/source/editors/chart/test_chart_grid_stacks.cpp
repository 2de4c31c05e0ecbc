// Notes piled on one spot of the grid: each pile is drawn once while every note stays in the chart,
// a click reaches the pile's notes one at a time in chart order, and the play-back lights and dims
// as the notes drawn one by one would.
#include "tests/source/editors/chart/ChartEditorFixture.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/play/StrumNote.h"

#include <cmath>
#include <string>

namespace {

using charttest::chart;
using charttest::section;

struct ChartGridStacks : charttest::ChartEditorFixture {};

// `count` entries from `time` on, 0.0001 ms apart (one pixel row of the grid holds 3.75 ms), of
// one lane; `each` writes the rest of entry i after its time and lane.
std::string pile(int count, double time, int lane, const std::function<std::string(int)>& each) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        out += "[" + rt::floatToText(time + i * 1e-4) + "," + std::to_string(lane) + "," + each(i) + "]";
    }
    return out;
}

std::string pileOfEvents(int count, double time) {
    std::string out;
    for (int i = 0; i < count; ++i) out += std::string(i ? "," : "") + "[" + rt::floatToText(time + i * 1e-4) + R"(,[["Hey!","BF",""]]])";
    return "[" + out + "]";
}

TEST_F(ChartGridStacks, APileIsDrawnOnceWithItsLongestHoldAndEveryNoteStaysInTheChart) {
    // Lane 0: 1,000 plain notes, some held (the longest 400 ms); lane 2: 500 typed ones at the
    // same time; a chord of lanes 1 and 5 at 1200 ms; 300 like events at 900 ms; and 1,000 notes
    // on one spot of the next section.
    const std::string first = pile(1000, 600, 0, [](int i) { return i % 5 == 0 ? "400" : i % 3 == 0 ? "200" : "0"; }) + "," +
                              pile(500, 600, 2, [](int) { return R"(0,"Hurt Note")"; }) + ",[1200,1,0],[1200,5,0]";
    const rt::Dynamic song = chart(section(first) + "," + section(pile(1000, 3000, 3, [](int) { return "0"; })));
    song.setField("events", rt::json::parse(pileOfEvents(300, 900)));
    open(song);

    EXPECT_EQ(notesOf(0)->size(), 1502u);
    EXPECT_EQ(notesOf(1)->size(), 1000u);
    EXPECT_EQ(chartEvents()->size(), 300u);
    EXPECT_EQ(editor->curRenderedNotes->length, 5) << "one for each pile, one for each chord note";
    ASSERT_EQ(editor->curRenderedSustains->length, 1) << "the held notes of lane 0 share one spot";
    const auto trail = std::dynamic_pointer_cast<PxSprite>(editor->curRenderedSustains->memberAt(0));
    EXPECT_DOUBLE_EQ(trail->height, std::floor(40 + 400 / 150.0 * 40 - 20)) << "the longest hold's trail";
    ASSERT_EQ(editor->curRenderedNoteType->length, 2) << "the typed pile's number and the events' text";
    EXPECT_EQ(std::dynamic_pointer_cast<PxText>(editor->curRenderedNoteType->memberAt(0))->text, "3");
    ASSERT_EQ(editor->nextRenderedNotes->length, 1);
    EXPECT_DOUBLE_EQ(editor->nextRenderedNotes->memberAt(0)->alpha, 1 - std::pow(0.4, 1000))
        << "as opaque as the 1,000 notes at 0.6 each would be";

    press(PxKey::D);
    ASSERT_EQ(ChartingState::curSection, 1);
    EXPECT_EQ(editor->curRenderedNotes->length, 1);
    EXPECT_EQ(editor->curRenderedNoteType->length, 0);
}

// A hostile chart's events: 2,000 of other values on one spot and one whose value is a megabyte in
// the first section, 300 on spots of their own in the next. Every event stays in the chart; one
// spot shows one label (its first event's), a value is shown cut with its length, and a section
// labels at most 256 spots.
TEST_F(ChartGridStacks, EventsShowOneLabelASpotTheirValuesCutAndABoundedCountOfLabels) {
    std::string events;
    for (int i = 0; i < 2000; ++i)
        events += std::string(i ? "," : "") + "[" + rt::floatToText(900 + i * 1e-4) + R"(,[["Hey!","v)" + std::to_string(i) + R"(",""]]])";
    events += R"(,[1500,[["Hey!",")" + std::string(1 << 20, 'x') + R"(",""]]])";
    // Two pixel rows apart (a row is 3.75 ms, a section 2400 ms): 300 spots in the second section.
    for (int i = 0; i < 300; ++i) events += ",[" + rt::floatToText(2400 + i * 7.5) + R"(,[["Hey!","BF",""]]])";
    const rt::Dynamic song = chart(section() + "," + section());
    song.setField("events", rt::json::parse("[" + events + "]"));
    open(song);
    EXPECT_EQ(chartEvents()->size(), 2301u);
    ASSERT_EQ(editor->curRenderedNoteType->length, 2);
    const auto label = [&](int i) { return std::dynamic_pointer_cast<PxText>(editor->curRenderedNoteType->memberAt(i))->text; };
    EXPECT_EQ(label(0), "Event: Hey! (900 ms)\nValue 1: v0\nValue 2: ");
    EXPECT_EQ(label(1), "Event: Hey! (1500 ms)\nValue 1: " + std::string(rt::kQuoteBytes, 'x') + "... (1048576 bytes)\nValue 2: ");

    press(PxKey::D);
    ASSERT_EQ(ChartingState::curSection, 1);
    EXPECT_EQ(editor->curRenderedNotes->length, 300);
    EXPECT_EQ(editor->curRenderedNoteType->length, 256);
    EXPECT_TRUE(dir.traced({"holds events on more than 256 spots; past them events are drawn without their labels"}));
}

TEST_F(ChartGridStacks, ClicksOnAPileReachItsNotesOneAtATimeInChartOrder) {
    // Three notes on one spot: a plain one, a typed one, a plain one. The plain pile is drawn on
    // top, where the last note was, but the first click still takes the chart's first note.
    open(chart(section(R"([600,1,0],[600.0001,1,0,"Hurt Note"],[600.0002,1,0])") + "," + section()));
    ASSERT_EQ(editor->curRenderedNotes->length, 2);
    EXPECT_FALSE(editor->curRenderedNotes->memberAt(1)->noteType) << "the plain pile is drawn last";

    const auto [x, y] = cell(2, 4);
    keyDown(PxKey::CONTROL);
    clickAt(x, y);
    keyUp(PxKey::CONTROL);
    EXPECT_EQ(editor->curSelectedNote, notesOf(0)->at(0).asArray()) << "Control selects the first";
    frames(2);
    EXPECT_NE(editor->curRenderedNotes->memberAt(1)->color, 0xFFFFFF) << "its pile shows the selection's pulse";

    for (const char* left : {R"([[600.0001,1,0,"Hurt Note"],[600.0002,1,0]])", R"([[600.0002,1,0]])", "[]"}) {
        clickAt(x, y);
        EXPECT_EQ(text(notesOf(0)), left);
    }
    EXPECT_EQ(editor->curRenderedNotes->length, 0);
}

TEST_F(ChartGridStacks, PlayingPastAPileLightsItsReceptorOnceAndDimsItAsItsNotesWould) {
    // Lane 1: three notes on one spot, held 0, 700 and 150 ms; lane 2: one note alone.
    open(chart(section(R"([600,1,0],[600.0001,1,700],[600.0002,1,150],[600,2,0])") + "," + section()), 550);
    const auto pileNote = editor->curRenderedNotes->memberAt(0);
    const auto lone = editor->curRenderedNotes->memberAt(1);
    ASSERT_TRUE(pileNote && lone);
    ASSERT_EQ(lone->noteData, 2);
    press(PxKey::SPACE);
    ASSERT_TRUE(PxG::sound->music->get_playing());
    frame(17);
    EXPECT_DOUBLE_EQ(pileNote->alpha, 1);
    EXPECT_DOUBLE_EQ(lone->alpha, 1);

    // The sound clock stands still: the song moves past the notes as a seek while it plays.
    PxG::sound->music->set_time(650);
    frame(17);
    const auto receptor = editor->strumLineNotes->memberAt(1);
    ASSERT_TRUE(receptor->animation->get_curAnim());
    EXPECT_EQ(receptor->animation->get_curAnim()->name.value_or(""), "confirm");
    EXPECT_NEAR(receptor->resetAnim, 150 / 1000.0 + 0.15 - 1 / 60.0, 0.01) << "the last note's hold holds the light";
    EXPECT_DOUBLE_EQ(lone->alpha, 0.4);
    EXPECT_DOUBLE_EQ(pileNote->alpha, 1 - std::pow(0.6, 3)) << "three notes at 0.4 over one another";
}

}  // namespace
