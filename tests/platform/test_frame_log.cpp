#include "platform/app/FrameLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::FrameLog;

// Writes a log through `write` into a scratch file and gives back its lines.
template <class Write>
std::vector<std::string> logLines(const char* name, Write write) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()) + ".txt");
    {
        FrameLog log(path.string());
        EXPECT_TRUE(log.on());
        write(log);
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::filesystem::remove(path);
    return lines;
}

TEST(FrameLog, WritesIntervalWorkAndMemoryPerFrameFromTheCallersClock) {
    const std::vector<std::string> lines = logLines("kelvor_frame_log", [](FrameLog& log) {
        log.frame(1000, 1005.5);
        log.frame(1016.75, 1020);
        log.frame(1050, 1080.25);
    });
    ASSERT_EQ(lines.size(), 3u);
    const double want[3][2] = {{0, 5.5}, {16.75, 3.25}, {33.25, 30.25}};
    for (std::size_t i = 0; i < 3; ++i) {
        std::istringstream w(lines[i]);
        std::string tag;
        double interval = -1, work = -1, rss = -1;
        w >> tag >> interval >> work >> rss;
        EXPECT_EQ(tag, "frame") << lines[i];
        EXPECT_DOUBLE_EQ(interval, want[i][0]) << lines[i];
        EXPECT_DOUBLE_EQ(work, want[i][1]) << lines[i];
        EXPECT_GT(rss, 1.0) << lines[i];
    }
}

// Screen changes land between the frames they came between, so a driver reading the log can
// tell which frames belong to which screen.
TEST(FrameLog, ScreenLinesKeepTheirPlaceAmongTheFrames) {
    const std::vector<std::string> lines = logLines("kelvor_frame_log_marks", [](FrameLog& log) {
        log.frame(0, 1);
        log.mark("screen", "FreeplayState");
        log.frame(16, 18);
        log.mark("substate", "PauseSubState");
        log.mark("substate", "none");
    });
    std::vector<std::string> tags;
    for (const std::string& l : lines) {
        std::istringstream w(l);
        std::string tag, name;
        w >> tag >> name;
        tags.push_back(tag == "frame" ? tag : tag + " " + name);
    }
    const std::vector<std::string> want = {"frame", "screen FreeplayState", "frame", "substate PauseSubState",
                                           "substate none"};
    EXPECT_EQ(tags, want);
}

// A driver reads screen lines while the game runs: each is in the file as soon as it is marked.
TEST(FrameLog, AScreenLineIsInTheFileAtOnce) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kelvor_frame_log_now_" + std::to_string(::getpid()) + ".txt");
    FrameLog log(path.string());
    ASSERT_TRUE(log.on());
    log.mark("screen", "PlayState");
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "screen PlayState");
    std::filesystem::remove(path);
}

TEST(FrameLog, IsOffWithoutAWritablePath) {
    FrameLog none("");
    EXPECT_FALSE(none.on());
    none.frame(0, 1);  // nothing to write to: no crash
    none.mark("screen", "TitleState");
    FrameLog bad("/nonexistent-dir/for/the/log.txt");
    EXPECT_FALSE(bad.on());
}

}  // namespace
