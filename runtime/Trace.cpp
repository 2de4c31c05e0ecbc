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

// The text with each number in it (a sign, digits, a fraction, an exponent) as '#': lines of one
// place that differ only in their numbers have one shape. Empty when the text has no digit.
std::string numbersOut(std::string_view text) {
    const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    const auto digits = [&](std::size_t& i) {
        while (digit(i)) ++i;
    };
    std::string shape;
    shape.reserve(text.size());
    bool any = false;
    for (std::size_t i = 0; i < text.size();) {
        if (!digit(i) && !((text[i] == '-' || text[i] == '+') && digit(i + 1))) {
            shape += text[i++];
            continue;
        }
        any = true;
        ++i;
        digits(i);
        if (i < text.size() && text[i] == '.' && digit(i + 1)) digits(++i);
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            std::size_t e = i + 1;
            if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
            if (digit(e)) digits(i = e);
        }
        shape += '#';
    }
    if (!any) shape.clear();
    return shape;
}

// The lines shown within the last kRepeatMs, keyed by source, a zero byte and the line, with the
// repeats of each since it (or its count) was last written; and the places whose lines differ
// only in their numbers, keyed by source, a zero byte and the line's shape, with how many such
// lines were written and how many folded since.
struct Repeats {
    struct Entry {
        int64_t shownAt;
        uint64_t count;
        uint64_t first;  // counts come out in the order their lines first did
    };
    struct Variants {
        int64_t shownAt;
        uint64_t count;  // folded since the count was last written
        uint64_t first;
        std::size_t written = 0;
        std::string last;  // the last line folded, written in full with the count
    };
    std::unordered_map<std::string, Entry> lines;
    std::unordered_map<std::string, Variants> shapes;
    int64_t nextDue = std::numeric_limits<int64_t>::max();
    uint64_t taken = 0;

    static std::string countLine(const std::string& key, const Entry& e) {
        std::string quote = key.substr(key.find('\0') + 1);
        if (str::cutUtf8(quote, kRepeatQuote)) quote += "...";
        return quote + " [repeated " + std::to_string(e.count) + " more time" + (e.count == 1 ? "" : "s") + "]";
    }
    static std::string countLine(const std::string&, const Variants& v) {
        return v.last + " [" + std::to_string(v.count) + " more with other numbers; this is the last]";
    }
    // Counts whose time has come (all of them when `all`) go to `counts`; entries quiet for
    // kRepeatMs are forgotten, so their lines are written in full when they come again.
    template <class Map>
    void due(Map& map, int64_t now, bool all, std::vector<std::pair<uint64_t, std::string>>& counts) {
        for (auto it = map.begin(); it != map.end();) {
            auto& e = it->second;
            if (all || now - e.shownAt >= kRepeatMs) {
                if (e.count > 0) counts.emplace_back(e.first, countLine(it->first, e));
                if (e.count == 0 || all) {
                    it = map.erase(it);
                    continue;
                }
                e.shownAt = now;
                e.count = 0;
            }
            nextDue = std::min(nextDue, e.shownAt + kRepeatMs);
            ++it;
        }
    }
    void due(int64_t now, bool all, std::vector<std::string>& out) {
        if (!all && now < nextDue) return;
        nextDue = std::numeric_limits<int64_t>::max();
        std::vector<std::pair<uint64_t, std::string>> counts;
        due(lines, now, all, counts);
        due(shapes, now, all, counts);
        std::sort(counts.begin(), counts.end());
        for (auto& c : counts) out.push_back(std::move(c.second));
    }
    // Makes room for one more entry: a full table gives up its oldest, with its count.
    template <class Map>
    void makeRoom(Map& map, std::vector<std::string>& out) {
        if (map.size() < kRepeatLines) return;
        auto oldest = map.begin();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->second.shownAt < oldest->second.shownAt) oldest = it;
        if (oldest->second.count > 0) out.push_back(countLine(oldest->first, oldest->second));
        map.erase(oldest);
    }
    // Whether the line is to be written (new), or counted: as a repeat, or as one more of its
    // place's lines that differ in their numbers once kNumberVariants of those were written.
    bool take(std::string key, std::string shape, const std::string& line, int64_t now, std::vector<std::string>& out) {
        if (auto it = lines.find(key); it != lines.end()) {
            ++it->second.count;
            return false;
        }
        if (!shape.empty()) {
            auto it = shapes.find(shape);
            if (it != shapes.end() && it->second.written >= kNumberVariants) {
                ++it->second.count;
                it->second.last.assign(line);
                return false;
            }
            if (it == shapes.end()) {
                makeRoom(shapes, out);
                it = shapes.emplace(std::move(shape), Variants{now, 0, taken++}).first;
            }
            ++it->second.written;
        }
        makeRoom(lines, out);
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

std::string traceValue(const Dynamic& value) {
    const std::string text = value.toString();
    return value.isString() ? traceQuote(text) : traceCut(text);
}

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
    const std::string place = str::escapeControls(traceLine(file, line, {}));
    std::string l = place + str::escapeControls(text);
    std::string key;
    key.reserve(source.size() + 1 + l.size());
    key.append(source);
    key += '\0';
    std::string shape = numbersOut(std::string_view(l).substr(place.size()));
    if (!shape.empty()) shape.insert(0, key + place);
    key += l;
    std::vector<std::string> out;
    std::lock_guard lock(traceLock());
    const int64_t now = traceNow();
    Repeats& r = repeats();
    r.due(now, false, out);
    const bool written = r.take(std::move(key), std::move(shape), l, now, out);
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
