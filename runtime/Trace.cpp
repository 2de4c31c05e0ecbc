#include "runtime/Trace.h"

#include "runtime/Str.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace rt {

namespace {
TraceSink& sink() {
    static TraceSink s;
    return s;
}
TraceClock& clock() {
    static TraceClock c;
    return c;
}
// Threads trace too (the presence client's): one line at a time reaches the sink or the output,
// and the sink is not swapped under a line. Recursive, so a sink may trace.
std::recursive_mutex& traceLock() {
    static std::recursive_mutex m;
    return m;
}

int64_t traceNow() {
    if (const TraceClock& c = clock()) return c();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The lines shown within the last kRepeatMs, keyed by source, a zero byte and the line, with the
// repeats of each since it (or its count) was last written.
struct Repeats {
    struct Entry {
        int64_t shownAt;
        uint64_t count;
        uint64_t first;  // counts come out in the order their lines first did
    };
    std::unordered_map<std::string, Entry> lines;
    int64_t nextDue = std::numeric_limits<int64_t>::max();
    uint64_t taken = 0;

    static std::string countLine(const std::string& key, uint64_t count) {
        std::string quote = key.substr(key.find('\0') + 1);
        if (str::cutUtf8(quote, kRepeatQuote)) quote += "...";
        return quote + " [repeated " + std::to_string(count) + " more time" + (count == 1 ? "" : "s") + "]";
    }
    // Counts whose time has come (all of them when `all`) go to `out`; lines quiet for kRepeatMs
    // are forgotten, so they are written in full when they come again.
    void due(int64_t now, bool all, std::vector<std::string>& out) {
        if (!all && now < nextDue) return;
        nextDue = std::numeric_limits<int64_t>::max();
        std::vector<std::pair<uint64_t, std::string>> counts;
        for (auto it = lines.begin(); it != lines.end();) {
            Entry& e = it->second;
            if (all || now - e.shownAt >= kRepeatMs) {
                if (e.count > 0) counts.emplace_back(e.first, countLine(it->first, e.count));
                if (e.count == 0 || all) {
                    it = lines.erase(it);
                    continue;
                }
                e.shownAt = now;
                e.count = 0;
            }
            nextDue = std::min(nextDue, e.shownAt + kRepeatMs);
            ++it;
        }
        std::sort(counts.begin(), counts.end());
        for (auto& c : counts) out.push_back(std::move(c.second));
    }
    // Whether the line is to be written (new), or counted; a full table gives up its oldest line.
    bool take(std::string key, int64_t now, std::vector<std::string>& out) {
        if (auto it = lines.find(key); it != lines.end()) {
            ++it->second.count;
            return false;
        }
        if (lines.size() >= kRepeatLines) {
            auto oldest = lines.begin();
            for (auto it = lines.begin(); it != lines.end(); ++it)
                if (it->second.shownAt < oldest->second.shownAt) oldest = it;
            if (oldest->second.count > 0) out.push_back(countLine(oldest->first, oldest->second.count));
            lines.erase(oldest);
        }
        lines.emplace(std::move(key), Entry{now, 0, taken++});
        nextDue = std::min(nextDue, now + kRepeatMs);
        return true;
    }
};

Repeats& repeats() {
    static Repeats r;
    return r;
}

// The text cut to kQuoteBytes between `open` and `close`, the length of a cut one after them.
std::string cutBetween(std::string_view text, std::string_view open, std::string_view close) {
    std::string out(open);
    out.append(text.substr(0, std::min(text.size(), kQuoteBytes + 1)));
    const bool cut = str::cutUtf8(out, open.size() + kQuoteBytes);
    out += cut ? "..." : "";
    out.append(close);
    if (cut) out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// Writes a line as it is (escaped already) and its newline.
void putLine(std::FILE* to, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
}

void emit(const std::vector<std::string>& out) {
    const TraceSink s = sink();
    for (const std::string& l : out) {
        if (s) s(l);
        else putLine(stdout, l);
    }
    if (!s && !out.empty()) std::fflush(stdout);
}
}  // namespace

std::string traceQuote(std::string_view text) { return cutBetween(text, "\"", "\""); }

std::string traceCut(std::string_view text) { return cutBetween(text, {}, {}); }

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

bool trace(std::string_view file, int line, std::string_view text, std::string_view source) {
    // The line's own end is the newline written after it.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::string l = str::escapeControls(traceLine(file, line, text));
    std::string key;
    key.reserve(source.size() + 1 + l.size());
    key.append(source);
    key += '\0';
    key += l;
    std::vector<std::string> out;
    std::lock_guard lock(traceLock());
    const int64_t now = traceNow();
    Repeats& r = repeats();
    r.due(now, false, out);
    const bool written = r.take(std::move(key), now, out);
    if (written) out.push_back(std::move(l));
    // The table is settled before any output: a sink that traces finds it whole.
    emit(out);
    return written;
}

void flushTraceRepeats(bool all) {
    std::vector<std::string> out;
    std::lock_guard lock(traceLock());
    repeats().due(traceNow(), all, out);
    emit(out);
}

void writeLogLine(std::FILE* to, std::string_view line) {
    putLine(to, str::escapeControls(line));
    std::fflush(to);
}

TraceSink setTraceSink(TraceSink s) {
    std::lock_guard lock(traceLock());
    std::vector<std::string> out;
    repeats().due(traceNow(), true, out);
    emit(out);
    TraceSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

TraceClock setTraceClock(TraceClock c) {
    std::lock_guard lock(traceLock());
    TraceClock old = std::move(clock());
    clock() = std::move(c);
    return old;
}

}  // namespace rt
