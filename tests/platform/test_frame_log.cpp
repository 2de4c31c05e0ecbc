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

TEST(FrameLog, WritesIntervalWorkAndMemoryPerFrameFromTheCallersClock) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kelvor_frame_log_" + std::to_string(::getpid()) + ".txt");
    {
        FrameLog log(path.string());
        ASSERT_TRUE(log.on());
        log.frame(1000, 1005.5);
        log.frame(1016.75, 1020);
        log.frame(1050, 1080.25);
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::filesystem::remove(path);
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

TEST(FrameLog, IsOffWithoutAWritablePath) {
    FrameLog none("");
    EXPECT_FALSE(none.on());
    none.frame(0, 1);  // nothing to write to: no crash
    FrameLog bad("/nonexistent-dir/for/the/log.txt");
    EXPECT_FALSE(bad.on());
}

}  // namespace
