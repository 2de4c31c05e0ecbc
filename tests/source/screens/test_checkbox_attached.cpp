/*
 * Checks which animation, frame and offset a checkbox shows as its value changes, and how a box
 * and an attached text follow the sprite they track. The fixture writes small atlases, so frame
 * counts are known and poses can be compared exactly. A change of value starts a transition, and
 * only further updates bring the box to its resting pose. Tests therefore look at the pose right
 * after the change and again after settle.
 */
#include "tests/source/AlphabetFixtures.h"
#include "tests/source/CharacterFixtures.h"
#include "tests/source/GameTestSupport.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "source/screens/AttachedText.h"
#include "source/screens/CheckboxThingie.h"

#include <gtest/gtest.h>

namespace {

struct CheckboxTest : gametest::GameTest {
    void SetUp() override {
        GameTest::SetUp();
        // The two transitions get three frames each, so one restarted at frame 0 can be told from
        // one still running at frame 1.
        chartest::writeAtlas(dir, "checkboxanim",
                             {{"checkbox0", 1}, {"checkbox anim reverse", 3}, {"checkbox anim0", 3}, {"checkbox finish", 1}});
        alphatest::writeAlphabetAtlas(dir);
    }
    struct Pose {
        std::string anim;
        int frame;
        double ox, oy;
    };
    static Pose pose(const CheckboxThingie& box) {
        const auto& a = box.animation->get_curAnim();
        // A box without a running animation yields an empty name and frame -1, so the comparison
        // fails readably instead of following a null pointer.
        return {a && a->name ? *a->name : "", a ? a->curFrame : -1, box.offset->x, box.offset->y};
    }
    static void expectPose(const CheckboxThingie& box, const Pose& want) {
        const Pose got = pose(box);
        EXPECT_EQ(got.anim, want.anim);
        EXPECT_EQ(got.frame, want.frame);
        EXPECT_EQ(got.ox, want.ox);
        EXPECT_EQ(got.oy, want.oy);
    }
    // Runs the running animation to its end (the finish callback settles the box).
    static void settle(CheckboxThingie& box) {
        // Forty updates make two seconds, far longer than three frames take.
        for (int i = 0; i < 40; ++i) box.update(0.05);
    }
};

TEST_F(CheckboxTest, ANewBoxRestsOnItsPoseWithoutATransition) {
    CheckboxThingie on(5, 6, true), off;
    expectPose(on, {"checked", 0, 3, 12});
    expectPose(off, {"unchecked", 0, 0, 2});
    EXPECT_TRUE(on.daValue);
    EXPECT_FALSE(off.daValue);
    EXPECT_EQ(on.width, 9) << "90 % of the first frame's width";
}

TEST_F(CheckboxTest, ChangesPlayTheirTransitionOnceAndSettle) {
    // Held by a shared pointer because the dynamic value further down wraps the same object to set
    // the field by name.
    const auto shared = std::make_shared<CheckboxThingie>();
    CheckboxThingie& box = *shared;
    box.set_daValue(true);
    expectPose(box, {"checking", 0, 34, 25});
    box.update(0.05);
    box.set_daValue(true);
    EXPECT_EQ(pose(box).frame, 1) << "true again does not restart it";
    box.set_daValue(false);
    // The other way at once, from its first frame.
    expectPose(box, {"unchecking", 0, 25, 28});
    settle(box);
    expectPose(box, {"unchecked", 0, 0, 2});
    // Setting the value a settled box already has must not play the transition again.
    box.set_daValue(false);
    expectPose(box, {"unchecked", 0, 0, 2});

    rt::Dynamic(shared).setField("daValue", true);
    EXPECT_TRUE(box.daValue);
    EXPECT_EQ(pose(box).anim, "checking") << "by name through the setter";
    settle(box);
    expectPose(box, {"checked", 0, 3, 12});
}

TEST_F(CheckboxTest, TheBoxAndTheTextFollowTheirRow) {
    auto row = std::make_shared<PxSprite>(300, 200);
    row->set_alpha(0.4);
    CheckboxThingie box(1, 2);
    box.update(0);
    EXPECT_EQ(box.x, 1) << "no row: it stays";
    box.sprTracker = row;
    box.offsetX = 5;
    box.offsetY = -3;
    box.update(0);
    // The box stands 130 left of and 30 below its row before its own offsets are added: 300 - 130
    // + 5 = 175 and 200 + 30 - 3 = 227.
    EXPECT_EQ(box.x, 300 - 130 + 5);
    EXPECT_EQ(box.y, 200 + 30 - 3);
    EXPECT_DOUBLE_EQ(box.alpha, 0.4) << "a box takes the row's opacity by default";

    auto text = std::make_shared<AttachedText>("AB", 20, 10, true);
    text->sprTracker = row;
    text->update(0);
    EXPECT_EQ(text->x, 320);
    EXPECT_EQ(text->y, 210);
    EXPECT_DOUBLE_EQ(text->alpha, 1) << "a text keeps its own opacity unless asked";
    // Visibility is copied from the row even while copyAlpha is off; opacity follows only once
    // that flag is set.
    row->set_visible(false);
    text->update(0);
    EXPECT_FALSE(text->visible);
    text->copyAlpha = true;
    row->set_visible(true);
    text->update(0);
    EXPECT_TRUE(text->visible);
    EXPECT_DOUBLE_EQ(text->alpha, 0.4);
    EXPECT_FALSE(text->isMenuItem);
}

}  // namespace
