#pragma once
// The editors on the headless game: the scratch tree holds the default portrait, the dialogs
// answer through a stand-in helper program that picks the path a test names (or cancels), and
// the clipboard stays in the process.

#include "tests/source/MenusBFixture.h"

#include "platform/system/Clipboard.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Process.h"
#include "source/editors/week/WeekEditorState.h"

#include <deque>
#include <string>
#include <vector>

namespace editortest {

// Answers the way the dialog program would: a chosen path, or exit code 1 for cancel.
struct FakeDialog : platform::ProcessLauncher {
    std::deque<platform::ProcessResult> answers;
    std::vector<std::vector<std::string>> runs;
    // The dialog answers at once: its outcome comes with the next frame's poll.
    std::unique_ptr<platform::RunningProcess> start(const std::vector<std::string>& argv) override {
        runs.push_back(argv);
        if (answers.empty()) return platform::Process::finished({true, 1, "", ""});
        auto a = answers.front();
        answers.pop_front();
        return platform::Process::finished(a);
    }
    bool launch(const std::vector<std::string>&) override { return false; }
    bool hasProgram(const std::string& name) override { return name == "zenity"; }
};

inline const char* const kPortrait = R"({
	"image": "bf",
	"dialogue_pos": "right",
	"scale": 1,
	"position": [0, 0],
	"animations": [
		{"anim": "talk", "loop_name": "BF Portrait talk", "loop_offsets": [0, 0], "idle_name": "BF Portrait idle", "idle_offsets": [0, 0]}
	]
})";

struct EditorFixture : menustest::MenusFixture {
    std::shared_ptr<FakeDialog> fake = std::make_shared<FakeDialog>();

    void SetUp() override {
        MenusFixture::SetUp();
        dir.write("assets/images/dialogue/bf.json", kPortrait);
        platform::Process::setLauncher(fake);
        platform::Clipboard::setProcessOnly(true);
        resetWeekStatics();
    }
    void TearDown() override {
        resetWeekStatics();
        platform::Process::setLauncher(nullptr);
        platform::Clipboard::setProcessOnly(false);
        MenusFixture::TearDown();
    }
    static void resetWeekStatics() {
        WeekEditorState::weekFileName = "week1";
        WeekEditorState::loadedWeek = rt::Dynamic();
        WeekEditorState::loadError = false;
        WeekEditorState::files._file = nullptr;
    }
    // The next dialog picks this file (below the scratch folder).
    void choose(const std::string& path) { fake->answers.push_back({true, 0, dir.root() + "/" + path + "\n", ""}); }
    std::string read(const std::string& path) const { return platform::FileSystem::getContent(dir.root() + "/" + path); }
    // The name the last save dialog proposed: the file part of its start path.
    std::string proposedName() const {
        if (fake->runs.empty()) return "";
        for (const std::string& arg : fake->runs.back())
            if (arg.rfind("--filename=", 0) == 0) return arg.substr(arg.rfind('/') + 1);
        return "";
    }
};

}  // namespace editortest
