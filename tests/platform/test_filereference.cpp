// Save and open dialogs: the helper's exact argument vector, and the events a dialog's answer gives
// (from the frame's poll, never while the dialog is up).
#include "platform/events/Event.h"
#include "platform/net/FileDialog.h"
#include "platform/net/FileReference.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Process.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Answers like a dialog program would, and keeps what it was asked. While `held` the dialog
// stays up: the user has not answered yet.
struct FakeDialog : ProcessLauncher {
    // The set hasProgram() looks names up in. A test shrinks it to make a helper look absent; an
    // empty set leaves no dialog program at all.
    std::set<std::string> installed{"zenity", "kdialog"};
    // One argument vector per start() call, oldest first, with the program name at index 0. Its
    // size therefore tells how many dialogs were really started.
    std::vector<std::vector<std::string>> runs;
    // What the next started dialog will give back. The second field is the exit code, where 0
    // means a choice and 1 a cancel, and the third is the printed output, the chosen path followed
    // by a newline as zenity ends it.
    ProcessResult answer{true, 0, "", ""};
    bool held = false;
    // A dialog that is up. It keeps its own copy of the result but reads `held` through the
    // pointer on every poll, so changing `answer` later does not affect it while changing `held`
    // does. The pointer owns nothing, so the FakeDialog has to outlive it.
    struct Up : RunningProcess {
        const FakeDialog* dialog;
        ProcessResult result;
        Up(const FakeDialog* d, ProcessResult r) : dialog(d), result(std::move(r)) {}
        std::optional<ProcessResult> poll() override {
            // An empty optional means still running, which is different from a finished process
            // that failed.
            if (dialog->held) return std::nullopt;
            return result;
        }
    };
    // Records the request before handing out the process, so `runs` counts a dialog even while it
    // is held. The answer is copied here, which is why tests set it before calling save() or
    // browse().
    std::unique_ptr<RunningProcess> start(const std::vector<std::string>& argv) override {
        runs.push_back(argv);
        return std::make_unique<Up>(this, answer);
    }
    // Dialogs go through start(), because their output is needed, so this only fills in the
    // interface and reports that nothing was launched.
    bool launch(const std::vector<std::string>&) override { return false; }
    bool hasProgram(const std::string& name) override { return installed.count(name) != 0; }
};

// Installs the fake as the launcher for each test and gives it a scratch directory. The test keeps
// `fake` as well, so it can change the answer or hold the dialog between two polls.
struct DialogTest : ::testing::Test {
    std::shared_ptr<FakeDialog> fake = std::make_shared<FakeDialog>();
    testsupport::TempDir dir{"kelvor-dialog"};
    void SetUp() override { Process::setLauncher(fake); }
    // The launcher is set through a static call and would outlast the fixture, so it is cleared
    // here to keep one test's fake out of the next.
    void TearDown() override { Process::setLauncher(nullptr); }

    // Listens for every outcome and writes "type" or "ioError:text" in order.
    std::vector<std::string> events;
    // The listeners capture the fixture and append to its one `events` vector. Several references
    // listened to in the same test share that record, so tests clear it between steps.
    void listen(FileReference& f) {
        for (const char* type : {"select", "cancel", "complete"})
            f.addEventListener(type, EventListener([this](Event& e) { events.push_back(e.type()); }));
        // The cast relies on this event type being dispatched as an IOErrorEvent; the text is
        // needed to tell one failure from another.
        f.addEventListener(IOErrorEvent::IO_ERROR, EventListener([this](Event& e) {
            events.push_back("ioError:" + static_cast<IOErrorEvent&>(e).text);
        }));
    }
};

// Builds a save request without filters; the name and the folder stay separate so that joining
// them is left to the code under test.
FileDialogRequest saveRequest(const std::string& name, const std::string& dir) {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.defaultFileName = name;
    r.startDirectory = dir;
    return r;
}

}  // namespace

TEST(FileDialogArguments, ZenityAndKdialog) {
    FileDialogRequest open;
    // Given without a trailing slash. The expected arguments end in one, so the helpers take the
    // path as a folder to open in and not as a file to preselect.
    open.startDirectory = "/home/p/charts";
    // The second filter writes its extensions three ways, "*.png", "jpg" and " .gif", and all come
    // out as "*.ext". Its description holds a bar, which zenity uses to divide name from patterns,
    // so there the bar is dropped and two spaces remain; kdialog keeps it.
    open.filters = {FileFilter("JSON", "json"), FileFilter("Images | pics", "*.png;jpg; .gif")};

    struct Case { const char* what; FileDialogRequest request; std::vector<std::string> zenity, kdialog; };
    const Case cases[] = {
        {"save proposes the name in the start folder", saveRequest("my song's $(x).json", "/home/p"),
         {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=/home/p/my song's $(x).json"},
         {"kdialog", "--getsavefilename", "/home/p/my song's $(x).json"}},
        {"a name is never a path", saveRequest("../../.bashrc", "/home/p"),
         {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=/home/p/.._.._.bashrc"},
         {"kdialog", "--getsavefilename", "/home/p/.._.._.bashrc"}},
        {"a start folder that looks like an option", saveRequest("-x.json", "-rf"),
         {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=./-rf/-x.json"},
         {"kdialog", "--getsavefilename", "./-rf/-x.json"}},
        {"open with filters", open,
         {"zenity", "--file-selection", "--filename=/home/p/charts/", "--file-filter=JSON | *.json",
          "--file-filter=Images  pics | *.png *.jpg *.gif"},
         {"kdialog", "--getopenfilename", "/home/p/charts/", "JSON (*.json)\nImages | pics (*.png *.jpg *.gif)"}},
    };
    for (const auto& c : cases) {
        // Both builders get the same request, so a row shows where the two helpers differ, and the
        // label names the failing row.
        EXPECT_EQ(FileDialog::zenityArguments(c.request), c.zenity) << c.what;
        EXPECT_EQ(FileDialog::kdialogArguments(c.request), c.kdialog) << c.what;
    }
}

TEST_F(DialogTest, PrefersZenityThenKdialogThenReportsNone) {
    struct Case { std::set<std::string> installed; const char* program; };
    const Case cases[] = {{{"zenity", "kdialog"}, "zenity"}, {{"kdialog"}, "kdialog"}, {{}, nullptr}};
    for (const auto& c : cases) {
        fake->installed = c.installed;
        fake->runs.clear();
        // Exit code 1 is a cancel, so a helper that ran gives Cancelled and cannot be confused
        // with the Failed status of having no helper.
        fake->answer = {true, 1, "", ""};
        const std::optional<FileDialogOutcome> answered = FileDialog::open(saveRequest("a.json", dir.path))->poll();
        // Nothing is held, so the first poll must already have the outcome. This has to stop the
        // test, since the optional is dereferenced next.
        ASSERT_TRUE(answered.has_value());
        const FileDialogOutcome& out = *answered;
        if (c.program) {
            ASSERT_EQ(fake->runs.size(), 1u);
            EXPECT_EQ(fake->runs[0][0], c.program);
            EXPECT_EQ(out.status, FileDialogOutcome::Status::Cancelled);
        } else {
            // With no helper present the failure comes from the lookup: no process was started,
            // yet the outcome still arrives through poll().
            EXPECT_TRUE(fake->runs.empty());
            EXPECT_EQ(out.status, FileDialogOutcome::Status::Failed);
            EXPECT_EQ(out.error, FileDialog::NO_HELPER_MESSAGE);
        }
    }
}

// Runs one save per row and compares the events in order, then checks whether the target exists.
// "select" comes before the write, so a failed write gives "select" followed by an error, while a
// helper that failed gives the error alone.
TEST_F(DialogTest, SaveOutcomes) {
    struct Case {
        const char* what;
        std::set<std::string> installed;
        ProcessResult answer;
        std::vector<std::string> events;
        bool written;
    };
    const std::string target = dir / "chart.json";
    const Case cases[] = {
        {"chosen", {"zenity"}, {true, 0, target + "\n", ""}, {"select", "complete"}, true},
        {"cancelled", {"zenity"}, {true, 1, "", ""}, {"cancel"}, false},
        {"helper crashed", {"zenity"}, {true, -1, "", ""}, {"ioError:zenity failed with exit code -1"}, false},
        {"helper missing", {}, {}, {std::string("ioError:") + FileDialog::NO_HELPER_MESSAGE}, false},
        // The write goes through a temporary file beside the target, which the reason names.
        {"unwritable choice", {"kdialog"}, {true, 0, dir / "no/such/dir/x.json", ""},
         {"select", "ioError:\"" + dir / "no/such/dir/x.json" + "\": cannot create temporary file: No such file or directory"}, false},
    };
    for (const auto& c : cases) {
        // The "chosen" row leaves the target on disk, so without this the later rows would find a
        // file they did not write.
        FileSystem::deleteFile(target);
        events.clear();
        fake->installed = c.installed;
        fake->answer = c.answer;
        auto file = std::make_shared<FileReference>();
        listen(*file);
        file->save("{\"song\":\"x\"}", "chart.json");
        EXPECT_TRUE(events.empty()) << c.what << ": the outcome comes with the frame's poll";
        FileReference::pollDialogs();
        if (std::string(c.what) == "unwritable choice") {
            ASSERT_EQ(events.size(), 2u);
            EXPECT_EQ(events[0], c.events[0]);
            // rfind with position 0 matches only at the start, so this is a prefix test that
            // allows further text after the expected reason.
            EXPECT_EQ(events[1].rfind(c.events[1], 0), 0u) << events[1];
            EXPECT_NE(events[1].find("No such file or directory"), std::string::npos) << events[1];
        } else {
            EXPECT_EQ(events, c.events) << c.what;
        }
        EXPECT_EQ(FileSystem::exists(target), c.written) << c.what;
        if (c.written) {
            EXPECT_EQ(FileSystem::getContent(target), "{\"song\":\"x\"}");
            EXPECT_EQ(file->name(), "chart.json");
        }
    }
}

TEST_F(DialogTest, AFailedSaveKeepsTheOldFileWhole) {
    const std::string target = dir / "chart.json";
    FileSystem::saveContent(target, "old chart");
    fake->installed = {"zenity"};
    fake->answer = {true, 0, target + "\n", ""};
    // The write is cut off after the new text is on disk but before it replaces the old file.
    FileSystem::setBeforeRenameHook([](const std::string& temp) { throw FileError(temp, "interrupted"); });
    auto file = std::make_shared<FileReference>();
    listen(*file);
    file->save("new chart", "chart.json");
    FileReference::pollDialogs();
    // The hook is static too. Left in place, it would make later saves throw.
    FileSystem::setBeforeRenameHook(nullptr);
    // The hook threw with the temporary path, but the event names the target, the file the user
    // knows.
    EXPECT_EQ(events, (std::vector<std::string>{"select", "ioError:\"" + target + "\": interrupted"}));
    EXPECT_EQ(FileSystem::getContent(target), "old chart");
    // The old chart is the only entry left, so the temporary file was removed after the failure.
    EXPECT_EQ(FileSystem::readDirectory(dir.path), std::vector<std::string>{"chart.json"});
}

TEST_F(DialogTest, BrowseThenLoad) {
    const std::string chosen = dir / "week1.json";
    FileSystem::saveContent(chosen, "{\"weekName\":\"one\"}");
    fake->installed = {"zenity"};
    fake->answer = {true, 0, chosen + "\n", ""};
    auto file = std::make_shared<FileReference>();
    listen(*file);
    file->browse({FileFilter("JSON", "json")});
    FileReference::pollDialogs();
    ASSERT_EQ(events, std::vector<std::string>{"select"});
    EXPECT_EQ(fake->runs.back().back(), "--file-filter=JSON | *.json");
    EXPECT_EQ(file->name(), "week1.json");
    EXPECT_EQ(file->path(), chosen);
    // Loading needs no dialog, so "complete" is there as soon as load() returns, without a poll.
    file->load();
    EXPECT_EQ(events, (std::vector<std::string>{"select", "complete"}));
    EXPECT_EQ(file->data(), "{\"weekName\":\"one\"}");

    // The file vanished between choosing and loading.
    FileSystem::deleteFile(chosen);
    events.clear();
    file->load();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind("ioError:\"" + chosen + "\"", 0), 0u) << events[0];

    auto fresh = std::make_shared<FileReference>();
    listen(*fresh);
    events.clear();
    // This reference never had a choice made, so it has no path and must report that instead of
    // trying to read.
    fresh->load();
    EXPECT_EQ(events, std::vector<std::string>{"ioError:No file was selected to load"});
}

TEST_F(DialogTest, HandlerMayDropTheLastReference) {
    // The editors clear their only reference from inside the handler.
    fake->installed = {"zenity"};
    fake->answer = {true, 1, "", ""};
    auto holder = std::make_shared<FileReference>();
    // Watches the object without keeping it alive, so the end of the test can tell whether it was
    // destroyed.
    std::weak_ptr<FileReference> watch = holder;
    int calls = 0;
    holder->addEventListener("cancel", EventListener([&](Event&) {
        ++calls;
        holder.reset();
    }));
    // Calls save() without adding an owner; `holder` stays the only one in the test. The pointer
    // must not be used after the poll, when the object is gone.
    FileReference* raw = holder.get();
    raw->save("text", "x.json");
    EXPECT_EQ(calls, 0);
    FileReference::pollDialogs();
    EXPECT_EQ(calls, 1);
    // The handler released the last owner in the middle of the dispatch. Once the poll has
    // returned, nothing else may still hold the reference.
    EXPECT_TRUE(watch.expired());
}

TEST_F(DialogTest, TheGameGoesOnWhileTheDialogIsUp) {
    const std::string target = dir / "chart.json";
    fake->installed = {"zenity"};
    fake->answer = {true, 0, target + "\n", ""};
    fake->held = true;
    auto file = std::make_shared<FileReference>();
    listen(*file);
    file->save("first", "chart.json");
    // Frames go by: nothing is reported, nothing written, and a second request on the same
    // reference is refused instead of taking the first one's answer.
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(FileReference::pollDialogs(), 1);
    file->save("second", "other.json");
    file->browse();
    // Neither the second save nor the browse reached the launcher, so only the first dialog
    // exists.
    EXPECT_EQ(fake->runs.size(), 1u);
    EXPECT_TRUE(file->dialogOpen());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(FileSystem::exists(target));

    // The user answers: the next poll reports it and writes the first text.
    fake->held = false;
    // The return value is the number of dialogs still waiting: 1 while held, 0 once answered.
    EXPECT_EQ(FileReference::pollDialogs(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"select", "complete"}));
    EXPECT_EQ(FileSystem::getContent(target), "first");
    EXPECT_FALSE(file->dialogOpen());

    // A reference dropped while its dialog is up reports nothing and writes nothing.
    events.clear();
    fake->held = true;
    FileSystem::deleteFile(target);
    auto gone = std::make_shared<FileReference>();
    listen(*gone);
    gone->save("never", "chart.json");
    EXPECT_EQ(FileReference::pollDialogs(), 1);
    // `answer` still names the target, so if the dropped request were carried out, the released
    // dialog would create the file checked below.
    gone.reset();
    fake->held = false;
    EXPECT_EQ(FileReference::pollDialogs(), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(FileSystem::exists(target));
}
