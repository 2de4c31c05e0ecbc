// Array helpers (typed and loosely typed), sort comparisons and pooled label-value pairs.
#include "engine/util/LabelValuePair.h"
#include "engine/util/PxArrayUtil.h"
#include "engine/util/PxSort.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using A = PxArrayUtil;

// The cut works in place, both on typed vectors and on loosely typed arrays.
TEST(PxArrayUtil, SetLengthNeverLengthens) {
    // Only lengths from 0 to 5 change anything here. The 7 lies past the end and the -1 is
    // negative, and both leave all five elements.
    const std::pair<int32_t, std::vector<int>> cases[] = {
        {3, {1, 2, 3}}, {0, {}}, {5, {1, 2, 3, 4, 5}}, {7, {1, 2, 3, 4, 5}}, {-1, {1, 2, 3, 4, 5}},
    };
    for (const auto& [len, want] : cases) {
        std::vector<int> v = {1, 2, 3, 4, 5};
        // Comparing addresses shows that the vector passed in comes back itself, not a shortened
        // copy.
        EXPECT_EQ(&A::setLength(v, len), &v);
        EXPECT_EQ(v, want) << len;
        // The loosely typed form is checked through the same handle after the call, so the cut has
        // to reach the shared array behind it.
        auto dyn = rt::makeArray({1, 2, 3, 4, 5});
        A::setLength(dyn, len);
        EXPECT_EQ(dyn->size(), want.size()) << len;
    }
}

// Both helpers fill the hole with the last element instead of shifting the rest, so the order of
// elements is not kept.
TEST(PxArrayUtil, SwapAndPopAndFastSplice) {
    struct Case {
        std::vector<char> input;
        std::size_t index;
        std::vector<char> want;
    };
    // With index 1 in a, b, c, d the last element d moves into slot 1 and the array shrinks to a,
    // d, c. With index 3 the last element is itself the one removed, so nothing moves.
    const Case swaps[] = {
        {{'a', 'b', 'c', 'd'}, 1, {'a', 'd', 'c'}},
        {{'a', 'b', 'c', 'd'}, 3, {'a', 'b', 'c'}},
        {{'a'}, 0, {}},
        {{'a', 'b'}, 5, {'a', 'b'}},  // outside the array: unchanged
    };
    for (const auto& c : swaps) {
        // A working copy is needed because swapAndPop changes its argument and the table is const.
        auto v = c.input;
        EXPECT_EQ(A::swapAndPop(v, c.index), c.want) << c.index;
    }
    // The first b of a, b, c, b, d sits at index 1. The closing d takes its place, which gives a,
    // d, c, b. An element that is not found, such as x, leaves the array as it was.
    const std::pair<char, std::vector<char>> splices[] = {
        {'b', {'a', 'd', 'c', 'b'}},  // only the first of two
        {'x', {'a', 'b', 'c', 'b', 'd'}},
        {'d', {'a', 'b', 'c', 'b'}},
    };
    for (const auto& [e, want] : splices) {
        std::vector<char> v = {'a', 'b', 'c', 'b', 'd'};
        EXPECT_EQ(A::fastSplice(v, e), want) << e;
    }
    // Objects are found by identity, not by content.
    auto p = std::make_shared<int>(1), q = std::make_shared<int>(1);
    // Both pointers lead to a 1, so a comparison by content would match p first and leave q
    // behind.
    std::vector<std::shared_ptr<int>> objs = {p, q};
    A::fastSplice(objs, q);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0], p);

    auto dyn = rt::makeArray({1, "two", 3.0, "two"});
    A::fastSplice(dyn, rt::Dynamic("two"));
    EXPECT_EQ(rt::Dynamic(dyn).toString(), "[1,two,3]");
    A::fastSplice(dyn, rt::Dynamic(3));  // 3 equals 3.0
    EXPECT_EQ(rt::Dynamic(dyn).toString(), "[1,two]");
}

TEST(PxArrayUtil, ClearArray) {
    // A null array is accepted and comes back as null.
    EXPECT_EQ(A::clearArray(rt::Array()), nullptr);
    auto inner = rt::makeArray({1, 2});
    auto deeper = rt::makeArray({7});
    // The array deeper lies two levels below outer, so emptying it proves that the recursive form
    // goes further than the direct elements.
    auto inner2 = rt::makeArray({deeper});
    auto outer = rt::makeArray({inner, 3, inner2});
    EXPECT_EQ(A::clearArray(outer), outer);
    EXPECT_TRUE(outer->empty());
    EXPECT_EQ(inner->size(), 2u);  // not recursive: inner arrays keep their elements

    // The first clear emptied outer alone, so the same inner arrays still hold their elements and
    // can be used again for the recursive case.
    outer = rt::makeArray({inner, 3, inner2});
    A::clearArray(outer, true);
    EXPECT_TRUE(outer->empty());
    EXPECT_TRUE(inner->empty());
    EXPECT_TRUE(deeper->empty());

    auto self = rt::makeArray({1});
    self->push_back(self);  // a cycle still ends
    A::clearArray(self, true);
    EXPECT_TRUE(self->empty());

    std::vector<int> v = {1, 2};
    EXPECT_EQ(A::clearArray(&v), &v);
    EXPECT_TRUE(v.empty());
    // The element type has to be written out, because a bare nullptr gives the compiler nothing to
    // deduce it from.
    EXPECT_EQ(A::clearArray<int>(nullptr), nullptr);
}

TEST(PxArrayUtil, Equals) {
    // The two records have equal content but separate identities, which is what the object cases
    // below turn on.
    auto obj1 = rt::makeRecord({{"x", 1}}), obj2 = rt::makeRecord({{"x", 1}});
    struct Case {
        rt::Array a, b;
        bool equal;
    };
    // Null equals only null, not an empty array. Numbers compare by value, so 2 matches 2.0, while
    // order and length both count.
    const Case cases[] = {
        {nullptr, nullptr, true},
        {rt::makeArray(), nullptr, false},
        {nullptr, rt::makeArray(), false},
        {rt::makeArray({1, 2}), rt::makeArray({1, 2}), true},
        {rt::makeArray({1, 2}), rt::makeArray({1, 2.0}), true},
        {rt::makeArray({1, 2}), rt::makeArray({1}), false},
        {rt::makeArray({"a", "b"}), rt::makeArray({"a", "b"}), true},
        {rt::makeArray({1, 2}), rt::makeArray({2, 1}), false},
        {rt::makeArray({obj1}), rt::makeArray({obj2}), false},  // alike but distinct objects
        {rt::makeArray({obj1}), rt::makeArray({obj1}), true},
        {rt::makeArray(), rt::makeArray(), true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(A::equals(cases[i].a, cases[i].b), cases[i].equal) << i;
    std::vector<int> x = {1, 2}, y = {1, 2};
    EXPECT_TRUE(A::equals(&x, &y));
    // As with clearArray, the type is spelled out because nullptr cannot supply it.
    EXPECT_FALSE(A::equals<int>(&x, nullptr));
}

TEST(PxArrayUtil, SmallHelpers) {
    // The empty inner vector adds nothing and leaves no gap between 2 and 3.
    EXPECT_EQ(A::flatten2DArray(std::vector<std::vector<int32_t>>{{1, 2}, {}, {3}}), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(rt::Dynamic(A::flatten2DArray(rt::makeArray({rt::makeArray({1, 2}), rt::makeArray({3})}))).toString(),
              "[1,2,3]");
    // An empty array and a null one give the same null result, so a caller cannot tell them apart
    // by it.
    EXPECT_TRUE(A::last(rt::makeArray()).isNull());
    EXPECT_TRUE(A::last(rt::Array()).isNull());
    EXPECT_EQ(A::last(rt::makeArray({1, "z"})), rt::Dynamic("z"));

    // With no array to push to, a new one is made and returned, so callers must keep the result.
    // An existing array is changed in place and returned itself.
    auto made = A::safePush(nullptr, 5);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(rt::Dynamic(made).toString(), "[5]");
    auto existing = rt::makeArray({1});
    EXPECT_EQ(A::safePush(existing, 2), existing);
    EXPECT_EQ(existing->size(), 2u);

    // The stored integer 1 matches 1.0, the same loose number comparison that equals uses.
    EXPECT_TRUE(A::contains(rt::makeArray({1, "a"}), rt::Dynamic(1.0)));
    EXPECT_FALSE(A::contains(rt::makeArray({1, "a"}), rt::Dynamic("b")));
    EXPECT_FALSE(A::contains(rt::Array(), rt::Dynamic(1)));
    EXPECT_TRUE(A::contains(std::vector<std::string>{"x", "y"}, std::string("y")));
}

// Looks the helpers up through reflection and calls some of them with loosely typed arguments.
TEST(PxArrayUtil, ReachableByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.util.PxArrayUtil");
    ASSERT_NE(cls, nullptr);
    // The typed helpers are registered once per element type, with the type as a suffix. A name
    // dropped from the registration fails here.
    for (const char* name : {"setLength_Int", "setLength_engine_group_PxTypedGroup_T", "setLength_cacheValue_T",
                             "swapAndPop_fastSplice_T", "fastSplice_engine_tweens_PxTween",
                             "fastSplice_engine_util_PxTimer", "flatten2DArray_Int", "clearArray", "equals", "last",
                             "safePush", "contains"})
        EXPECT_TRUE(cls->getStatic(name).isFunction()) << name;
    auto arr = rt::makeArray({1, 2, 3, 4});
    // Removing index 0 of 1, 2, 3, 4 moves the 4 to the front and leaves three elements.
    cls->getStatic("swapAndPop_fastSplice_T").call(arr, 0);
    EXPECT_EQ(rt::Dynamic(arr).toString(), "[4,2,3]");
    cls->getStatic("swapAndPop_fastSplice_T").call(arr, -1);  // refused, not a crash
    cls->getStatic("swapAndPop_fastSplice_T").call(arr, 99);
    EXPECT_EQ(arr->size(), 3u);
    // A null Dynamic stands in for the missing array here, as nullptr does in the typed call.
    EXPECT_EQ(cls->getStatic("safePush").call(rt::Dynamic(), 7).toString(), "[7]");
    EXPECT_EQ(cls->getStatic("clearArray").call(rt::Dynamic()), rt::Dynamic());
}

struct Positioned {
    double y;
};
// There is no member called y, so byY has to read the value through get_y() for this type.
struct WithGetter {
    double stored;
    double get_y() const { return stored; }
};

TEST(PxSort, Comparisons) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int32_t order;
        double a, b;
        int32_t want;
    };
    // The result is the order value itself when a is below b, its negation when a is above, and 0
    // otherwise. ASCENDING is -1, so 1 against 2 gives -1. NaN is neither below nor above
    // anything, hence 0.
    const Case cases[] = {
        {PxSort::ASCENDING, 1, 2, -1}, {PxSort::ASCENDING, 2, 1, 1}, {PxSort::DESCENDING, 1, 2, 1},
        {PxSort::DESCENDING, 2, 1, -1}, {PxSort::ASCENDING, 3, 3, 0}, {PxSort::ASCENDING, nan, 1, 0},
        {PxSort::ASCENDING, 1, nan, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PxSort::byValues(c.order, c.a, c.b), c.want) << c.a << " " << c.b;

    std::vector<std::shared_ptr<Positioned>> items = {std::make_shared<Positioned>(Positioned{3}),
                                                      std::make_shared<Positioned>(Positioned{1}),
                                                      std::make_shared<Positioned>(Positioned{2})};
    // std::sort wants a strict less-than, so the three-way result is tested with < 0 and equal
    // items count as not less. NaN values would compare equal to everything and break the ordering
    // that std::sort relies on.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return PxSort::byY(PxSort::ASCENDING, a, b) < 0; });
    EXPECT_EQ(items[0]->y, 1);
    EXPECT_EQ(items[2]->y, 3);
    auto g1 = std::make_shared<WithGetter>(WithGetter{5}), g2 = std::make_shared<WithGetter>(WithGetter{9});
    EXPECT_EQ(PxSort::byY(PxSort::DESCENDING, g1, g2), 1);

    const rt::ClassInfo* cls = rt::findClass("engine.util.PxSort");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->getStatic("ASCENDING"), rt::Dynamic(-1));
    EXPECT_EQ(cls->getStatic("byValues").call(-1, 1, 2), rt::Dynamic(-1));
    // Order 1 is descending, so 4 against 2 gives -1 and the larger y comes first. Records with a
    // y field work like typed objects.
    EXPECT_EQ(cls->getStatic("byY").call(1, rt::makeRecord({{"y", 4}}), rt::makeRecord({{"y", 2}})), rt::Dynamic(-1));
}

TEST(LabelValuePair, PooledPairsAreReused) {
    // The pool is shared by the whole program, so it is emptied first to make the lengths below
    // exact.
    LabelValuePair::_pool().clear();
    auto first = LabelValuePair::weak("a", 1);
    EXPECT_EQ(first->label, "a");
    EXPECT_EQ(first->value, rt::Dynamic(1));
    first->put();
    EXPECT_EQ(LabelValuePair::_pool().length(), 1);
    EXPECT_EQ(first->label, "");  // destroyed on the way in
    EXPECT_TRUE(first->value.isNull());
    // If the pair went in twice, two later calls to weak() could hand the same object to two
    // owners.
    first->put();  // already free: not pushed twice
    EXPECT_EQ(LabelValuePair::_pool().length(), 1);

    auto again = LabelValuePair::weak("x", 3);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->label, "x");
    EXPECT_EQ(again->value, rt::Dynamic(3));
    EXPECT_EQ(LabelValuePair::_pool().length(), 0);
    // This pair is dropped without put(), so the pool is still empty for the by-name part below.
    EXPECT_NE(LabelValuePair::weak("y", 4), first);  // empty pool: a new pair

    const rt::ClassInfo* cls = rt::findClass("engine.util.LabelValuePair");
    ASSERT_NE(cls, nullptr);
    rt::Dynamic byName = cls->getStatic("weak").call("n", 2.5);
    EXPECT_EQ(byName.field("label"), rt::Dynamic("n"));
    EXPECT_EQ(byName.field("value"), rt::Dynamic(2.5));
    // The pair made by name lands in the same pool, whose length goes from 0 to 1.
    rt::callMethod(byName, "put");
    EXPECT_EQ(cls->getStatic("_pool").field("length"), rt::Dynamic(1));
    // Leaves no pair behind in the shared pool for later tests.
    LabelValuePair::_pool().clear();
}

}  // namespace
