#include "runtime/Trace.h"

#include <cstdio>
#include <mutex>

namespace rt {

namespace {
TraceSink& sink() {
    static TraceSink s;
    return s;
}
// Threads trace too (the presence client's): one line at a time reaches the sink or the output,
// and the sink is not swapped under a line. Recursive, so a sink may trace.
std::recursive_mutex& traceLock() {
    static std::recursive_mutex m;
    return m;
}
}  // namespace

std::string traceLine(std::string_view file, int line, std::string_view text) {
    const auto slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    std::string out;
    out.reserve(file.size() + text.size() + 16);
    out.append(file);
    out += ':';
    out += std::to_string(line);
    out += ": ";
    out.append(text);
    return out;
}

void trace(std::string_view file, int line, std::string_view text) {
    const std::string l = traceLine(file, line, text);
    std::lock_guard lock(traceLock());
    if (const TraceSink& s = sink()) {
        s(l);
        return;
    }
    std::fwrite(l.data(), 1, l.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

TraceSink setTraceSink(TraceSink s) {
    std::lock_guard lock(traceLock());
    TraceSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

}  // namespace rt
