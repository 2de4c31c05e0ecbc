/*
 * Pins the text format that the writer and reader share, mostly by comparing exact strings. A
 * value is written as a tag followed by its content, and a string repeated within one text becomes
 * a numbered reference. A probe class and an enum are registered for reflection so that the tests
 * can write them by name. Writer tests come first, then round trips, then what the reader accepts
 * and refuses, and last the limits on nesting and null runs.
 */
#include "runtime/Serializer.h"

#include <gtest/gtest.h>

#include "tests/support/Numbers.h"

#include <cmath>
#include <limits>

#include "runtime/Containers.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace {

using namespace testsupport::numbers;

using rt::Dynamic;
using rt::Serializer;
using rt::Unserializer;


class SerialProbe : public rt::Object {
    RT_CLASS(SerialProbe)
public:
    int32_t level = 3;
    std::string tag = "t";
    // Registered below, yet absent from the text the class test expects, which holds just the
    // fields.
    void poke() {}
};

}  // namespace

RT_REGISTER_CLASS(SerialProbe)
void SerialProbe::describe(rt::ClassBuilder<SerialProbe>& c) {
    c.name("tests.SerialProbe").parent<rt::Object>();
    c.constructor<>({}, {});
    c.field("level", &SerialProbe::level);
    c.field("tag", &SerialProbe::tag);
    c.method("poke", &SerialProbe::poke);
}

namespace {

// The number is how many arguments a value takes: the enum test creates Box with two and Dot with
// none.
const rt::EnumRegistrar gShape("tests.Shape", {{"Dot", 0}, {"Box", 2}});

// Only text in the writer's own form comes back unchanged; %c3 in lower case is readable but would
// return as %C3.
std::string roundTrip(const std::string& text) { return Serializer::run(Unserializer::run(text)); }

TEST(Serializer, SaveFilesFromTheFormat) {
    EXPECT_EQ(Serializer::run(rt::makeRecord({{"volume", 0.5}, {"mute", false}})), "oy6:volumed0.5y4:mutefg");
    EXPECT_EQ(Serializer::run(rt::makeRecord({{"volume", 1.0}, {"mute", true}})), "oy6:volumei1y4:mutetg");
}

TEST(Serializer, Scalars) {
    struct Case { Dynamic v; const char* out; };
    // Whole floats from -1 to 255 are written as ints, so 255.0 gives i255 but 256.0 gives d256,
    // and negative zero loses its sign. One third is cut to 15 digits. The number after y counts
    // the encoded text: a b becomes a%20b, hence 5.
    const Case cases[] = {
        {Dynamic(), "n"}, {Dynamic(true), "t"}, {Dynamic(false), "f"},
        {Dynamic(0), "z"}, {Dynamic(7), "i7"}, {Dynamic(-2147483647 - 1), "i-2147483648"}, {Dynamic(1000), "i1000"},
        {Dynamic(1.0), "i1"}, {Dynamic(0.0), "z"}, {Dynamic(-0.0), "z"}, {Dynamic(-1.0), "i-1"}, {Dynamic(255.0), "i255"},
        {Dynamic(256.0), "d256"}, {Dynamic(-2.0), "d-2"}, {Dynamic(0.25), "d0.25"}, {Dynamic(1000.0), "d1000"},
        {Dynamic(-1.5), "d-1.5"}, {Dynamic(1e21), "d1e+21"}, {Dynamic(1.5e-5), "d1.5e-05"}, {Dynamic(0.0001), "d0.0001"},
        {Dynamic(1e14), "d100000000000000"}, {Dynamic(1.0 / 3.0), "d0.333333333333333"},
        {Dynamic(kNaN), "k"}, {Dynamic(kInf), "p"}, {Dynamic(-kInf), "m"},
        {Dynamic("a b"), "y5:a%20b"}, {Dynamic(""), "y0:"}, {Dynamic("\xC3\xA9"), "y6:%C3%A9"},
        {Dynamic("-_.!*'()~"), "y11:-_.!*'()%7E"},
    };
    for (const auto& c : cases) EXPECT_EQ(Serializer::run(c.v), c.out) << c.v.toString();
}

TEST(Serializer, StringsAreNumberedIncludingFieldNames) {
    auto rec = rt::makeRecord({{"a b", "a b"}, {"x", rt::makeArray({"x", "a b", "y"})}, {"y", "x"}});
    // Numbers follow first appearance: a b is 0, x is 1 and y, first met inside the array, is 2.
    // The later field name y is therefore R2.
    EXPECT_EQ(Serializer::run(rec), "oy5:a%20bR0y1:xaR1R0y1:yhR2R1g");
}

TEST(Serializer, ArraysAndNullRuns) {
    struct Case { Dynamic v; const char* out; };
    // A lone null is n, and two or more in a row are u with the count, also at the end of an
    // array, so its length survives.
    const Case cases[] = {
        {rt::makeArray(), "ah"},
        {rt::makeArray({Dynamic()}), "anh"},
        {rt::makeArray({1, Dynamic(), 2}), "ai1ni2h"},
        {rt::makeArray({1, Dynamic(), Dynamic(), 2}), "ai1u2i2h"},
        {rt::makeArray({Dynamic(), Dynamic(), Dynamic()}), "au3h"},
        {rt::makeArray({rt::makeArray(), rt::makeRecord()}), "aahogh"},
    };
    for (const auto& c : cases) EXPECT_EQ(Serializer::run(c.v), c.out);
}

TEST(Serializer, LibraryObjects) {
    auto sm = std::make_shared<rt::StringMap>();
    sm->set("k", 1);
    sm->set("j", rt::makeArray({"k"}));
    EXPECT_EQ(Serializer::run(sm), "by1:ki1y1:jaR0hh");
    auto im = std::make_shared<rt::IntMap>();
    im->set(4, true);
    im->set(-5, Dynamic());
    EXPECT_EQ(Serializer::run(im), "q:4t:-5nh");
    auto om = std::make_shared<rt::ObjectMap>();
    om->set(Dynamic(rt::makeRecord()), 1);
    EXPECT_EQ(Serializer::run(om), "Mogi1h");
    auto list = std::make_shared<rt::List>();
    list->add(1);
    list->add("s");
    EXPECT_EQ(Serializer::run(list), "li1y1:sh");
    EXPECT_EQ(Serializer::run(rt::Date::fromTime(1500000000000.0)), "v1500000000000");
    struct BytesCase { std::vector<uint8_t> in; const char* out; };
    // The count is of base64 characters, without padding: 3 bytes give 4, 4 bytes give 6. Digits
    // 62 and 63 are % and :, so 0xFF splits into 63 and 48 and is written as :w.
    const BytesCase bytes[] = {
        {{}, "s0:"}, {{1, 2, 3}, "s4:AQID"}, {{0xFF}, "s2::w"}, {{0xFF, 0xFF}, "s3:::8"},
        {{0xFB, 0xEF, 0xBE}, "s4:%%%%"}, {{0, 0, 0, 0}, "s6:AAAAAA"},
    };
    for (const auto& b : bytes) EXPECT_EQ(Serializer::run(std::make_shared<rt::Bytes>(b.in)), b.out);
}

TEST(Serializer, ClassesAndEnums) {
    EXPECT_EQ(Serializer::run(std::make_shared<SerialProbe>()), "cy17:tests.SerialProbey5:leveli3y3:tagy1:tg");
    const rt::EnumInfo* shape = gShape.info();
    EXPECT_EQ(Serializer::run(Dynamic(shape->value(0))), "wy11:tests.Shapey3:Dot:0");
    // The second argument repeats the enum's name, which is already string 0, so it comes out as
    // R0.
    const Dynamic args[] = {Dynamic(2), Dynamic("tests.Shape")};
    EXPECT_EQ(Serializer::run(Dynamic(shape->create("Box", args))), "wy11:tests.Shapey3:Box:2i2R0");
    EXPECT_EQ(Serializer::run(Dynamic(SerialProbe::staticClassInfo())), "Ay17:tests.SerialProbe");
    EXPECT_EQ(Serializer::run(Dynamic(shape)), "By11:tests.Shape");
}

TEST(Serializer, WriterErrors) {
    try {
        Serializer::run(rt::makeRecord({{"cb", rt::func([] {})}}));
        FAIL() << "no error";
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot serialize function");
    }
    auto rec = rt::makeRecord();
    rec->set("self", Dynamic(rec));
    EXPECT_THROW(Serializer::run(rec), rt::Error);
    // The record holds a reference to itself; clearing it breaks the cycle so the memory can be
    // released.
    rec->clear();
}

TEST(Serializer, RoundTrips) {
    // The fourth text is two adjacent literals joined into one array. The last shows that nested
    // records share one string table.
    const std::string texts[] = {
        "oy6:volumed0.5y4:mutefg",
        "oy6:volumei1y4:mutetg",
        "oy8:settingsby4:modey6:casualy5:leveli3hy4:keysq:37ai1i2h:-1ahhy3:nanky3:infpy4:ninfmg",
        "ai1u2y5:a%25bR0nzd-1.5e-05d2147483648ah"
        "s4:AQIDs3:::8v1500000000000h",
        "oy1:xoR0oR0ogggg",
    };
    for (const auto& t : texts) EXPECT_EQ(roundTrip(t), t);
}

TEST(Serializer, ReaderBuildsTheRightKinds) {
    Dynamic d = Unserializer::run("oy1:ad1y1:bd0.5y1:cy4:a%20y1:dbR0i1hy1:eq:9fhy1:fv86400000y1:gs4:AQIDg");
    EXPECT_TRUE(d.field("a").isInt());  // a whole float from -1 to 255 is held as an int
    EXPECT_TRUE(d.field("b").isFloat());
    EXPECT_EQ(d.field("c").asString(), "a ");
    auto sm = d.field("d").asObject<rt::StringMap>();
    ASSERT_TRUE(sm);
    EXPECT_EQ(sm->get("a"), Dynamic(1));
    auto im = d.field("e").asObject<rt::IntMap>();
    ASSERT_TRUE(im);
    EXPECT_EQ(im->get(9), Dynamic(false));
    auto date = d.field("f").asObject<rt::Date>();
    ASSERT_TRUE(date);
    EXPECT_DOUBLE_EQ(date->getTime(), 86400000.0);
    auto bytes = d.field("g").asObject<rt::Bytes>();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->data(), (std::vector<uint8_t>{1, 2, 3}));
    // Reading stops after one complete value; whatever follows is ignored.
    EXPECT_EQ(Unserializer::run("i5 trailing junk"), Dynamic(5));
    EXPECT_EQ(Unserializer::run("y3:%zz").asString(), "%zz");
    EXPECT_EQ(Unserializer::run("y6:%c3%a9").asString(), "\xC3\xA9");
}

TEST(Serializer, BrokenInputIsRefusedWithOneError) {
    // Besides cut-off and malformed text, this holds forms the writer does produce: enum values,
    // class and enum references, lists and object maps are refused on reading, even under a
    // registered name. In the array with R1, only string 0 exists by then.
    const std::string bad[] = {
        "", "x", "i", "i-", "i2147483648", "i99999999999999999999", "y5:abc", "y-1:", "y3abc", "y3", "R0",
        "ay1:aR1h", "a", "ai1", "au99999999h", "au-1h", "o", "oi1i2g", "oy1:a", "oy1:ai1", "b", "bi1nh",
        "q:ai1h", "q1i1h", "q:1", "d", "dabc", "d1e999", "d-", "v", "vx", "s5:AAAAA", "s4:AA!A", "s10:AB",
        "s2", "cy3:Foog", "Cy3:Foog", "wy11:tests.Shapey3:Dot:0", "Ay17:tests.SerialProbe", "By11:tests.Shape",
        "lh", "Mh", "\x01", "h", "g", "u2",
    };
    for (const auto& t : bad) {
        try {
            Unserializer::run(t);
            ADD_FAILURE() << "accepted \"" << t << "\"";
        } catch (const rt::Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Invalid serialized data at position ", 0), 0u) << e.what();
        }
    }
}

TEST(Serializer, NestingLimitIsSharedByBothSides) {
    // As many nested arrays as the limit allows, the innermost empty; one more level must fail on
    // both sides.
    std::string ok(rt::kSerialMaxDepth, 'a');
    ok += std::string(rt::kSerialMaxDepth, 'h');
    Dynamic deep = Unserializer::run(ok);
    EXPECT_EQ(Serializer::run(deep), ok);
    EXPECT_THROW(Unserializer::run("a" + ok + "h"), rt::Error);
    EXPECT_THROW(Serializer::run(rt::makeArray({deep})), rt::Error);
    EXPECT_THROW(Unserializer::run(std::string(100000, 'a')), rt::Error);
}

TEST(Serializer, NullRunsAreCapped) {
    // Small texts must not make huge arrays.
    EXPECT_EQ(Unserializer::run("au1000h").asArray()->size(), 1000u);
    // Two runs in one array, 1,200,000 nulls in all from 16 characters.
    EXPECT_THROW(Unserializer::run("au600000u600000h"), rt::Error);
}

}  // namespace
