/*
 * Exercises the spatial tree behind PxG::overlap and PxG::collide: how deep it splits, which pairs
 * reach the callbacks and how often, and how trees and list nodes are cached for reuse. Most tests
 * build groups of named boxes, run one query and compare the recorded pair names with the expected
 * text. The world settings and both caches are static, so the fixture saves and restores the
 * world, and the list tests empty the node cache before they count. The final tests work on the
 * linked list alone.
 */
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/system/PxLinkedList.h"
#include "engine/system/PxQuadTree.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Named boxes so pairs read as text.
class NamedBox : public PxObject {
public:
    NamedBox(std::string n, double x, double y, double w, double h) : PxObject(x, y, w, h), name(std::move(n)) {}
    std::string name;
};

namespace {

using BoxPtr = std::shared_ptr<NamedBox>;

// At the default size two boxes overlap when their positions differ by less than 10 on both axes.
BoxPtr box(const std::string& name, double x, double y, double w = 10, double h = 10) {
    return std::make_shared<NamedBox>(name, x, y, w, h);
}

// The cast is unchecked, so only NamedBox objects may reach a callback that uses this.
std::string nameOf(const PxObjectPtr& o) { return std::static_pointer_cast<NamedBox>(o)->name; }

// Every notified pair, as "ab" (first side first), counted.
struct Pairs {
    std::map<std::string, int> seen;
    PxG::NotifyCallback notify() {
        // The callback holds a pointer to this Pairs, which must stay alive and in place while the
        // query runs.
        return [this](const PxObjectPtr& a, const PxObjectPtr& b) { ++seen[nameOf(a) + nameOf(b)]; };
    }
    // Pairs with the order inside each pair ignored.
    std::string unordered() const {
        std::vector<std::string> keys;
        for (const auto& [k, n] : seen) {
            std::string s = k;
            std::sort(s.begin(), s.end());
            // A pair seen n times is written n times, so a repeated notification shows up in the
            // text: "ba" counted twice gives "ab ab ".
            for (int i = 0; i < n; ++i) keys.push_back(s);
        }
        std::sort(keys.begin(), keys.end());
        std::string out;
        for (const auto& k : keys) out += k + " ";
        return out;
    }
};

// World bounds of a 1280 x 720 game, restored after each test.
class QuadTreeTest : public testing::Test {
protected:
    void SetUp() override {
        // Keeping the pointer is enough, because the next lines install another rectangle instead
        // of changing this one.
        saved_ = PxG::worldBounds;
        savedDivisions_ = PxG::worldDivisions;
        // The bounds add a margin of 10 on each side of 1280 by 720.
        PxG::worldBounds = PxRect::get(-10, -10, 1300, 740);
        PxG::worldDivisions = 6;
    }
    void TearDown() override {
        PxG::worldBounds = saved_;
        PxG::worldDivisions = savedDivisions_;
    }
    std::shared_ptr<PxGroup> group(std::initializer_list<PxBasicPtr> members) {
        auto g = std::make_shared<PxGroup>();
        for (const auto& m : members) g->add(m);
        return g;
    }

private:
    PxRectPtr saved_;
    int32_t savedDivisions_ = 6;
};

TEST_F(QuadTreeTest, RootSizeFollowsTheDivisions) {
    PxQuadTree::divisions = 6;
    PxQuadTreePtr tree = PxQuadTree::recycle(-10, -10, 1300, 740);
    // The smallest node size is the sum of the sides over twice the divisions: (1300 + 740) / (2 *
    // 6) = 170. It is worked out when a root is made, so divisions must be set before recycle().
    EXPECT_EQ(PxQuadTree::_min, 170);
    EXPECT_TRUE(tree->_canSubdivide);
    EXPECT_DOUBLE_EQ(tree->_midpointX, 640);
    EXPECT_DOUBLE_EQ(tree->_midpointY, 360);
    // A small box sinks to a node of 162.5 x 92.5, which may not split further.
    auto small = box("s", 0, 0, 5, 5);
    tree->add(small, PxQuadTree::A_LIST);
    PxQuadTree* node = tree.get();
    int depth = 0;
    // Each level halves both sides. After two levels a node is 325 by 185 and may still split;
    // after three it is 162.5 by 92.5, both below 170. The box lies near the top left corner, so
    // it follows the north-west branch.
    while (node->_northWestTree) {
        node = node->_northWestTree.get();
        ++depth;
    }
    EXPECT_EQ(depth, 3);
    EXPECT_DOUBLE_EQ(node->width, 162.5);
    EXPECT_FALSE(node->_canSubdivide);
    EXPECT_EQ(node->_headA->object, small);
    tree->destroy();
}

TEST_F(QuadTreeTest, OneSideComparesEveryPairOnce) {
    auto g = group({box("a", 0, 0), box("b", 5, 5), box("c", 8, 0), box("d", 500, 500)});
    Pairs pairs;
    // A null second side means the group is tested against itself.
    EXPECT_TRUE(PxG::overlap(g, nullptr, pairs.notify()));
    EXPECT_EQ(pairs.unordered(), "ab ac bc ");
    Pairs self;
    EXPECT_TRUE(PxG::overlap(g, g, self.notify()));  // the same group twice is one side
    EXPECT_EQ(self.unordered(), "ab ac bc ");
}

TEST_F(QuadTreeTest, TwoSidesCompareOnlyAcrossThem) {
    // These two boxes overlap each other, but they are on the same side, so no "ab" may appear
    // below.
    auto left = group({box("a", 0, 0), box("b", 4, 0)});
    auto right = group({box("x", 8, 0), box("y", 900, 0)});
    Pairs pairs;
    EXPECT_TRUE(PxG::overlap(left, right, pairs.notify()));
    // The raw names are compared here because the order counts: the object from the first side
    // comes first.
    EXPECT_EQ(pairs.seen, (std::map<std::string, int>{{"ax", 1}, {"bx", 1}}));
    // A single object can be passed in place of a group.
    EXPECT_FALSE(PxG::overlap(box("lone", 300, 300), right));
}

TEST_F(QuadTreeTest, ProcessCallbackDecidesWhatCounts) {
    auto g = group({box("a", 0, 0), box("b", 5, 5), box("c", 8, 0)});
    Pairs pairs;
    // This runs before the notification. A pair it refuses is neither reported nor counted in the
    // result of overlap().
    PxG::ProcessCallback onlyWithC = [](const PxObjectPtr& a, const PxObjectPtr& b) {
        return nameOf(a) == "c" || nameOf(b) == "c";
    };
    EXPECT_TRUE(PxG::overlap(g, nullptr, pairs.notify(), onlyWithC));
    EXPECT_EQ(pairs.unordered(), "ac bc ");
    Pairs none;
    EXPECT_FALSE(PxG::overlap(g, nullptr, none.notify(), [](const PxObjectPtr&, const PxObjectPtr&) { return false; }));
    EXPECT_TRUE(none.seen.empty());
}

TEST_F(QuadTreeTest, PairsAreOfferedOncePerSharedNode) {
    struct Case {
        const char* name;
        BoxPtr a, b;
        // This counts notifications for the one pair, so a callback with side effects must cope
        // with hearing of the same pair more than once.
        int offers;
    };
    const Case cases[] = {
        // Both straddle the root's vertical midline in its top half: NW and NE each hold both.
        {"straddling", box("a", 630, 100, 20, 10), box("b", 635, 105, 20, 10), 2},
        // A right edge on the midline counts as the left side only.
        {"edge on midline", box("a", 630, 100, 10, 10), box("b", 625, 100, 10, 10), 1},
        {"apart", box("a", 0, 0), box("b", 100, 100), 0},
        // Entirely outside the world bounds: placed nowhere.
        {"outside", box("a", -100, -100), box("b", -95, -95), 0},
        // Reaching into the world from outside: still placed.
        {"reaching in", box("a", -15, 0), box("b", -12, 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pairs pairs;
        PxG::overlap(group({c.a, c.b}), nullptr, pairs.notify());
        int offers = 0;
        for (const auto& [k, n] : pairs.seen) offers += n;
        EXPECT_EQ(offers, c.offers);
    }
}

TEST_F(QuadTreeTest, DeadAndNonCollidingObjectsTakePartInNoPair) {
    auto a = box("a", 0, 0), b = box("b", 5, 0), c = box("c", 6, 0), d = box("d", 7, 0);
    b->kill();
    c->set_allowCollisions(0);
    auto inner = group({d});
    inner->kill();  // a dead nested group is skipped with its members
    Pairs pairs;
    // The plain PxBasic has no box to place in the tree, so it has to be passed over. Each of b, c
    // and d would overlap a if it took part.
    EXPECT_FALSE(PxG::overlap(group({a, b, c, inner, std::make_shared<PxBasic>()}), nullptr, pairs.notify()));
    EXPECT_TRUE(pairs.seen.empty());
}

TEST_F(QuadTreeTest, ObjectKilledByACallbackIsSkippedAfterwards) {
    auto a = box("a", 0, 0), b = box("b", 5, 0), c = box("c", 8, 0);
    Pairs pairs;
    auto notify = pairs.notify();
    PxG::overlap(group({a, b, c}), nullptr, [&](const PxObjectPtr& x, const PxObjectPtr& y) {
        notify(x, y);
        if (nameOf(y) == "b") y->kill();
    });
    // a-b is met first and kills b; a-c still runs; b-c never does.
    EXPECT_EQ(pairs.unordered(), "ab ac ");
}

TEST_F(QuadTreeTest, CollideSeparatesAndNotifies) {
    auto wall = box("w", 12, 0);
    wall->set_immovable(true);
    auto runner = box("r", 0, 0);
    // Setting x after construction leaves the previous position at 0, which gives the runner the
    // movement that separation works from.
    runner->x = 5;  // moved 0 -> 5 this frame
    Pairs pairs;
    EXPECT_TRUE(PxG::collide(runner, wall, pairs.notify()));
    // The runner's right edge is at 15 and the wall starts at 12. The wall is immovable, so the
    // runner takes the whole correction of 3: 5 - 3 = 2.
    EXPECT_DOUBLE_EQ(runner->x, 2);
    EXPECT_TRUE(runner->isTouching(PxObject::RIGHT));
    EXPECT_EQ(pairs.unordered(), "rw ");
    // Overlapping but not separable (moved alike): no pair counts.
    auto p = box("p", 0, 0), q = box("q", 5, 0);
    EXPECT_FALSE(PxG::collide(p, q));
}

TEST_F(QuadTreeTest, RepeatedTestsReuseTheCachedTreesAndNodes) {
    auto g = group({box("a", 0, 0), box("b", 5, 5), box("c", 630, 100, 20, 10), box("d", 635, 100, 20, 10)});
    // The first run fills the caches. A later run that kept a tree or node, or built more than it
    // needed, would change the counts compared below.
    PxG::overlap(g);
    const int32_t trees = PxQuadTree::_NUM_CACHED_QUAD_TREES;
    const int32_t nodes = PxLinkedList::_NUM_CACHED_PX_LIST;
    EXPECT_GT(trees, 0);
    EXPECT_GT(nodes, 0);
    for (int i = 0; i < 3; ++i) {
        PxG::overlap(g);
        EXPECT_EQ(PxQuadTree::_NUM_CACHED_QUAD_TREES, trees);
        EXPECT_EQ(PxLinkedList::_NUM_CACHED_PX_LIST, nodes);
    }
}

TEST_F(QuadTreeTest, DegenerateDivisionsAndWorldsStillFinish) {
    struct Case {
        const char* name;
        int32_t divisions;
        double x, y, w, h;
    };
    // These worlds strain the smallest node size. Zero divisions would divide by zero, and a
    // negative number would give a negative size. The tiny world gives 2 / 12, less than one, and
    // the huge one about 3.3e11, beyond a 32-bit integer.
    const Case cases[] = {
        {"zero divisions", 0, -10, -10, 1300, 740},
        {"negative divisions", -3, -10, -10, 1300, 740},
        {"tiny world", 6, 0, 0, 1, 1},
        {"huge world", 6, -1e12, -1e12, 2e12, 2e12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PxG::worldDivisions = c.divisions;
        PxG::worldBounds = PxRect::get(c.x, c.y, c.w, c.h);
        Pairs pairs;
        EXPECT_TRUE(PxG::overlap(group({box("a", 0.1, 0.1, 0.01, 0.01), box("b", 0.105, 0.1, 0.01, 0.01)}), nullptr,
                                 pairs.notify()));
        EXPECT_EQ(pairs.unordered(), "ab ");
        // A lower limit of 1 makes splitting stop, since halving the sides must at some point
        // bring them below it.
        EXPECT_GE(PxQuadTree::_min, 1);
    }
}

TEST_F(QuadTreeTest, TreesAndNodesAreReachableByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.system.PxQuadTree");
    ASSERT_NE(cls, nullptr);
    PxQuadTree::divisions = 2;
    // The arguments are x, y, width, height and a null parent. Without a parent the tree is a
    // root, so it sets the smallest size: (100 + 60) / (2 * 2) = 40.
    const rt::Dynamic args[] = {0.0, 0.0, 100.0, 60.0, rt::Dynamic()};
    auto tree = std::dynamic_pointer_cast<PxQuadTree>(cls->create(args));
    ASSERT_TRUE(tree);
    EXPECT_EQ(PxQuadTree::_min, 40);
    EXPECT_DOUBLE_EQ(rt::Dynamic(tree).field("_midpointY").asFloat(), 30);
    tree->destroy();
    EXPECT_FALSE(tree->exists);
    EXPECT_NE(rt::findClass("engine.system.PxLinkedList"), nullptr);
    EXPECT_NE(rt::findClass("engine.group.PxTypedGroupIterator"), nullptr);
    EXPECT_EQ(rt::findClass("engine.PxG")->getStatic("worldDivisions").asInt(), 6);
}

TEST(PxLinkedList, CacheIsAStackOfReleasedNodes) {
    PxLinkedList::clearCache();
    auto first = PxLinkedList::recycle();
    EXPECT_TRUE(first->exists);
    // An empty cache makes recycle() build a node, and the count does not go below 0.
    EXPECT_EQ(PxLinkedList::_NUM_CACHED_PX_LIST, 0);
    auto second = PxLinkedList::recycle(), third = PxLinkedList::recycle();
    first->next = second;
    second->next = third;
    first->object = std::make_shared<PxObject>();
    // Destroying the head releases the whole chain, so three nodes enter the cache from one call.
    first->destroy();
    EXPECT_EQ(PxLinkedList::_NUM_CACHED_PX_LIST, 3);
    EXPECT_EQ(PxLinkedList::_cachedListsHead, first);
    EXPECT_EQ(first->object, nullptr);
    EXPECT_FALSE(second->exists);
    first->destroy();  // already cached: nothing happens
    EXPECT_EQ(PxLinkedList::_NUM_CACHED_PX_LIST, 3);
    // The nodes come back in the order of the old chain, because its head ended on top of the
    // stack.
    for (const auto& expected : {first, second, third}) {
        auto node = PxLinkedList::recycle();
        EXPECT_EQ(node, expected);
        EXPECT_TRUE(node->exists);
        // The link must be cut on reuse, or the new list would drag the rest of the cache along
        // with it.
        EXPECT_EQ(node->next, nullptr);
    }
    EXPECT_EQ(PxLinkedList::_NUM_CACHED_PX_LIST, 0);
    third->destroy();
    PxLinkedList::clearCache();
    EXPECT_EQ(PxLinkedList::_NUM_CACHED_PX_LIST, 0);
    // The test still holds third, so a new node can't have the same address and the comparison is
    // reliable.
    EXPECT_NE(PxLinkedList::recycle(), third);
}

TEST(PxLinkedList, LongListsReleaseWithoutDeepRecursion) {
    PxLinkedList::clearCache();
    auto head = PxLinkedList::recycle();
    auto tail = head;
    // Each node owns the next, so a release that called itself once per node would go 200,001
    // levels deep and could exhaust the stack.
    for (int i = 0; i < 200000; ++i) {
        tail->next = PxLinkedList::recycle();
        tail = tail->next;
    }
    head->destroy();
    EXPECT_EQ(PxLinkedList::_NUM_CACHED_PX_LIST, 200001);
    EXPECT_EQ(PxLinkedList::_cachedListsHead, head);
    // The test gives up its own references first, so that clearCache() is what frees the chain. It
    // too has to work node by node instead of through nested destructors.
    head.reset();
    tail.reset();
    PxLinkedList::clearCache();
}

}  // namespace
