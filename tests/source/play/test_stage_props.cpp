/*
 * Builds stage props, background dancers and sprites attached to others from small atlases written
 * before each test, then checks which animation and frame they show. Frame counts and atlas
 * positions in the expectations follow from those atlases, so the two must change together.
 * Dancing moves the stage props on from one animation to the next or restarts it, while an update
 * makes an attached sprite copy its tracker. The closing test builds such sprites by class name
 * from argument lists and reads them back through dynamic fields.
 */
#include "tests/source/CharacterFixtures.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "source/screens/AttachedSprite.h"
#include "source/play/BGSprite.h"
#include "source/play/BackgroundDancer.h"
#include "source/play/BackgroundGirls.h"

#include <gtest/gtest.h>

namespace {

using gametest::GameTest;

// An animation without a name counts as none, so a comparison with a real name fails plainly
// instead of reading an empty one.
std::string playing(const PxSprite& s) {
    const auto& cur = s.animation->get_curAnim();
    return cur && cur->name ? *cur->name : std::string("<none>");
}

// The first atlas frame of the current animation, by its position in the atlas.
int32_t shownFrame(const PxSprite& s) { return s.animation->frameIndex; }

struct PropsTest : GameTest {
    void SetUp() override {
        // The base set-up comes first because the files below are written through its dir. In
        // bgFreaks the order of the groups matters: the 30 calm frames come first, so the put-off
        // crowd starts at atlas frame 30.
        GameTest::SetUp();
        chartest::writeAtlas(dir, "stage/prop", {{"lamp", 3}, {"glow", 2}});
        chartest::writeAtlas(dir, "limo/limoDancer", {{"bg dancer sketch PINK", 30}});
        chartest::writeAtlas(dir, "weeb/bgFreaks", {{"BG girls group", 30}, {"BG fangirls dissuaded", 30}});
        dir.write("mods/images/stage/still.png", chartest::solidPng(40, 30));
    }
};

TEST_F(PropsTest, StillPropsAreInactiveAndAnimatedOnesDanceTheirFirstAnimation) {
    BGSprite still("stage/still", 5, 6, 0.9, 0.8);
    EXPECT_FALSE(still.active);
    EXPECT_EQ(still.frameWidth, 40);
    EXPECT_DOUBLE_EQ(still.scrollFactor->x, 0.9);
    EXPECT_DOUBLE_EQ(still.scrollFactor->y, 0.8);
    EXPECT_FALSE(still.idleAnim);

    // Without an image name there is no graphic, and the scroll factor keeps its default of 1.
    BGSprite none(std::nullopt);
    EXPECT_FALSE(none.active);
    EXPECT_EQ(none.graphic, nullptr);
    EXPECT_DOUBLE_EQ(none.scrollFactor->x, 1);

    // Passing a list, even one with no names, makes the prop active. It has no idle, so even a
    // forced dance has nothing to play.
    BGSprite empty("stage/prop", 0, 0, 1, 1, std::vector<std::string>{});
    EXPECT_TRUE(empty.active);
    EXPECT_FALSE(empty.idleAnim);
    empty.dance(true);
    EXPECT_EQ(playing(empty), "<none>");

    BGSprite lamp("stage/prop", 0, 0, 1, 1, std::vector<std::string>{"lamp", "glow"});
    EXPECT_TRUE(lamp.active);
    EXPECT_EQ(lamp.idleAnim, "lamp");
    EXPECT_TRUE(lamp.animation->exists("glow"));
    EXPECT_EQ(playing(lamp), "lamp");
    // One step just over 1/24 s moves the idle to frame 1, which tells a restart from an animation
    // left running.
    lamp.animation->update(1.0 / 24 + 1e-6);
    EXPECT_EQ(lamp.animation->get_curAnim()->curFrame, 1);
    lamp.dance();
    EXPECT_EQ(lamp.animation->get_curAnim()->curFrame, 1) << "a running idle keeps running";
    lamp.dance(true);
    EXPECT_EQ(lamp.animation->get_curAnim()->curFrame, 0);

    // The idle is the first name in the list whether or not the atlas has frames for it; the prop
    // does not fall back to "glow".
    BGSprite ghost("stage/prop", 0, 0, 1, 1, std::vector<std::string>{"nothing", "glow"});
    EXPECT_EQ(ghost.idleAnim, "nothing");
    ghost.dance(true);
    EXPECT_EQ(playing(ghost), "<none>") << "an idle without frames plays nothing, and later names are only added";
}

TEST_F(PropsTest, DancersAlternateFromTheirFirstMove) {
    // The 30 frames are split into two moves of 15. The dancer starts on the left one, so its
    // first dance goes right, and each dance starts its move from frame 0.
    BackgroundDancer dancer(10, 20);
    EXPECT_EQ(playing(dancer), "danceLeft");
    EXPECT_EQ(dancer.animation->get_curAnim()->get_numFrames(), 15);
    for (const char* next : {"danceRight", "danceLeft", "danceRight"}) {
        dancer.dance();
        EXPECT_EQ(playing(dancer), next);
        EXPECT_EQ(dancer.animation->get_curAnim()->curFrame, 0);
    }

    BackgroundGirls girls(0, 0);
    EXPECT_FALSE(girls.isPissed);
    // The crowd begins with danceDir true while showing the left move, so its first dance lands on
    // left again. The moves alternate from there.
    EXPECT_TRUE(girls.danceDir);
    EXPECT_EQ(playing(girls), "danceLeft");
    EXPECT_EQ(girls.animation->get_curAnim()->get_numFrames(), 14);
    girls.dance();
    EXPECT_EQ(playing(girls), "danceLeft") << "the first dance plays the left move again";
    EXPECT_EQ(shownFrame(girls), 0);
    // Swapping the mood also dances one step, so the side changes along with the frames: right for
    // the put-off crowd, then left again for the calm one.
    girls.swapDanceType();
    EXPECT_TRUE(girls.isPissed);
    EXPECT_EQ(playing(girls), "danceRight");
    // The right move begins at the 16th frame of its group, index 15, and 30 calm frames stand
    // before that group in the atlas: frame 45.
    EXPECT_EQ(shownFrame(girls), 30 + 15) << "the first right-move frame of the put-off crowd";
    girls.swapDanceType();
    EXPECT_FALSE(girls.isPissed);
    EXPECT_EQ(playing(girls), "danceLeft");
    EXPECT_EQ(shownFrame(girls), 0);
}

TEST_F(PropsTest, AttachedSpritesFollowTheirTracker) {
    AttachedSprite a("stage/still");
    EXPECT_EQ(a.frameWidth, 40);
    EXPECT_DOUBLE_EQ(a.scrollFactor->x, 0);
    a.update(0);
    EXPECT_DOUBLE_EQ(a.scrollFactor->x, 0) << "no tracker: fixed on screen";

    auto tracker = std::make_shared<PxSprite>(100, 50);
    tracker->scrollFactor->set(0.5, 0.25);
    tracker->set_angle(10);
    tracker->set_alpha(0.5);
    tracker->set_visible(false);
    a.sprTracker = tracker;
    a.xAdd = -4;
    a.yAdd = -4;
    a.angleAdd = 90;
    a.alphaMult = 0.6;
    // Position and angle are added and alpha is multiplied: x is 100 - 4 = 96, the angle 10 + 90 =
    // 100 and alpha 0.5 * 0.6 = 0.3. The scroll factor is copied as it is, replacing the fixed 0.
    a.update(0);
    EXPECT_DOUBLE_EQ(a.x, 96);
    EXPECT_DOUBLE_EQ(a.y, 46);
    EXPECT_DOUBLE_EQ(a.scrollFactor->x, 0.5);
    EXPECT_DOUBLE_EQ(a.scrollFactor->y, 0.25);
    EXPECT_DOUBLE_EQ(a.angle, 100);
    EXPECT_NEAR(a.alpha, 0.3, 1e-12);
    EXPECT_TRUE(a.visible) << "visibility is not copied by default";
    // 0.5 * 3 would be 1.5, and alpha stops at 1. With copyAngle off the angle keeps its last
    // value of 100; copying would have made it 45 + 90 = 135.
    a.alphaMult = 3;
    a.copyVisible = true;
    a.copyAngle = false;
    tracker->set_angle(45);
    a.update(0);
    EXPECT_DOUBLE_EQ(a.alpha, 1);
    EXPECT_FALSE(a.visible);
    EXPECT_DOUBLE_EQ(a.angle, 100);

    a.sprTracker = nullptr;
    // Moving the former tracker shows that no link to it is left.
    tracker->x = 500;
    a.update(0);
    EXPECT_DOUBLE_EQ(a.x, 96) << "without a tracker it stays where it was";

    // The atlas prefix is registered under the name "idle", whatever the prefix is. A prefix
    // without frames registers nothing.
    AttachedSprite animated("stage/prop", "glow", std::nullopt, true);
    EXPECT_EQ(playing(animated), "idle");
    EXPECT_TRUE(animated.animation->get_curAnim()->looped);
    AttachedSprite missing("stage/prop", "nothing");
    EXPECT_FALSE(missing.animation->exists("idle"));

    // A value that is not a sprite, written by name, is refused; the tracker stays.
    const rt::Dynamic self(std::static_pointer_cast<rt::Object>(std::make_shared<AttachedSprite>()));
    self.setField("sprTracker", rt::Dynamic(std::static_pointer_cast<rt::Object>(tracker)));
    EXPECT_TRUE(self.field("sprTracker").isObject());
    // The write has to throw before the field is changed; the check below compares the object
    // itself, not just its type.
    EXPECT_THROW(self.setField("sprTracker", rt::Dynamic(std::static_pointer_cast<rt::Object>(std::make_shared<rt::StringMap>()))),
                 rt::Error);
    EXPECT_EQ(self.field("sprTracker").asObject(), std::static_pointer_cast<rt::Object>(tracker));
}

}  // namespace

namespace {

TEST_F(PropsTest, PropsAreMadeByNameFromTheirConstructorArguments) {
    // Arguments are matched by position: image, x, y, the two scroll factors, then the animation
    // list, whose first name becomes the idle.
    const rt::Dynamic bgArgs[] = {rt::Dynamic("stage/prop"), rt::Dynamic(3.0), rt::Dynamic(4.0), rt::Dynamic(0.5),
                                  rt::Dynamic(0.5), rt::Dynamic(rt::makeArray({"glow"})), rt::Dynamic(true)};
    const rt::Dynamic bg(rt::resolveClass("BGSprite")->create(bgArgs));
    EXPECT_EQ(bg.field("idleAnim"), rt::Dynamic("glow"));
    EXPECT_EQ(bg.field("x"), rt::Dynamic(3.0));
    const rt::Dynamic xy[] = {rt::Dynamic(1.0), rt::Dynamic(2.0)};
    for (const char* name : {"BackgroundDancer", "BackgroundGirls"}) {
        const rt::Dynamic made(rt::resolveClass(name)->create(xy));
        EXPECT_EQ(made.field("y"), rt::Dynamic(2.0)) << name;
        // The method is read as a field and called without naming its object, so the function
        // value has to carry the object with it.
        made.field("dance").asFunction().invoke({});
        EXPECT_TRUE(made.field("danceDir").isBool()) << name;
    }
    // Arguments left off the end take their defaults, so one image name is enough here.
    const rt::Dynamic attachedArgs[] = {rt::Dynamic("stage/still")};
    const rt::Dynamic attached(rt::resolveClass("AttachedSprite")->create(attachedArgs));
    EXPECT_EQ(attached.field("copyAngle"), rt::Dynamic(true));
    const rt::Dynamic iconArgs[] = {rt::Dynamic("nothing"), rt::Dynamic(true)};
    const rt::Dynamic icon(rt::resolveClass("HealthIcon")->create(iconArgs));
    EXPECT_EQ(icon.field("char"), rt::Dynamic("nothing"));
    EXPECT_EQ(icon.field("isPlayer"), rt::Dynamic(true));
}

}  // namespace
