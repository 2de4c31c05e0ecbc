// The real game, headless, edits a song's chart in the chart editor: the chart and events files
// saved through the dialog helper (a small script answering the chosen paths) come back byte for
// byte when the song is reloaded from them, and edits left without saving are in the autosave
// that the next run's editor loads.
#include "tests/e2e/E2EGame.h"
#include "tests/support/FakeDialogProgram.h"

#include "engine/PxG.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/system/PxBasePreloader.h"
#include "platform/app/Application.h"
#include "platform/app/Timer.h"
#include "platform/net/SharedObject.h"
#include "platform/system/FileSystem.h"
#include "platform/utils/Assets.h"
#include "runtime/Json.h"
#include "source/content/Song.h"
#include "source/editors/chart/ChartEditorFiles.h"
#include "source/editors/chart/ChartingState.h"
#include "source/play/Conductor.h"
#include "source/play/PlayState.h"
#include "source/screens/FlashingState.h"
#include "source/screens/MusicBeatState.h"
#include "source/screens/TitleState.h"
#include "source/startup/ApplicationMain.h"
#include "source/startup/Main.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The game in a scratch folder that links the built content, so the mods tree and the save are the
// test's own.
struct ChartEditorSaveTest : e2e::GameRun {
    testsupport::FakeDialogProgram dialog;

    void SetUp() override {
        GameRun::SetUp();
        const std::filesystem::path content = KELVOR_CONTENT_ROOT;
        std::filesystem::current_path(dir.root());
        for (const char* link : {"assets", "manifest"})
            std::filesystem::create_directory_symlink(content / link, std::filesystem::path(dir.root()) / link);
        dir.mkdir("charts");
        start();
    }
    void TearDown() override {
        PlayState::SONG = rt::Dynamic();
        Conductor::songPosition = 0;
        ChartingState::curSection = 0;
        ChartingState::lastSong.clear();
        GameRun::TearDown();
        FlashingState::leftState = false;
        TitleState::initialized = false;
        TitleState::closedState = false;
    }
    // A run of the game, from the title screen on, by a player who has seen the warning.
    void start() {
        FlashingState::leftState = true;
        TitleState::initialized = false;
        TitleState::closedState = false;
        app = ApplicationMain::launch(rt::Dynamic(rt::makeRecord({{"rootPath", dir.root() + "/"}})));
        ASSERT_TRUE(app);
        app->setDrawing(false);
        for (int i = 0; i < 20 && !std::dynamic_pointer_cast<TitleState>(PxG::get_state()); ++i) app->runFrames(1);
    }
    // The game closed as a player closes it: what is not saved is gone, the slot stays on disk.
    void quit() {
        stop();
        platform::SharedObject::resetForTests();
    }
    // Runs frames until the current screen is an S other than not_, with its fade-in over (keys
    // reach a screen only then).
    template <class S>
    std::shared_ptr<S> settled(int frames, const std::shared_ptr<S>& not_ = nullptr) {
        for (int i = 0; i < frames; ++i) {
            auto s = std::dynamic_pointer_cast<S>(PxG::get_state());
            if (s && s != not_ && !s->subState) return s;
            app->runFrames(1);
        }
        auto s = std::dynamic_pointer_cast<S>(PxG::get_state());
        return s && s != not_ && !s->subState ? s : nullptr;
    }
    // The song's chart as free play loads it, then the editor opened on it.
    std::shared_ptr<ChartingState> openEditor(const std::string& song) {
        PlayState::SONG = Song::loadFromJson(song, song);
        MusicBeatState::switchState(std::make_shared<ChartingState>());
        return settled<ChartingState>(120);
    }
    std::string read(const std::string& path) const { return platform::FileSystem::getContent(path); }
};

}  // namespace

namespace {

// The chart's note entries at a time (any lane), as text.
std::vector<std::string> notesAt(const rt::Dynamic& chart, double time) {
    std::vector<std::string> out;
    for (const rt::Dynamic& section : *chart.field("notes").asArray())
        for (const rt::Dynamic& entry : *section.field("sectionNotes").asArray())
            if (entry.at(0).toNumber() == time) out.push_back(rt::json::stringify(entry));
    return out;
}

std::vector<std::string> eventsAt(const rt::Dynamic& chart, double time) {
    std::vector<std::string> out;
    for (const rt::Dynamic& entry : *chart.field("events").asArray())
        if (entry.at(0).toNumber() == time) out.push_back(rt::json::stringify(entry));
    return out;
}

}  // namespace

TEST_F(ChartEditorSaveTest, SavedFilesComeBackWholeAndUnsavedEditsWaitInTheAutosave) {
    auto editor = openEditor("tutorial");
    ASSERT_TRUE(editor);
    // Edits: a note whose hold is lengthened with E, and an event.
    editor->addNote(250.0, 2, 0);
    key(SDLK_e);
    editor->addNote(500.0, -1, 0);
    ASSERT_EQ(notesAt(editor->_song, 250).size(), 1u);
    const std::string editedNote = notesAt(editor->_song, 250).front();
    EXPECT_GT(rt::json::parse(editedNote).at(2).toNumber(), 0) << editedNote;
    ASSERT_EQ(eventsAt(editor->_song, 500).size(), 1u);

    // Saved where the dialog answers, under the names it was offered.
    const std::string charts = dir.root() + "/charts/";
    dialog.answer(charts + "tutorial.json");
    editor->saveLevel();
    ASSERT_TRUE(untilDialogsEnd());
    EXPECT_NE(dialog.asked().find("tutorial.json"), std::string::npos) << dialog.asked();
    dialog.answer(charts + "events.json");
    editor->saveEvents();
    ASSERT_TRUE(untilDialogsEnd());
    EXPECT_NE(dialog.asked().find("events.json"), std::string::npos) << dialog.asked();
    ASSERT_TRUE(platform::FileSystem::isFile(charts + "tutorial.json"));
    ASSERT_TRUE(platform::FileSystem::isFile(charts + "events.json"));
    const std::string chartFile = read(charts + "tutorial.json"), eventsFile = read(charts + "events.json");

    // The song reloaded from the saved files ("Reload JSON" reads the mods tree first).
    dir.write("mods/data/tutorial/tutorial.json", chartFile);
    dir.write("mods/data/tutorial/events.json", eventsFile);
    editor->loadJson("tutorial");
    auto reloaded = settled<ChartingState>(600, editor);
    ASSERT_TRUE(reloaded);
    editor = nullptr;
    EXPECT_EQ(notesAt(reloaded->_song, 250), std::vector<std::string>{editedNote});
    dialog.answer(charts + "tutorial-again.json");
    reloaded->saveLevel();
    ASSERT_TRUE(untilDialogsEnd());
    dialog.answer(charts + "events-again.json");
    reloaded->saveEvents();
    ASSERT_TRUE(untilDialogsEnd());
    EXPECT_EQ(read(charts + "events-again.json"), eventsFile);
    // The chart file: byte for byte, once the two changes every load makes are taken back (the
    // reader marks the chart scored; each opening of the editor appends an empty section).
    const rt::Dynamic again = Song::parseJSONshit(read(charts + "tutorial-again.json"));
    const rt::Array sections = again.field("notes").asArray();
    ASSERT_FALSE(sections->empty());
    EXPECT_TRUE(sections->back().field("sectionNotes").asArray()->empty());
    sections->pop_back();
    again.setField("validScore", rt::json::parse(chartFile).field("song").field("validScore"));
    EXPECT_EQ(ChartEditorFiles::chartText(again), chartFile);

    // A new edit, then off to the play state with Enter: nothing saved but the autosave.
    reloaded->addNote(750.0, 5, 0);
    const std::string unsaved = notesAt(reloaded->_song, 750).at(0);
    key(SDLK_RETURN);
    ASSERT_TRUE(settled<PlayState>(600));
    reloaded = nullptr;
    quit();

    // The next run opens the song as its file holds it, and the autosave brings the edit back.
    start();
    auto fresh = openEditor("tutorial");
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(notesAt(fresh->_song, 750).empty());
    fresh->loadAutosave();
    auto restored = settled<ChartingState>(600, fresh);
    ASSERT_TRUE(restored);
    EXPECT_EQ(notesAt(restored->_song, 750), std::vector<std::string>{unsaved});
    EXPECT_EQ(notesAt(restored->_song, 250), std::vector<std::string>{editedNote});
    EXPECT_EQ(eventsAt(restored->_song, 500).size(), 1u);
}
