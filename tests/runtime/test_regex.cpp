/*
 * Checks the regex wrapper by building a pattern with flags, running it over a text and comparing
 * the outcome. A match leaves its groups and position in the object, so the accessor calls that
 * follow read what the last match stored. Positions count characters although the texts are UTF-8
 * bytes. Tables cover the matching flags, split and replace; single cases cover stored state,
 * errors and copying.
 */
#include "runtime/Regex.h"

#include <gtest/gtest.h>

namespace {

using rt::Regex;
using V = std::vector<std::string>;

TEST(Regex, FlagsChangeMatching) {
    struct Case { const char* pattern; const char* flags; const char* text; bool hit; };
    const Case cases[] = {
        {"abc", "", "xABCx", false}, {"abc", "i", "xABCx", true},
        {"^b$", "", "a\nb\nc", false}, {"^b$", "m", "a\nb\nc", true},
        {"a.b", "", "a\nb", false}, {"a.b", "s", "a\nb", true},
        {"a b", "x", "ab", true}, {"\\w", "", "\xC3\xA9", false},  // \w stays ASCII
        {"^.$", "u", "\xC3\xA9", true},                               // one character
        {"\xC3\xA9", "i", "\xC3\x89", true},                          // é matches É
    };
    for (const auto& c : cases) {
        Regex r(c.pattern, c.flags);
        EXPECT_EQ(r.match(c.text), c.hit) << c.pattern << " /" << c.flags << " on " << c.text;
    }
}

TEST(Regex, GroupsAndPositions) {
    Regex r("(\\d+)(x)?(y)");
    ASSERT_TRUE(r.match("h\xC3\xA9 12y tail"));
    EXPECT_EQ(r.groupCount(), 3);
    EXPECT_EQ(r.matched(0), "12y");
    EXPECT_EQ(r.matched(1), "12");
    EXPECT_EQ(r.matched(2), std::nullopt);  // took no part
    EXPECT_EQ(r.matched(3), "y");
    EXPECT_EQ(r.matchedPos().pos, 3);       // characters, not bytes
    EXPECT_EQ(r.matchedPos().len, 3);
    EXPECT_EQ(r.matchedLeft(), "h\xC3\xA9 ");
    EXPECT_EQ(r.matchedRight(), " tail");
    // A group that exists but took no part gives nullopt; an index outside 0 to 3 is an error.
    EXPECT_THROW(r.matched(4), rt::RegexError);
    EXPECT_THROW(r.matched(-1), rt::RegexError);
    // The failed match also discards the earlier result, so even group 0 now throws.
    EXPECT_FALSE(r.match("none"));
    EXPECT_THROW(r.matched(0), rt::RegexError);
    EXPECT_THROW(r.matchedPos(), rt::RegexError);
}

TEST(Regex, EmptyGroupIsNotAbsent) {
    Regex r("a(b*)c");
    ASSERT_TRUE(r.match("ac"));
    EXPECT_EQ(r.matched(1), "");
}

TEST(Regex, MatchSub) {
    Regex r("\\d");
    ASSERT_TRUE(r.matchSub("1a2b3", 1));
    EXPECT_EQ(r.matched(0), "2");
    EXPECT_EQ(r.matchedPos().pos, 2);
    // The third argument limits the window: one character from position 3 is just b, so the 3
    // behind it is not seen.
    EXPECT_FALSE(r.matchSub("1a2b3", 3, 1));
    ASSERT_TRUE(r.matchSub("\xC3\xA9\xC3\xA9" "7", 2, 1));
    EXPECT_EQ(r.matchedPos().pos, 2);
    EXPECT_FALSE(r.matchSub("12", 5));
}

TEST(Regex, Split) {
    struct Case { const char* pattern; const char* flags; const char* text; V out; };
    // Without g only the first match cuts. An empty match cuts neither at the ends of the text nor
    // right where the last cut ended: x* on axbc cuts at the x and again between b and c.
    const Case cases[] = {
        {"[ \\t]*((\\r\\n)|\\r|\\n)[ \\t]*", "g", "1,2 \r\n 3\r4\n\n5", {"1,2", "3", "4", "", "5"}},
        {",", "", "a,b,c", {"a", "b,c"}},
        {",", "g", "a,b,c", {"a", "b", "c"}},
        {",", "g", ",a,", {"", "a", ""}},
        {"", "g", "abc", {"a", "b", "c"}},
        {"x*", "g", "axbc", {"a", "b", "c"}},
        {"z", "g", "abc", {"abc"}},
        {",", "g", "", {""}},
    };
    for (const auto& c : cases) {
        Regex r(c.pattern, c.flags);
        EXPECT_EQ(r.split(c.text), c.out) << c.pattern << " on " << c.text;
    }
}

TEST(Regex, Replace) {
    struct Case { const char* pattern; const char* flags; const char* text; const char* by; const char* out; };
    // Unlike split, replace also uses empty matches at both ends: x* matches abc at 0, 1, 2 and 3,
    // which gives four dashes.
    const Case cases[] = {
        {"(\\w+)@(\\w+)", "", "me@host you@there", "$2 at $1", "host at me you@there"},
        {"(\\w+)@(\\w+)", "g", "me@host you@there", "$2.$1", "host.me there.you"},
        {"o", "g", "foo", "$$", "f$$"},
        {"o", "", "foo", "0", "f0o"},
        {"(a)|b", "g", "ab", "[$1]", "[a][]"},   // unmatched group inserts nothing
        {"a", "g", "aa", "$9$x$", "$x$$x$"},     // no group 9, lone $ kept
        {"x*", "g", "abc", "-", "-a-b-c-"},
        {"", "g", "\xC3\xA9\xC3\xA9", "|", "|\xC3\xA9|\xC3\xA9|"},  // never splits a character
        {"^", "gm", "a\nb", ">", ">a\n>b"},
        {"[^a-z]", "g", "Hello, World!", "", "elloorld"},
    };
    for (const auto& c : cases) {
        Regex r(c.pattern, c.flags);
        EXPECT_EQ(r.replace(c.text, c.by), c.out) << c.pattern << " on " << c.text;
    }
}

TEST(Regex, MapSeesEachMatch) {
    Regex r("(\\d+)", "g");
    std::string out = r.map("a1b22c333", [](Regex& m) {
        return "<" + std::to_string(m.matched(1)->size()) + "@" + std::to_string(m.matchedPos().pos) + ">";
    });
    EXPECT_EQ(out, "a<1@1>b<2@3>c<3@6>");
    Regex once("\\d");
    EXPECT_EQ(once.map("1 2", [](Regex&) { return std::string("#"); }), "# 2");
    // A callback that reuses the same object does not derail the walk.
    EXPECT_EQ(r.map("1 2", [](Regex& m) {
        // The group must be copied before the inner match overwrites it. The walk must also keep
        // its own place: resuming from the object's last match, a 9 at position 3, would miss the
        // 2.
        std::string g = *m.matched(1);
        m.match("zzz9");
        return g + g;
    }), "11 22");
}

TEST(Regex, BadPatternNamesThePattern) {
    for (const char* bad : {"(abc", "[a-", "a{2,1}", "\\", "\xFF"}) {
        try {
            Regex r(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const rt::RegexError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(Regex, HostileInputDoesNotHangOrCrash) {
    Regex r("(a+)+$");
    std::string text(40, 'a');
    text += 'b';
    // Each further a doubles the ways to divide the run between the two pluses, and the final b
    // makes them all fail. Giving up is an error, not a false result.
    EXPECT_THROW(r.match(text), rt::RegexError);
    Regex any(".", "g");
    EXPECT_EQ(any.replace("a\xFF\xC3" "b", "-"), "-\xFF\xC3-");  // invalid bytes are skipped, not matched
}

TEST(Regex, PatternsTheGameUses) {
    Regex host("^(?:[a-z][a-z0-9+\\-.]*://)?(?:[a-z0-9\\-._~%!$&'()*+,;=]+@)?([a-z0-9\\-._~%]{3,}|\\[[a-f0-9:.]+\\])?(?::[0-9]+)?",
               "i");
    ASSERT_TRUE(host.match("HTTPS://user@Www.Example.com:8080/path"));
    EXPECT_EQ(host.matched(1), "Www.Example.com");
    // Three or four pairs mean 6 or 8 digits, so the 5 digits of #ff00A fail.
    Regex color("^(0x|#)(([A-F0-9]{2}){3,4})$", "i");
    ASSERT_TRUE(color.match("#ff00AA"));
    EXPECT_EQ(color.matched(2), "ff00AA");
    EXPECT_FALSE(color.match("#ff00A"));
    // Each part is optional, so this pattern can match empty text; the length of 5 is what shows
    // that sign, digits and fraction were taken.
    Regex num("-?([0-9]+)?(\\.)?([0-9]*)?");
    ASSERT_TRUE(num.match("-12.5"));
    EXPECT_EQ(num.matchedPos().len, 5);
}

TEST(Regex, CopiesAreIndependent) {
    Regex a("b");
    ASSERT_TRUE(a.match("abc"));
    Regex b = a;
    // The copy carries the stored match along; its own failed match must leave the original's
    // result alone.
    EXPECT_EQ(b.matched(0), "b");
    EXPECT_FALSE(b.match("xyz"));
    EXPECT_EQ(a.matched(0), "b");
    EXPECT_EQ(Regex::escape("a.b*c"), "a\\.b\\*c");
    EXPECT_TRUE(Regex(Regex::escape("1+1=(2)")).match("so 1+1=(2)"));
}

}  // namespace
