// String helpers: display formats, debug text, class names, web addresses, tile data and the small
// string operations.
#include "engine/util/LabelValuePair.h"
#include "engine/util/PxSave.h"
#include "engine/util/PxSaveStatus.h"
#include "engine/util/PxStringUtil.h"
#include "platform/display/BitmapData.h"
#include "runtime/Containers.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using S = PxStringUtil;

TEST(PxStringUtil, TimeAndTicks) {
    struct Case {
        double seconds;
        bool hundredths;
        const char* text;
    };
    // Fractions are cut, not rounded: 59.999 stays 0:59.99 instead of turning into 1:00.00.
    // Minutes do not roll over into hours, so 3600 gives 60:00. For 65.256 the parts are 1 minute,
    // 05 seconds and 25 hundredths.
    const Case cases[] = {
        {0, false, "0:00"},      {65, false, "1:05"},        {59.999, true, "0:59.99"}, {3600, false, "60:00"},
        {65.256, true, "1:05.25"}, {600.25, true, "10:00.25"}, {9.5, false, "0:09"},     {61.5, true, "1:01.50"},
    };
    for (const auto& c : cases) EXPECT_EQ(S::formatTime(c.seconds, c.hundredths), c.text) << c.seconds;
    EXPECT_EQ(S::formatTicks(2000, 500), "1.5s");
    // The order of the two ticks does not matter, because the result is the distance between them
    // in milliseconds, shown as seconds.
    EXPECT_EQ(S::formatTicks(500, 2000), "1.5s");
    EXPECT_EQ(S::formatTicks(7, 7), "0s");
    // The lowest int32 is written as a subtraction because 2147483648 alone does not fit an int.
    // The distance is 4294967295, which needs more than 32 signed bits.
    EXPECT_EQ(S::formatTicks(-2147483647 - 1, 2147483647), "4294967.295s");  // no overflow
}

TEST(PxStringUtil, Money) {
    struct Case {
        double amount;
        bool decimals, english;
        const char* text;
    };
    // Decimals are cut here too: 2.999 gives 2.99. The sign has to survive a whole part of zero,
    // as in -0.50. With english off, the comma and the point swap roles, so 1234.5 becomes
    // 1.234,50.
    const Case cases[] = {
        {1234567.891, true, true, "1,234,567.89"}, {1234567.891, true, false, "1.234.567,89"},
        {1002, false, true, "1,002"},             {-5, true, true, "-5.00"},
        {0.5, true, true, "0.50"},                {0, false, true, "0"},
        {100000, false, true, "100,000"},         {0, true, true, "0.00"},
        {-0.5, true, true, "-0.50"},              {1234.5, true, false, "1.234,50"},
        {2.999, true, true, "2.99"},              {1000000, false, true, "1,000,000"},
    };
    for (const auto& c : cases) EXPECT_EQ(S::formatMoney(c.amount, c.decimals, c.english), c.text) << c.amount;
    // Splitting off groups of three by repeated division would not reach zero for infinity, so a
    // result of any kind shows that the call returns.
    EXPECT_FALSE(S::formatMoney(INFINITY).empty());  // ends, whatever it prints
}

TEST(PxStringUtil, Bytes) {
    struct Case {
        double bytes;
        int32_t precision;
        const char* text;
    };
    // Units step by 1024, and trailing zeros are dropped, so 1536 / 1024 gives 1.5kB and 1024
    // gives 1kB. 1500000 / 1048576 is about 1.43, or 1.4 at precision 1. PB is the last unit: 2^60
    // / 2^50 stays 1024PB.
    const Case cases[] = {
        {500, 2, "500Bytes"},     {1023, 2, "1023Bytes"}, {1024, 2, "1kB"},
        {1536, 2, "1.5kB"},       {1048576, 2, "1MB"},    {1500000, 1, "1.4MB"},
        {std::ldexp(1.0, 60), 2, "1024PB"}, {0, 2, "0Bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(S::formatBytes(c.bytes, c.precision), c.text) << c.bytes;
}

TEST(PxStringUtil, ListsAndMaps) {
    // A null array and an empty one both give empty text, but a null element inside an array is
    // printed as "null".
    EXPECT_EQ(S::formatArray(nullptr), "");
    EXPECT_EQ(S::formatArray(rt::makeArray()), "");
    EXPECT_EQ(S::formatArray(rt::makeArray({1, "a", rt::Dynamic()})), "1, a, null");
    EXPECT_EQ(S::formatArray(rt::makeArray({1.5, 5.0, true})), "1.5, 5, true");
    EXPECT_EQ(S::formatStringMap(std::map<std::string, int>{}), "");
    EXPECT_EQ(S::formatStringMap(std::map<std::string, int>{{"a", 1}, {"b", 2}}), "a, b");
    // The record keeps z before y as they were added, whereas the std::map above sorts its keys.
    rt::RecordData record{{"z", 1}, {"y", 2}};
    EXPECT_EQ(S::formatStringMap(record), "z, y");  // the map's own order
}

TEST(PxStringUtil, DebugStringReturnsPairsToThePool) {
    // The pool is shared by the whole process, so it is emptied first to make the lengths below
    // exact.
    LabelValuePair::_pool().clear();
    // Numbers are rounded to debugPrecision places, so 1.23456 becomes 1.235. This differs from
    // the time and money formats, which cut.
    EXPECT_EQ(S::getDebugString({LabelValuePair::weak("x", 5), LabelValuePair::weak("y", 1.23456)}), "(x: 5 | y: 1.235)");
    EXPECT_EQ(LabelValuePair::_pool().length(), 2);
    EXPECT_EQ(S::getDebugString({}), "()");
    EXPECT_EQ(S::getDebugString({LabelValuePair::weak("third", 1.0 / 3), LabelValuePair::weak("i", 7),
                                 LabelValuePair::weak("t", "text  "), LabelValuePair::weak("n", rt::Dynamic())}),
              "(third: 0.333 | i: 7 | t: text   | n: null)");
    // Two of these four pairs came out of the pool and two were new. All four go back, which makes
    // 4 and not 6.
    EXPECT_EQ(LabelValuePair::_pool().length(), 4);
    EXPECT_EQ(S::getDebugString({LabelValuePair::weak("t", "end  ")}), "(t: end)");  // trailing blanks dropped
    // debugPrecision is static, so the old value is put back for the tests that run later.
    const int32_t saved = S::debugPrecision;
    S::debugPrecision = 1;
    EXPECT_EQ(S::getDebugString({LabelValuePair::weak("v", 2.66)}), "(v: 2.7)");
    S::debugPrecision = saved;
    LabelValuePair::_pool().clear();
}

TEST(PxStringUtil, ClassNames) {
    EXPECT_EQ(S::formatPackage(std::nullopt), std::nullopt);
    EXPECT_EQ(S::formatPackage("engine::util::PxSave"), "engine.util.PxSave");
    EXPECT_EQ(S::formatPackage("engine::util::PxSave", true), "PxSave");
    EXPECT_EQ(S::formatPackage("Plain", true), "Plain");

    rt::Dynamic save(std::make_shared<PxSave>());
    // Holds the class itself where save holds an instance. getClassName accepts both and gives the
    // same name.
    const rt::Dynamic saveClass(rt::findClass("engine.util.PxSave"));
    EXPECT_EQ(S::getClassName(save), "engine.util.PxSave");
    EXPECT_EQ(S::getClassName(save, true), "PxSave");
    EXPECT_EQ(S::getClassName(saveClass), "engine.util.PxSave");
    EXPECT_EQ(S::getClassName(rt::Dynamic()), std::nullopt);
    // A plain number has no class, so the answer is an absent name, the same as for null.
    EXPECT_EQ(S::getClassName(rt::Dynamic(3)), std::nullopt);

    // Wraps the enum value for the name lookup. As with classes, both a value and the enum type
    // itself are accepted.
    const rt::Dynamic status = rt::Convert<PxSaveStatus>::to(PxSaveStatus::PENDING);
    EXPECT_EQ(S::getEnumName(status), "engine.util.PxSaveStatus");
    EXPECT_EQ(S::getEnumName(rt::Dynamic(rt::findEnum("engine.util.PxSaveStatus")), true), "PxSaveStatus");
    EXPECT_EQ(S::getEnumName(save), std::nullopt);

    EXPECT_TRUE(S::sameClassName(save, saveClass));
    // Null and 5 both yield no name, and two absent names compare equal, so a true result does not
    // prove that either value has a class.
    EXPECT_TRUE(S::sameClassName(rt::Dynamic(), rt::Dynamic(5)));  // two absent names
    EXPECT_FALSE(S::sameClassName(save, rt::Dynamic()));
    const rt::Dynamic pair(std::make_shared<LabelValuePair>());
    EXPECT_FALSE(S::sameClassName(save, pair));
}

// Two classes that share a simple name; only the package tells them apart.
struct ThingOne : rt::Object {
    RT_CLASS(ThingOne)
};
struct ThingTwo : rt::Object {
    RT_CLASS(ThingTwo)
};
// The registered name comes from describe and not from the C++ type, so both structs can end in
// "Thing".
RT_REGISTER_CLASS(ThingOne)
RT_REGISTER_CLASS(ThingTwo)
void ThingOne::describe(rt::ClassBuilder<ThingOne>& c) { c.name("testpkg.one.Thing").parent<rt::Object>(); }
void ThingTwo::describe(rt::ClassBuilder<ThingTwo>& c) { c.name("testpkg.two.Thing").parent<rt::Object>(); }

TEST(PxStringUtil, SameSimpleNameInTwoPackages) {
    const rt::Dynamic one(std::make_shared<ThingOne>()), two(std::make_shared<ThingTwo>());
    // By default only the last part of the name is compared, "Thing" with "Thing". Passing false
    // compares the full names, which differ in the package.
    EXPECT_TRUE(S::sameClassName(one, two));
    EXPECT_FALSE(S::sameClassName(one, two, false));
    EXPECT_TRUE(S::sameClassName(one, rt::Dynamic(std::make_shared<ThingOne>()), false));
}

TEST(PxStringUtil, HostsAndDomains) {
    struct Case {
        const char* url;
        const char* host;
        const char* domain;
    };
    // The scheme, user, port and path are stripped and the host is lowercased. %41 decodes to "A",
    // so ex%41mple.com ends as example.com. The domain is the last two labels, and is empty for IP
    // addresses and single-label hosts.
    const Case cases[] = {
        {"https://user@WWW.Example.COM:8080/path?q=1", "www.example.com", "example.com"},
        {"http://a.b.example.org/", "a.b.example.org", "example.org"},
        {"example.com/x", "example.com", "example.com"},
        {"ftp://192.168.0.1/file", "192.168.0.1", ""},
        {"http://[::1]:80/", "[::1]", ""},
        {"http://localhost:3000", "localhost", ""},
        {"http://intranet/", "intranet", ""},
        {"http://ab/", "", ""},  // a host needs three characters
        {"http://ex%41mple.com", "example.com", "example.com"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S::getHost(c.url), c.host) << c.url;
        EXPECT_EQ(S::getDomain(c.url), c.domain) << c.url;
    }
    // Broken UTF-8 from outside text gives an answer, not an error.
    EXPECT_NO_THROW(S::getHost("http://\xff\xfe.com/"));
    // The byte C3 starts a two-byte UTF-8 sequence that breaks off here, so decoding must cope
    // with the text ending too early.
    EXPECT_NO_THROW(S::getDomain("\xc3"));
}

TEST(PxStringUtil, HtmlFormat) {
    // An absent colour falls back to the default FFFFFF, the same as leaving the argument out.
    EXPECT_EQ(S::htmlFormat("Hi", 16, std::nullopt, true), "<b><font size='16' color='#FFFFFF'>Hi</font></b>");
    EXPECT_EQ(S::htmlFormat("Hi"), "<font size='12' color='#FFFFFF'>Hi</font>");
    // The font tag is innermost, with bold, italic and underline wrapped around it in that order,
    // so the closing tags run the other way.
    EXPECT_EQ(S::htmlFormat("x", 8, "00FF00", true, true, true),
              "<u><i><b><font size='8' color='#00FF00'>x</font></b></i></u>");
}

TEST(PxStringUtil, ArrayToCSV) {
    struct Case {
        std::vector<int32_t> data;
        int32_t width;
        bool invert;
        const char* csv;
    };
    // Only full rows are written: five values at width 2 give two rows and lose the 5, and two
    // values at width 3 give none. Invert swaps 0 and 1 and leaves other values alone, such as 2
    // and -7. A width of zero or less gives empty text.
    const Case cases[] = {
        {{0, 1, 2, 3}, 2, false, "0, 1\n2, 3"},
        {{0, 1, 2, 3}, 2, true, "1, 0\n2, 3"},
        {{0, 1, 2, 3}, 0, false, ""},
        {{0, 1, 2, 3}, -2, false, ""},
        {{1, 2, 3, 4, 5}, 2, false, "1, 2\n3, 4"},
        {{1, 2}, 3, false, ""},
        {{-7}, 1, true, "-7"},
    };
    for (const auto& c : cases) EXPECT_EQ(S::arrayToCSV(c.data, c.width, c.invert), c.csv) << c.width;
}

TEST(PxStringUtil, BitmapToCSV) {
    auto bitmap = platform::BitmapData::create(2, 1);
    bitmap->setPixel32(0, 0, 0xFF000000u);
    bitmap->setPixel32(1, 0, 0xFFFFFFFFu);
    // Without a colour map, black becomes 1 and white 0, and invert swaps the two.
    EXPECT_EQ(S::bitmapToCSV(*bitmap), "1, 0");
    EXPECT_EQ(S::bitmapToCSV(*bitmap, true), "0, 1");
    // With a map, a pixel is written as the position of its colour in it: white is entry 0 and
    // black entry 1. The casts are needed because these values do not fit int32_t inside braces.
    std::vector<int32_t> map = {static_cast<int32_t>(0xFFFFFFFFu), static_cast<int32_t>(0xFF000000u)};
    EXPECT_EQ(S::bitmapToCSV(*bitmap, false, 1, &map), "1, 0");
    EXPECT_EQ(map, (std::vector<int32_t>{0xFFFFFF, 0}));  // masked in place
    std::vector<int32_t> partial = {0x123456};
    // Neither pixel's colour is in the map, so both come out as -1.
    EXPECT_EQ(S::bitmapToCSV(*bitmap, false, 1, &partial), "-1, -1");
    // Scale 2 repeats each pixel across and down, turning the 2 by 1 bitmap into two rows of four.
    EXPECT_EQ(S::bitmapToCSV(*bitmap, false, 2), "1, 1, 0, 0\n1, 1, 0, 0");
    EXPECT_EQ(S::imageToCSV("no/such/asset.png"), "");
}

TEST(PxStringUtil, SmallOperations) {
    EXPECT_EQ(S::filterDigits("a1b2c3"), "123");
    EXPECT_EQ(S::filterDigits("٣x"), "");  // only ASCII digits
    EXPECT_EQ(S::insert("abc", 1, "X"), "aXbc");
    // A position past the end appends instead of failing.
    EXPECT_EQ(S::insert("abc", 5, "X"), "abcX");
    // The é takes two bytes in UTF-8, so cutting at byte 2 would split it.
    EXPECT_EQ(S::insert("héllo", 2, "-"), "hé-llo");  // positions count characters
    EXPECT_EQ(S::remove("banana", "an"), "ba");
    // Matches do not overlap: the first two letters go, and the one left over is too short to
    // match.
    EXPECT_EQ(S::remove("aaa", "aa"), "a");
    // An empty search text would match at every position, so it has to leave the input as it is.
    EXPECT_EQ(S::remove("abc", ""), "abc");
    EXPECT_FALSE(S::contains(std::nullopt, "a"));
    EXPECT_TRUE(S::contains("abc", ""));
    EXPECT_TRUE(S::contains("abc", "bc"));
    EXPECT_FALSE(S::contains("abc", "cb"));
    EXPECT_TRUE(S::isNullOrEmpty(std::nullopt));
    EXPECT_TRUE(S::isNullOrEmpty(""));
    EXPECT_FALSE(S::isNullOrEmpty(" "));

    std::vector<std::string> names = {"b", "A", "c", "ab", "Aa"};
    // Sorts in place and returns a reference to the same vector, not a copy.
    EXPECT_EQ(&S::sortAlphabetically(names), &names);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Aa", "ab", "b", "c"}));
}

TEST(PxStringUtil, NumberLists) {
    EXPECT_EQ(S::toIntArray(std::nullopt), std::nullopt);
    EXPECT_EQ(S::toIntArray(""), std::nullopt);
    EXPECT_EQ(S::toFloatArray(""), std::nullopt);
    struct IntCase {
        const char* text;
        std::vector<int32_t> values;
    };
    // A piece without digits counts as 0, so a lone comma gives two zeros. Leading blanks and
    // signs are accepted, and reading stops at the first bad character, as in 9z. Values beyond
    // the int32 range are clamped to its ends.
    const IntCase ints[] = {
        {"1,2,x", {1, 2, 0}},
        {"0x10", {16}},
        {"0XfF,-3", {255, -3}},
        {" 7, +8,9z", {7, 8, 9}},
        {"99999999999,-99999999999", {2147483647, -2147483647 - 1}},
        {",", {0, 0}},
    };
    for (const auto& c : ints) EXPECT_EQ(S::toIntArray(c.text), c.values) << c.text;
    const auto floats = S::toFloatArray("1.5, 2,x,-1e3,7x");
    ASSERT_TRUE(floats);
    // Checked with ASSERT so that a shorter result ends the test before the elements are indexed.
    ASSERT_EQ(floats->size(), 5u);
    EXPECT_EQ((*floats)[0], 1.5);
    EXPECT_EQ((*floats)[1], 2);
    // An unreadable float becomes NaN, where the integer list gives 0. NaN is not equal to itself,
    // hence isnan.
    EXPECT_TRUE(std::isnan((*floats)[2]));
    EXPECT_EQ((*floats)[3], -1000);
    EXPECT_EQ((*floats)[4], 7);
}

TEST(PxStringUtil, ReachableByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.util.PxStringUtil");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->getStatic("formatTime").call(65), rt::Dynamic("1:05"));
    EXPECT_EQ(cls->getStatic("formatMoney").call(1002, false), rt::Dynamic("1,002"));
    // Arguments left out of a call by name take their defaults, here decimals on and English
    // separators.
    EXPECT_EQ(cls->getStatic("formatMoney").call(5), rt::Dynamic("5.00"));
    EXPECT_EQ(cls->getStatic("formatBytes").call(1536), rt::Dynamic("1.5kB"));
    EXPECT_EQ(cls->getStatic("htmlFormat").call("Hi", 16, rt::Dynamic(), true),
              rt::Dynamic("<b><font size='16' color='#FFFFFF'>Hi</font></b>"));
    EXPECT_EQ(cls->getStatic("toIntArray").call("1,0x10").toString(), "[1,16]");
    EXPECT_TRUE(cls->getStatic("toIntArray").call(rt::Dynamic()).isNull());
    EXPECT_EQ(cls->getStatic("getClassName").call(rt::Dynamic(std::make_shared<PxSave>()), true), rt::Dynamic("PxSave"));
    auto strings = std::make_shared<rt::StringMap>();
    strings->set("k1", 1);
    strings->set("k2", 2);
    EXPECT_EQ(cls->getStatic("formatStringMap").call(rt::Dynamic(strings)), rt::Dynamic("k1, k2"));
    auto list = rt::makeArray({"b", "A", "c"});
    // The script array itself is reordered, not a converted copy, so the caller's list shows the
    // new order.
    cls->getStatic("sortAlphabetically").call(list);
    EXPECT_EQ(rt::Dynamic(list).toString(), "[A,b,c]");
    LabelValuePair::_pool().clear();
    const rt::Dynamic text =
        cls->getStatic("getDebugString").call(rt::makeArray({LabelValuePair::weak("x", 1), LabelValuePair::weak("y", 2)}));
    EXPECT_EQ(text, rt::Dynamic("(x: 1 | y: 2)"));
    EXPECT_EQ(LabelValuePair::_pool().length(), 2);
    LabelValuePair::_pool().clear();
}

}  // namespace
