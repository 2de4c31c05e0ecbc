// The real game, headless on the driven clock: a mod song whose chart stacks notes on one another
// (0.5 ms apart in one lane with different holds, exact twins, a pair across a section's end, on
// both sides) beside a chord, opened in the chart editor from free play (Shift and Enter) and
// saved through the Song page's "Save": the saved notes are the file's, entry by entry, and stay
// so after every other way the editor reads the chart again (its events file, "Reload JSON", the
// play-test and back, "Load Autosave", the hub's Chart Editor).
#include "tests/e2e/ChartEditorClicks.h"
#include "tests/e2e/ScratchRootRun.h"
#include "tests/support/FakeDialogProgram.h"
#include "tests/support/OggWriter.h"
#include "tests/support/PixelAssert.h"

#include "platform/app/Window.h"
#include "platform/text/FPS.h"
#include "platform/display/BitmapData.h"
#include "platform/gl/GLRenderer.h"
#include "platform/system/FileSystem.h"
#include "runtime/Json.h"
#include "runtime/Num.h"
#include "source/content/Song.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/editors/chart/ChartingState.h"
#include "source/editors/playtest/EditorPlayState.h"
#include "source/play/PlayState.h"
#include "source/screens/FreeplayState.h"
#include "source/startup/Main.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// 120 BPM: a step is 125 ms, a section 2000 ms (a pixel of the grid 3.125 ms).
const char* const kChart = R"({"song": {
  "song": "Stacked", "bpm": 120, "speed": 1, "needsVoices": false,
  "player1": "bf", "player2": "dad", "gfVersion": "gf", "stage": "stage",
  "notes": [
    {"lengthInSteps": 16, "mustHitSection": true, "gfSection": false, "bpm": 120, "changeBPM": false,
     "sectionNotes": [
       [500, 0, 0], [500.5, 0, 250], [500.25, 0, 125.5],
       [750, 1, 0], [750, 2, 0], [750, 3, 0],
       [1000, 4, 300], [1000.5, 4, 0],
       [1250, 5, 0, "Hurt Note"], [1250.5, 5, 0, "Hurt Note"],
       [1500, 6, 0], [1500, 6, 0],
       [1999.5, 7, 0]]},
    {"lengthInSteps": 16, "mustHitSection": false, "gfSection": false, "bpm": 120, "changeBPM": false,
     "sectionNotes": [
       [2000, 3, 0],
       [2500, 0, 100], [2500.5, 0, 0],
       [2500, 4, 0], [2500.5, 4, 0], [2500, 4, 0]]}
  ],
  "events": [[1000, [["Hey!", "BF", "0.6"]]]]
}})";

const char* const kEvents = R"({"song": {"song": "Stacked", "bpm": 120, "notes": [],
  "events": [[750, [["Hey!", "GF", ""]]], [1500, [["Add Camera Zoom", "", ""]]]]}})";

// A chart of `perSpot` notes on each of eight spots (one a lane, 0.0001 ms apart, holds of 100
// and 50 ms in lanes 1 and 5, typed in lanes 2 and 6) and an empty second section.
std::string spotsChart(int perSpot) {
    std::string notes;
    for (int lane = 0; lane < 8; ++lane)
        for (int i = 0; i < perSpot; ++i) {
            const bool held = lane % 4 == 1, typed = lane % 4 == 2;
            notes += std::string(notes.empty() ? "" : ",") + "[" + rt::floatToText(250.0 * (lane + 1) + i * 1e-4) + "," +
                     std::to_string(lane) + "," + (held ? (i % 2 ? "50" : "100") : "0") + (typed ? R"(,"Hurt Note")" : "") + "]";
        }
    return R"({"song": {"song": "Stacked", "bpm": 120, "speed": 1, "needsVoices": false, "player1": "bf",)"
           R"( "player2": "dad", "gfVersion": "gf", "stage": "stage", "events": [], "notes": [)"
           R"({"lengthInSteps": 16, "mustHitSection": true, "bpm": 120, "changeBPM": false, "sectionNotes": [)" +
           notes + R"(]}, {"lengthInSteps": 16, "mustHitSection": true, "bpm": 120, "changeBPM": false, "sectionNotes": []}]}})";
}

struct ChartEditorStacks : e2e::ScratchRootRun {
    testsupport::FakeDialogProgram dialog;
    int saves = 0;

    void SetUp() override {
        ScratchRootRun::SetUp();
        writeChart(kChart);
        dir.write("mods/stacks/data/stacked/events.json", kEvents);
        std::filesystem::create_directories(dir.root() + "/mods/stacks/songs/stacked");
        ASSERT_TRUE(testsupport::writeBytes(dir.root() + "/mods/stacks/songs/stacked/Inst.ogg",
                                            testsupport::encodeOgg(testsupport::sineWave(440, 8, 44100, 2), {})));
        dir.write("mods/stacks/weeks/stacks.json",
                  R"({"songs": [["stacked", "bf", [0, 0, 0]]], "weekCharacters": ["", "bf", "gf"],)"
                  R"( "weekBackground": "stage", "weekBefore": "", "storyName": "Stacks", "weekName": "Stacks",)"
                  R"( "startUnlocked": true, "hideStoryMode": false, "hideFreeplay": false, "difficulties": ""})");
    }
    void writeChart(const std::string& text) {
        for (const char* difficulty : {"-easy", "", "-hard"})
            dir.write(std::string("mods/stacks/data/stacked/stacked") + difficulty + ".json", text);
    }
    // A frame drawn as the player sees it, the pointer aside, and what it took: the last of a few,
    // once the renderer keeps its picture of what stood still.
    std::pair<platform::RenderStats, std::shared_ptr<platform::BitmapData>> drawnFrame() {
        moveMouse(1200, 650);
        drawnFrames(8);
        return {app->window()->renderer().lastFrame(), app->window()->captureFrame()};
    }
    // Free play, down to the song, then Shift and Enter as a charter opens its chart.
    std::shared_ptr<ChartingState> openFromFreeplay() {
        if (!toTitle()) return nullptr;
        auto menu = fromTitle<FreeplayState>();
        if (!menu) return nullptr;
        const auto at = std::find_if(menu->songs.begin(), menu->songs.end(),
                                     [](const auto& s) { return s->songName == "stacked"; });
        if (at == menu->songs.end()) return nullptr;
        while (FreeplayState::curSelected != at - menu->songs.begin()) key(SDLK_DOWN);
        hold(SDLK_LSHIFT, true);
        key(SDLK_RETURN);
        hold(SDLK_LSHIFT, false);
        return settledEditor(nullptr);
    }
    // The editor that replaced `old`, once its fade-in is over.
    std::shared_ptr<ChartingState> settledEditor(const std::shared_ptr<ChartingState>& old) {
        std::shared_ptr<ChartingState> editor;
        runUntil(10, [&] {
            editor = std::dynamic_pointer_cast<ChartingState>(PxG::get_state());
            return editor && editor != old && !editor->subState;
        });
        if (!editor || editor == old) return nullptr;
        seconds(1);
        return editor;
    }
    void clickButton(ChartingState& editor, const std::string& label) {
        editor.UI_box->set_selected_tab_id("Song");
        app->runFrames(1);
        const auto button = e2e::songButton(editor, label);
        ASSERT_TRUE(button) << label;
        const auto [x, y] = e2e::drawnCentre(*button);
        frameClick(x, y);
        app->runFrames(1);
    }
    // "Save" into a new file of the scratch folder; the saved text, "" when none was written.
    std::string save(ChartingState& editor) {
        const std::string path = dir.root() + "/saved-" + std::to_string(++saves) + ".json";
        dialog.answer(path);
        clickButton(editor, "Save");
        if (!untilDialogsEnd() || !platform::FileSystem::isFile(path)) return "";
        return platform::FileSystem::getContent(path);
    }
};

// "" when the saved chart holds the original's note entries, section by section and entry by
// entry (the sections each opening of the editor appends past them empty); else the first change.
std::string changedNote(const std::string& original, const std::string& saved) {
    if (saved.empty()) return "nothing was saved";
    const rt::Dynamic want = rt::json::parse(original).field("song").field("notes");
    const rt::Dynamic got = rt::json::parse(saved).field("song").field("notes");
    const size_t wantSections = want.asArray()->size(), gotSections = got.asArray()->size();
    if (gotSections < wantSections) return std::to_string(gotSections) + " sections saved of " + std::to_string(wantSections);
    for (size_t s = 0; s < gotSections; ++s) {
        const rt::Array saved = got.at(s).field("sectionNotes").asArray();
        const rt::Array kept = s < wantSections ? want.at(s).field("sectionNotes").asArray() : rt::makeArray();
        for (size_t i = 0; i < std::max(saved->size(), kept->size()); ++i) {
            const std::string a = i < kept->size() ? rt::json::stringify(kept->at(i)) : "(none)";
            const std::string b = i < saved->size() ? rt::json::stringify(saved->at(i)) : "(none)";
            if (a != b) return "section " + std::to_string(s) + " entry " + std::to_string(i) + ": " + a + " saved as " + b;
        }
    }
    return "";
}

TEST_F(ChartEditorStacks, EveryNoteReadIsSavedBackWhicheverWayTheEditorReadTheChart) {
    auto editor = openFromFreeplay();
    ASSERT_TRUE(editor) << "free play opens the chart editor on the song";
    EXPECT_EQ(changedNote(kChart, save(*editor)), "") << "opened and saved";

    key(SDLK_d);  // the second section drawn as the current one
    ASSERT_EQ(ChartingState::curSection, 1);
    key(SDLK_a);
    EXPECT_EQ(changedNote(kChart, save(*editor)), "") << "after showing each section";

    clickButton(*editor, "Load Events");
    ASSERT_EQ(editor->_song.field("events").asArray()->size(), 2u) << "the events file's events";
    EXPECT_EQ(changedNote(kChart, save(*editor)), "") << "after loading the events file";

    clickButton(*editor, "Reload JSON");
    auto reloaded = settledEditor(editor);
    ASSERT_TRUE(reloaded) << "Reload JSON restarts the editor";
    editor = reloaded;
    EXPECT_EQ(changedNote(kChart, save(*editor)), "") << "after Reload JSON";

    key(SDLK_ESCAPE);  // the autosave stored, then the play-test
    ASSERT_TRUE(until<EditorPlayState>(10));
    seconds(1);
    key(SDLK_ESCAPE);
    auto back = settledEditor(editor);
    ASSERT_TRUE(back) << "the play-test returns to the editor";
    editor = back;
    EXPECT_EQ(changedNote(kChart, save(*editor)), "") << "back from the play-test";

    clickButton(*editor, "Load Autosave");
    auto restored = settledEditor(editor);
    ASSERT_TRUE(restored) << "Load Autosave restarts the editor";
    editor = restored;
    EXPECT_EQ(changedNote(kChart, save(*editor)), "") << "after Load Autosave";

    key(SDLK_BACKSPACE);  // the hub, and its Chart Editor on the chart loaded last
    auto hub = until<MasterEditorMenu>(5);
    ASSERT_TRUE(hub);
    seconds(1.5);
    while (hub->options[static_cast<size_t>(hub->curSelected)] != "Chart Editor") key(SDLK_DOWN);
    key(SDLK_RETURN);
    auto fromHub = settledEditor(editor);
    ASSERT_TRUE(fromHub) << "the hub opens the chart editor";
    EXPECT_EQ(changedNote(kChart, save(*fromHub)), "") << "opened from the hub";
}

// The frame budget (16.7 ms) holds on a section of 30,000 notes piled on eight spots: its frame
// draws just what the same spots with one note each draw, and every note is still saved.
TEST_F(ChartEditorStacks, ThirtyThousandNotesOnEightSpotsDrawWhatOneNoteOnEachDraws) {
    writeChart(spotsChart(1));
    auto editor = openFromFreeplay();
    ASSERT_TRUE(editor);
    // Frames compared exactly: the software rasteriser's fast path rounds apart (GLRenderer.h), and
    // the frame-rate counter is no part of the editor.
    app->window()->renderer().setScanlinePath(false);
    if (Main::fpsVar) Main::fpsVar->setVisible(false);
    const auto [single, singlePixels] = drawnFrame();
    ASSERT_TRUE(singlePixels);
    const int perSpot = static_cast<int>(Song::kMaxNotesAndPieces / 8);
    const std::string piled = spotsChart(perSpot);
    writeChart(piled);
    clickButton(*editor, "Reload JSON");
    auto reloaded = settledEditor(editor);
    ASSERT_TRUE(reloaded);
    editor = reloaded;
    ASSERT_EQ(editor->_song.field("notes").at(0).field("sectionNotes").asArray()->size(), size_t(perSpot) * 8)
        << "the chart keeps all its notes";
    const auto [pile, pilePixels] = drawnFrame();
    ASSERT_TRUE(pilePixels);
    EXPECT_EQ(pile.quads, single.quads);
    EXPECT_EQ(pile.drawCalls, single.drawCalls);
    EXPECT_EQ(testsupport::differingPixels(*pilePixels, *singlePixels), 0);

    EXPECT_EQ(changedNote(piled, save(*editor)), "") << "every piled note is saved";
}

}  // namespace
