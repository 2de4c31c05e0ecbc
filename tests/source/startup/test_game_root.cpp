/*
 * Checks when entering the game root changes the process's working folder: a start inside a root
 * stays put, a start elsewhere moves to the program's folder if that is a root, and otherwise
 * nothing moves and the answer is false.
 */
#include "source/startup/GameRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A scratch folder with a game root (manifest/default.json) and a plain folder beside it; the
// working folder is put back at the end.
class GameRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        before = fs::current_path();
        top = fs::temp_directory_path() / ("kelvor-root-" + std::to_string(::getpid()));
        fs::remove_all(top);
        fs::create_directories(top / "game" / "manifest");
        fs::create_directories(top / "elsewhere");
        std::ofstream(top / "game" / "manifest" / "default.json") << "{}";
    }
    void TearDown() override {
        // Leaves the scratch folder before deleting it, since a test may have ended inside.
        fs::current_path(before);
        fs::remove_all(top);
    }
    fs::path before, top;
};

TEST_F(GameRootTest, StartedElsewhereTheGameMovesIntoItsOwnRoot) {
    fs::current_path(top / "elsewhere");
    EXPECT_TRUE(GameRoot::enter((top / "game").string()));
    // The temporary folder may be reached through a symbolic link, while the current path comes
    // back resolved, hence canonical.
    EXPECT_EQ(fs::current_path(), fs::canonical(top / "game"));
}

TEST_F(GameRootTest, AWorkingFolderThatIsARootStaysAndNoRootMeansNoMove) {
    struct Case {
        const char* start;
        const char* program;
        bool answer;
        const char* after;
    };
    for (const Case& c : {Case{"game", "elsewhere", true, "game"}, Case{"elsewhere", "elsewhere", false, "elsewhere"},
                          Case{"elsewhere", "missing", false, "elsewhere"}, Case{"elsewhere", "", false, "elsewhere"}}) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.program);
        fs::current_path(top / c.start);
        // An empty program stays empty; joined to top it would name the scratch folder instead.
        std::string program = *c.program ? (top / c.program).string() : std::string();
        EXPECT_EQ(GameRoot::enter(program), c.answer);
        EXPECT_EQ(fs::current_path(), fs::canonical(top / c.after));
    }
}

}  // namespace
