// The log as a mod meets it: repeats of one line are counted on a clock the test drives, and
// control characters in a line are written escaped.
#include "runtime/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A sink and a driven clock for one case; the old ones are back when it ends.
struct TraceRun {
    int64_t now = 0;
    std::vector<std::string> lines;
    rt::TraceSink oldSink;
    rt::TraceClock oldClock;

    TraceRun() {
        oldClock = rt::setTraceClock([this] { return now; });
        oldSink = rt::setTraceSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~TraceRun() {
        rt::setTraceSink(std::move(oldSink));
        rt::setTraceClock(std::move(oldClock));
    }
    void line(const std::string& text, int times = 1, const std::string& source = {}) {
        for (int i = 0; i < times; ++i) rt::trace("Mod.cpp", 1, text, source);
    }
    // Frames of 16 ms, the game's flush at the end of each.
    void frames(int n, const std::function<void()>& each) {
        for (int i = 0; i < n; ++i) {
            each();
            now += 16;
            rt::flushTraceRepeats();
        }
    }
};

// A number in letters ("b", "ba", ...): lines that differ in it differ in more than a number.
std::string letters(std::size_t n) {
    std::string out;
    do {
        out.insert(out.begin(), char('a' + n % 26));
        n /= 26;
    } while (n > 0);
    return out;
}

std::string repeated(const std::string& text, int times) {
    return "Mod.cpp:1: " + text + " [repeated " + std::to_string(times) + " more time" + (times == 1 ? "" : "s") + "]";
}

TEST(TraceRepeats, ALineComesOnceThenACountOfItsRepeatsAtMostOnceASecond) {
    struct Case {
        const char* name;
        std::function<void(TraceRun&)> run;
        std::vector<std::string> expected;
    };
    const std::string refused = "Script mods/scripts/a.lua: ClientPrefs.framerate takes 60 to 240; 1e9 is not written";
    const Case cases[] = {
        {"2000 times in one frame, then quiet",
         [&](TraceRun& t) { t.frames(120, [&, first = true]() mutable {
              if (first) t.line(refused, 2000);
              first = false;
          }); },
         {"Mod.cpp:1: " + refused, repeated(refused, 1999)}},
        {"2000 times a frame for three seconds: a count each second",
         [&](TraceRun& t) { t.frames(3 * 60 + 2, [&] { t.line(refused, 2000); }); },
         {"Mod.cpp:1: " + refused, repeated(refused, 63 * 2000 - 1), repeated(refused, 63 * 2000), repeated(refused, 56 * 2000)}},
        {"two sources interleaved are counted apart",
         [&](TraceRun& t) { t.frames(70, [&] {
              for (int i = 0; i < 50; ++i) {
                  t.line("hello", 1, "mods/scripts/a.lua");
                  t.line("hello", 1, "mods/scripts/b.lua");
                  t.line("Script mods/scripts/b.lua: bad value");
              }
          }); },
         {"Mod.cpp:1: hello", "Mod.cpp:1: hello", "Mod.cpp:1: Script mods/scripts/b.lua: bad value",
          repeated("hello", 63 * 50 - 1), repeated("hello", 63 * 50 - 1), repeated("Script mods/scripts/b.lua: bad value", 63 * 50 - 1),
          repeated("hello", 7 * 50), repeated("hello", 7 * 50), repeated("Script mods/scripts/b.lua: bad value", 7 * 50)}},
        {"a distinct line after a flood comes at once",
         [&](TraceRun& t) {
             t.line(refused, 5000);
             t.line("Script mods/scripts/a.lua: hook \"onUpdate\" failed: boom");
         },
         {"Mod.cpp:1: " + refused, "Mod.cpp:1: Script mods/scripts/a.lua: hook \"onUpdate\" failed: boom",
          repeated(refused, 4999)}},
        {"a line quiet for a second is written whole again",
         [&](TraceRun& t) {
             t.line("once");
             t.now += 1000;
             t.line("once");
             t.line("once");
         },
         {"Mod.cpp:1: once", "Mod.cpp:1: once", repeated("once", 1)}},
        {"more distinct lines than are counted at once: each is written",
         [&](TraceRun& t) {
             for (int i = 0; i < int(rt::kRepeatLines) * 3; ++i) t.line("line " + letters(i % (rt::kRepeatLines + 1)));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        {
            TraceRun t;
            c.run(t);
            lines = t.lines;
            // The counts still open when the output changes go to it.
            rt::setTraceSink(rt::setTraceSink({}));
            lines = t.lines;
        }
        if (c.expected.empty()) {
            // Every distinct line at least once, and every line either written or counted.
            for (std::size_t i = 0; i <= rt::kRepeatLines; ++i) {
                const std::string l = "Mod.cpp:1: line " + letters(i);
                EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << l;
            }
            std::size_t total = 0;
            for (const std::string& l : lines) {
                const auto at = l.find(" [repeated ");
                total += at == std::string::npos ? 1 : std::stoul(l.substr(at + 11));
            }
            EXPECT_EQ(total, rt::kRepeatLines * 3);
            continue;
        }
        EXPECT_EQ(lines, c.expected);
    }
}

// A count quotes the start of a long line only, so counting a long line costs the log little.
TEST(TraceRepeats, ACountQuotesTheStartOfALongLine) {
    TraceRun t;
    const std::string text(20000, 'x');
    t.line(text, 3);
    t.now += rt::kRepeatMs;
    rt::flushTraceRepeats();
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_EQ(t.lines[0], "Mod.cpp:1: " + text);
    EXPECT_EQ(t.lines[1], ("Mod.cpp:1: " + text).substr(0, rt::kRepeatQuote) + "... [repeated 2 more times]");
}

// A mod's text reaches the log and the terminal with what a terminal would act on escaped.
TEST(TraceEscapes, ControlCharactersAreWrittenAsVisibleEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"\x1b[2J\x1b[H week", "\\x1b[2J\\x1b[H week"},
        {"two\nlines\r\nin one", "two\\nlines\\r\\nin one"},
        {"breaks at the end are left off\r\n\n", "breaks at the end are left off"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"bell\a back\b vt\v ff\f \x1f", "bell\\x07 back\\x08 vt\\x0b ff\\x0c \\x1f"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b" "2J next\xc2\x85line \xc2\x80", "c1 \\u009b2J next\\u0085line \\u0080"},
        {"raw csi \x9b" "2J, cut \xe2\x82, bad \xff", "raw csi \\x9b2J, cut \\xe2\\x82, bad \\xff"},
        // Marks that reorder what a reader sees: an override, embeddings, isolates, the marks
        // (the Arabic letter mark too), and the line and paragraph separators a viewer breaks at.
        {"file \u202egnp.exe\u202c \u202a\u202b\u202d \u2066\u2067\u2068\u2069 \u200e\u200f \u061c",
         "file \\u202egnp.exe\\u202c \\u202a\\u202b\\u202d \\u2066\\u2067\\u2068\\u2069 \\u200e\\u200f \\u061c"},
        {"mod\u2028name\u2029 next", "mod\\u2028name\\u2029 next"},
        // Their neighbours are text: a zero-width joiner, a word joiner, an Arabic semicolon, a
        // hyphenation point, a narrow space.
        {"\u200d \u2060 \u206a \u061b \u2027 \u202f", "\u200d \u2060 \u206a \u061b \u2027 \u202f"},
        {"kept\tas it is: caf\xc3\xa9 \xc2\xa0 \xe2\x80\xa6 \xf0\x9f\x8e\xb5", "kept\tas it is: caf\xc3\xa9 \xc2\xa0 \xe2\x80\xa6 \xf0\x9f\x8e\xb5"},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(shown);
        TraceRun t;
        rt::trace("Week.cpp", 3, text);
        ASSERT_EQ(t.lines.size(), 1u);
        EXPECT_EQ(t.lines[0], "Week.cpp:3: " + shown);
    }
    testing::internal::CaptureStdout();
    rt::trace("Week.cpp", 4, "\x1b[2J\nnext");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Week.cpp:4: \\x1b[2J\\nnext\n") << "one line on the terminal";
}

// A mod's text quoted in a line: in quotes, whole when short, else a line's worth (never half a
// character) with its length after the quotes, so a name of megabytes costs the log a line and
// the quotes show where the text ends. traceCut is the same without the quotes.
TEST(TraceQuote, ALongTextIsCutToALinesWorthWithItsLengthAfterTheQuotes) {
    const std::string huge(1 << 20, 'n');
    const std::string wide = std::string(rt::kQuoteBytes - 1, 'a') + "\xc3\xa9" + "tail";
    const std::string one = std::string(rt::kQuoteBytes, 'x');
    struct Case {
        std::string text, quoted, cut;
    };
    const Case cases[] = {
        {"", "\"\"", ""},
        {"short name", "\"short name\"", "short name"},
        {one, "\"" + one + "\"", one},
        {one + "y", "\"" + one + "...\" (201 bytes)", one + "... (201 bytes)"},
        {huge, "\"" + std::string(rt::kQuoteBytes, 'n') + "...\" (1048576 bytes)", std::string(rt::kQuoteBytes, 'n') + "... (1048576 bytes)"},
        {wide, "\"" + std::string(rt::kQuoteBytes - 1, 'a') + "...\" (" + std::to_string(wide.size()) + " bytes)",
         std::string(rt::kQuoteBytes - 1, 'a') + "... (" + std::to_string(wide.size()) + " bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(rt::traceQuote(c.text), c.quoted);
        EXPECT_EQ(rt::traceCut(c.text), c.cut);
    }
    // A value of a file: only a string is quoted, so the number 0 and the text "0" read apart.
    EXPECT_EQ(rt::traceValue(rt::Dynamic("0")), "\"0\"");
    EXPECT_EQ(rt::traceValue(rt::Dynamic(0.0)), "0");
    EXPECT_EQ(rt::traceValue(rt::Dynamic(true)), "true");
    EXPECT_EQ(rt::traceValue(rt::Dynamic(huge)), "\"" + std::string(rt::kQuoteBytes, 'n') + "...\" (1048576 bytes)");
}

// Lines of one place that differ only in their numbers: a few are each written, a flood of them
// costs the log its first kNumberVariants and then a line a second, whatever its values.
std::string folded(const std::string& last, uint64_t count) {
    return last + " [" + std::to_string(count) + " more with other numbers; this is the last]";
}

TEST(TraceNumbers, AFloodOfLinesThatDifferInTheirNumbersCostsALineASecond) {
    // 2000 refusals a frame, each with a fresh number, for three seconds.
    TraceRun t;
    const auto refusal = [](int n) {
        const std::string digits = std::to_string(n);
        return "The event \"Add Camera Zoom\" value 1 \"9.0" + digits + "\" is refused: it would leave the zoom at 10.0" + digits;
    };
    int n = 0;
    t.frames(3 * 60, [&] {
        for (int i = 0; i < 2000; ++i) t.line(refusal(n++), 1, "mods/scripts/zoom.lua");
    });
    rt::setTraceSink(rt::setTraceSink({}));
    std::size_t bytes = 0;
    for (const std::string& l : t.lines) bytes += l.size() + 1;
    ASSERT_GE(t.lines.size(), rt::kNumberVariants + 1);
    for (std::size_t i = 0; i < rt::kNumberVariants; ++i) EXPECT_EQ(t.lines[i], "Mod.cpp:1: " + refusal(int(i))) << "the first whole";
    EXPECT_LE(t.lines.size(), rt::kNumberVariants + 4) << "then a line a second";
    EXPECT_LE(bytes, (rt::kNumberVariants + 4) * 200);
    uint64_t counted = rt::kNumberVariants;
    for (std::size_t i = rt::kNumberVariants; i < t.lines.size(); ++i) {
        const auto at = t.lines[i].rfind(" [");
        ASSERT_NE(at, std::string::npos) << t.lines[i];
        const uint64_t count = std::stoull(t.lines[i].substr(at + 2));
        counted += count;
        EXPECT_EQ(t.lines[i].substr(0, at), "Mod.cpp:1: " + refusal(int(counted) - 1)) << "the last folded, whole";
        EXPECT_EQ(t.lines[i], folded(t.lines[i].substr(0, at), count));
    }
    EXPECT_EQ(counted, 3u * 60 * 2000) << "every line written or counted";
}

TEST(TraceNumbers, AFewLinesOfOnePlaceAreEachWrittenAndRepeatsStillFold) {
    const std::string value = "Script mods/scripts/a.lua: zoom is ";
    struct Case {
        const char* name;
        std::function<void(TraceRun&)> run;
        std::vector<std::string> expected;
    };
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) ten.push_back("Mod.cpp:1: events[" + std::to_string(i) + "] has no usable time");
    std::vector<std::string> printed;
    for (int i = 0; i < 5 * 8; ++i) printed.push_back("Mod.cpp:1: " + value + std::to_string(i * 0.25));
    std::vector<std::string> eleven = ten;
    eleven.push_back(folded("Mod.cpp:1: events[11] has no usable time", 2));
    const Case cases[] = {
        {"ten at once, as a chart names its unusable events",
         [](TraceRun& t) {
             for (int i = 0; i < 10; ++i) t.line("events[" + std::to_string(i) + "] has no usable time");
         },
         ten},
        {"a value printed five times a second for eight seconds",
         [&](TraceRun& t) {
             for (int i = 0; i < 5 * 8; ++i) {
                 t.line(value + std::to_string(i * 0.25), 1, "mods/scripts/a.lua");
                 t.now += 200;
                 rt::flushTraceRepeats();
             }
         },
         printed},
        {"past ten within the window the rest are counted, with the last",
         [](TraceRun& t) {
             for (int i = 0; i < 12; ++i) t.line("events[" + std::to_string(i) + "] has no usable time");
             t.now += rt::kRepeatMs;
             rt::flushTraceRepeats();
         },
         eleven},
        {"other places, sources and words are apart",
         [](TraceRun& t) {
             for (int i = 0; i < 10; ++i) {
                 t.line("a " + std::to_string(i), 1, "one.lua");
                 t.line("a " + std::to_string(i), 1, "two.lua");
                 rt::trace("Mod.cpp", 2, "a " + std::to_string(i));
                 t.line("b " + std::to_string(i), 1, "one.lua");
             }
         },
         {}},
        {"identical repeats still fold as repeats",
         [](TraceRun& t) {
             t.line("zoom 1.5", 2000);
             t.line("zoom 2.5", 3);
             t.now += rt::kRepeatMs;
             rt::flushTraceRepeats();
         },
         {"Mod.cpp:1: zoom 1.5", "Mod.cpp:1: zoom 2.5", repeated("zoom 1.5", 1999), repeated("zoom 2.5", 2)}},
        {"a flood that stops is forgotten: its next lines are written again",
         [](TraceRun& t) {
             for (int i = 0; i < 11; ++i) t.line("n " + std::to_string(i));
             t.now += rt::kRepeatMs;
             rt::flushTraceRepeats();
             t.now += rt::kRepeatMs;
             rt::flushTraceRepeats();
             t.line("n 100");
         },
         {"Mod.cpp:1: n 0", "Mod.cpp:1: n 1", "Mod.cpp:1: n 2", "Mod.cpp:1: n 3", "Mod.cpp:1: n 4", "Mod.cpp:1: n 5",
          "Mod.cpp:1: n 6", "Mod.cpp:1: n 7", "Mod.cpp:1: n 8", "Mod.cpp:1: n 9", folded("Mod.cpp:1: n 10", 1),
          "Mod.cpp:1: n 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceRun t;
        c.run(t);
        if (c.expected.empty()) {
            EXPECT_EQ(t.lines.size(), 4u * 10) << "each written";
            continue;
        }
        EXPECT_EQ(t.lines, c.expected);
    }
}

}  // namespace
