// Save slots: where the files go, what they hold, and what survives refused names, damaged files
// and interrupted writes.
#include "platform/app/Application.h"
#include "platform/net/SharedObject.h"
#include "platform/system/System.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "runtime/Function.h"
#include "runtime/Serializer.h"
#include "runtime/Trace.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Exercises save slots through real files in a fresh temporary folder for each test. A test asks
// `SharedObject::getLocal` for a slot, changes its record, flushes it and then compares the bytes
// on disk with the expected text. Slots, storage root, trace sink and file system hooks are
// process-wide, so `SetUp` points them at this fixture and `TearDown` puts them back.
// `resetForTests` stands in for a restart: it drops the known slots, so the next `getLocal` reads
// the file again. Separate `Writer` processes are killed mid-write to show what a crash leaves
// behind.
struct SaveTest : ::testing::Test {
    std::string root;
    std::vector<std::string> traces;
    rt::TraceSink oldSink;

    void SetUp() override {
        char tmpl[] = "/tmp/kelvor-saves-XXXXXX";
        // `mkdtemp` creates the folder and fills in the X's inside the buffer itself, which is why
        // the template is a writable array and not a literal.
        root = ::mkdtemp(tmpl);
        SharedObject::setStorageRoot(root);
        SharedObject::resetForTests();
        // The sink captures `this`, so it must be replaced before the fixture is destroyed;
        // `TearDown` does that first.
        oldSink = rt::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    }
    void TearDown() override {
        rt::setTraceSink(oldSink);
        // A test that stops early at an ASSERT can leave a hook installed, and the next test's
        // flush would then run it.
        FileSystem::setBeforeRenameHook(nullptr);
        FileSystem::setBeforeFolderSyncHook(nullptr);
        SharedObject::resetForTests();
        SharedObject::setStorageRoot("");
        // The overload taking an error code reports a failed removal there instead of throwing out
        // of `TearDown`.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string at(const std::string& rel) const { return root + "/" + rel; }
    void write(const std::string& rel, const std::string& text) const {
        // Creates the parent folder first, so a test can plant a file such as "records/scores.sol"
        // in an empty root.
        FileSystem::createDirectory(Path::directory(at(rel)));
        FileSystem::saveContent(at(rel), text);
    }
};

}  // namespace

// Empty parts between slashes are dropped, then every part except the last gets a leading "#".
// "a//b/" leaves the parts "a" and "b" and gives "#a/b"; "/x" leaves one part, so no "#" appears.
// No fixture is used because no file is touched.
TEST(SaveNames, Encoding) {
    struct Case { const char* name; const char* encoded; };
    const Case cases[] = {
        {"engine", "engine"},
        {"week/scores", "#week/scores"},
        {"a//b/", "#a/b"},
        {"/x", "x"},
        {"a////b", "#a/b"},
        {"a/b/c", "#a/#b/c"},
    };
    for (const auto& c : cases) EXPECT_EQ(SharedObject::encodeName(c.name), c.encoded) << c.name;
}

// The path becomes plain folders and only the name is encoded: "week/scores" under "records" gives
// "records/#week/scores.sol". An empty path and an absent one both put the file directly in the
// root.
TEST_F(SaveTest, FileLocations) {
    struct Case { const char* name; std::optional<std::string> path; const char* file; };
    const Case cases[] = {
        {"engine", std::nullopt, "engine.sol"},
        {"kelvor", "brasshound42", "brasshound42/kelvor.sol"},
        {"week/scores", "records", "records/#week/scores.sol"},
        {"a//b/", "p", "p/#a/b.sol"},
        {"/x", std::nullopt, "x.sol"},
        {"y", "", "y.sol"},
    };
    for (const auto& c : cases) EXPECT_EQ(SharedObject::getLocal(c.name, c.path)->filePath(), at(c.file)) << c.name;
}

TEST_F(SaveTest, WrittenAndReadBack) {
    auto slot = SharedObject::getLocal("engine");
    slot->data()->set("volume", 0.5);
    slot->data()->set("mute", false);
    EXPECT_EQ(slot->flush(), SharedObject::FLUSHED);
    // The text holds the fields in the order they were set: "o" opens the record and "g" closes
    // it, "y6:" gives a string's length, "d" marks a float and "f" is false.
    EXPECT_EQ(FileSystem::getContent(at("engine.sol")), "oy6:volumed0.5y4:mutefg");

    auto nested = SharedObject::getLocal("kelvor", std::string("brasshound42"));
    nested->data()->set("keys", rt::makeArray({37, 40, "a b"}));
    nested->data()->set("name", "a b");
    EXPECT_EQ(nested->flush(), SharedObject::FLUSHED);
    // Strings are stored URL-encoded, and the length counts the encoded form: "a b" becomes
    // "a%20b", length 5. A repeated string is written as an index into those already seen: "keys"
    // is 0 and "a b" is 1, so the value of "name" is "R1".
    EXPECT_EQ(FileSystem::getContent(at("brasshound42/kelvor.sol")), "oy4:keysai37i40y5:a%20bhy4:nameR1g");

    SharedObject::resetForTests();  // as on the next run
    auto again = SharedObject::getLocal("engine");
    // `slot` is still held here, so its address cannot be reused and differing pointers prove that
    // a new object was made.
    EXPECT_NE(again, slot);
    EXPECT_EQ(again->data()->get("volume"), rt::Dynamic(0.5));
    // The type is checked as well as the value, since 0.5 has to come back as a float.
    EXPECT_TRUE(again->data()->get("volume").isFloat());
    EXPECT_EQ(again->data()->get("mute"), rt::Dynamic(false));
    auto keys = SharedObject::getLocal("kelvor", std::string("brasshound42"))->data()->get("keys");
    ASSERT_TRUE(keys.isArray());
    EXPECT_EQ(keys.at(2), rt::Dynamic("a b"));
}

TEST_F(SaveTest, SamePairSharesOneObject) {
    auto a = SharedObject::getLocal("controls_v2", std::string("brasshound42"));
    a->data()->set("left", 37);
    auto b = SharedObject::getLocal("controls_v2", std::string("brasshound42"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->data()->get("left"), rt::Dynamic(37));  // not yet written, still shared
    EXPECT_NE(SharedObject::getLocal("controls_v2"), a);  // another path is another slot
    // The file is read on the first request only.
    write("brasshound42/controls_v2.sol", "oy4:lefti1g");
    // The planted file says 1 while the shared object still holds 37, so getting 37 shows that the
    // file was not read again.
    EXPECT_EQ(SharedObject::getLocal("controls_v2", std::string("brasshound42"))->data()->get("left"), rt::Dynamic(37));
}

TEST_F(SaveTest, EmptyDataWritesNothing) {
    auto slot = SharedObject::getLocal("empty");
    // Having nothing to write counts as success, not as PENDING.
    EXPECT_EQ(slot->flush(), SharedObject::FLUSHED);
    EXPECT_FALSE(FileSystem::exists(slot->filePath()));
}

// Unlike a slot that never had a file, one whose file exists must write its empty record. Skipping
// the write would bring the removed fields back at the next start.
TEST_F(SaveTest, EmptiedDataOverwritesTheOldFile) {
    auto slot = SharedObject::getLocal("options", std::string("prefs"));
    slot->data()->set("fps", 60);
    slot->data()->set("ghostTapping", true);
    ASSERT_EQ(slot->flush(), SharedObject::FLUSHED);
    slot->data()->remove("fps");
    slot->data()->remove("ghostTapping");
    EXPECT_EQ(slot->flush(), SharedObject::FLUSHED);
    EXPECT_EQ(FileSystem::getContent(slot->filePath()), "og");
    // The next start sees the emptied slot, not the old fields.
    SharedObject::resetForTests();
    EXPECT_TRUE(SharedObject::getLocal("options", std::string("prefs"))->data()->empty());
    // A slot that loaded an existing file and emptied it does the same.
    write("old.sol", "oy1:ai1g");
    auto old = SharedObject::getLocal("old");
    old->data()->remove("a");
    old->flush();
    EXPECT_EQ(FileSystem::getContent(at("old.sol")), "og");
    // A damaged file was moved aside on load; the empty slot writes nothing in its place.
    write("damaged.sol", "oy6:volu");
    auto damaged = SharedObject::getLocal("damaged");
    EXPECT_EQ(damaged->flush(), SharedObject::FLUSHED);
    EXPECT_FALSE(FileSystem::exists(at("damaged.sol")));
    EXPECT_EQ(FileSystem::getContent(at("damaged.sol.damaged")), "oy6:volu");
}

// The hook runs after the new text is in a temporary file and before that file replaces the old
// one. A throw there must leave the old file unchanged, remove the temporary one and come back
// from `flush` as PENDING, not as an exception.
TEST_F(SaveTest, InterruptedWriteKeepsPreviousFile) {
    auto slot = SharedObject::getLocal("scores", std::string("records"));
    slot->data()->set("week1", 1200);
    ASSERT_EQ(slot->flush(), SharedObject::FLUSHED);
    const std::string before = FileSystem::getContent(slot->filePath());

    slot->data()->set("week1", 999999);
    slot->data()->set("week2", 5);
    FileSystem::setBeforeRenameHook([](const std::string&) { throw std::runtime_error("crash before rename"); });
    EXPECT_EQ(slot->flush(), SharedObject::PENDING);
    // Removed before the later flush, which would otherwise fail in the same way.
    FileSystem::setBeforeRenameHook(nullptr);
    EXPECT_EQ(FileSystem::getContent(slot->filePath()), before);
    EXPECT_EQ(FileSystem::readDirectory(at("records")), std::vector<std::string>{"scores.sol"});  // no temp left

    // After this there are two objects for one file: `slot` still holds the unsaved 999999, while
    // the new one loads 1200 from disk.
    SharedObject::resetForTests();
    EXPECT_EQ(SharedObject::getLocal("scores", std::string("records"))->data()->get("week1"), rt::Dynamic(1200));
    // The data stayed in memory, and a later flush writes it.
    EXPECT_EQ(slot->flush(), SharedObject::FLUSHED);
    EXPECT_EQ(FileSystem::getContent(slot->filePath()), "oy5:week1i999999y5:week2i5g");
}

namespace {

// Picks out temporary files by the ".tmp-" in their names, so the tests need not know the rest of
// the name.
std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (const std::string& e : FileSystem::readDirectory(folder))
        if (e.find(".tmp-") != std::string::npos) out.push_back(e);
    return out;
}

// A separate process that flushes a growing record in a loop and, at flush `stop`, tells the
// test through a pipe that it got there and waits to be killed: with that flush's temporary file
// written but not yet renamed, or with the flush done.
struct Writer {
    // Above zero only while there is a child to kill and reap; the destructor relies on this.
    pid_t pid = -1;
    int report = -1;

    // Only the parent returns from this constructor. The child stays in its loop until it is
    // killed or leaves through `_exit`, so it never runs on into the test body.
    Writer(int stop, bool beforeRename) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        pid = ::fork();
        if (pid < 0) throw std::runtime_error("fork");
        if (pid == 0) {
            ::close(fds[0]);
            const int out = fds[1];
            auto reportAndWait = [out] {
                // `_exit` skips the exit handlers and buffered output the child copied from the
                // test process, which would otherwise run or appear twice.
                if (::write(out, "!", 1) != 1) ::_exit(2);
                // `pause` returns after a handled signal, so it is called in a loop to keep the
                // child waiting for SIGKILL.
                for (;;) ::pause();
            };
            // The fork copied the parent's slots. Dropping them makes the child load "scores" from
            // disk, as a separate run of the program would.
            SharedObject::resetForTests();
            auto slot = SharedObject::getLocal("scores", std::string("records"));
            for (int i = 1;; ++i) {
                // Counting starts at 1 in every writer, whatever the file held before, so the
                // saved "n" tells exactly which flush was the last to complete.
                slot->data()->set("n", i);
                slot->data()->set("blob", std::string(std::size_t(i) * 4096, 'x'));
                // This hook never returns, so the flush stays stopped with its temporary file
                // written and the line that reports after a finished flush is not reached.
                // Capturing by reference works because the child never leaves this scope.
                if (i == stop && beforeRename) FileSystem::setBeforeRenameHook([&](const std::string&) { reportAndWait(); });
                if (slot->flush() != SharedObject::FLUSHED) ::_exit(3);
                if (i == stop) reportAndWait();
            }
        }
        ::close(fds[1]);
        // The parent has closed its own write end by now. While it stayed open, `reached` would
        // block forever on a dead child instead of seeing the end of the pipe.
        report = fds[0];
    }
    // Blocks until the writer reports (true) or dies first (false).
    bool reached() const {
        char c;
        // A reported byte gives 1. If the child died first, the closed pipe gives 0, and that
        // counts as not reached.
        return ::read(report, &c, 1) == 1;
    }
    // SIGKILL cannot be caught, so the child gets no chance to clean up. Waiting for it ensures
    // that the process is gone before the test looks at its files.
    void kill() {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(report);
        pid = -1;
    }
    // Covers a test that leaves early on a failed ASSERT, and blocks that simply let the writer go
    // out of scope.
    ~Writer() {
        if (pid > 0) kill();
    }
};

int savedCount(const std::string& file) {
    // Parses the file directly instead of through `SharedObject`, because loading a slot also
    // clears leftovers and moves damaged files, which would alter the folder being checked.
    return rt::Unserializer::run(FileSystem::getContent(file)).asRecord()->get("n").asInt();
}

}  // namespace

// A killed writer may leave a temporary file, but the save file itself must always be complete.
// Leftovers of dead writers are cleared by a later load or flush, while the file of a writer still
// running has to stay.
TEST_F(SaveTest, KilledWritersLeaveOnlyTheSaveFile) {
    const std::string folder = at("records"), file = at("records/scores.sol");
    int saved = 0;
    for (int round = 0; round < 24; ++round) {
        // Runs from 2 to 6. Starting at 2 means that an interrupted flush always has a completed
        // one before it, so a save file exists even in round 0.
        const int stop = 2 + round % 5;
        // Two rounds in three stop before the rename. Cycles of 3 and 5 share no factor, so 15
        // rounds cover every pairing with `stop`. Round 0 stops flush 2 early and leaves 1 saved;
        // round 23 completes flush 5 and leaves 5.
        const bool beforeRename = round % 3 != 2;
        Writer writer(stop, beforeRename);
        ASSERT_TRUE(writer.reached()) << "round " << round;
        if (beforeRename) {
            // The writer is still running: its temporary file is not touched by another load.
            ASSERT_EQ(temporariesIn(folder).size(), 1u) << "round " << round;
            // Without the reset, `getLocal` would return the slot already in memory and never look
            // at the folder.
            SharedObject::resetForTests();
            SharedObject::getLocal("scores", std::string("records"));
            EXPECT_EQ(temporariesIn(folder).size(), 1u) << "round " << round;
        }
        writer.kill();
        // Whatever was cut off, the file is a whole earlier state.
        saved = beforeRename ? stop - 1 : stop;
        EXPECT_EQ(savedCount(file), saved) << "round " << round;
        // The count stays at one over successive interrupted rounds because each new writer clears
        // what the dead one before it left.
        EXPECT_EQ(temporariesIn(folder).size(), beforeRename ? 1u : 0u) << "round " << round;
    }
    SharedObject::resetForTests();
    auto slot = SharedObject::getLocal("scores", std::string("records"));
    EXPECT_EQ(slot->data()->get("n"), rt::Dynamic(saved));
    EXPECT_EQ(FileSystem::readDirectory(folder), std::vector<std::string>{"scores.sol"});

    // A flush clears them as well.
    {
        // The end of this block kills the writer and leaves its temporary file. `slot` was loaded
        // earlier, so only its flush can clear the file.
        Writer writer(2, true);
        ASSERT_TRUE(writer.reached());
    }
    ASSERT_EQ(temporariesIn(folder).size(), 1u);
    EXPECT_EQ(slot->flush(), SharedObject::FLUSHED);
    EXPECT_EQ(FileSystem::readDirectory(folder), std::vector<std::string>{"scores.sol"});
}

// Writing the file is not enough for success: the folder must be synced too. If that step fails,
// the flush returns PENDING and leaves one trace that names the slot and the sync.
TEST_F(SaveTest, FolderThatCannotBeSyncedFailsTheFlush) {
    auto slot = SharedObject::getLocal("scores", std::string("records"));
    slot->data()->set("week1", 1200);
    FileSystem::setBeforeFolderSyncHook([&](const std::string&) {
        ::rename(at("records").c_str(), at("moved").c_str());  // the folder goes away under the write
    });
    traces.clear();
    EXPECT_EQ(slot->flush(), SharedObject::PENDING);
    // The hook has to go before the folder is moved back, or the next flush would move it away
    // again.
    FileSystem::setBeforeFolderSyncHook(nullptr);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("records/scores"), std::string::npos) << traces[0];
    EXPECT_NE(traces[0].find("sync"), std::string::npos) << traces[0];
    // Once the folder is back, the flush goes through.
    ::rename(at("moved").c_str(), at("records").c_str());
    EXPECT_EQ(slot->flush(), SharedObject::FLUSHED);
}

TEST_F(SaveTest, RefusedNamesAndPaths) {
    struct Case { std::string name; std::optional<std::string> path; const char* message; };
    // Strings with a NUL inside are built with an explicit length, since construction from a plain
    // literal would stop at the NUL and test only "a".
    std::vector<Case> cases = {
        {"", std::nullopt, "it is empty"},
        {"..", std::nullopt, "it contains \"..\""},
        {"../outside", std::nullopt, "it contains \"..\""},
        {"a/../../b", std::nullopt, "it contains \"..\""},
        {std::string("a\0b", 3), std::nullopt, "NUL"},
        {"ok", std::string("../outside"), "it contains \"..\""},
        {"ok", std::string("a/../.."), "it contains \"..\""},
        {"ok", std::string("/etc"), "it is absolute"},
        {"ok", std::string("a\\..\\b"), "\"\\\""},
        {"ok", std::string("a\0b", 3), "NUL"},
    };
    // Each character is placed between two letters, so the refusal is due to the character and not
    // to its position at an end.
    for (char c : std::string(" ~%&\\;:\"',<>?#")) cases.push_back({std::string("a") + c + "b", std::nullopt, "it contains"});
    for (const auto& c : cases) {
        try {
            SharedObject::getLocal(c.name, c.path);
            ADD_FAILURE() << "accepted name \"" << c.name << "\" path \"" << c.path.value_or("<none>") << "\"";
        } catch (const SharedObjectError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A refused request must fail before anything is created on disk.
    EXPECT_TRUE(FileSystem::readDirectory(root).empty());
    // Dots that are not a ".." part, and slashes, are fine.
    for (const char* name : {"a.b", "...", "..x", "week/scores", "x..y/z"})
        EXPECT_NO_THROW(SharedObject::getLocal(name, std::string("records/2026"))) << name;
    // The dynamic entry point checks types itself: a null or numeric name and a numeric path are
    // refused, while a null path means no path and yields the same object as the typed call.
    EXPECT_THROW(SharedObject::getLocalDynamic(rt::Dynamic(), rt::Dynamic()), SharedObjectError);
    EXPECT_THROW(SharedObject::getLocalDynamic(rt::Dynamic(3), rt::Dynamic()), SharedObjectError);
    EXPECT_THROW(SharedObject::getLocalDynamic(rt::Dynamic("ok"), rt::Dynamic(1)), SharedObjectError);
    EXPECT_EQ(SharedObject::getLocalDynamic(rt::Dynamic("engine"), rt::Dynamic()), SharedObject::getLocal("engine"));
}

TEST_F(SaveTest, DamagedFileGivesEmptyDataAndATrace) {
    // `kept` says whether the file should be moved to a ".damaged" name; the empty file holds
    // nothing worth keeping and stays where it is.
    struct Case { const char* text; bool kept; };
    const Case cases[] = {
        {"garbage", true},
        {"oy6:volumed0.5y4:mute", true},   // cut off mid-write
        {"oy999999:volumeg", true},        // a length past the end
        {"oR7i1g", true},                  // a back-reference to nothing
        {"i5", true},                      // not a data object
        {"cy5:Hackyg", true},              // class instances are not save data
        {"", false},                       // nothing to keep
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case needs its own name, because a slot already in memory would be returned
        // without reading the new file.
        const std::string name = "slot" + std::to_string(n++);
        write(name + ".sol", c.text);
        traces.clear();
        auto slot = SharedObject::getLocal(name);
        EXPECT_TRUE(slot->data() && slot->data()->empty()) << c.text;
        // One line, naming the file and, when it was moved, where it went.
        ASSERT_EQ(traces.size(), 1u) << c.text;
        EXPECT_NE(traces[0].find(at(name + ".sol")), std::string::npos) << traces[0];
        if (c.kept) {
            EXPECT_NE(traces[0].find("kept as \"" + at(name + ".sol.damaged") + "\""), std::string::npos) << traces[0];
            EXPECT_EQ(FileSystem::getContent(at(name + ".sol.damaged")), c.text);
            EXPECT_FALSE(FileSystem::exists(at(name + ".sol")));
        } else {
            EXPECT_EQ(FileSystem::getContent(at(name + ".sol")), c.text);  // left alone
        }
    }
}

TEST_F(SaveTest, DamagedFileSurvivesTheNextFlushes) {
    // Two runs in a row find a damaged slot: each damaged file keeps a name of its own.
    for (const std::string text : {"oy6:scoresi5", "oy6:scoresi7"}) {
        write("records/scores.sol", text);
        // Makes each pass a new run. Without it, the second pass would get the slot of the first
        // and never see the newly damaged file.
        SharedObject::resetForTests();
        auto slot = SharedObject::getLocal("scores", std::string("records"));
        slot->data()->set("week1", 1);
        ASSERT_EQ(slot->flush(), SharedObject::FLUSHED);
        EXPECT_EQ(FileSystem::getContent(slot->filePath()), "oy5:week1i1g");
    }
    // The first file takes the plain ".damaged" name; the second finds it taken and moves on to
    // "-2", so neither replaces the other.
    EXPECT_EQ(FileSystem::getContent(at("records/scores.sol.damaged")), "oy6:scoresi5");
    EXPECT_EQ(FileSystem::getContent(at("records/scores.sol.damaged-2")), "oy6:scoresi7");
    EXPECT_NE(traces.back().find("kept as \"" + at("records/scores.sol.damaged-2") + "\""), std::string::npos);
}

// When a damaged file cannot be moved aside, it is the only copy of the user's data. The slot
// still works in memory, but `flush`, `clear` and `flushAll` must all leave the file as it is.
TEST_F(SaveTest, DamagedFileThatCannotBeMovedIsNeverWrittenOver) {
    // Every name it could be moved to is taken.
    write("full.sol", "oy4:lefti");
    FileSystem::createDirectory(at("full.sol.damaged"));
    // With the plain name above, these take 100 names in total. Folders occupy a name just as
    // files do.
    for (int n = 2; n <= 100; ++n) FileSystem::createDirectory(at("full.sol.damaged-" + std::to_string(n)));
    traces.clear();
    auto slot = SharedObject::getLocal("full");
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("could not be kept aside"), std::string::npos) << traces[0];
    slot->data()->set("left", 37);
    EXPECT_EQ(slot->flush(), SharedObject::PENDING);
    slot->clear();
    SharedObject::flushAll();
    EXPECT_EQ(FileSystem::getContent(at("full.sol")), "oy4:lefti");
}

// Reading stops at the "g" that closes the first record, so what follows does not make the file
// count as damaged.
TEST_F(SaveTest, TextAfterTheFirstValueIsIgnored) {
    write("extra.sol", "oy1:ai1gtrailing junk");
    EXPECT_EQ(SharedObject::getLocal("extra")->data()->get("a"), rt::Dynamic(1));
}

TEST_F(SaveTest, ClearDeletesTheFile) {
    auto slot = SharedObject::getLocal("settings");
    slot->data()->set("fps", 60);
    ASSERT_EQ(slot->flush(), SharedObject::FLUSHED);
    // Holding the old record keeps its address in use, so the comparison below proves that `clear`
    // installs a new record. Code that kept the old one no longer sees the slot's data.
    auto oldData = slot->data();
    slot->clear();
    EXPECT_FALSE(FileSystem::exists(slot->filePath()));
    EXPECT_NE(slot->data(), oldData);
    EXPECT_TRUE(slot->data()->empty());
    // With its file deleted, the slot is back to never having been saved, so an empty flush
    // creates nothing, where an emptied slot with a file would write "og".
    EXPECT_EQ(slot->flush(), SharedObject::FLUSHED);
    EXPECT_FALSE(FileSystem::exists(slot->filePath()));
    slot->data()->set("fps", 120);
    slot->flush();
    EXPECT_EQ(FileSystem::getContent(slot->filePath()), "oy3:fpsi120g");
    slot->clear();
    slot->clear();  // no file: nothing to do, no error
}

TEST_F(SaveTest, UnwritableFolderIsPending) {
    // A regular file takes the name of the parent folder, so "blocker/sub" cannot be created,
    // whatever rights the test runs with.
    write("blocker", "a file where a folder should be");
    auto slot = SharedObject::getLocal("x", std::string("blocker/sub"));
    slot->data()->set("a", 1);
    EXPECT_EQ(slot->flush(), SharedObject::PENDING);
    EXPECT_EQ(slot->data()->get("a"), rt::Dynamic(1));
}

// A failure to reach the disk is PENDING and may be retried, but a value with no written form
// raises the serializer's own error. The previous file must survive, so "a" is still 1 on disk
// afterwards.
TEST_F(SaveTest, ValueThatCannotBeWrittenRaises) {
    auto slot = SharedObject::getLocal("fn");
    slot->data()->set("a", 1);
    ASSERT_EQ(slot->flush(), SharedObject::FLUSHED);
    slot->data()->set("callback", rt::Dynamic(rt::func([] { return 1; })));
    try {
        slot->flush();
        ADD_FAILURE() << "no error";
    } catch (const SharedObjectError&) {
        ADD_FAILURE() << "reported as a refused name";
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot serialize function");
    }
    EXPECT_EQ(FileSystem::getContent(slot->filePath()), "oy1:ai1g");
}

// One slot that cannot be serialized must neither stop the others from being written nor let its
// error escape from `flushAll`.
TEST_F(SaveTest, FlushAllWritesEverySlot) {
    SharedObject::getLocal("a")->data()->set("v", 1);
    SharedObject::getLocal("b", std::string("p"))->data()->set("v", 2);
    SharedObject::getLocal("c");  // empty: no file
    auto bad = SharedObject::getLocal("d");
    bad->data()->set("f", rt::Dynamic(rt::func([] { return 0; })));
    SharedObject::flushAll();
    EXPECT_EQ(FileSystem::getContent(at("a.sol")), "oy1:vi1g");
    EXPECT_EQ(FileSystem::getContent(at("p/b.sol")), "oy1:vi2g");
    EXPECT_FALSE(FileSystem::exists(at("c.sol")));
    EXPECT_FALSE(FileSystem::exists(at("d.sol")));
}

// Wrapped in a `Dynamic`, the slot gives access to `data` and `flush` by name. Setting a field
// that way changes the same record that typed callers see.
TEST_F(SaveTest, ReachableByName) {
    auto slot = SharedObject::getLocal("named");
    rt::Dynamic value(slot);
    EXPECT_TRUE(value.field("data").isRecord());
    value.field("data").setField("x", 3);
    EXPECT_EQ(slot->data()->get("x"), rt::Dynamic(3));
    EXPECT_EQ(value.field("flush").call(), rt::Dynamic(SharedObject::FLUSHED));
    EXPECT_EQ(FileSystem::getContent(at("named.sol")), "oy1:xi3g");
}

TEST_F(SaveTest, ApplicationExitWritesSlots) {
    Application app;
    auto slot = SharedObject::getLocal("engine");
    slot->data()->set("volume", 1.0);
    slot->data()->set("mute", true);
    EXPECT_FALSE(FileSystem::exists(at("engine.sol")));
    app.exit(0);
    // A float with a whole value is written as an integer: 1.0 becomes "i1", while 0.5 elsewhere
    // keeps its "d" form.
    EXPECT_EQ(FileSystem::getContent(at("engine.sol")), "oy6:volumei1y4:mutetg");
}

TEST_F(SaveTest, StorageFolderIsNamedFromTheApplication) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, because changing the variable may invalidate the pointer that `getenv`
    // returned.
    const std::string saved = oldXdg ? oldXdg : "";
    // The identity set through `setMeta` outlives the `Application` object, so the old one is
    // saved here and restored at the end for later tests.
    const std::string company = System::company(), file = System::file();
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    // Removes the root chosen by `SetUp`, so the location is built from the data folder, company,
    // file, path and name, in that order.
    SharedObject::setStorageRoot("");
    {
        Application app;
        app.setMeta("company", "Brasshound");
        app.setMeta("file", "Kelvor");
        auto slot = SharedObject::getLocal("controls_v2", std::string("brasshound42"));
        EXPECT_EQ(slot->filePath(), root + "/Brasshound/Kelvor/brasshound42/controls_v2.sol");
        slot->data()->set("a", 1);
        EXPECT_EQ(slot->flush(), SharedObject::FLUSHED);
        EXPECT_TRUE(FileSystem::isFile(root + "/Brasshound/Kelvor/brasshound42/controls_v2.sol"));
    }
    // A variable that was not set is removed again instead of being left empty, since the two
    // states differ.
    if (oldXdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    System::setApplicationIdentity(company, file);
}
