#pragma once
// Shared set-up of the game tests: a scratch working directory (mods/, assets/ and the list files
// are read relative to it), the save folder inside it, trace lines collected, and the game's
// statics back to a fresh run before and after each test.

#include "tests/support/DrawingOff.h"

#include "platform/net/SharedObject.h"
#include "platform/system/FileSystem.h"
#include "runtime/Trace.h"
#include "source/content/Achievements.h"
#include "source/input/ClientPrefs.h"
#include "source/content/CoolUtil.h"
#include "source/content/Highscore.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"
#include "source/input/PlayerSettings.h"
#include "source/content/StageData.h"
#include "source/content/WeekData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace gametest {

inline void resetGameStatics() {
    ClientPrefs::resetToDefaults();
    Paths::reset();
    PlayerSettings::reset();
    WeekData::weeksList.clear();
    WeekData::weeksLoaded->clear();
    PlayState::isStoryMode = false;
    PlayState::storyWeek = 0;
    PlayState::storyDifficulty = 1;
    PlayState::SONG = rt::Dynamic();
    PlayState::isPixelStage = false;
    PlayState::scriptRestarts = 0;
    PlayState::instance = nullptr;
    CoolUtil::difficulties.clear();
    StageData::forceNextDirectory.reset();
    Achievements::achievementsMap = std::make_shared<rt::StringMap>();
    Achievements::henchmenDeath = 0;
    Highscore::weekScores = std::make_shared<rt::StringMap>();
    Highscore::songScores = std::make_shared<rt::StringMap>();
    Highscore::songRating = std::make_shared<rt::StringMap>();
}

// A scratch working directory with a file writer and the trace lines of the test.
class ScratchDir {
public:
    ScratchDir() {
        char tmpl[] = "/tmp/kelvor-game-test-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
        platform::SharedObject::resetForTests();
        platform::SharedObject::setStorageRoot(root_ + "/save");
        oldSink_ = rt::setTraceSink([this](const std::string& line) { traces.push_back(line); });
        // Repeats of a line are counted on a clock the test drives (the game's, once started).
        oldClock_ = rt::setTraceClock([this] { return traceNow; });
    }
    ~ScratchDir() {
        rt::setTraceSink(oldSink_);
        rt::setTraceClock(oldClock_);
        platform::SharedObject::resetForTests();
        platform::SharedObject::setStorageRoot("");
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // Writes a file below the working directory, making its folders.
    void write(const std::string& path, const std::string& content) const {
        const auto full = std::filesystem::path(root_) / path;
        std::filesystem::create_directories(full.parent_path());
        platform::FileSystem::saveContent(full.string(), content);
    }
    void mkdir(const std::string& path) const { std::filesystem::create_directories(std::filesystem::path(root_) / path); }
    const std::string& root() const { return root_; }
    // Whether some trace line holds every given piece.
    bool traced(std::initializer_list<std::string> pieces) const {
        for (const std::string& line : traces) {
            bool all = true;
            for (const std::string& p : pieces) all = all && line.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    // Starts the next case's lines: what came so far is forgotten, the log's count of repeats
    // too, so a line of the case before is written in full again.
    void clearTraces() {
        rt::flushTraceRepeats(true);
        traces.clear();
    }
    std::vector<std::string> traces;
    int64_t traceNow = 0;

private:
    std::string root_;
    std::filesystem::path old_;
    rt::TraceSink oldSink_;
    rt::TraceClock oldClock_;
};

struct GameTest : ::testing::Test {
    void SetUp() override { resetGameStatics(); }
    void TearDown() override { resetGameStatics(); }
    testsupport::DrawingOff drawingOff;
    ScratchDir dir;
};

}  // namespace gametest
