// A sprite's draw in tile mode takes a direct path unless its screen position or on-screen test
// is overridden; both paths must cull the same sprites and batch the same quads, bit for bit.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/graphics/tile/PxDrawQuadsItem.h"
#include "engine/math/PxRect.h"
#include "engine/math/PxWhole.h"

#include "tests/engine/GfxTestSupport.h"
#include "tests/support/EngineRenderState.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Draws through the general path: as a subclass with its own on-screen test would.
struct GeneralPathSprite : PxSprite {
    // Clearing the flag after the base constructor has run is the one difference from a plain
    // PxSprite, so a mismatch between the two comes from the path taken and not from the sprite's
    // settings.
    GeneralPathSprite() : PxSprite(0, 0) { _plainOnScreen = false; }
};

struct DrawCase {
    double x, y, angle, scaleX, scaleY, originX, originY, offsetX, offsetY, scrollFactorX, scrollFactorY;
    bool flipX, flipY, pixelPerfectPosition;
    std::optional<bool> pixelPerfectRender;
    double scrollX, scrollY;
    bool cameraPixelPerfect;
    // Leaves out the offset, scroll factors, flips and pixel settings. The case index printed
    // beside it is enough to work those out from the lists in the test.
    std::string describe() const {
        return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") angle " + std::to_string(angle) +
               " scale " + std::to_string(scaleX) + "x" + std::to_string(scaleY) + " origin (" +
               std::to_string(originX) + ", " + std::to_string(originY) + ") scroll (" + std::to_string(scrollX) +
               ", " + std::to_string(scrollY) + ")";
    }
};

// The numbers of the quad items in one camera's draw stack, joined in stack order. Equality is
// exact with no tolerance, and an empty batch means that no quad was drawn. A NaN in either batch
// makes the two unequal.
struct Batch {
    std::vector<double> rects, transforms, alphas;
    bool operator==(const Batch&) const = default;
};

struct SpriteDrawPathTest : gfxtest::GfxTest {
    PxCameraPtr camera;
    testsupport::MainCameraSwap mainCamera;

    void SetUp() override {
        GfxTest::SetUp();
        testsupport::resetDrawGlobals(640, 480);
        // This list head is static, so items kept by an earlier test would otherwise carry over
        // into the new camera.
        PxCamera::_storageTilesHead = nullptr;
        camera = std::make_shared<PxCamera>();
        mainCamera.use(camera);
    }
    void TearDown() override {
        // The main camera is put back before this one is destroyed, so that the global does not
        // refer to a destroyed camera.
        mainCamera.restore();
        camera->destroy();
        camera.reset();
        GfxTest::TearDown();
    }

    static void apply(PxSprite& s, const DrawCase& c) {
        // Not unique and under a fixed key, so the two sprites of a case share one graphic and
        // cannot differ by their image.
        s.makeGraphic(20, 12, static_cast<int32_t>(0xFF00FF00u), false, std::string("draw-path-graphic"));
        s.x = c.x;
        s.y = c.y;
        s.set_angle(c.angle);
        s.scale->set(c.scaleX, c.scaleY);
        s.origin->set(c.originX, c.originY);
        s.offset->set(c.offsetX, c.offsetY);
        s.scrollFactor->set(c.scrollFactorX, c.scrollFactorY);
        s.set_flipX(c.flipX);
        s.set_flipY(c.flipY);
        s.pixelPerfectPosition = c.pixelPerfectPosition;
        s.set_pixelPerfectRender(c.pixelPerfectRender);
    }

    // Draws one sprite alone and copies out what reached the camera. The stack is cleared first,
    // so nothing from the previous sprite is counted. The vectors are copies because the next call
    // clears the stack they came from.
    Batch drawn(PxSprite& s) {
        camera->clearDrawStack();
        s.draw();
        Batch b;
        for (auto* i = camera->_headOfDrawStack.get(); i; i = i->next) {
            auto* q = dynamic_cast<PxDrawQuadsItem*>(i);
            // The stack can hold items of other types, which carry no quad lists and are passed
            // over.
            if (!q) continue;
            b.rects.insert(b.rects.end(), q->rects.begin(), q->rects.end());
            b.transforms.insert(b.transforms.end(), q->transforms.begin(), q->transforms.end());
            b.alphas.insert(b.alphas.end(), q->alphas.begin(), q->alphas.end());
        }
        return b;
    }
};

TEST_F(SpriteDrawPathTest, DirectDrawMatchesTheGeneralPath) {
    const double xs[] = {100.25, -15.5, 630.75, 300, -200, 5000, 0.5};
    const double ys[] = {50.5, -8.25, 474, 200.75, -300, 10};
    const double angles[] = {0, 30, 90, 180, 270, 359.5, 725.125, -45, -720.25, 1e7 + 0.3};
    const double scales[][2] = {{1, 1}, {2, 0.5}, {-1.5, 1}, {0.25, -3}};
    const double origins[][2] = {{10, 6}, {0, 0}, {3.5, -2}};
    const double offsets[][2] = {{0, 0}, {2.5, -1.25}};
    const double factors[][2] = {{1, 1}, {0.5, 0}, {0, 2.25}};
    const std::optional<bool> perfect[] = {std::nullopt, true, false};
    const double scrolls[][2] = {{0, 0}, {3.7, -12.2}, {-40.5, 25.25}};

    // Two empty batches are equal, so the comparison alone would also pass if no sprite were ever
    // drawn. These counts guard against that.
    int culled = 0, shown = 0;
    // Case 1, for example, takes x -15.5, y 10 (5 % 6), angle 180, scale 0.25 by -3 (7 % 4),
    // origin 3.5, -2 (11 % 3) and scroll -40.5, 25.25 (17 % 3). The flags use a division first, so
    // they hold a value for a few cases and then change: flipX is false for cases 0 to 2 and true
    // for 3 to 5.
    for (int i = 0; i < 600; ++i) {
        // Co-prime strides walk the option lists so the cases mix every setting with the others.
        const DrawCase c{xs[i % 7], ys[(i * 5) % 6], angles[(i * 3) % 10], scales[(i * 7) % 4][0],
                         scales[(i * 7) % 4][1], origins[(i * 11) % 3][0], origins[(i * 11) % 3][1],
                         offsets[(i / 2) % 2][0], offsets[(i / 2) % 2][1], factors[(i * 13) % 3][0],
                         factors[(i * 13) % 3][1], (i / 3) % 2 == 1, (i / 5) % 2 == 1, (i / 7) % 2 == 0,
                         perfect[(i / 11) % 3], scrolls[(i * 17) % 3][0], scrolls[(i * 17) % 3][1],
                         (i / 13) % 2 == 1};
        // The camera is set once per case, before either draw, so both sprites meet the same view.
        camera->scroll->set(c.scrollX, c.scrollY);
        camera->pixelPerfectRender = c.cameraPixelPerfect;
        auto direct = std::make_shared<PxSprite>(0, 0);
        auto general = std::make_shared<GeneralPathSprite>();
        apply(*direct, c);
        apply(*general, c);
        const Batch want = drawn(*general);
        const Batch got = drawn(*direct);
        ASSERT_EQ(got, want) << "case " << i << ": " << c.describe();
        (want.rects.empty() ? culled : shown)++;
        direct->destroy();
        general->destroy();
    }
    // The table reaches both sides of the test.
    EXPECT_GT(culled, 50);
    EXPECT_GT(shown, 50);
}

TEST_F(SpriteDrawPathTest, BothPathsDrawOnEveryCameraThatShowsTheSprite) {
    auto second = std::make_shared<PxCamera>(0, 0, 320, 240);
    second->scroll->set(200, 100);
    auto hidden = std::make_shared<PxCamera>(0, 0, 320, 240);
    hidden->scroll->set(-1000, 0);
    // Indexed by path (0 direct, 1 general) and then by camera, in the order camera, second,
    // hidden.
    std::vector<double> placed[2][3];
    for (int general = 0; general < 2; ++general) {
        PxSpritePtr s = general ? std::make_shared<GeneralPathSprite>() : std::make_shared<PxSprite>(0, 0);
        s->makeGraphic(16, 16);
        s->x = 250;
        s->y = 150;
        s->set_angle(45);
        // On the second camera the sprite lands at 250 - 200 = 50 and 150 - 100 = 50, inside its
        // 320 by 240 view. On the hidden one it lands at x 1250, far outside.
        s->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camera, second, hidden}));
        int k = 0;
        for (const PxCameraPtr& cam : {camera, second, hidden}) cam->clearDrawStack();
        s->draw();
        for (const PxCameraPtr& cam : {camera, second, hidden}) {
            // A lone sprite's quad is in the head item. An empty stack makes the cast give null,
            // so a camera that culled the sprite leaves its vector empty.
            if (auto* q = dynamic_cast<PxDrawQuadsItem*>(cam->_headOfDrawStack.get())) placed[general][k] = q->transforms;
            ++k;
        }
        s->destroy();
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(placed[0][k], placed[1][k]) << "camera " << k;
    // One quad has six transform numbers, the last two being its translation. A size of 6
    // therefore means exactly one quad. The direct path's values can stand for both, since the
    // loop above found them equal.
    ASSERT_EQ(placed[0][0].size(), 6u);
    ASSERT_EQ(placed[0][1].size(), 6u);
    EXPECT_TRUE(placed[0][2].empty()) << "scrolled away from the sprite";
    // The second camera's scroll moves the quad by its amount and nothing else.
    EXPECT_DOUBLE_EQ(placed[0][1][4], placed[0][0][4] - 200);
    EXPECT_DOUBLE_EQ(placed[0][1][5], placed[0][0][5] - 100);
    second->destroy();
    hidden->destroy();
}

// The reference for the turn: -45 gives 315 and 725.125 gives 5.125. An angle already in range is
// returned untouched, and -0.0 counts as in range and keeps its sign. A tiny negative such as
// -1e-20 gives 360 itself, because the sum rounds up.
double turnByFmod(double degrees) {
    if (degrees >= 0 && degrees < 360) return degrees;
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360 : degrees;
}

TEST(RectTurn, TurnWithinRevolutionIsFmodsTurn) {
    std::vector<double> angles = {0.0, -0.0, 359.99999999999994, 360, 360.5, 719.9999999999999, 720, 1e6 + 0.1,
                                  -1e-20, -360, -720, -359.5, -0.5, 3.9999999999999e15, 4.0e15, 1e16, -1e16,
                                  1e300, std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(), 1079.9999999999998, 1080.0000000000002};
    // A fixed walk over many magnitudes, positive and negative.
    uint64_t seed = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps on overflow, so the walk is the same on each run and platform.
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        // The shift leaves 53 bits, as many as a double holds exactly, and the divisor is 2 to the
        // 53rd, so unit lies in 0 to just under 1.
        const double unit = static_cast<double>(seed >> 11) / 9007199254740992.0;
        // Exponents run from -2 to 14. Their cycle of 17 is odd while the sign alternates by twos,
        // so each magnitude occurs with both signs.
        const double magnitude = std::pow(10.0, (i % 17) - 2);
        angles.push_back((i % 2 ? -1 : 1) * unit * magnitude * 360);
    }
    for (double a : angles) {
        const double want = turnByFmod(a), got = PxRect::turnWithinRevolution(a);
        // Comparing bits tells -0.0 from 0.0, which == does not: -360 must give -0.0, as fmod
        // does.
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want)) << "angle " << a;
    }
    // A NaN's bits may differ from one computation to another, so these inputs are tested for
    // being NaN rather than for equal bits.
    for (double a : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(std::isnan(PxRect::turnWithinRevolution(a))) << a;
}

TEST(RectTurn, WholePartsAreTheLibrarys) {
    const double inf = std::numeric_limits<double>::infinity();
    // 4503599627370495.5 is the last double with a half, and from the next value up every double
    // is whole. 9.3e18 lies outside a 64-bit integer and 2147483647.9 truncates to the largest
    // 32-bit one, so a rounding that goes through an integer is tried at its limits.
    const double values[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.5, -2.5, 1e-300, -1e-300, 123456.75, -123456.75,
                             4503599627370495.5, -4503599627370495.5, 4503599627370496.0, 9.3e18, -9.3e18, 1e300,
                             -1e300, inf, -inf, 2147483647.9, -2147483648.1};
    for (double v : values) {
        // Bits again, for the sign of zero: trunc(-0.5) is -0.0, while floor(-0.5) is -1.
        EXPECT_EQ(std::bit_cast<uint64_t>(PxWhole::trunc(v)), std::bit_cast<uint64_t>(std::trunc(v))) << v;
        EXPECT_EQ(std::bit_cast<uint64_t>(PxWhole::floor(v)), std::bit_cast<uint64_t>(std::floor(v))) << v;
    }
    EXPECT_TRUE(std::isnan(PxWhole::trunc(std::nan(""))));
    EXPECT_TRUE(std::isnan(PxWhole::floor(std::nan(""))));
}

}  // namespace
