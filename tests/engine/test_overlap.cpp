#include "engine/PxObject.h"
#include "engine/group/PxTypedGroup.h"
#include "runtime/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

PxObjectPtr box(double x, double y, double w = 10, double h = 10) {
    return std::make_shared<PxObject>(x, y, w, h);
}

// An object that moved from (fromX, fromY) to (x, y) in this frame.
PxObjectPtr moved(double fromX, double fromY, double x, double y, double w = 10, double h = 10) {
    auto o = box(fromX, fromY, w, h);
    o->x = x;
    o->y = y;
    return o;
}

TEST(PxObjectOverlap, WorldBoxesOverlapOnlyWhenTheyShareArea) {
    struct Case {
        double otherX, otherY;
        bool overlaps;
    };
    const Case cases[] = {{11, 0, false}, {9.5, 0, true}, {10, 0, false}, {-10, 0, false}, {-9.9, 9.9, true}, {0, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.otherX << "," << c.otherY);
        auto a = box(0, 0), b = box(c.otherX, c.otherY);
        EXPECT_EQ(a->overlaps(b), c.overlaps);
        EXPECT_EQ(b->overlaps(a), c.overlaps);
        // overlapsAt measures as if a stood elsewhere.
        EXPECT_EQ(box(100, 100)->overlapsAt(0, 0, b), c.overlaps);
    }
}

TEST(PxObjectOverlap, PointsOnTheLeftAndTopEdgesAreInside) {
    struct Case {
        double x, y;
        bool inside;
    };
    const Case cases[] = {{0, 0, true}, {10, 5, false}, {9.99, 9.99, true}, {5, 10, false}, {-0.01, 5, false}};
    auto o = box(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(o->overlapsPoint(PxPoint::weak(c.x, c.y)), c.inside);
    }
    EXPECT_FALSE(o->overlapsPoint(nullptr));
}

TEST(PxObjectOverlap, GroupsAreWalkedWithoutTestingFlags) {
    auto a = box(0, 0);
    auto group = std::make_shared<PxGroup>();
    auto far = box(100, 0), near = box(5, 5);
    group->add(far);
    EXPECT_FALSE(a->overlaps(group));
    near->kill();  // dead members are still tested here
    auto inner = std::make_shared<PxGroup>();
    inner->add(near);
    group->add(inner);
    group->add(std::make_shared<PxBasic>());  // no box: overlaps nothing
    EXPECT_TRUE(a->overlaps(group));
    EXPECT_TRUE(box(200, 0)->overlapsAt(0, 0, group));
    EXPECT_FALSE(a->overlaps(nullptr));
    EXPECT_FALSE(a->overlaps(std::make_shared<PxBasic>()));
}

struct SeparateCase {
    const char* name;
    double aFrom, aTo, bFrom, bTo;
    bool bImmovable;
    double aElasticity;
    bool separated;
    double aX, bX;
    double aVelocity, bVelocity;
    int32_t aTouch, bTouch;
};

TEST(PxObjectOverlap, SeparateXPushesObjectsApartByThisFramesMovement) {
    const SeparateCase cases[] = {
        // A moved 0 -> 5 into an immovable B at 12: overlap 3.
        {"into wall", 0, 5, 12, 12, true, 0, true, 2, 12, 0, 0, PxObject::RIGHT, PxObject::LEFT},
        {"into wall, elastic", 0, 5, 12, 12, true, 0.5, true, 2, 12, -50, 0, PxObject::RIGHT, PxObject::LEFT},
        // Overlap 10 is more than both movements and the bias: an old overlap, left alone.
        {"too deep", 0, 5, 5, 5, true, 0, false, 5, 5, 100, 0, 0, 0},
        // Overlap 9 equals the limit 5 + 0 + 4: still resolved.
        {"at the limit", 0, 5, 6, 6, true, 0, true, -4, 6, 0, 0, PxObject::RIGHT, PxObject::LEFT},
        // Both movable: the overlap is shared, the velocities averaged.
        {"both movable", 0, 5, 20, 12, false, 0, true, 3.5, 13.5, 0, 0, PxObject::RIGHT, PxObject::LEFT},
        // Moving alike never separates, however deep.
        {"same movement", 0, 5, 3, 8, false, 0, false, 5, 8, 100, -100, 0, 0},
        // B coming from the right into A's right side.
        {"hit from right", 0, 0, 15, 8, false, 0, true, -1, 9, 0, 0, PxObject::RIGHT, PxObject::LEFT},
    };
    for (const SeparateCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = moved(c.aFrom, 0, c.aTo, 0), b = moved(c.bFrom, 0, c.bTo, 0);
        a->velocity->x = 100;
        b->velocity->x = c.bImmovable ? 0 : -100;
        a->elasticity = c.aElasticity;
        b->set_immovable(c.bImmovable);
        EXPECT_EQ(PxObject::separateX(a, b), c.separated);
        EXPECT_DOUBLE_EQ(a->x, c.aX);
        EXPECT_DOUBLE_EQ(b->x, c.bX);
        EXPECT_DOUBLE_EQ(a->velocity->x, c.aVelocity);
        EXPECT_DOUBLE_EQ(b->velocity->x, c.bVelocity);
        EXPECT_EQ(a->touching, c.aTouch);
        EXPECT_EQ(b->touching, c.bTouch);
    }
}

TEST(PxObjectOverlap, ElasticityAndMassShapeTheExchange) {
    struct Case {
        double elasticity, massA, massB;
        double aVelocity, bVelocity;
    };
    const Case cases[] = {
        {0, 1, 1, 0, 0},
        {1, 1, 1, -100, 100},
        {1, 4, 1, -50, 200},  // each leaves with the other's mass-scaled speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elasticity << " " << c.massA << ":" << c.massB);
        auto a = moved(0, 0, 5, 0), b = moved(20, 0, 12, 0);
        a->velocity->x = 100;
        b->velocity->x = -100;
        a->elasticity = b->elasticity = c.elasticity;
        a->mass = c.massA;
        b->mass = c.massB;
        ASSERT_TRUE(PxObject::separateX(a, b));
        EXPECT_DOUBLE_EQ(a->velocity->x, c.aVelocity);
        EXPECT_DOUBLE_EQ(b->velocity->x, c.bVelocity);
    }
}

TEST(PxObjectOverlap, SeparationBiasWidensTheResolvedOverlap) {
    const double saved = PxObject::SEPARATE_BIAS;
    for (double bias : {0.0, 4.0}) {
        PxObject::SEPARATE_BIAS = bias;
        auto a = moved(0, 0, 5, 0), b = box(6, 0);
        b->set_immovable(true);
        EXPECT_EQ(PxObject::separateX(a, b), bias >= 4) << bias;
    }
    PxObject::SEPARATE_BIAS = saved;
}

TEST(PxObjectOverlap, AllowedSidesDecideWhoPassesThrough) {
    // B has no left side: A coming from the left passes, C coming from the right is stopped.
    auto b = box(12, 0);
    b->set_immovable(true);
    b->set_allowCollisions(PxObject::ANY & ~PxObject::LEFT);
    auto a = moved(0, 0, 5, 0);
    EXPECT_EQ(PxObject::computeOverlapX(a, b), 0);
    EXPECT_EQ(a->touching, 0);
    auto c = moved(26, 0, 20, 0);
    EXPECT_TRUE(PxObject::separateX(c, b));
    EXPECT_DOUBLE_EQ(c->x, 22);
    EXPECT_EQ(c->touching, PxObject::LEFT);
}

TEST(PxObjectOverlap, LandingOnAMovingPlatformCarriesTheObject) {
    struct Case {
        const char* name;
        double fromY, toY;  // the rider's vertical movement
        bool platformMoves;
        double riderX;
    };
    const Case cases[] = {
        {"lands", 0, 5, true, 3},            // carried by the platform's +3
        {"platform still", 0, 5, false, 0},  // moves off: no carry
        {"from below", 30, 22, true, 0},     // hits the underside: no carry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rider = moved(0, c.fromY, 0, c.toY);
        auto platform = moved(-3, 14, 0, 14, 40, 10);  // moved 3 to the right this frame
        platform->set_immovable(true);
        platform->set_moves(c.platformMoves);
        EXPECT_TRUE(PxObject::separateY(rider, platform));
        EXPECT_DOUBLE_EQ(rider->x, c.riderX);
    }
}

TEST(PxObjectOverlap, SeparateRunsBothAxes) {
    // Only vertical movement: X finds nothing, Y separates, the result is still true.
    auto a = moved(0, 0, 0, 5), floor = box(-20, 12, 50, 10);
    floor->set_immovable(true);
    EXPECT_FALSE(PxObject::separateX(a, floor));
    EXPECT_TRUE(PxObject::separate(a, floor));
    EXPECT_DOUBLE_EQ(a->y, 2);
    EXPECT_EQ(a->touching, PxObject::FLOOR);
    EXPECT_EQ(floor->touching, PxObject::CEILING);
    auto w1 = box(0, 0), w2 = box(0, 0);
    w1->set_immovable(true);
    w2->set_immovable(true);
    EXPECT_FALSE(PxObject::separate(w1, w2));
}

TEST(PxObjectOverlap, TouchingFlagsMarkContactWithoutMoving) {
    // A deep overlap that separation refuses still counts as contact here.
    auto a = moved(0, 0, 5, 0), b = box(5, 0);
    EXPECT_TRUE(PxObject::updateTouchingFlags(a, b));
    EXPECT_EQ(a->x, 5);
    EXPECT_EQ(a->touching, PxObject::RIGHT);
    EXPECT_EQ(b->touching, PxObject::LEFT);
    EXPECT_FALSE(PxObject::updateTouchingFlags(box(0, 0), box(50, 50)));
}

// Stands in for a tile map's own overlaps: records that the test was handed over.
struct HandOverMap : PxObject {
    HandOverMap() : PxObject(0, 0, 100, 100) { engineType = TYPE_TILEMAP; }
    int asked = 0;
    bool overlaps(const PxBasicPtr& o, bool ss, const PxCameraPtr& cam) override {
        ++asked;
        return PxObject::overlaps(o, ss, cam);
    }
};

TEST(PxObjectOverlap, TileMapSidesAreHandedToTheTileMap) {
    auto map = std::make_shared<HandOverMap>();
    auto other = std::make_shared<HandOverMap>();
    EXPECT_TRUE(box(5, 5)->overlaps(map));
    EXPECT_EQ(map->asked, 1);
    EXPECT_TRUE(other->overlaps(map, false, nullptr));  // two tile maps: measured as boxes, no endless hand-back
    EXPECT_EQ(map->asked, 1);
    auto a = moved(0, 0, 5, 0);
    for (auto fn : {&PxObject::separateX, &PxObject::separateY, &PxObject::updateTouchingFlagsX}) {
        try {
            fn(a, map);
            ADD_FAILURE() << "expected the tile map's error";
        } catch (const rt::Error& e) {
            EXPECT_NE(std::string(e.what()).find("overlapsWithCallback must be implemented"), std::string::npos);
        }
    }
}

}  // namespace
