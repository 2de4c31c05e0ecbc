#pragma once
// A line per frame for measuring the game as it plays: with KELVOR_FRAME_LOG=<file> in the
// environment the application writes, for every frame, the time since the previous frame began,
// the time the frame's own work took (update, draw, render and swap) and the resident memory:
//   frame <interval ms> <work ms> <resident MB>
// and, between frames, a line when the engine changes screens, so a driver can tell where the
// game is:
//   screen <state class>        substate <substate class, or "none" once closed>
// Writing takes no allocation after the file is open; times come from the caller.

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

class FrameLog {
public:
    // Opens the file named by KELVOR_FRAME_LOG; off when it is unset or cannot be written.
    static FrameLog& fromEnvironment();

    explicit FrameLog(const std::string& path);
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    bool on() const { return file_ != nullptr; }
    // A frame that began at startMs and finished its work at endMs (one clock, milliseconds).
    void frame(double startMs, double endMs);
    // A line "<kind> <name>" (kind "screen" or "substate").
    void mark(std::string_view kind, std::string_view name);
    void flush();

    // Resident memory of this process in megabytes (0 where it cannot be read).
    static double residentMegabytes();

private:
    std::FILE* file_ = nullptr;
    double lastStart_ = -1;
};

}  // namespace platform
