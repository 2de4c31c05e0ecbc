// The achievement toast's timeline and members, and the menu icon's two looks.
#include "tests/source/CharacterFixtures.h"

#include "tests/source/GameSlotFixture.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxTweenManager.h"
#include "source/screens/AchievementObject.h"
#include "source/content/Achievements.h"
#include "source/screens/AttachedAchievement.h"

#include <gtest/gtest.h>

namespace {

// Keeps the group's order, which the tests index by: 0 background, 1 title, 2 description, 3 icon.
// A member that is not a sprite becomes a null entry instead of being dropped, so the later
// indexes do not shift.
std::vector<PxSpritePtr> members(const AchievementObjectPtr& toast) {
    std::vector<PxSpritePtr> out;
    for (const auto& m : *toast->get_members()) out.push_back(std::dynamic_pointer_cast<PxSprite>(m));
    return out;
}

// The two pictures written here differ in frame width, 150 for a grid cell and 100 for the lock,
// so a test can tell from frameWidth alone which one an icon shows.
struct AchievementToastTest : gametest::GameSlotFixture {
    void SetUp() override {
        GameSlotFixture::SetUp();
        // Sixteen cells of 150 and a lock picture of its own size.
        dir.write("mods/images/achievementgrid.png", chartest::solidPng(600, 600));
        dir.write("mods/images/lockedachievement.png", chartest::solidPng(100, 80));
    }
    // Advances the tweens in steps of the test's own frame time.
    static void step(double seconds) {
        // The small slack absorbs rounding in the repeated 0.05 additions; without it a sum just
        // short of the target would run one update too many. A duration that is no multiple of
        // 0.05 is rounded up to a whole step.
        for (double t = 0; t < seconds - 1e-9; t += 0.05) PxTween::globalManager->update(0.05);
    }
};

TEST_F(AchievementToastTest, FadesInStaysFadesOutAndThenFinishes) {
    Achievements::achievementsMap->set("debugger", true);
    auto toast = AchievementObject::make("debugger");
    int finished = 0;
    // Counted rather than flagged, so that the last check can catch a second call.
    toast->onFinish = rt::func([&finished] { ++finished; });

    ASSERT_EQ(members(toast).size(), 4u);
    const auto background = members(toast)[0];
    const auto title = std::dynamic_pointer_cast<PxText>(members(toast)[1]);
    const auto description = std::dynamic_pointer_cast<PxText>(members(toast)[2]);
    const auto icon = members(toast)[3];
    ASSERT_TRUE(title && description);
    // The places build on each other: the icon ends at 70 + 100 = 170 and the title starts 20
    // further on, at 190. The icon's 150-pixel cell is shown at 100, and frame 15 is the last cell
    // of the four by four grid.
    EXPECT_DOUBLE_EQ(background->x, 60);
    EXPECT_DOUBLE_EQ(background->width, 420);
    EXPECT_DOUBLE_EQ(icon->x, 70);
    EXPECT_DOUBLE_EQ(icon->width, 100);
    EXPECT_EQ(icon->animation->get_curAnim()->get_frames(), std::vector<int32_t>{15});
    EXPECT_DOUBLE_EQ(title->x, 190);
    EXPECT_DOUBLE_EQ(title->y, 76);
    EXPECT_DOUBLE_EQ(description->y, 108);
    EXPECT_EQ(title->get_text(), "Debugger");
    EXPECT_EQ(icon->get_cameras(), PxCamera::get_defaultCameras());

    // The fade-out starts in the frame after the fade-in ends, so it may lag by one 50 ms step.
    struct Point {
        double at, low, high;
        int finished;
    };
    double t = 0;
    // With a straight half-second fade, opacity at 3.25 is 0.5, or 0.6 when the fade-out starts
    // one step late; at 3.45 it is 0.1 or 0.2. The upper bounds leave room for the late start.
    for (const Point& p : {Point{0.25, 0.48, 0.52, 0}, Point{0.5, 1, 1, 0}, Point{3.0, 1, 1, 0},
                           Point{3.25, 0.48, 0.62, 0}, Point{3.45, 0.0, 0.22, 0}, Point{3.6, 0, 0, 1}}) {
        step(p.at - t);
        t = p.at;
        EXPECT_GE(toast->alpha, p.low - 1e-9) << "at " << p.at;
        EXPECT_LE(toast->alpha, p.high + 1e-9) << "at " << p.at;
        EXPECT_DOUBLE_EQ(icon->alpha, toast->alpha) << "members follow the group, at " << p.at;
        EXPECT_EQ(finished, p.finished) << "at " << p.at;
    }
    EXPECT_EQ(toast->alphaTween, nullptr);
    step(1.0);
    EXPECT_EQ(finished, 1);
}

TEST_F(AchievementToastTest, DestroyingDuringTheHoldCancelsTheEnd) {
    auto camera = std::make_shared<PxCamera>();
    auto toast = AchievementObject::make("mardock_night_play", camera);
    EXPECT_EQ(members(toast)[3]->animation->get_curAnim()->get_frames(), std::vector<int32_t>{0});
    // A camera handed to make replaces the default list that the toast of the previous test got.
    EXPECT_EQ(members(toast)[0]->get_cameras()->size(), 1u);
    EXPECT_EQ(members(toast)[0]->get_cameras()->at(0), camera);
    int finished = 0;
    toast->onFinish = rt::func([&finished] { ++finished; });
    // After 1.5 s the half-second fade-in is over and the fade-out near 3 s has not begun. The 3 s
    // that follow the destroy reach 4.5 s, well past the 3.6 s by which a living toast has
    // finished.
    step(1.5);
    toast->destroy();
    step(3.0);
    EXPECT_EQ(finished, 0);
}

TEST_F(AchievementToastTest, BuildingSavesTheUnlocksAndAnUnknownTagGetsAnEmptyToast) {
    // The unlock is put only into the map and nothing in this test saves it, so finding it again
    // after the restart shows that building the toast wrote it.
    Achievements::achievementsMap->set("hype", true);
    auto toast = AchievementObject::make("not_in_the_table");
    EXPECT_TRUE(members(toast).empty());
    EXPECT_TRUE(dir.traced({"not_in_the_table"}));
    int finished = 0;
    toast->onFinish = rt::func([&finished] { ++finished; });
    // The two steps bracket the end, after 3.4 s and by 3.6 s, so an empty toast lasts as long as
    // a full one.
    step(3.4);
    EXPECT_EQ(finished, 0);
    step(0.2);
    EXPECT_EQ(finished, 1) << "whoever waits on the toast still goes on";

    restart();
    Achievements::loadAchievements();
    EXPECT_TRUE(Achievements::isAchievementUnlocked("hype")) << "the toast saved the settings";
}

TEST_F(AchievementToastTest, MenuIconShowsTheLockUntilReloadedAfterAnUnlock) {
    AttachedAchievement icon(5, 6, "hype");
    EXPECT_EQ(icon.frameWidth, 100);
    // The icon is drawn at 0.7 of its picture: the lock's 100 by 80 gives 70 by 56, and a grid
    // cell's 150 gives 105 below.
    EXPECT_DOUBLE_EQ(icon.width, 70);
    EXPECT_DOUBLE_EQ(icon.height, 56);
    Achievements::unlockAchievement("hype");
    EXPECT_EQ(icon.frameWidth, 100) << "no reload yet";
    icon.reloadAchievementImage();
    EXPECT_EQ(icon.frameWidth, 150);
    EXPECT_DOUBLE_EQ(icon.width, 105);
    EXPECT_EQ(icon.animation->get_curAnim()->get_frames(), std::vector<int32_t>{12});
    Achievements::achievementsMap->set("debugger", true);
    // Unlike an unlock, a change of tag reloads the picture by itself.
    icon.changeAchievement("debugger");
    EXPECT_EQ(icon.animation->get_curAnim()->get_frames(), std::vector<int32_t>{15});
    Achievements::achievementsMap->set("not_in_the_table", true);
    icon.changeAchievement("not_in_the_table");
    EXPECT_EQ(icon.frameWidth, 100) << "an unlocked tag without a row keeps the lock";

    auto tracked = std::make_shared<PxSprite>(300, 40);
    icon.sprTracker = tracked;
    icon.update(0);
    // The icon stands 130 left of and 25 below what it tracks: 300 - 130 = 170 and 40 + 25 = 65.
    // Once the tracker is cleared it keeps that place, although the sprite moves.
    EXPECT_DOUBLE_EQ(icon.x, 170);
    EXPECT_DOUBLE_EQ(icon.y, 65);
    icon.sprTracker = nullptr;
    tracked->x = 0;
    icon.update(0);
    EXPECT_DOUBLE_EQ(icon.x, 170);
}

}  // namespace
