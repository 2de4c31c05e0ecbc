// Afterimage trails: fading sprites, recordings every few updates, newest first, point reuse,
// the recorded kinds of state and resets.
#include "engine/addons/effects/PxTrail.h"
#include "engine/animation/PxAnimationController.h"

#include "tests/engine/GfxTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TrailTest : gfxtest::GfxTest {
    PxSpritePtr target;
    void SetUp() override {
        gfxtest::GfxTest::SetUp();
        target = std::make_shared<PxSprite>(10, 20);
        target->makeGraphic(8, 8);
        // Not zero, so the tests can see that members are placed with the offset taken off: (10,
        // 20) becomes (8, 17).
        target->offset->set(2, 3);
    }
    PxSpritePtr member(PxTrail& t, int i) {
        return std::dynamic_pointer_cast<PxSprite>((*t.get_members())[std::size_t(i)]);
    }
    // Counts members by exists, not by alpha, so a member waiting for its first recording is left
    // out however opaque it is.
    int visible(PxTrail& t) {
        int n = 0;
        for (int i = 0; i < t._trailLength; ++i) n += member(t, i)->exists ? 1 : 0;
        return n;
    }
};

TEST_F(TrailTest, DefaultsFadeAndRecordEveryThirdUpdate) {
    PxTrail trail(target);
    ASSERT_EQ(trail._trailLength, 10);
    // Alpha drops by 0.05 per member from 0.4. Member 8 would be exactly 0 on paper, but rounding
    // leaves it slightly above, while member 9 falls to about -0.05.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(member(trail, i)->alpha, 0.4 - 0.05 * i, 1e-9);
    EXPECT_TRUE(member(trail, 8)->alive) << "a tiny positive alpha is kept";
    EXPECT_FALSE(member(trail, 9)->alive) << "a negative alpha is killed";
    EXPECT_EQ(visible(trail), 0);
    trail.update(1 / 60.0);
    trail.update(1 / 60.0);
    EXPECT_EQ(visible(trail), 0);
    trail.update(1 / 60.0);
    EXPECT_EQ(visible(trail), 1);
    EXPECT_EQ(std::make_pair(member(trail, 0)->x, member(trail, 0)->y), std::make_pair(8.0, 17.0));
}

TEST_F(TrailTest, HistoryIsNewestFirstAndReusesItsPoints) {
    // Three members and a recording on each update, so six updates fill the history once and then
    // overwrite it.
    PxTrail trail(target, {}, 3, 1);
    std::vector<PxPoint*> seen;
    for (int step = 0; step < 6; ++step) {
        target->set_x(100.0 + step);
        target->set_angle(step * 10.0);
        trail.update(1 / 60.0);
        ASSERT_LE(trail._recentPositions.size(), 3u);
        for (auto& p : trail._recentPositions)
            if (std::find(seen.begin(), seen.end(), p.get()) == seen.end()) seen.push_back(p.get());
    }
    EXPECT_EQ(seen.size(), 3u) << "a full trail records into its oldest point";
    EXPECT_EQ(visible(trail), 3);
    for (int i = 0; i < 3; ++i) {
        // Member 0 shows the last step: 100 + 5 less the offset of 2 is 103, at 50 degrees;
        // members 1 and 2 follow at 102 and 101.
        EXPECT_EQ(member(trail, i)->x, 100.0 + 5 - i - 2) << "member " << i;
        EXPECT_EQ(member(trail, i)->angle, (5 - i) * 10.0);
    }
    EXPECT_EQ(trail._recentAngles.size(), 3u);
}

TEST_F(TrailTest, GivenGraphicRecordsNoFrames) {
    auto image = platform::BitmapData::create(4, 4, true, 0xFF00FF00u);
    PxTrail trail(target, image, 2, 1);
    trail.update(0);
    EXPECT_TRUE(trail._recentFrames.empty());
    EXPECT_TRUE(trail._recentFlipX.empty());
    // With an empty image the trail copies the target's own graphic, so the flip is recorded too.
    PxTrail copying(target, {}, 2, 1);
    target->set_flipX(true);
    copying.update(0);
    ASSERT_EQ(copying._recentFlipX.size(), 1u);
    EXPECT_TRUE(member(copying, 0)->flipX);
}

TEST_F(TrailTest, SwitchesLengthsResetAndOrigin) {
    target->origin->set(4, 5);
    PxTrail trail(target, {}, 4, 1);
    // Changed after construction to show that the members keep the origin the target had when the
    // trail was built.
    target->origin->set(0, 0);
    trail.update(0);
    EXPECT_EQ(std::make_pair(member(trail, 0)->origin->x, member(trail, 0)->origin->y), std::make_pair(4.0, 5.0));

    // The switches not passed default to on, so x goes off with rotation while y and scale stay
    // on.
    trail.changeValuesEnabled(false, false);
    EXPECT_FALSE(trail.rotationsEnabled);
    EXPECT_FALSE(trail.xEnabled);
    EXPECT_TRUE(trail.yEnabled);
    EXPECT_TRUE(trail.scalesEnabled);
    trail.changeValuesEnabled(true);
    EXPECT_TRUE(trail.rotationsEnabled && trail.xEnabled && trail.yEnabled && trail.scalesEnabled);

    // Holds the alpha meant for the next member added, so a longer trail goes on fading from where
    // it stopped.
    const double next = trail._transp;
    trail.increaseLength(0);
    trail.increaseLength(-3);
    EXPECT_EQ(trail._trailLength, 4);
    trail.increaseLength(2);
    EXPECT_EQ(trail._trailLength, 6);
    EXPECT_NEAR(member(trail, 4)->alpha, next, 1e-9);

    trail.update(0);
    EXPECT_GT(visible(trail), 0);
    // Hides the members and drops the history, but the trail stays usable and records again on the
    // next update.
    trail.resetTrail();
    EXPECT_EQ(visible(trail), 0);
    EXPECT_TRUE(trail._recentPositions.empty());
    trail.update(0);
    EXPECT_EQ(visible(trail), 1);
    trail.destroy();
}

}  // namespace
