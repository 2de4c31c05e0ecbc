/*
 * Checks the runtime's dynamic value, the error that carries one, trace output and the containers
 * built on it. Many tests walk a table of cases in one loop and print the value concerned when a
 * check fails. Values are compared by their text, their equality and their hash, which have to
 * agree with each other across Int and Float. The trace sink is shared by the whole process, so a
 * test that replaces it puts the old one back before it ends.
 */
#include <gtest/gtest.h>

#include "tests/support/Numbers.h"

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <unordered_set>

#include "runtime/Containers.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"

namespace {

using namespace testsupport::numbers;

using rt::Dynamic;
using rt::Type;


// The kind follows from the C++ type handed in: signed, unsigned and 64-bit integers become Int,
// float and double become Float.
TEST(Dynamic, KindsOfConstructedValues) {
    struct Case {
        Dynamic v;
        Type type;
    };
    const Case cases[] = {
        {Dynamic(), Type::Null},
        {Dynamic(nullptr), Type::Null},
        {Dynamic(true), Type::Bool},
        {Dynamic(1), Type::Int},
        {Dynamic(int64_t{5}), Type::Int},
        {Dynamic(1u), Type::Int},
        {Dynamic(1.0), Type::Float},
        {Dynamic(1.0f), Type::Float},
        {Dynamic("a"), Type::String},
        {Dynamic(std::string("a")), Type::String},
        {Dynamic(std::string_view("a")), Type::String},
        {Dynamic(rt::makeArray()), Type::Array},
        {Dynamic(rt::makeRecord()), Type::Record},
        {Dynamic(rt::func([] {})), Type::Function},
        {Dynamic(std::make_shared<rt::List>()), Type::Object},
        {Dynamic(rt::Array()), Type::Null},  // an empty handle is null
        {Dynamic(std::shared_ptr<rt::List>()), Type::Null},
        {Dynamic(rt::Function()), Type::Null},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.type(), c.type) << c.v.toString();
}

// Int and Float remain separate kinds although 1 and 1.0 print alike and compare equal.
TEST(Dynamic, IntAndFloatStayApart) {
    EXPECT_TRUE(Dynamic(1).isInt());
    EXPECT_FALSE(Dynamic(1).isFloat());
    EXPECT_TRUE(Dynamic(1.0).isFloat());
    EXPECT_FALSE(Dynamic(1.0).isInt());
    EXPECT_TRUE(Dynamic(1).isNumber() && Dynamic(1.0).isNumber());
    EXPECT_EQ(Dynamic(1).asFloat(), 1.0);  // Int widens
    // Even a whole Float is refused as an Int; the accessor widens but does not narrow.
    EXPECT_THROW(Dynamic(1.0).asInt(), rt::Error);
    EXPECT_EQ(Dynamic(1).toString(), "1");
    EXPECT_EQ(Dynamic(1.0).toString(), "1");
    // Wider integer types keep their low 32 bits.
    EXPECT_EQ(Dynamic(int64_t{0x1'0000'0005}).asInt(), 5);
    // The same rule for unsigned input: all 32 bits set, read as a signed number, is -1.
    EXPECT_EQ(Dynamic(0xFFFFFFFFu).asInt(), -1);
}

// Floats print with up to fifteen significant digits: 1.0 / 3.0 shows fifteen threes, and the
// fifteen digits of 123456789012345.0 still come out in full without an exponent.
TEST(Dynamic, TextForms) {
    struct Case {
        Dynamic v;
        const char* text;
    };
    // Strings print without quotes inside an array too, so the text form does not tell "b" from a
    // bare word and can't be read back reliably.
    auto nested = rt::makeArray({1, "b", rt::makeArray({2.5, Dynamic()})});
    // The lowest Int is written as -2147483647 - 1 because 2147483648 does not fit an int, which
    // would give its negation a wider type.
    const Case cases[] = {
        {Dynamic(), "null"},
        {Dynamic(true), "true"},
        {Dynamic(false), "false"},
        {Dynamic(0), "0"},
        {Dynamic(-2147483647 - 1), "-2147483648"},
        {Dynamic(5.0), "5"},
        {Dynamic(0.1), "0.1"},
        {Dynamic(1e-7), "1e-07"},
        {Dynamic(1.5e21), "1.5e+21"},
        {Dynamic(123456789012345.0), "123456789012345"},
        {Dynamic(1.0 / 3.0), "0.333333333333333"},
        {Dynamic(kNaN), "NaN"},
        {Dynamic(kInf), "Infinity"},
        {Dynamic(-kInf), "-Infinity"},
        {Dynamic("text"), "text"},
        {Dynamic(""), ""},
        {Dynamic(rt::makeArray()), "[]"},
        {Dynamic(nested), "[1,b,[2.5,null]]"},
        {Dynamic(rt::makeRecord()), "{}"},
        {Dynamic(rt::makeRecord({{"x", 1}, {"y", 2}})), "{ x : 1, y : 2 }"},
        {Dynamic(rt::makeRecord({{"b", true}, {"a", rt::makeArray({1})}})), "{ b : true, a : [1] }"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.toString(), c.text);
}

// Numbers compare by value across Int and Float, strings by content, and arrays, records and
// objects by identity. Otherwise different kinds are unequal, so null is not 0, false or the empty
// string.
TEST(Dynamic, EqualityRules) {
    // Held in locals so that the same array, record or object can stand on both sides of a case.
    auto arr = rt::makeArray({1});
    auto rec = rt::makeRecord({{"a", 1}});
    auto obj = std::make_shared<rt::List>();
    struct Case {
        Dynamic a, b;
        bool equal;
    };
    const Case cases[] = {
        {Dynamic(), Dynamic(), true},
        {Dynamic(), Dynamic(0), false},
        {Dynamic(), Dynamic(false), false},
        {Dynamic(), Dynamic(""), false},
        {Dynamic(1), Dynamic(1.0), true},
        {Dynamic(1.0), Dynamic(1), true},
        {Dynamic(1), Dynamic(1.5), false},
        {Dynamic(kNaN), Dynamic(kNaN), false},
        {Dynamic(0), Dynamic(false), false},
        {Dynamic(1), Dynamic(true), false},
        {Dynamic(1), Dynamic("1"), false},
        {Dynamic(true), Dynamic(true), true},
        {Dynamic("ab"), Dynamic(std::string("a") + "b"), true},
        {Dynamic("ab"), Dynamic("AB"), false},
        {Dynamic(arr), Dynamic(arr), true},
        {Dynamic(arr), Dynamic(rt::makeArray({1})), false},  // same content, other array
        {Dynamic(rec), Dynamic(rec), true},
        {Dynamic(rec), Dynamic(rt::makeRecord({{"a", 1}})), false},
        {Dynamic(obj), Dynamic(obj), true},
        {Dynamic(obj), Dynamic(std::make_shared<rt::List>()), false},
    };
    rt::DynamicHash hash;
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.toString() << " vs " << c.b.toString();
        // Checked in both orders, since the two sides may be of different kinds and equality has
        // to be symmetric.
        EXPECT_EQ(c.b == c.a, c.equal) << c.b.toString() << " vs " << c.a.toString();
        // Equal values must hash alike or a hash set would miss them. Unequal values are allowed
        // to collide, so nothing is asked of them.
        if (c.equal) {
            EXPECT_EQ(hash(c.a), hash(c.b)) << c.a.toString();
        }
    }
}

TEST(Dynamic, ValuesAsHashKeys) {
    std::unordered_set<Dynamic> set;
    set.insert(Dynamic(1));
    set.insert(Dynamic("k"));
    // The set holds an Int 1, and the Float 1.0 has to find it.
    EXPECT_EQ(set.count(Dynamic(1.0)), 1u);
    EXPECT_EQ(set.count(Dynamic(std::string("k"))), 1u);
    EXPECT_EQ(set.count(Dynamic(2)), 0u);
    set.insert(Dynamic(0.0));
    // 0.0 and -0.0 are equal but differ in their sign bit, so a hash taken straight from the bits
    // would fail here.
    EXPECT_EQ(set.count(Dynamic(-0.0)), 1u);
    EXPECT_EQ(set.count(Dynamic(0)), 1u);
}

TEST(Dynamic, ArraysAreSharedByReference) {
    auto a = rt::makeArray({1, 2});
    Dynamic d1(a);
    Dynamic d2 = d1;
    // Copying a Dynamic copies the handle, so an element pushed through d2 shows up in a and d1.
    d2.asArray()->push_back(3);
    EXPECT_EQ(a->size(), 3u);
    EXPECT_EQ(d1.toString(), "[1,2,3]");
    // The array has three elements; writing index 5 makes it six long and leaves holes at 3 and 4.
    d1.setAt(5, "x");  // writing past the end lengthens, with null holes
    EXPECT_EQ(d2.toString(), "[1,2,3,null,null,x]");
    EXPECT_TRUE(d1.at(4).isNull());
    EXPECT_TRUE(d1.at(100).isNull());
    // Reading an index of something that is no array gives null, while writing to one throws.
    EXPECT_TRUE(Dynamic(3).at(0).isNull());
    EXPECT_THROW(Dynamic(3).setAt(0, 1), rt::Error);
}

// Text output has to stop at some depth, because a value that contains itself would otherwise
// recurse without end.
TEST(Dynamic, SelfHoldingValuesStillPrint) {
    auto a = rt::makeArray({1});
    // The array now owns a handle to itself, so its reference count can't reach zero until the
    // contents are cleared.
    a->push_back(Dynamic(a));
    auto r = rt::makeRecord();
    r->set("self", r);
    const std::string at = Dynamic(a).toString(), rt_ = Dynamic(r).toString();
    // At least one inner level is written out before the text is cut short with dots.
    EXPECT_EQ(at.substr(0, 6), "[1,[1,");
    EXPECT_NE(at.find("..."), std::string::npos);
    EXPECT_NE(rt_.find("..."), std::string::npos);
    a->clear();  // break the cycles so the test does not leak
    r->clear();
}

// The largest length is itself refused as an index, because storing there would need one element
// more.
TEST(Dynamic, HugeIndexWriteIsRefused) {
    Dynamic d(rt::makeArray());
    EXPECT_THROW(d.setAt(Dynamic::kMaxArrayLength, 1), rt::Error);
    // The refusal must come before any lengthening, so the array is left as it was.
    EXPECT_TRUE(d.asArray()->empty());
}

TEST(Dynamic, RecordsKeepInsertionOrder) {
    auto r = rt::makeRecord({{"zeta", 1}, {"alpha", 2}, {"mid", 3}});
    Dynamic d(r);
    d.setField("beta", 4);
    d.setField("alpha", 20);  // replaced in place
    // Replacing alpha keeps it in second place, and beta, a new name, goes to the end.
    EXPECT_EQ(d.fieldNames(), (std::vector<std::string>{"zeta", "alpha", "mid", "beta"}));
    EXPECT_EQ(d.field("alpha"), Dynamic(20));
    EXPECT_TRUE(d.field("missing").isNull());
    EXPECT_FALSE(d.hasField("missing"));
    EXPECT_TRUE(r->remove("alpha"));
    // The second removal reports false because the field is already gone.
    EXPECT_FALSE(r->remove("alpha"));
    EXPECT_EQ(d.toString(), "{ zeta : 1, mid : 3, beta : 4 }");
    EXPECT_EQ(d.field("beta"), Dynamic(4));  // lookups survive removal
    // A removed field that is set again counts as new and goes to the end rather than to its old
    // place.
    r->set("alpha", 5);
    EXPECT_EQ(r->keys().back(), "alpha");
    Dynamic copy = d;
    copy.setField("shared", true);  // a copy is the same record
    EXPECT_EQ(r->get("shared"), Dynamic(true));
}

// Removing half of the fields moves the rest to new positions. A lookup that still used the old
// positions would return a neighbour's value or none.
TEST(Dynamic, ManyRecordFieldsStayFindable) {
    auto r = rt::makeRecord();
    for (int i = 0; i < 200; ++i) r->set("f" + std::to_string(i), i);
    // Drops f0, f2 and so on up to f198, which leaves the 100 odd ones.
    for (int i = 0; i < 200; i += 2) r->remove("f" + std::to_string(i));
    ASSERT_EQ(r->size(), 100u);
    for (int i = 1; i < 200; i += 2) ASSERT_EQ(r->get("f" + std::to_string(i)), Dynamic(i)) << i;
    EXPECT_EQ(r->keys().front(), "f1");
}

// An accessor for the wrong kind throws an error naming both the expected and the actual kind.
// Each case runs one accessor and compares the whole message.
TEST(Dynamic, AccessorsRefuseOtherKinds) {
    struct Case {
        Dynamic v;
        std::function<void(const Dynamic&)> access;
        const char* error;
    };
    const Case cases[] = {
        {Dynamic("s"), [](const Dynamic& d) { (void)d.asInt(); }, "Expected Int, got String"},
        {Dynamic(), [](const Dynamic& d) { (void)d.asBool(); }, "Expected Bool, got Null"},
        {Dynamic(1), [](const Dynamic& d) { (void)d.asString(); }, "Expected String, got Int"},
        {Dynamic(true), [](const Dynamic& d) { (void)d.asFloat(); }, "Expected Float, got Bool"},
        {Dynamic(1), [](const Dynamic& d) { (void)d.asArray(); }, "Expected Array, got Int"},
        {Dynamic(rt::makeArray()), [](const Dynamic& d) { (void)d.asRecord(); }, "Expected Record, got Array"},
        {Dynamic("f"), [](const Dynamic& d) { (void)d.call(); }, "Cannot call String"},
        {Dynamic(), [](const Dynamic& d) { (void)d.call(1); }, "Cannot call null"},
    };
    for (const Case& c : cases) {
        try {
            c.access(c.v);
            // Reached only if the accessor did not throw. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const rt::Error& e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }
    // Reference kinds read null as an empty handle.
    EXPECT_EQ(Dynamic().asArray(), nullptr);
    EXPECT_EQ(Dynamic().asRecord(), nullptr);
    EXPECT_EQ(Dynamic().asObject(), nullptr);
    EXPECT_FALSE(Dynamic().asFunction());
}

TEST(Dynamic, AsObjectOfAnotherClassIsNull) {
    Dynamic d(std::make_shared<rt::List>());
    EXPECT_NE(d.asObject<rt::List>(), nullptr);
    // An object of another class gives null instead of an error, unlike a value of another kind.
    EXPECT_EQ(d.asObject<rt::Date>(), nullptr);
}

TEST(Dynamic, NumbersAndTruth) {
    struct Case {
        Dynamic v;
        double number;  // NaN: not a number
        bool truthy;
    };
    // Strings are not parsed, so "1" has no number although it is truthy. An empty array is truthy
    // as well.
    const Case cases[] = {
        {Dynamic(), kNaN, false},      {Dynamic(0), 0, false},          {Dynamic(2), 2, true},
        {Dynamic(0.0), 0, false},      {Dynamic(kNaN), kNaN, false},    {Dynamic(true), 1, true},
        {Dynamic(false), 0, false},    {Dynamic("1"), kNaN, true},      {Dynamic(rt::makeArray()), kNaN, true},
    };
    for (const Case& c : cases) {
        // NaN is unequal to itself, so these cases need a test of their own.
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(c.v.toNumber())) << c.v.toString();
        } else {
            EXPECT_EQ(c.v.toNumber(), c.number) << c.v.toString();
        }
        EXPECT_EQ(c.v.isTruthy(), c.truthy) << c.v.toString();
    }
}

TEST(Error, CarriesValueAndText) {
    try {
        // An error can carry any Dynamic; what() then gives its text form while value() still
        // returns the record.
        throw rt::Error(Dynamic(rt::makeRecord({{"code", 3}})));
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), "{ code : 3 }");
        EXPECT_EQ(e.value().field("code"), Dynamic(3));
    }
    rt::Error plain("Mod by 0 Error.");
    EXPECT_STREQ(plain.what(), "Mod by 0 Error.");
    // An error made from plain text carries that text as a String value.
    EXPECT_EQ(plain.value(), Dynamic("Mod by 0 Error."));
}

TEST(Trace, LinesNameTheSourceFile) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it must be replaced before this function
    // returns.
    auto old = rt::setTraceSink([&](const std::string& l) { lines.push_back(l); });
    rt::trace("/abs/path/to/PlayState.cpp", 12, "hello");
    rt::trace("Relative.cpp", 3, "");
    // Must stay directly above the traced line, as it works out that line's number.
    const int here = __LINE__ + 1;
    RT_TRACE("a", 1, 2.5, Dynamic());
    // Put back ahead of the assertions, because a failed ASSERT returns at once and would leave a
    // sink pointing at a dead vector.
    rt::setTraceSink(std::move(old));
    ASSERT_EQ(lines.size(), 3u);
    // Just the last part of the path is printed.
    EXPECT_EQ(lines[0], "PlayState.cpp:12: hello");
    EXPECT_EQ(lines[1], "Relative.cpp:3: ");
    // The macro supplies file and line itself and joins its values with commas, each in its text
    // form.
    EXPECT_EQ(lines[2], "test_dynamic.cpp:" + std::to_string(here) + ": a,1,2.5,null");
}

// A background thread (the presence client's) traces while the main thread does: a sink that is
// not thread-safe itself still sees every line whole, and a sink that traces does not deadlock.
TEST(Trace, LinesFromTwoThreadsReachTheSinkOneAtATime) {
    std::vector<std::string> lines;
    auto old = rt::setTraceSink([&](const std::string& l) {
        lines.push_back(l);
        // Traces from inside the sink. The nested line ends in "nested", so the sink does not
        // trace again for it.
        if (l.ends_with("again")) rt::trace("Sink.cpp", 1, "nested");
    });
    auto burst = [](const char* who) {
        for (int i = 0; i < 20000; ++i) rt::trace(who, i, "a line long enough to need its own buffer");
    };
    std::thread other(burst, "Other.cpp");
    burst("Main.cpp");
    // Joining first makes sure the line below comes after both bursts, and that the vector can be
    // read without a lock afterwards.
    other.join();
    rt::trace("Main.cpp", 0, "again");
    rt::setTraceSink(std::move(old));
    // Two bursts of 20000, the "again" line and the nested line it sets off.
    ASSERT_EQ(lines.size(), 40002u);
    // Leaves out the last two lines, which have other text. Writing i + 2 < size avoids the
    // wrap-around that size - 2 would have on a short list.
    for (size_t i = 0; i + 2 < lines.size(); ++i) ASSERT_TRUE(lines[i].ends_with("its own buffer")) << i;
    EXPECT_EQ(lines.back(), "Sink.cpp:1: nested");
}

// Sets no sink, so it depends on the earlier tests having put the default one back. The line break
// is added after the message.
TEST(Trace, GoesToStandardOutput) {
    testing::internal::CaptureStdout();
    rt::trace("dir/File.cpp", 7, "out");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File.cpp:7: out\n");
}

TEST(Containers, MapsKeepInsertionOrderThroughRemovals) {
    rt::StringMap m;
    for (int i = 0; i < 50; ++i) m.set("k" + std::to_string(i), i);
    // Removes k0, k3 and so on up to k48, 17 of the 50 keys.
    for (int i = 0; i < 50; i += 3) m.remove("k" + std::to_string(i));
    // A removed key that returns takes its place at the end, so k0 is expected last.
    m.set("k0", "back");
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i)
        if (i % 3) expected.push_back("k" + std::to_string(i));
    expected.push_back("k0");
    EXPECT_EQ(m.keys(), expected);
    EXPECT_EQ(m.get("k1"), Dynamic(1));
    EXPECT_TRUE(m.get("k3").isNull());
    EXPECT_EQ(m.size(), expected.size());
    // Removing while walking a snapshot of the keys.
    for (const auto& k : m.keys()) m.remove(k);
    EXPECT_EQ(m.size(), 0u);
    EXPECT_TRUE(m.keys().empty());
}

// Both lists are empty and so have the same content, yet each has its own entry, and a third empty
// list finds nothing.
TEST(Containers, ObjectMapKeysByIdentity) {
    rt::ObjectMap m;
    auto a = std::make_shared<rt::List>(), b = std::make_shared<rt::List>();
    m.set(Dynamic(a), 1);
    m.set(Dynamic(b), 2);
    EXPECT_EQ(m.get(Dynamic(a)), Dynamic(1));
    EXPECT_EQ(m.get(Dynamic(b)), Dynamic(2));
    EXPECT_TRUE(m.get(Dynamic(std::make_shared<rt::List>())).isNull());
    EXPECT_EQ(m.size(), 2u);
}

TEST(Containers, ByNameUse) {
    // The map is created by its registered name, and its methods are looked up as fields and
    // called through Dynamic, as code without the C++ type would do it.
    Dynamic map(rt::findClass("rt.IntMap")->create());
    map.field("set").call(5, "five");
    map.field("set").call(-1, "minus");
    EXPECT_EQ(map.field("get").call(5), Dynamic("five"));
    EXPECT_EQ(map.field("exists").call(7), Dynamic(false));
    // Keys come in the order they were added, not sorted, so 5 precedes -1.
    EXPECT_EQ(map.field("keys").call().toString(), "[5,-1]");
    EXPECT_EQ(map.toString(), "{5 => five, -1 => minus}");

    Dynamic list(std::make_shared<rt::List>());
    list.field("add").call(1);
    list.field("add").call("x");
    // add appends and push puts in front, so the list is now 0, 1, x.
    list.field("push").call(0);
    EXPECT_EQ(list.field("length"), Dynamic(3));
    EXPECT_EQ(list.field("remove").call(1.0), Dynamic(true));  // by equality: 1 == 1.0
    EXPECT_EQ(list.toString(), "{0, x}");
    // pop takes from the front, the end that push adds to.
    EXPECT_EQ(list.field("pop").call(), Dynamic(0));
}

TEST(Containers, DateAndBytes) {
    auto d = rt::Date::fromTime(1234.0);
    EXPECT_EQ(d->getTime(), 1234.0);
    rt::Date local(2024, 1, 29, 13, 5, 9);  // month from 0: 29 February
    EXPECT_EQ(local.getFullYear(), 2024);
    EXPECT_EQ(local.getMonth(), 1);
    EXPECT_EQ(local.getDate(), 29);
    EXPECT_EQ(local.getHours(), 13);
    EXPECT_EQ(local.toString(), "2024-02-29 13:05:09");
    // The constructor takes whole seconds, so the time has no millisecond part.
    EXPECT_EQ(std::fmod(local.getTime(), 1000.0), 0.0);

    auto b = rt::Bytes::ofString("hi!");
    EXPECT_EQ(b->length(), 3);
    EXPECT_EQ(b->get(1), 'i');
    // Reading outside the bytes, past the end or before the start, gives 0 instead of an error.
    EXPECT_EQ(b->get(3), 0);
    EXPECT_EQ(b->get(-1), 0);
    b->set(0, 0x148);  // low byte only
    EXPECT_EQ(b->get(0), 0x48);
    b->set(9, 1);  // ignored
    // The length is cut to what is there: from index 1 two of the ten bytes asked for exist. A
    // negative start, as below, gives an empty string instead of being moved to 0.
    EXPECT_EQ(b->getString(1, 10), "i!");
    EXPECT_EQ(b->getString(-1, 2), "");
    EXPECT_EQ(rt::Bytes::alloc(-5)->length(), 0);
}

}  // namespace
