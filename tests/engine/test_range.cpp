// Value ranges: construction, set, the equality rules over value kinds, text, and by-name access.
#include "engine/util/LabelValuePair.h"
#include "engine/util/PxRange.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(PxRange, ConstructionAndSet) {
    // With one argument both ends take the same value. The one-argument set does the same and so
    // overwrites an earlier end.
    PxRange<int> single(5);
    EXPECT_EQ(single.start, 5);
    EXPECT_EQ(single.end, 5);
    EXPECT_TRUE(single.active);

    PxRange<int> r(1, 9);
    r.active = false;
    // set returns the range itself, so calls can be chained.
    EXPECT_EQ(&r.set(2), &r);
    EXPECT_EQ(r.start, 2);
    EXPECT_EQ(r.end, 2);
    EXPECT_FALSE(r.active);  // set leaves active alone
    r.set(3, 4);
    EXPECT_EQ(r.end, 4);
}

TEST(PxRange, EqualityFollowsTheValueKinds) {
    // Two separate records with the same contents, used to show that objects are compared by
    // identity.
    auto a = rt::makeRecord({{"v", 1}}), b = rt::makeRecord({{"v", 1}});
    struct Case {
        rt::Dynamic s1, e1, s2, e2;
        bool equal;
    };
    const Case cases[] = {
        {1, 3, 1, 3, true},
        {1, 3, 1, 4, false},
        {1, 3, 1.0, 3.0, true},  // an integer equals the real number of the same value
        {"ab", "cd", std::string("a") + "b", "cd", true},
        {"ab", "cd", "ab", "CD", false},
        {1, a, 1, b, false},  // equal contents, different objects
        {1, a, 1, a, true},
        {rt::Dynamic(), rt::Dynamic(), rt::Dynamic(), rt::Dynamic(), true},
        {rt::Dynamic(), 1, 0, 1, false},  // absent and present differ
    };
    // The two equality methods must agree on each row. The row index is printed on failure.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        PxRange<rt::Dynamic> x(cases[i].s1, cases[i].e1), y(cases[i].s2, cases[i].e2);
        EXPECT_EQ(x.equals(y), cases[i].equal) << i;
        EXPECT_EQ(x.equalsRange(y), cases[i].equal) << i;
    }
    EXPECT_TRUE(PxRange<std::string>("a", "b").equals(PxRange<std::string>("a", "b")));
    using Pair = std::shared_ptr<LabelValuePair>;
    auto p = std::make_shared<LabelValuePair>();
    EXPECT_TRUE(PxRange<Pair>(p).equals(PxRange<Pair>(p)));
    // Two separately made pairs are unequal even though both are freshly built, since the pointers
    // differ.
    EXPECT_FALSE(PxRange<Pair>(p).equals(PxRange<Pair>(std::make_shared<LabelValuePair>())));
}

TEST(PxRange, TextUsesPooledPairs) {
    // The pool is static and may hold pairs from other tests, so it is emptied first to make the
    // lengths below exact.
    LabelValuePair::_pool().clear();
    EXPECT_EQ(PxRange<int>(1, 9).toString(), "(start: 1 | end: 9)");
    EXPECT_EQ(LabelValuePair::_pool().length(), 2);  // both pairs went back
    // Numbers are rounded to three decimals in the text, so 0.12345 reads as 0.123.
    EXPECT_EQ(PxRange<double>(0.12345).toString(), "(start: 0.123 | end: 0.123)");
    EXPECT_EQ(PxRange<std::string>("a").toString(), "(start: a | end: a)");
    // Three texts needed two pairs apiece. A length of 2 and not 6 shows that the same pairs were
    // taken out and returned.
    EXPECT_EQ(LabelValuePair::_pool().length(), 2);  // and were reused
    LabelValuePair::_pool().clear();
}

TEST(PxRange, ReachableByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.util.PxRange");
    ASSERT_NE(cls, nullptr);
    const rt::Dynamic args[] = {5};
    rt::Dynamic r(cls->create(args));
    EXPECT_EQ(r.field("start"), rt::Dynamic(5));
    EXPECT_EQ(r.field("end"), rt::Dynamic(5));
    EXPECT_EQ(r.field("active"), rt::Dynamic(true));
    // Created by name, a range holds dynamic values, so its ends may be of different kinds: here 5
    // and "z".
    r.setField("end", "z");
    EXPECT_EQ(r.field("end"), rt::Dynamic("z"));
    // One argument resets both ends, which replaces the text set above.
    rt::callMethod(r, "set", std::vector<rt::Dynamic>{1});
    EXPECT_EQ(r.field("end"), rt::Dynamic(1));
    const rt::Dynamic twoArgs[] = {1, 1.0};
    rt::Dynamic other(cls->create(twoArgs));
    EXPECT_EQ(rt::callMethod(r, "equals", std::vector<rt::Dynamic>{other}), rt::Dynamic(true));
    // A null argument raises; it is not treated as an unequal range.
    EXPECT_THROW(rt::callMethod(r, "equals", std::vector<rt::Dynamic>{rt::Dynamic()}), rt::Error);
    EXPECT_EQ(rt::callMethod(r, "toString"), rt::Dynamic("(start: 1 | end: 1)"));

    // createEmpty leaves both ends null, unlike create with an argument.
    rt::Dynamic empty(cls->createEmpty());
    ASSERT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.field("start").isNull());
    EXPECT_TRUE(empty.field("end").isNull());

    // A typed range refuses what its type cannot hold.
    auto typed = std::make_shared<PxRange<int>>(1, 2);
    // The dynamic value shares the object with typed, so a write by name shows up in the typed
    // field.
    rt::Dynamic t(typed);
    t.setField("start", 7);
    EXPECT_EQ(typed->start, 7);
    EXPECT_THROW(t.setField("start", "text"), rt::Error);
}

}  // namespace
