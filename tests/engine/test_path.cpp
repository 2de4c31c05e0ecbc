// Following a path: node order in every mode, arrival and snapping, speed and heading, the
// axis restrictions, the end of a path and the node list operations.
#include "engine/util/PxPath.h"

#include "engine/PxObject.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kDone = -100;  // marks a call of onComplete in a recorded sequence

PxPointList nodes(std::initializer_list<std::pair<double, double>> xy) {
    auto list = std::make_shared<std::vector<PxPointPtr>>();
    for (auto [x, y] : xy) list->push_back(PxPoint::get(x, y));
    return list;
}

// Ties one object to one path and starts it at once. The object has no size and centring is off,
// so nodes are compared with its plain x and y, and the expected positions need no half-width
// correction.
struct Follower {
    std::shared_ptr<PxObject> object;
    std::shared_ptr<PxPath> path;

    Follower(double x, double y, PxPointList list, double speed, int32_t mode, bool autoRotate = false) {
        object = std::make_shared<PxObject>(x, y, 0, 0);
        path = std::make_shared<PxPath>();
        path->autoCenter = false;
        object->set_path(path);
        path->start(std::move(list), speed, mode, autoRotate);
    }
    // The object's update runs its path (which sets the velocity), then its own motion.
    void step(double elapsed) { object->update(elapsed); }
};

// ---------------------------------------------------------------- node order

TEST(PxPathTest, NodeOrderInEveryMode) {
    // startX puts the object on the node its mode begins with, so the first step arrives there at
    // once. In want, the entry after kDone is the node headed for next: a loop jumps back to where
    // it began (2, done, 0), a yoyo turns round (2, done, 1), and a finished path keeps its last
    // index (2, done, 2).
    struct Case { const char* name; int32_t mode; double startX; std::vector<int> want; bool finishes; };
    const Case cases[] = {
        {"forward", PxPath::FORWARD, 0, {0, 1, 2, kDone, 2}, true},
        {"backward", PxPath::BACKWARD, 200, {2, 1, 0, kDone, 0}, true},
        {"loop forward", PxPath::LOOP_FORWARD, 0, {0, 1, 2, kDone, 0, 1, 2, kDone, 0}, false},
        {"loop backward", PxPath::LOOP_BACKWARD, 200, {2, 1, 0, kDone, 2, 1, 0, kDone, 2}, false},
        {"yoyo", PxPath::YOYO, 0, {0, 1, 2, kDone, 1, 0, kDone, 1, 2, kDone, 1}, false},
    };
    for (const Case& k : cases) {
        Follower f(k.startX, 0, nodes({{0, 0}, {100, 0}, {200, 0}}), 1000, k.mode);
        int last = f.path->nodeIndex;
        std::vector<int> seen{last};
        // Each end is recorded with the node the path heads for right after it.
        PxPath* path = f.path.get();
        // The callback is stored in the path, so it holds a raw pointer: a shared one would make
        // the path keep itself alive. Updating last here stops the loop below from recording the
        // same node a second time.
        f.path->onComplete = rt::func([&seen, &last, path](rt::Dynamic) {
            seen.push_back(kDone);
            seen.push_back(last = path->nodeIndex);
        });
        // At speed 1000 a step of 0.05 covers 50, so the 600 of travel in the longest sequence
        // needs about 12 steps. The size check ends the looping modes, which do not finish by
        // themselves.
        for (int i = 0; i < 60 && seen.size() < k.want.size(); ++i) {
            f.step(0.05);
            if (f.path->nodeIndex != last) seen.push_back(last = f.path->nodeIndex);
        }
        // Cuts off entries beyond the wanted length. Taking the minimum leaves a short record
        // short, so it fails rather than being padded with zeros that would read as node 0.
        seen.resize(std::min(seen.size(), k.want.size()));
        EXPECT_EQ(seen, k.want) << k.name;
        EXPECT_EQ(f.path->finished, k.finishes) << k.name;
        EXPECT_EQ(f.path->active, !k.finishes) << k.name;
    }
}

// ---------------------------------------------------------------- one path's life

TEST(PxPathTest, FirstUpdateSnapsToTheFirstNodeAndHeadsForTheNext) {
    Follower f(0, 0, nodes({{0, 0}, {100, 0}}), 100, PxPath::FORWARD);
    // The path is updated without the object's own motion, so the velocity is set while x and y
    // still show the snapped position.
    f.path->update(0.1);
    EXPECT_EQ(f.path->nodeIndex, 1);
    EXPECT_DOUBLE_EQ(f.object->x, 0);
    EXPECT_DOUBLE_EQ(f.object->y, 0);
    EXPECT_DOUBLE_EQ(f.object->velocity->x, 100);
    EXPECT_DOUBLE_EQ(f.object->velocity->y, 0);
    EXPECT_DOUBLE_EQ(f.path->angle, 90);
    EXPECT_TRUE(f.object->immovable) << "the path takes the object over";
}

TEST(PxPathTest, EndOfAForwardPathStopsTheObjectOnTheLastNode) {
    for (bool wasImmovable : {false, true}) {
        Follower f(0, 0, nodes({{0, 0}, {100, 0}}), 100, PxPath::FORWARD);
        // The flag is changed after start and still comes back at the end, so the path has to save
        // it later than start. Both values are tried because a path that simply cleared the flag
        // would pass with false alone.
        f.object->set_immovable(wasImmovable);
        int calls = 0;
        f.path->onComplete = rt::func([&calls](rt::Dynamic) { ++calls; });
        for (int i = 0; i < 30; ++i) f.step(0.1);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(f.path->finished);
        EXPECT_FALSE(f.path->active);
        EXPECT_NEAR(f.object->x, 100, 1e-9);
        EXPECT_DOUBLE_EQ(f.object->velocity->x, 0);
        EXPECT_DOUBLE_EQ(f.object->velocity->y, 0);
        EXPECT_EQ(f.object->immovable, wasImmovable);
        EXPECT_FALSE(f.path->_wasObjectImmovable.has_value());
    }
}

TEST(PxPathTest, RestartRunsTheSameNodesAgain) {
    Follower f(0, 0, nodes({{0, 0}, {100, 0}}), 100, PxPath::FORWARD);
    for (int i = 0; i < 30; ++i) f.step(0.1);
    ASSERT_TRUE(f.path->finished);
    f.object->setPosition(0, 0);
    f.path->restart();
    EXPECT_TRUE(f.path->active);
    EXPECT_FALSE(f.path->finished);
    EXPECT_EQ(f.path->nodeIndex, 0);
    f.step(0.1);
    EXPECT_EQ(f.path->nodeIndex, 1);
    EXPECT_DOUBLE_EQ(f.object->velocity->x, 100);
}

// ---------------------------------------------------------------- heading and speed

TEST(PxPathTest, HeadingOfStraightMoves) {
    // Headings are degrees clockwise from up, with y growing downwards: up is 0, right 90, down
    // 180 and left -90.
    struct Case { double dx, dy, angle, vx, vy; };
    const Case cases[] = {
        {0, -100, 0, 0, -50}, {0, 100, 180, 0, 50}, {-100, 0, -90, -50, 0}, {100, 0, 90, 50, 0},
    };
    for (const Case& k : cases) {
        Follower f(0, 0, nodes({{0, 0}, {k.dx, k.dy}}), 50, PxPath::FORWARD, true);
        f.object->velocity->set(9, 9);  // the axis not moved along is zeroed
        f.object->angularVelocity = 30;
        f.object->angularAcceleration = 5;
        f.path->update(0.1);
        EXPECT_DOUBLE_EQ(f.path->angle, k.angle) << k.dx << "," << k.dy;
        EXPECT_DOUBLE_EQ(f.object->velocity->x, k.vx);
        EXPECT_DOUBLE_EQ(f.object->velocity->y, k.vy);
        // Auto-rotation turns the object to the heading and stops its own spinning.
        EXPECT_DOUBLE_EQ(f.object->angle, k.angle);
        EXPECT_DOUBLE_EQ(f.object->angularVelocity, 0);
        EXPECT_DOUBLE_EQ(f.object->angularAcceleration, 0);
    }
}

TEST(PxPathTest, DiagonalMoveKeepsTheSpeedTowardsTheNode) {
    // The speed is shared between the axes, about 200 / sqrt(2) = 141.4 on each. Giving both the
    // full 200 would move the object at about 283.
    Follower f(0, 0, nodes({{0, 0}, {100, 100}}), 200, PxPath::FORWARD);
    f.path->update(0.01);
    EXPECT_NEAR(f.path->angle, 135, 0.5);
    const double vx = f.object->velocity->x, vy = f.object->velocity->y;
    EXPECT_NEAR(std::hypot(vx, vy), 200, 2);
    EXPECT_NEAR(vx, vy, 2);
    EXPECT_GT(vx, 0);
}

TEST(PxPathTest, AutoCenterFollowsWithTheMidpoint) {
    // With its corner at (0, 0), a 20 by 10 box has its midpoint at (10, 5), exactly node 0.
    // Arrival therefore leaves x and y at 0, where snapping the corner would have moved the object
    // to (10, 5).
    auto object = std::make_shared<PxObject>(0, 0, 20, 10);
    auto path = std::make_shared<PxPath>();
    path->set_object(object);
    path->start(nodes({{10, 5}, {110, 5}}), 100);
    path->update(0.1);  // the midpoint sits on node 0 at once
    EXPECT_EQ(path->nodeIndex, 1);
    EXPECT_DOUBLE_EQ(object->x, 0);
    EXPECT_DOUBLE_EQ(object->y, 0);
    EXPECT_DOUBLE_EQ(object->velocity->x, 100);
}

TEST(PxPathTest, ZeroSpeedNeverMovesOrAdvances) {
    Follower f(0, 0, nodes({{0, 0}, {100, 0}}), 0, PxPath::FORWARD);
    f.object->velocity->set(3, 4);
    f.path->angle = 12;
    for (int i = 0; i < 5; ++i) f.path->update(0.1);
    EXPECT_EQ(f.path->nodeIndex, 0);
    EXPECT_DOUBLE_EQ(f.object->velocity->x, 3);
    EXPECT_DOUBLE_EQ(f.object->velocity->y, 4);
    EXPECT_DOUBLE_EQ(f.path->angle, 12);
}

TEST(PxPathTest, NegativeSpeedIsStoredAsItsSize) {
    PxPath p;
    p.setProperties(-80, PxPath::YOYO, true);
    EXPECT_DOUBLE_EQ(p.speed, 80);
    EXPECT_EQ(p.get_mode(), PxPath::YOYO);
    EXPECT_TRUE(p._autoRotate);
}

// ---------------------------------------------------------------- one axis only

TEST(PxPathTest, HorizontalOnlyArrivesByXAndLeavesYAlone) {
    Follower f(0, 0, nodes({{0, 0}, {50, 300}}), 100, PxPath::FORWARD | PxPath::HORIZONTAL_ONLY);
    f.object->velocity->set(0, 7);
    // The whole speed goes into x. Shared along the line to (50, 300), which is about 304 long, x
    // would get only about 16.
    f.path->update(0.1);
    EXPECT_EQ(f.path->nodeIndex, 1);
    EXPECT_DOUBLE_EQ(f.object->velocity->x, 100);
    EXPECT_DOUBLE_EQ(f.object->velocity->y, 7) << "the y velocity is left as it was";
    int calls = 0;
    f.path->onComplete = rt::func([&calls](rt::Dynamic) { ++calls; });
    double yBefore = 0;
    for (int i = 0; i < 20 && !f.path->finished; ++i) {
        f.object->update(0.1);
        // The object has just moved, drifting 0.7 in y, and the path is updated once more below.
        // Reading y between the two isolates the snap: one that also set y would jump to 300.
        yBefore = f.object->y;
        f.path->update(0.1);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(f.object->x, 50);
    EXPECT_DOUBLE_EQ(f.object->y, yBefore) << "snapping changes only x";
    EXPECT_LT(f.object->y, 300);
}

TEST(PxPathTest, BackwardHorizontalOnlyRunsFromTheLastNodeToTheFirst) {
    Follower f(200, 0, nodes({{0, 40}, {100, 80}, {200, 120}}), 1000, PxPath::BACKWARD | PxPath::HORIZONTAL_ONLY);
    EXPECT_EQ(f.path->nodeIndex, 2);
    EXPECT_EQ(f.path->_inc, -1);
    for (int i = 0; i < 40 && !f.path->finished; ++i) f.step(0.05);
    EXPECT_TRUE(f.path->finished);
    EXPECT_EQ(f.path->nodeIndex, 0);
    EXPECT_NEAR(f.object->x, 0, 1e-9);
    EXPECT_DOUBLE_EQ(f.object->y, 0) << "y is never snapped";
}

// ---------------------------------------------------------------- nodes

TEST(PxPathTest, NodeListOperations) {
    PxPath p;
    EXPECT_EQ(p.head(), nullptr);
    EXPECT_EQ(p.tail(), nullptr);
    EXPECT_EQ(p.removeAt(0), nullptr);
    p.add(1, 1)->add(2, 2);
    p.addAt(0, 0, 0);
    p.addAt(9, 9, -1);   // nothing
    p.addAt(3, 3, 99);   // beyond the end: appended
    auto own = PxPoint::get(5, 5);
    p.addPoint(own, true);
    p.addPointAt(PxPoint::get(4, 4), 4);  // a copy
    std::vector<double> xs;
    for (const auto& n : *p.get_nodes()) xs.push_back(n->x);
    EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(p.tail(), own);

    struct Case { int32_t index; double removedX; std::size_t left; };
    // From nodes 0 to 5, index 5 takes 5, index 99 lies past the end and takes the last one, now
    // 4, and index 0 takes 0. That leaves 1, 2, 3 for the checks below.
    const Case cases[] = {{5, 5, 5}, {99, 4, 4}, {0, 0, 3}};
    for (const Case& k : cases) {
        const auto removed = p.removeAt(k.index);
        ASSERT_TRUE(removed) << k.index;
        EXPECT_DOUBLE_EQ(removed->x, k.removedX) << k.index;
        EXPECT_EQ(p.get_nodes()->size(), k.left) << k.index;
    }
    EXPECT_EQ(p.removeAt(-1), nullptr);
    const auto middle = (*p.get_nodes())[1];
    EXPECT_EQ(p.remove(PxPoint::get(2, 2)), nullptr) << "only that very point is removed";
    EXPECT_EQ(p.remove(middle), middle);
    EXPECT_EQ(p.get_nodes()->size(), 2u);
    EXPECT_EQ(p.head()->x, 1);
}

TEST(PxPathTest, NodesByReferenceOrByCopy) {
    // A copy gives the path its own list but not its own points. Adding to the caller's list then
    // goes unnoticed, while a change to one of the points would reach the path in both cases.
    for (bool asReference : {false, true}) {
        auto list = nodes({{0, 0}, {10, 0}});
        PxPath p;
        p.start(list, 100, PxPath::FORWARD, false, asReference);
        list->push_back(PxPoint::get(20, 0));
        EXPECT_EQ(p.get_nodes()->size(), asReference ? 3u : 2u);
        EXPECT_EQ((*p.get_nodes())[0], (*list)[0]) << "the same point objects either way";
    }
    PxPath p(nodes({{1, 1}}));
    const auto before = p.get_nodes();
    p.set_nodes(nullptr);
    EXPECT_EQ(p.get_nodes(), before);
}

TEST(PxPathTest, StartWithNoNodesStaysIdle) {
    PxPath p;
    p.start(nodes({}));
    EXPECT_FALSE(p.active);
    p.setNode(3);  // on an empty list: no node to snap to, nothing to index
    EXPECT_EQ(p.advancePath(), nullptr);
}

TEST(PxPathTest, SetNodeSnapsAndHeadsOn) {
    Follower f(0, 0, nodes({{0, 0}, {100, 0}, {200, 50}}), 100, PxPath::FORWARD);
    // Setting a node acts like an arrival: the object is put on node 1 and the index moves on to
    // 2. The -4 below is clamped to 0, so the object returns to x 0 and heads for node 1.
    f.path->setNode(1);
    EXPECT_DOUBLE_EQ(f.object->x, 100);
    EXPECT_EQ(f.path->nodeIndex, 2);
    f.path->setNode(-4);
    EXPECT_DOUBLE_EQ(f.object->x, 0);
    EXPECT_EQ(f.path->nodeIndex, 1);
}

TEST(PxPathTest, RemovingTheCurrentNodeUnderARunningPathStopsIt) {
    Follower f(0, 0, nodes({{0, 0}, {100, 0}}), 100, PxPath::FORWARD);
    f.step(0.1);
    ASSERT_EQ(f.path->nodeIndex, 1);
    // The path is heading for this node when it goes. With one node left, the next update has to
    // stop the object and give back its immovable flag instead of reading past the end of the
    // list.
    f.path->removeAt(1);
    f.path->update(0.1);
    EXPECT_FALSE(f.path->active);
    EXPECT_DOUBLE_EQ(f.object->velocity->x, 0);
    EXPECT_FALSE(f.object->immovable);
}

TEST(PxPathTest, CompletionCallbackMayDestroyThePath) {
    Follower f(0, 0, nodes({{0, 0}, {100, 0}}), 100, PxPath::LOOP_FORWARD);
    PxPath* raw = f.path.get();
    // destroy runs in the middle of the path's own update, so after the callback returns the path
    // must not rely on its nodes or object. The follower still owns the path, so destroy clears
    // its links without freeing it, and the remaining steps run in that state.
    f.path->onComplete = rt::func([raw](rt::Dynamic) { raw->destroy(); });
    for (int i = 0; i < 30; ++i) f.step(0.1);
    EXPECT_EQ(f.path->get_object(), nullptr);
    EXPECT_EQ(f.path->get_nodes(), nullptr);
}

TEST(PxPathTest, DestroyReturnsEveryNodeToThePool) {
    auto list = nodes({{0, 0}, {10, 0}});
    auto byRef = PxPoint::get(3, 3);
    PxPath p;
    p.start(list);
    p.addPoint(byRef, true);
    // The path shares its points with the caller, so they go back to the pool even though list and
    // byRef still point at them. Nodes handed to a path must not be used after its destroy.
    p.destroy();
    for (const auto& n : {(*list)[0], (*list)[1], byRef}) EXPECT_TRUE(n->_inPool);
    EXPECT_EQ(p.get_nodes(), nullptr);
    EXPECT_TRUE(p.onComplete.isNull());
}

TEST(PxPathTest, FoundByNameWithItsModes) {
    const rt::ClassInfo* info = rt::findClass("engine.util.PxPath");
    ASSERT_NE(info, nullptr);
    // The two modes checked here are separate single bits, which is what lets a direction and an
    // axis restriction be joined with |.
    EXPECT_EQ(info->getStatic("YOYO"), rt::Dynamic(0x001000));
    EXPECT_EQ(info->getStatic("VERTICAL_ONLY"), rt::Dynamic(0x100000));
    const rt::ObjectPtr made = rt::createInstance(info);
    ASSERT_TRUE(std::dynamic_pointer_cast<PxPath>(made));
}

} // namespace
