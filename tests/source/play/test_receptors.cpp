// Receptors from the default skin: where each lane and side stands, the poses and their tints,
// the timer that drops a pose back to rest, and skin changes.
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/math/PxPoint.h"
#include "source/input/ClientPrefs.h"
#include "source/play/StrumNote.h"

#include "tests/source/play/NoteTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ReceptorTest = gametest::NoteSkinTest;

// The tint is checked in two places: the ColorSwap fields and the three-element uTime list its
// shader reads, in the order hue, saturation, brightness. Checking only the fields would miss a
// tint that never reaches the shader. A failing ASSERT leaves this helper alone; the calling test
// goes on.
void expectTint(const StrumNote& s, double hue, double saturation, double brightness) {
    EXPECT_DOUBLE_EQ(s.colorSwap->hue, hue);
    EXPECT_DOUBLE_EQ(s.colorSwap->saturation, saturation);
    EXPECT_DOUBLE_EQ(s.colorSwap->brightness, brightness);
    const auto& uTime = s.colorSwap->shader->parameter("uTime")->value;
    ASSERT_TRUE(uTime.has_value());
    EXPECT_EQ(*uTime, (std::vector<double>{hue, saturation, brightness}));
}

TEST_F(ReceptorTest, EachLaneAndSideStandsInItsPlace) {
    struct Case {
        int startX, lane, side;
        double x;
    };
    // The expected x is startX + 50, plus 112 for each lane, plus 640 on side 1. Lane 3 on side 1
    // from 42 gives 42 + 50 + 336 + 640 = 1068. A negative startX shifts the whole row the same
    // way, so -278 gives 412 for lane 0.
    const Case cases[] = {
        {42, 0, 0, 92},   {42, 3, 0, 428},  {42, 0, 1, 732},  {42, 1, 1, 844},
        {42, 3, 1, 1068}, {-278, 0, 1, 412}, {-278, 3, 1, 748},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lane " + std::to_string(c.lane) + " side " + std::to_string(c.side));
        auto r = std::make_shared<StrumNote>(c.startX, 50, c.lane, c.side);
        EXPECT_EQ(gametest::currentAnim(*r), "(none)") << "no pose before the owner places it";
        EXPECT_EQ(r->scrollFactor->x, 0);
        EXPECT_EQ(r->scrollFactor->y, 0);
        EXPECT_EQ(r->shader, r->colorSwap->shader);
        // Construction leaves the receptor without a pose. The owner must make this call
        // afterwards; the static pose, the lane's x and the ID are checked only once it has run.
        r->postAddedToGroup();
        EXPECT_DOUBLE_EQ(r->x, c.x);
        EXPECT_DOUBLE_EQ(r->y, 50);
        EXPECT_EQ(r->ID, c.lane);
        EXPECT_EQ(gametest::currentAnim(*r), "static");
        expectTint(*r, 0, 0, 0);
        EXPECT_NEAR(r->scale->x, 0.7, 1e-9);
    }
}

TEST_F(ReceptorTest, PosesCarryTheLaneColourAndTheTimerDropsThemToRest) {
    // Each row holds one lane's hue in degrees and its saturation and brightness in percent. Row 3
    // therefore becomes 180 / 360 = 0.5, -50 / 100 = -0.5 and 25 / 100 = 0.25. The static pose
    // ignores the row and stays at zero.
    ClientPrefs::arrowHSV = rt::makeArray({rt::makeArray({10, 20, 30}), rt::makeArray({0, 0, 0}),
                                           rt::makeArray({0, 0, 0}), rt::makeArray({180, -50, 25})});
    auto r = std::make_shared<StrumNote>(42, 50, 3, 1);
    r->postAddedToGroup();
    r->playAnim("confirm", true);
    EXPECT_EQ(gametest::currentAnim(*r), "confirm");
    expectTint(*r, 0.5, -0.5, 0.25);
    // The pose is drawn centred on the hitbox, turning about the frame's centre.
    EXPECT_DOUBLE_EQ(r->offset->x, (r->frameWidth - r->width) / 2);
    EXPECT_DOUBLE_EQ(r->origin->x, r->frameWidth / 2.0);

    // The timer counts down by the elapsed time: 0.15 - 0.1 leaves 0.05 and the pose holds. The
    // next 0.1 takes it past zero, so static is played, the tint is cleared and the timer ends at
    // exactly 0.
    r->resetAnim = 0.15;
    r->update(0.1);
    EXPECT_NEAR(r->resetAnim, 0.05, 1e-9);
    EXPECT_EQ(gametest::currentAnim(*r), "confirm");
    r->update(0.1);
    EXPECT_EQ(gametest::currentAnim(*r), "static");
    EXPECT_EQ(r->resetAnim, 0);
    expectTint(*r, 0, 0, 0);

    // playAnim does not arm the timer, so three seconds of updates leave the pose and its tint in
    // place.
    r->playAnim("pressed");
    for (int i = 0; i < 30; ++i) r->update(0.1);
    EXPECT_EQ(gametest::currentAnim(*r), "pressed") << "nothing drops a pose without the timer";
    expectTint(*r, 0.5, -0.5, 0.25);

    // Lane 7 is lane 3's row of the colour setting; a pose the skin lacks changes nothing.
    auto far = std::make_shared<StrumNote>(0, 0, 7, 0);
    // A missing pose must leave the tint alone as well as the animation. The row for a lane is
    // lane modulo 4, so once a pose that exists is played, lane 7 takes row 3.
    far->playAnim("confirm");
    EXPECT_EQ(gametest::currentAnim(*far), "(none)");
    expectTint(*far, 0, 0, 0);
    far->playAnim("red");
    expectTint(*far, 0.5, -0.5, 0.25);
}

TEST_F(ReceptorTest, SkinsFromTheChartAndTextureChanges) {
    writeSkin("ab", {"arrowLEFT0000", "left confirm0000", "left confirm0001", "left confirm0002"});
    writeSkin("x", {"arrowLEFT0000"});
    struct Case {
        const char* arrowSkin;
        const char* texture;
    };
    // A one-character chart skin falls back to the default even though a sheet for "x" was written
    // above; two characters are enough to be used.
    for (const Case& c : {Case{"-", "NOTE_assets"}, Case{"", "NOTE_assets"}, Case{"x", "NOTE_assets"}, Case{"ab", "ab"}}) {
        setChart(c.arrowSkin);
        EXPECT_EQ(std::make_shared<StrumNote>(0, 0, 0, 0)->texture, c.texture) << c.arrowSkin;
    }

    setChart("");
    auto r = std::make_shared<StrumNote>(42, 50, 0, 1);
    r->postAddedToGroup();
    r->playAnim("confirm");
    // At 24 frames a second a frame lasts 1/24 s; the extra 1e-6 carries the step over the
    // boundary despite rounding. Standing on frame 1 makes a restart visible below.
    r->update(1.0 / 24 + 1e-6);
    ASSERT_EQ(r->animation->get_curAnim()->curFrame, 1);
    const auto graphic = r->graphic;
    r->set_texture(std::string("NOTE_assets"));
    EXPECT_EQ(r->animation->get_curAnim()->curFrame, 1) << "the same skin does not reload";
    r->set_texture(std::string("ab"));
    EXPECT_NE(r->graphic, graphic);
    EXPECT_EQ(gametest::currentAnim(*r), "confirm") << "a reload keeps the pose";
    EXPECT_EQ(r->animation->get_curAnim()->curFrame, 0) << "restarted";
}

TEST_F(ReceptorTest, PixelStageReceptorsUseTheGridSheet) {
    PlayState::isPixelStage = true;
    writePixelSheet("NOTE_assets", 4, 5, 17);
    for (int lane = 0; lane < 4; ++lane) {
        auto r = std::make_shared<StrumNote>(0, 0, lane, 0);
        r->postAddedToGroup();
        // A sheet index is the lane plus four for each row down: lane 1 rests on 1, is pressed on
        // 5 and 9, and confirms on 13 and 17. The highest, 3 + 16 = 19, is the last of the sheet's
        // 20 cells.
        EXPECT_EQ(r->animation->get_curAnim()->get_frames(), std::vector<int32_t>{lane});
        EXPECT_FALSE(r->antialiasing);
        EXPECT_DOUBLE_EQ(r->scale->x, 6);
        r->playAnim("pressed");
        EXPECT_EQ(r->animation->get_curAnim()->get_frames(), (std::vector<int32_t>{lane + 4, lane + 8}));
        EXPECT_EQ(r->animation->get_curAnim()->frameRate, 12);
        r->playAnim("confirm");
        EXPECT_EQ(r->animation->get_curAnim()->get_frames(), (std::vector<int32_t>{lane + 12, lane + 16}));
        EXPECT_EQ(r->animation->get_curAnim()->frameRate, lane == 2 ? 12 : 24) << "lane " << lane;
    }
}

}  // namespace
