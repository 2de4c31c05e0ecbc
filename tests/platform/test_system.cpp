// File helpers, paths, per-user folders, the process launcher, web addresses and the clipboard.
#include "platform/system/Clipboard.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "platform/system/Process.h"
#include "platform/system/System.h"

#include <gtest/gtest.h>

#include "tests/support/ChildWait.h"
#include "tests/support/TempDir.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
    std::string name;
    // Empty when the variable was not set at all, which is kept apart from a variable set to an
    // empty string: the first is unset again at the end, the second is set back to "".
    std::optional<std::string> old;
    // The old value is copied into a string before anything changes, because setenv may invalidate
    // the pointer getenv returned. A null value removes the variable for the length of the scope.
    ScopedEnv(const char* n, const char* value) : name(n) {
        if (const char* v = std::getenv(n)) old = v;
        if (value) ::setenv(n, value, 1);
        else ::unsetenv(n);
    }
    ~ScopedEnv() {
        if (old) ::setenv(name.c_str(), old->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

// Stands in for the real launcher: both ways of starting a program append the argument list to the
// same record and report success, and nothing is run.
struct RecordingLauncher : ProcessLauncher {
    std::vector<std::vector<std::string>> launched;
    std::unique_ptr<RunningProcess> start(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        // Hands back a process that has already ended with a default result, so a caller that
        // polls it does not wait.
        return Process::finished({});
    }
    bool launch(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return true;
    }
    // Says yes to every name, so code that asks before launching goes on to launch and is
    // recorded.
    bool hasProgram(const std::string&) override { return true; }
};

// Installs the fake launcher for one scope and takes it out again by passing null. The guard
// shares ownership of the fake, so a test can read what was recorded while the guard lives.
struct LauncherGuard {
    std::shared_ptr<RecordingLauncher> fake = std::make_shared<RecordingLauncher>();
    LauncherGuard() { Process::setLauncher(fake); }
    ~LauncherGuard() { Process::setLauncher(nullptr); }
};

}  // namespace

// A ".." cancels the folder before it; with nothing left to cancel it is kept in a relative path
// and dropped at the root. So in "a/../../x" the first ".." removes "a" and the second stays,
// giving "../x", while "/../etc" becomes "/etc". Backslashes count as separators, and a path that
// cancels out entirely becomes "." and not an empty string.
TEST(Path, Normalize) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"data//tutorial.json", "data/tutorial.json"},
        {"./assets/./images/x.png", "assets/images/x.png"},
        {"mods/a/../b/c", "mods/b/c"},
        {"a\\b\\c.txt", "a/b/c.txt"},
        {"../x", "../x"},
        {"a/../../x", "../x"},
        {"/../etc", "/etc"},
        {"/a/b/", "/a/b"},
        {"", "."},
        {"a/..", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(Path::normalize(c.in), c.out) << c.in;
}

TEST(Path, PartsOfAPath) {
    EXPECT_EQ(Path::directory("assets/songs/x/Inst.ogg"), "assets/songs/x");
    EXPECT_EQ(Path::directory("file.txt"), "");
    EXPECT_EQ(Path::withoutDirectory("assets/songs/x/Inst.ogg"), "Inst.ogg");
    // Just the text after the last dot of the last component counts. The dot in the folder name
    // "a.b" must not be taken for an extension, as the "noext" cases check.
    EXPECT_EQ(Path::extension("a.b/c.tar.gz"), "gz");
    EXPECT_EQ(Path::extension("a.b/noext"), "");
    EXPECT_EQ(Path::withoutExtension("a.b/c.json"), "a.b/c");
    EXPECT_EQ(Path::withoutExtension("a.b/noext"), "a.b/noext");
    // An absolute second part replaces the first one, so join alone does not keep a path below its
    // base folder.
    EXPECT_EQ(Path::join("mods/", "/abs"), "/abs");
    EXPECT_EQ(Path::join("mods", "x/../y.txt"), "mods/y.txt");
}

// What matters is whether the path climbs above its start at any point, not whether it contains
// "..". "a/b/../../c" goes down two levels, back up two and down one, so it stays inside;
// "a/../../x" drops one level below zero and is refused. Absolute paths, a leading backslash and
// an embedded NUL are refused too.
TEST(Path, StaysInside) {
    // The path is a std::string and not a char pointer so that the NUL case, built with an
    // explicit length of 3, reaches the function whole.
    struct Case { std::string path; bool inside; };
    const Case cases[] = {
        {"assets/x.png", true},   {"a/../b", true},   {"a/b/../../c", true},
        {"..", false},            {"../x", false},    {"a/../../x", false},
        {"/etc/passwd", false},   {"\\x", false},     {"a\\..\\..\\x", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Path::staysInside(c.path), c.inside) << c.path;
}

TEST(FileSystem, TextAndBytesRoundTrip) {
    testsupport::TempDir dir{"kelvor-system"};
    FileSystem::createDirectory(dir / "x/y/z");
    EXPECT_TRUE(FileSystem::isDirectory(dir / "x/y/z"));
    FileSystem::createDirectory(dir / "x/y/z");  // existing is fine

    const std::string text = "line one\nline two\0with nul", binaryName = dir / "x/y/z/b.bin";
    // The added 1 takes in the string's terminating NUL, so a zero byte goes to disk and has to
    // come back; reading must go by length and not stop at a NUL.
    FileSystem::saveContent(dir / "x/t.txt", std::string_view(text.data(), text.size() + 1));
    EXPECT_EQ(FileSystem::getContent(dir / "x/t.txt"), std::string(text.data(), text.size() + 1));

    std::vector<std::uint8_t> bytes(70000);
    // Multiplying by 7 and keeping the low 8 bits passes through all 256 byte values before
    // repeating: index 36 gives 252 and index 37 gives 259, stored as 3. Newlines, zeros and high
    // bytes are therefore all in the data.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    FileSystem::saveBytes(binaryName, bytes);
    EXPECT_EQ(FileSystem::getBytes(binaryName), bytes);
    EXPECT_EQ(FileSystem::fileSize(binaryName), 70000);
    EXPECT_TRUE(FileSystem::isFile(binaryName));
    EXPECT_FALSE(FileSystem::isDirectory(binaryName));

    auto names = FileSystem::readDirectory(dir / "x");
    // Directory entries come in no promised order, so they are sorted before comparing. The list
    // holds bare names of direct children: "y" is there, the deeper "z" is not.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"t.txt", "y"}));

    FileSystem::deleteFile(binaryName);
    EXPECT_FALSE(FileSystem::exists(binaryName));
    FileSystem::deleteFile(binaryName);  // already gone: not an error
    FileSystem::deleteDirectory(dir / "x/y/z");
    EXPECT_FALSE(FileSystem::exists(dir / "x/y/z"));
}

// Each failing call must throw a FileError that carries the path as the caller gave it, both
// through path() and in double quotes inside the message. For the empty path the message therefore
// has to contain a bare pair of quotes. The cases also fix that saveContent does not create
// missing parent folders.
TEST(FileSystem, ErrorsNameThePath) {
    testsupport::TempDir dir{"kelvor-system"};
    FileSystem::saveContent(dir / "file", "x");
    struct Case { const char* what; std::function<void()> call; std::string path; };
    const Case cases[] = {
        {"read missing", [&] { FileSystem::getContent(dir / "missing.txt"); }, dir / "missing.txt"},
        {"bytes missing", [&] { FileSystem::getBytes(dir / "missing.bin"); }, dir / "missing.bin"},
        {"read a folder", [&] { FileSystem::getContent(dir.path); }, dir.path},
        {"list a file", [&] { FileSystem::readDirectory(dir / "file"); }, dir / "file"},
        {"folder over file", [&] { FileSystem::createDirectory(dir / "file/sub"); }, dir / "file/sub"},
        {"write into missing", [&] { FileSystem::saveContent(dir / "no/such/f.txt", "x"); }, dir / "no/such/f.txt"},
        {"delete a folder as file", [&] { FileSystem::deleteFile(dir.path); }, dir.path},
        {"empty path", [&] { FileSystem::getContent(""); }, ""},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), c.path) << c.what;
            EXPECT_NE(std::string(e.what()).find("\"" + c.path + "\""), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // A name with an embedded NUL is reported as not existing; exists and fileSize answer with a
    // value where the reading calls above throw.
    EXPECT_FALSE(FileSystem::exists(std::string("a\0b", 3)));
    EXPECT_EQ(FileSystem::fileSize(dir / "missing"), -1);
}

TEST(FileSystem, OnlyRegularFilesAreReadAndWithinTheirLimit) {
    // Links to endless devices, a pipe no one writes to, a folder: each refused at once, naming the file.
    testsupport::TempDir dir{"kelvor-system"};
    ASSERT_EQ(::symlink("/dev/zero", (dir / "zero.lua").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/urandom", (dir / "random.png").c_str()), 0);
    // Opening a pipe for reading normally blocks until a writer appears, and none does here. A
    // reader that opened it the plain way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "pipe.ogg").c_str(), 0600), 0);
    const std::string hostile[] = {dir / "zero.lua", dir / "random.png", dir / "pipe.ogg"};
    for (const std::string& path : hostile) {
        // The same refusal is required from all three ways in. openForReading returns a descriptor
        // that the caller owns, so it is closed at once should the open succeed.
        for (const auto& read : std::vector<std::function<void()>>{
                 [&] { FileSystem::getContent(path); }, [&] { FileSystem::getBytes(path); },
                 [&] { ::close(FileSystem::openForReading(path, FileSystem::kBinaryLimit)); }}) {
            try {
                read();
                ADD_FAILURE() << path << " was read";
            } catch (const FileError& e) {
                EXPECT_EQ(e.path(), path);
                EXPECT_NE(std::string(e.what()).find("is not a regular file"), std::string::npos) << e.what();
            }
        }
    }
    // A regular file over the limit its kind sets is refused; at the limit it is read.
    FileSystem::saveContent(dir / "big.json", std::string(1001, 'x'));
    // The limit is inclusive: the 1001-byte file is read with a limit of 1001 and refused with
    // 1000.
    EXPECT_EQ(FileSystem::getContent(dir / "big.json", 1001).size(), 1001u);
    try {
        FileSystem::getContent(dir / "big.json", 1000);
        ADD_FAILURE() << "over the limit was read";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("is larger than the limit of 1000 bytes"), std::string::npos) << e.what();
    }
    // The size is already checked when the file is opened, before the caller reads a byte.
    EXPECT_THROW(FileSystem::openForReading(dir / "big.json", 1000), FileError);
    // A link to a regular file is still read.
    ASSERT_EQ(::symlink((dir / "big.json").c_str(), (dir / "link.json").c_str()), 0);
    EXPECT_EQ(FileSystem::getBytes(dir / "link.json").size(), 1001u);
}

TEST(FileSystem, LinksOutOfTheContainedTreesAreRefused) {
    testsupport::TempDir dir{"kelvor-system"};
    dir.write("assets/a.txt", "asset");
    dir.write("mods/m/ok.txt", "mod");
    dir.write("outside/secret.txt", "secret");
    // The target text is stored in the link unchanged, and a relative one is resolved from the
    // folder holding the link. "../../outside/secret.txt" placed in mods/m therefore climbs to the
    // temporary folder and down into outside.
    const auto link = [&](const std::string& target, const std::string& at) {
        ASSERT_EQ(::symlink(target.c_str(), (dir / at).c_str()), 0) << at;
    };
    link("../../outside/secret.txt", "mods/m/up.txt");
    link(dir / "outside/secret.txt", "mods/m/absolute.txt");
    link("../outside", "mods/folder");
    link("../../assets/a.txt", "mods/m/asset.txt");
    const std::string old = std::filesystem::current_path();
    // The trees and most of the cases are relative names, so the temporary folder has to be the
    // working directory while they are used. The old one is kept to be restored at the end.
    std::filesystem::current_path(dir.path);
    FileSystem::setContainedTrees({"assets", "mods"});
    // A null content means the read must be refused; otherwise it is the text the read must
    // return.
    struct Case { std::string path; const char* content; };
    const Case cases[] = {
        {"mods/m/ok.txt", "mod"},
        {"mods/m/asset.txt", "asset"},  // from one tree into the other
        {"./mods/../assets/a.txt", "asset"},
        {"outside/secret.txt", "secret"},  // not below a tree: not its business
        {"mods/m/up.txt", nullptr},
        {"mods/m/absolute.txt", nullptr},
        {"mods/folder/secret.txt", nullptr},
        {dir / "mods/m/up.txt", nullptr},
    };
    for (const Case& c : cases) {
        try {
            const std::string text = FileSystem::getContent(c.path);
            EXPECT_TRUE(c.content) << c.path << " was read";
            // The null check has to come first, because comparing a std::string with a null
            // pointer is undefined. The line before has already recorded the failure.
            if (c.content) EXPECT_EQ(text, c.content) << c.path;
        } catch (const FileError& e) {
            EXPECT_FALSE(c.content) << c.path << ": " << e.what();
            // The message repeats the path as the caller wrote it, not the place the link leads
            // to, and lists the trees in the order they were set.
            EXPECT_EQ(std::string(e.what()), "\"" + c.path + "\": leads outside the folders \"assets\", \"mods\"");
        }
    }
    EXPECT_THROW(::close(FileSystem::openForReading("mods/m/up.txt", 100)), FileError);
    // The trees and the working directory belong to the whole process, so both are put back for
    // the tests that follow.
    FileSystem::setContainedTrees({});
    std::filesystem::current_path(old);
}

// Setting a file aside renames it with the given word as a suffix and returns the new name. The
// first call takes "s.sol.damaged"; the second finds that name in use and moves on to "-2", so
// both old contents survive.
TEST(FileSystem, KeepAsideNeverReplacesAFile) {
    testsupport::TempDir dir{"kelvor-system"};
    FileSystem::saveContent(dir / "s.sol", "one");
    EXPECT_EQ(FileSystem::keepAside(dir / "s.sol", "damaged"), dir / "s.sol.damaged");
    FileSystem::saveContent(dir / "s.sol", "two");
    EXPECT_EQ(FileSystem::keepAside(dir / "s.sol", "damaged"), dir / "s.sol.damaged-2");
    EXPECT_FALSE(FileSystem::exists(dir / "s.sol"));
    EXPECT_EQ(FileSystem::getContent(dir / "s.sol.damaged"), "one");
    EXPECT_EQ(FileSystem::getContent(dir / "s.sol.damaged-2"), "two");
    EXPECT_THROW(FileSystem::keepAside(dir / "missing.sol", "damaged"), FileError);
}

TEST(FileSystem, AtomicWriteReplacesWholeFile) {
    testsupport::TempDir dir{"kelvor-system"};
    const std::string target = dir / "slot.sol";
    FileSystem::saveAtomically(target, "first version, long text");
    // The second text is shorter than the first, so writing over the old file without cutting it
    // would leave a visible tail.
    FileSystem::saveAtomically(target, "second");
    EXPECT_EQ(FileSystem::getContent(target), "second");
    // One entry in the folder shows that no temporary file stays behind after a successful save.
    EXPECT_EQ(FileSystem::readDirectory(dir.path), std::vector<std::string>{"slot.sol"});
}

TEST(FileSystem, InterruptedAtomicWriteKeepsOldFile) {
    testsupport::TempDir dir{"kelvor-system"};
    const std::string target = dir / "slot.sol";
    FileSystem::saveAtomically(target, "old data");
    std::string seenTemp;
    // The hook runs between writing the temporary file and renaming it over the target. Throwing
    // from it cuts the save short at that point, and the exception must pass through
    // saveAtomically to the caller.
    FileSystem::setBeforeRenameHook([&](const std::string& temp) {
        seenTemp = temp;
        // The new text is complete on disk before the rename happens.
        EXPECT_EQ(FileSystem::getContent(temp), "new data");
        throw std::runtime_error("power cut");
    });
    EXPECT_THROW(FileSystem::saveAtomically(target, "new data"), std::runtime_error);
    // The hook is shared by later saves and holds a reference to the local seenTemp, so it has to
    // be cleared before this test returns.
    FileSystem::setBeforeRenameHook(nullptr);
    // The temporary file sits beside its target because a rename is atomic only within one file
    // system.
    EXPECT_EQ(Path::directory(seenTemp), dir.path);
    EXPECT_EQ(FileSystem::getContent(target), "old data");
    // The temporary file is cleaned up when the save fails by an exception.
    EXPECT_FALSE(FileSystem::exists(seenTemp));
}

TEST(FileSystem, StaleTemporariesOfOneFileAreRemoved) {
    testsupport::TempDir dir{"kelvor-system"};
    // A process that has ended: its id names a writer that is gone.
    const pid_t gone = ::fork();
    // _exit ends the child at once, without running exit handlers or flushing buffers copied from
    // the test program.
    if (gone == 0) ::_exit(0);
    // The child must also be waited for: until it is reaped, an ended process still holds its id
    // and would look alive.
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getppid()), self = std::to_string(::getpid());
    // A removable name is the target's own name, then ".tmp-", a process id and exactly two more
    // numbers, with that process gone. An empty id, a letter, a missing or extra number, or an id
    // too large for a process leaves the file alone, as does a different name in front.
    struct Case { std::string name; bool removed; };
    const Case cases[] = {
        {"slot.sol.tmp-" + dead + "-0-123", true},
        {"slot.sol.tmp-" + dead + "-17-9", true},
        {"slot.sol.tmp-" + alive + "-0-1", false},   // its writer may still rename it
        {"slot.sol.tmp-" + self + "-3-4", false},
        {"other.sol.tmp-" + dead + "-0-1", false},   // another slot's
        {"xslot.sol.tmp-" + dead + "-0-1", false},
        {"slot.sol.tmp-" + dead + "-0", false},      // not a name this writer makes
        {"slot.sol.tmp-" + dead + "-0-1-2", false},
        {"slot.sol.tmp-" + dead + "-a-1", false},
        {"slot.sol.tmp--0-1", false},
        {"slot.sol.tmp-99999999999-0-1", false},
        {"slot.sol", false},
    };
    for (const auto& c : cases) FileSystem::saveContent(dir / c.name, "x");
    // The return value counts the removed files: just the first two cases qualify.
    EXPECT_EQ(FileSystem::removeStaleTemporaries(dir / "slot.sol"), 2);
    for (const auto& c : cases) EXPECT_EQ(FileSystem::exists(dir / c.name), !c.removed) << c.name;
    // A folder that does not exist means nothing to remove, not an error.
    EXPECT_EQ(FileSystem::removeStaleTemporaries(dir / "missing/slot.sol"), 0);
}

TEST(System, UserDataDirectoryFollowsXdg) {
    {
        // The trailing slash is dropped from the result. Each ScopedEnv sits in its own block so
        // the variable is restored before the next case sets it.
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data/");
        EXPECT_EQ(System::userDataDirectory(), "/srv/data");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(System::userDataDirectory(), "/home/player/.local/share");
    }
    {
        // A relative value is not a valid XDG folder.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");
        ScopedEnv home("HOME", "/home/player");
        EXPECT_EQ(System::userDataDirectory(), "/home/player/.local/share");
    }
}

// Company and file name must each become exactly one folder name. Slashes turn into underscores,
// so "../.." becomes ".._.." and cannot climb; "..", "." and an empty name are replaced by a fixed
// fallback name.
TEST(System, StorageDirectoryIsNamedFromIdentity) {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    // The identity is shared by the whole process, so it is saved here and set back after the
    // loop.
    const std::string company = System::company(), file = System::file();
    struct Case { const char* company; const char* file; const char* dir; };
    const Case cases[] = {
        {"Brasshound", "Kelvor", "/srv/data/Brasshound/Kelvor"},
        {"../..", "a/b", "/srv/data/.._../a_b"},
        {"..", ".", "/srv/data/Kelvor/Kelvor"},
        {"", "x", "/srv/data/Kelvor/x"},
    };
    for (const auto& c : cases) {
        System::setApplicationIdentity(c.company, c.file);
        EXPECT_EQ(System::applicationStorageDirectory(), c.dir) << c.company << " / " << c.file;
    }
    System::setApplicationIdentity(company, file);
}

TEST(System, OtherDirectories) {
    ScopedEnv tmp("TMPDIR", "/var/tmp/");
    EXPECT_EQ(System::tempDirectory(), "/var/tmp");
    ScopedEnv docs("XDG_DOCUMENTS_DIR", "/home/p/Docs");
    EXPECT_EQ(System::documentsDirectory(), "/home/p/Docs");
    // This folder depends on where the test program is, so the test asks just that it exists.
    EXPECT_TRUE(FileSystem::isDirectory(System::applicationDirectory()));
}

TEST(System, OpenUrlStartsXdgOpenOnlyForWebAddresses) {
    struct Case { std::string url; bool opened; };
    const Case cases[] = {
        {"https://example.org/a?b=c&d=$(rm -rf ~)", true},
        {"http://example.org", true},
        {"HTTPS://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"ftp://example.org", false},
        {"example.org", false},
        {"http://", false},
        {"https://exa\nmple.org", false},
        {std::string("https://a\0b", 11), false},
        {"", false},
    };
    for (const auto& c : cases) {
        // A new guard for each case starts with an empty record, so launches from earlier cases
        // cannot be counted.
        LauncherGuard guard;
        EXPECT_EQ(System::openURL(c.url), c.opened) << c.url;
        if (c.opened) {
            // Has to stop the test on a mismatch, because the next line reads the first entry.
            ASSERT_EQ(guard.fake->launched.size(), 1u);
            EXPECT_EQ(guard.fake->launched[0], (std::vector<std::string>{"xdg-open", c.url}));
        } else {
            EXPECT_TRUE(guard.fake->launched.empty()) << c.url;
        }
    }
}

namespace {

// The program's result, polled as the game polls it.
ProcessResult finish(RunningProcess& p) {
    std::optional<ProcessResult> r;
    // The predicate stores each poll in r, so the result that ended the waiting is still there
    // afterwards.
    EXPECT_TRUE(testsupport::pollUntil([&] { return (r = p.poll()).has_value(); })) << "the program never ended";
    // If the wait ran out, a default result is returned, so the caller's checks fail normally
    // instead of reading an empty optional.
    return r.value_or(ProcessResult{});
}

// The started process is a temporary that lives until finish has returned, so it is not dropped,
// and thereby ended, while still being polled.
ProcessResult runToEnd(const std::vector<std::string>& argv) { return finish(*Process::systemLauncher()->start(argv)); }

// Signal 0 delivers nothing and just checks that the id exists. An ended child that has not been
// reaped still exists, so this turns true only after it has been collected.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0; }

}  // namespace

TEST(Process, RunsProgramsWithoutAShell) {
    auto real = Process::systemLauncher();
    // printf given shell syntax prints it back untouched.
    ProcessResult r = runToEnd({"printf", "%s", "a b;$(echo x) `id` | > f"});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "a b;$(echo x) `id` | > f");

    // A non-zero exit still counts as started; started is false just when the program could not be
    // run, and then error names it. An empty argument list is reported the same way, without a
    // crash.
    ProcessResult failing = runToEnd({"false"});
    EXPECT_TRUE(failing.started);
    EXPECT_EQ(failing.exitCode, 1);

    ProcessResult missing = runToEnd({"kelvor-no-such-program"});
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("kelvor-no-such-program"), std::string::npos);
    EXPECT_FALSE(runToEnd({}).started);
    EXPECT_FALSE(real->launch({"kelvor-no-such-program"}));

    EXPECT_TRUE(real->hasProgram("sh"));
    EXPECT_FALSE(real->hasProgram("kelvor-no-such-program"));
    EXPECT_FALSE(real->hasProgram(""));
}

TEST(Process, AStartedProgramIsPolledNeverWaitedFor) {
    testsupport::TempDir dir{"kelvor-process"};
    // The script loops until this file appears. It is passed as an argument and read as "$1", the
    // "sh" before it filling $0, so the path needs no quoting inside the script.
    const std::string go = dir / "go";
    // It answers only once the test says so: until then every poll returns at once with nothing.
    auto p = Process::systemLauncher()->start(
        {"sh", "-c", "while [ ! -e \"$1\" ]; do sleep 0.01; done; printf 'answer'", "sh", go});
    for (int i = 0; i < 20; ++i) ASSERT_FALSE(p->poll().has_value());
    FileSystem::saveContent(go, "");
    const ProcessResult r = finish(*p);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "answer");
    EXPECT_EQ(p->poll()->output, "answer") << "the result stays";

    // More than a pipe holds: read while it runs, or it would never end.
    const ProcessResult big = runToEnd({"head", "-c", "300000", "/dev/zero"});
    EXPECT_EQ(big.exitCode, 0);
    EXPECT_EQ(big.output.size(), 300000u);
}

TEST(Process, DroppingARunningProgramEndsIt) {
    testsupport::TempDir dir{"kelvor-process"};
    const std::string pidFile = dir / "pid";
    // exec replaces the shell with sleep under the same process id, so the id written to the file
    // is that of the program that must end. Without it, sleep could be a separate child of the
    // shell.
    auto p = Process::systemLauncher()->start({"sh", "-c", "echo $$ > \"$1\"; exec sleep 60", "sh", pidFile});
    pid_t pid = 0;
    ASSERT_TRUE(testsupport::pollUntil([&] {
        if (!FileSystem::exists(pidFile)) return false;
        // The file can be seen before the shell has written to it. atoi gives 0 for empty text,
        // and the poll then tries again.
        pid = static_cast<pid_t>(std::atoi(FileSystem::getContent(pidFile).c_str()));
        return pid > 0;
    }));
    EXPECT_FALSE(p->poll().has_value());
    // Destroying the handle is what ends the program. Its 60 seconds of sleep are there so that it
    // does not end by itself first.
    p.reset();
    EXPECT_TRUE(testsupport::pollUntil([&] { return processGone(pid); })) << "the program was left running";
}

TEST(Clipboard, KeepsTextInProcessWithoutVideo) {
    // With process-only set, the text is held by the program itself, so the test needs no video
    // system. The switch is shared state and is turned back at the end.
    Clipboard::setProcessOnly(true);
    Clipboard::setText("12,34,56");
    EXPECT_EQ(Clipboard::getText(), std::optional<std::string>("12,34,56"));
    Clipboard::setText("");
    EXPECT_EQ(Clipboard::getText(), std::nullopt);  // empty counts as no text
    Clipboard::setProcessOnly(false);
}

TEST(Clipboard, UsesTheSystemClipboardWithVideo) {
    // Remembers whether video was already running, so that the test shuts down just what it
    // started.
    const bool hadVideo = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!hadVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    // Text is stored on both sides to show that they are separate: setting the system clipboard to
    // "255,0,128" must leave the in-process text as it was, and switching back has to find it
    // again.
    Clipboard::setProcessOnly(true);
    Clipboard::setText("kept in process");
    Clipboard::setProcessOnly(false);
    Clipboard::setText("255,0,128");
    EXPECT_EQ(Clipboard::getText(), std::optional<std::string>("255,0,128"));
    Clipboard::setProcessOnly(true);
    EXPECT_EQ(Clipboard::getText(), std::optional<std::string>("kept in process"));
    Clipboard::setProcessOnly(false);
    if (!hadVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
