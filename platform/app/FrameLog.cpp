#include "platform/app/FrameLog.h"

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

FrameLog& FrameLog::fromEnvironment() {
    static FrameLog log(std::getenv("KELVOR_FRAME_LOG") ? std::getenv("KELVOR_FRAME_LOG") : "");
    return log;
}

FrameLog::FrameLog(const std::string& path) {
    if (path.empty()) return;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) std::fprintf(stderr, "The frame log %s cannot be written; frames are not logged\n", path.c_str());
}

FrameLog::~FrameLog() {
    if (file_) std::fclose(file_);
}

void FrameLog::frame(double startMs, double endMs) {
    if (!file_) return;
    const double interval = lastStart_ < 0 ? 0 : startMs - lastStart_;
    lastStart_ = startMs;
    std::fprintf(file_, "frame %.3f %.3f %.1f\n", interval, endMs - startMs, residentMegabytes());
}

void FrameLog::mark(std::string_view kind, std::string_view name) {
    if (!file_) return;
    std::fprintf(file_, "%.*s %.*s\n", static_cast<int>(kind.size()), kind.data(), static_cast<int>(name.size()),
                 name.data());
    // Out at once: a driver waits on these lines, and they come a few times a minute at most.
    std::fflush(file_);
}

void FrameLog::flush() {
    if (file_) std::fflush(file_);
}

double FrameLog::residentMegabytes() {
    // The second number of statm is the resident page count; the file stays open.
    static const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[128];
    const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    buf[n] = '\0';
    char* end = nullptr;
    std::strtoull(buf, &end, 10);
    const unsigned long long pages = std::strtoull(end, nullptr, 10);
    static const long pageSize = sysconf(_SC_PAGESIZE);
    return static_cast<double>(pages) * static_cast<double>(pageSize) / (1024.0 * 1024.0);
}

}  // namespace platform
