// Camera screen effects: flash, fade and shake over injected update steps, their start and
// force rules, and the overlays drawFX hands to the canvas or the blit buffer.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/math/PxRandom.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

#include "tests/support/EngineRenderState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using platform::GraphicsOp;

namespace {

// Each test starts from reset draw globals for a 1280 x 720 game and a generator with a fixed
// seed, so shake offsets repeat from run to run. Time passes only through the value handed to
// `update`, which lets the tests work out each alpha and offset exactly.
struct CameraFxTest : ::testing::Test {
    std::shared_ptr<PxRandom> oldRandom;
    void SetUp() override {
        testsupport::resetDrawGlobals(1280, 720);
        oldRandom = PxG::random;
        PxG::random = std::make_shared<PxRandom>(12345);
    }
    void TearDown() override {
        PxG::random = oldRandom;
        // Stage scale and render mode are changed inside some tests. They are put back here as
        // well because a failed ASSERT leaves the test body before its own last lines.
        PxCamera::stageScale().set(1, 1);
        PxG::renderTile = true;
        PxG::renderBlit = false;
    }
    // A callback that counts its calls.
    static rt::Function counter(int& n) {
        // The function keeps a reference to n, so the counter must stay in scope for as long as an
        // update may still call it.
        return rt::func([&n] { ++n; });
    }
};

// ---------------------------------------------------------------- flash

TEST_F(CameraFxTest, FlashFadesOverItsDurationAndCallsBackOnce) {
    PxCamera c;
    int calls = 0;
    c.flash(0xFFFFFFFF, 1, counter(calls));
    EXPECT_DOUBLE_EQ(c._fxFlashAlpha, 1);
    // Quarter steps are exact in binary, so the alpha reaches 0 exactly on the fourth.
    const double expected[] = {0.75, 0.5, 0.25, 0.0};
    for (int i = 0; i < 4; ++i) {
        // Checked before each step, so the callback can't come early: it has to arrive during the
        // fourth step, when the alpha reaches 0.
        EXPECT_EQ(calls, 0) << "before step " << i;
        c.update(0.25);
        EXPECT_DOUBLE_EQ(c._fxFlashAlpha, expected[i]) << "step " << i;
    }
    EXPECT_EQ(calls, 1);
    // The flash is over by now. More updates must not report its end again.
    for (int i = 0; i < 5; ++i) c.update(0.25);
    EXPECT_EQ(calls, 1);
}

TEST_F(CameraFxTest, DefaultFlashAtSixtyStepsPerSecond) {
    PxCamera c;
    int calls = 0;
    c.flash(0xFFFFFFFF, 1, counter(calls));
    for (int i = 0; i < 30; ++i) c.update(1.0 / 60);
    EXPECT_NEAR(c._fxFlashAlpha, 0.5, 1e-9);
    int step = 30;
    // The limit of 100 ends the loop if the callback never comes, and the checks after it then
    // fail instead of the test hanging.
    while (calls == 0 && step < 100) {
        const double before = c._fxFlashAlpha;
        c.update(1.0 / 60);
        ++step;
        if (calls) {
            EXPECT_GT(before, 0);
            EXPECT_LE(c._fxFlashAlpha, 0);
        }
    }
    EXPECT_EQ(calls, 1);
    // A sixtieth isn't exact in binary. Sixty subtractions may leave a tiny positive alpha, in
    // which case the flash needs one more step to end.
    EXPECT_TRUE(step == 60 || step == 61) << step;
}

TEST_F(CameraFxTest, FlashForceRules) {
    PxCamera c;
    int first = 0, second = 0, third = 0;
    c.flash(0xFFFF0000, 2, counter(first));
    // Half a second of a two-second flash takes away 0.5 / 2 = 0.25, which leaves the alpha at
    // 0.75. The unforced call after it must not disturb that.
    c.update(0.5);
    c.flash(0xFF00FF00, 4, counter(second));  // ignored: the first is still visible
    EXPECT_EQ(c._fxFlashColor, 0xFFFF0000u);
    EXPECT_DOUBLE_EQ(c._fxFlashDuration, 2);
    EXPECT_DOUBLE_EQ(c._fxFlashAlpha, 0.75);
    // Force replaces colour, duration and callback and starts again from alpha 1, whatever was
    // left of the old flash.
    c.flash(0xFF0000FF, 1, counter(third), true);
    EXPECT_EQ(c._fxFlashColor, 0xFF0000FFu);
    EXPECT_DOUBLE_EQ(c._fxFlashAlpha, 1);
    for (int i = 0; i < 4; ++i) c.update(0.25);
    EXPECT_EQ(first, 0) << "a replaced callback is not called";
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 1);
    // Once it has vanished a new flash starts without force.
    c.flash(0xFF00FF00, 1);
    EXPECT_EQ(c._fxFlashColor, 0xFF00FF00u);
}

TEST_F(CameraFxTest, FlashWithoutPositiveDurationEndsAtTheNextUpdate) {
    // NaN is in the list because every ordered comparison with it is false, so a plain `d <= 0`
    // test would let it through.
    for (double d : {0.0, -1.0, std::nan("")}) {
        PxCamera c;
        int calls = 0;
        c.flash(0xFFFFFFFF, d, counter(calls));
        EXPECT_DOUBLE_EQ(c._fxFlashDuration, 0.000001) << d;
        // One step takes away (1 / 60) / 0.000001, about 16667, from an alpha of 1. The result may
        // lie well below 0, hence the check for at most 0.
        c.update(1.0 / 60);
        EXPECT_EQ(calls, 1) << d;
        EXPECT_LE(c._fxFlashAlpha, 0) << d;
    }
}

TEST_F(CameraFxTest, CallbackMayStartANewEffect) {
    auto c = std::make_shared<PxCamera>();
    int second = 0;
    // The callback is stored in the camera, so it captures a raw pointer. A shared pointer there
    // would make the camera hold itself alive.
    PxCamera* cam = c.get();
    c->flash(0xFFFFFFFF, 0.5, rt::func([cam, &second] { cam->flash(0xFF123456, 0.5, counter(second)); }));
    // This step ends the first flash, and its callback starts the second from inside the same
    // update. Alpha 1 afterwards shows that the update neither wiped the new flash nor advanced
    // it.
    c->update(0.5);
    EXPECT_EQ(c->_fxFlashColor, 0xFF123456u);
    EXPECT_DOUBLE_EQ(c->_fxFlashAlpha, 1);
    c->update(0.5);
    EXPECT_EQ(second, 1);
}

// ---------------------------------------------------------------- fade

TEST_F(CameraFxTest, FadeOutThenInWithCallbacks) {
    PxCamera c;
    int out = 0, in = 0;
    c.fade(0xFF000000, 1, false, counter(out));
    // A fade-out starts just above 0. Half a second adds 0.5 to give 0.500001, and the next half
    // would give 1.000001, which is held at 1.
    EXPECT_DOUBLE_EQ(c._fxFadeAlpha, 0.000001);
    EXPECT_FALSE(c._fxFadeCompleted);
    c.update(0.5);
    EXPECT_NEAR(c._fxFadeAlpha, 0.500001, 1e-12);
    c.update(0.5);
    EXPECT_DOUBLE_EQ(c._fxFadeAlpha, 1);
    EXPECT_TRUE(c._fxFadeCompleted);
    EXPECT_EQ(out, 1);
    for (int i = 0; i < 3; ++i) c.update(0.5);
    EXPECT_DOUBLE_EQ(c._fxFadeAlpha, 1) << "a finished fade-out keeps covering the view";
    EXPECT_EQ(out, 1);

    // No force is needed although the alpha is still 1: a completed fade doesn't block a new one.
    // The fade-in runs 0.999999, 0.499999, and then is held at 0 instead of going to -0.000001.
    c.fade(0xFF000000, 1, true, counter(in));
    EXPECT_DOUBLE_EQ(c._fxFadeAlpha, 0.999999);
    c.update(0.5);
    EXPECT_NEAR(c._fxFadeAlpha, 0.499999, 1e-12);
    EXPECT_EQ(in, 0);
    c.update(0.5);
    EXPECT_DOUBLE_EQ(c._fxFadeAlpha, 0);
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 1);
}

TEST_F(CameraFxTest, FadeForceRules) {
    PxCamera c;
    int first = 0, ignored = 0, forced = 0;
    c.fade(0xFF000000, 1, false, counter(first));
    c.update(0.25);
    // The first fade is a quarter done and not completed, so this call must change neither the
    // colour nor the direction, and its callback is dropped.
    c.fade(0xFFFFFFFF, 2, true, counter(ignored));
    EXPECT_EQ(c._fxFadeColor, 0xFF000000u);
    EXPECT_FALSE(c._fxFadeIn);
    c.fade(0xFFFFFFFF, 1, true, counter(forced), true);
    EXPECT_EQ(c._fxFadeColor, 0xFFFFFFFFu);
    // The forced fade-in takes its own starting alpha and doesn't carry on from the roughly 0.25
    // that the replaced fade had reached.
    EXPECT_DOUBLE_EQ(c._fxFadeAlpha, 0.999999);
    c.update(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(ignored, 0);
    EXPECT_EQ(forced, 1);
}

TEST_F(CameraFxTest, StopFxDuringFadeOutContinuesFromZero) {
    PxCamera c;
    int fadeDone = 0, flashDone = 0, shakeDone = 0;
    c.fade(0xFF000000, 1, false, counter(fadeDone));
    c.flash(0xFFFFFFFF, 1, counter(flashDone));
    c.shake(0.05, 1, counter(shakeDone));
    c.update(0.5);
    // `stopFX` zeroes the fade alpha but leaves the fade marked as not completed. Later updates
    // therefore carry it on from 0, and its callback still comes, whereas flash and shake end
    // without calling theirs.
    c.stopFX();
    EXPECT_DOUBLE_EQ(c._fxFadeAlpha, 0);
    EXPECT_DOUBLE_EQ(c._fxFlashAlpha, 0);
    EXPECT_DOUBLE_EQ(c._fxShakeDuration, 0);
    // (640, 360) is the middle of the 1280 x 720 game, where the sprite rests. The offset of the
    // last shake step has to be taken off again.
    EXPECT_DOUBLE_EQ(c.flashSprite->x(), 640);
    EXPECT_DOUBLE_EQ(c.flashSprite->y(), 360);
    EXPECT_FALSE(c._fxFadeCompleted);
    c.update(0.5);
    // The fade resumes from exactly 0, so the 0.000001 of a normal start is missing and half a
    // second gives 0.5.
    EXPECT_DOUBLE_EQ(c._fxFadeAlpha, 0.5);
    EXPECT_EQ(fadeDone, 0);
    c.update(0.5);
    EXPECT_DOUBLE_EQ(c._fxFadeAlpha, 1);
    EXPECT_EQ(fadeDone, 1);
    EXPECT_EQ(flashDone, 0);
    EXPECT_EQ(shakeDone, 0);
}

// ---------------------------------------------------------------- shake

TEST_F(CameraFxTest, ShakeOffsetsFollowTheGeneratorXFirstAndStayInBounds) {
    // The cases vary the axes first, then zoom and stage scale one at a time, so a missing factor
    // shows up in a case of its own.
    struct Case { PxAxes axes; double zoom; double stage; };
    const Case cases[] = {
        {PxAxes::XY, 1, 1}, {PxAxes::X, 1, 1}, {PxAxes::Y, 1, 1}, {PxAxes::XY, 2, 1}, {PxAxes::XY, 1, 1.5},
    };
    for (const Case& k : cases) {
        PxCamera::stageScale().set(k.stage, k.stage);
        PxCamera c;
        c.set_zoom(k.zoom);
        PxG::random = std::make_shared<PxRandom>(777);
        // Same seed as the camera's generator, so it yields the same numbers as long as both are
        // asked equally often and in the same order.
        PxRandom mirror(777);
        const double restX = c.flashSprite->x(), restY = c.flashSprite->y();
        const double intensity = 0.05;
        // At zoom and stage scale 1 the bounds are 0.05 * 1280 = 64 and 0.05 * 720 = 36. Zoom 2
        // doubles them to 128 and 72, and stage scale 1.5 gives 96 and 54.
        const double boundX = intensity * 1280 * k.zoom * k.stage, boundY = intensity * 720 * k.zoom * k.stage;
        // Ten seconds outlast the loop, which covers 200 / 60, about 3.3 seconds, so the shake
        // never ends inside it.
        c.shake(intensity, 10, {}, true, k.axes);
        double maxX = 0, maxY = 0;
        for (int i = 0; i < 200; ++i) {
            c.update(1.0 / 60);
            const double dx = c.flashSprite->x() - restX, dy = c.flashSprite->y() - restY;
            double wantX = 0, wantY = 0;
            // An axis that isn't shaken draws no number at all. Drawing one here anyway, or taking
            // y before x, would put the mirror out of step with the camera.
            if (k.axes != PxAxes::Y) wantX = mirror.float_(-intensity * 1280, intensity * 1280) * k.zoom * k.stage;
            if (k.axes != PxAxes::X) wantY = mirror.float_(-intensity * 720, intensity * 720) * k.zoom * k.stage;
            // Asserted because one mismatch means the two sequences have parted, and every later
            // step would fail as well.
            ASSERT_NEAR(dx, wantX, 1e-9) << "step " << i;
            ASSERT_NEAR(dy, wantY, 1e-9) << "step " << i;
            ASSERT_LE(std::abs(dx), boundX);
            ASSERT_LE(std::abs(dy), boundY);
            maxX = std::max(maxX, std::abs(dx));
            maxY = std::max(maxY, std::abs(dy));
        }
        // The offsets use the whole range: zoom and stage scale are applied, not dropped.
        if (k.axes != PxAxes::Y) {
            // With 200 even draws over the full range, one beyond 90 % is practically certain. If
            // the zoom of 2 were dropped, the offsets could reach only half the bound.
            EXPECT_GT(maxX, 0.9 * boundX);
        }
        if (k.axes != PxAxes::X) {
            EXPECT_GT(maxY, 0.9 * boundY);
        }
        PxCamera::stageScale().set(1, 1);
    }
}

TEST_F(CameraFxTest, ShakeEndsOnTimeAtRestWithOneCallback) {
    PxCamera c;
    int calls = 0;
    const double restX = c.flashSprite->x(), restY = c.flashSprite->y();
    c.shake(0.05, 0.5, counter(calls));
    c.update(0.25);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(c.flashSprite->x() != restX || c.flashSprite->y() != restY);
    c.update(0.25);  // the duration runs out: callback, and no offset in this update
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(c.flashSprite->x(), restX);
    EXPECT_DOUBLE_EQ(c.flashSprite->y(), restY);
    c.update(0.25);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(c.flashSprite->x(), restX);
}

TEST_F(CameraFxTest, ShakeForceRules) {
    PxCamera c;
    int first = 0, ignored = 0, restarted = 0;
    c.shake(0.05, 0.5, counter(first));
    c.update(0.25);
    c.shake(0.1, 5, counter(ignored), false);
    // The shake duration field itself counts down, 0.5 - 0.25 = 0.25, unlike the flash duration,
    // which keeps its starting value.
    EXPECT_DOUBLE_EQ(c._fxShakeDuration, 0.25);
    EXPECT_DOUBLE_EQ(c._fxShakeIntensity, 0.05);
    c.shake(0.02, 1, counter(restarted));  // Force defaults to true
    EXPECT_DOUBLE_EQ(c._fxShakeDuration, 1);
    EXPECT_DOUBLE_EQ(c._fxShakeIntensity, 0.02);
    // One step as long as the restarted shake ends it, and only the callback of that shake may
    // run.
    c.update(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(ignored, 0);
    EXPECT_EQ(restarted, 1);
    // A duration of 0 or less starts nothing.
    int none = 0;
    c.shake(0.05, 0, counter(none));
    c.update(1);
    EXPECT_EQ(none, 0);
}

// ---------------------------------------------------------------- drawing

struct Fill { uint32_t rgb; double alpha; };

// Returns the colour and alpha of each fill in drawing order. It also checks that a rectangle
// directly follows each fill; the size test comes first so that looking ahead never reads past the
// last command.
std::vector<Fill> fills(const PxCamera& c) {
    std::vector<Fill> out;
    const auto& cmds = c.canvas->graphics().commands();
    for (std::size_t i = 0; i < cmds.size(); ++i) {
        if (cmds[i].op != GraphicsOp::BeginFill) continue;
        out.push_back({cmds[i].color, cmds[i].alpha});
        EXPECT_TRUE(i + 1 < cmds.size() && cmds[i + 1].op == GraphicsOp::DrawRect);
    }
    return out;
}

TEST_F(CameraFxTest, DrawFxFillsFlashThenFadeInTileMode) {
    PxCamera c;
    c.set_zoom(2);  // view (320, 180) .. (960, 540)
    c.flash(0x00FF0000, 1);      // alpha byte 0 counts as opaque
    c.fade(0x80000080, 1, true);  // half-transparent colour
    // Half a second brings the flash to 0.5 and the fade-in to 0.999999 - 0.5 = 0.499999.
    c.update(0.5);
    c.drawFX();
    const auto f = fills(c);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].rgb, 0xFF0000u);
    EXPECT_NEAR(f[0].alpha, 0.5, 1e-12);
    EXPECT_EQ(f[1].rgb, 0x000080u);
    // The alpha byte of the colour scales the fade: 0x80 is 128, so the fill gets 128 / 255 of
    // 0.499999, about 0.251.
    EXPECT_NEAR(f[1].alpha, 128 * 0.499999 / 255, 1e-12);
    const auto& cmds = c.canvas->graphics().commands();
    const platform::GraphicsCommand* rect = nullptr;
    for (const auto& cmd : cmds)
        if (cmd.op == GraphicsOp::DrawRect) { rect = &cmd; break; }
    ASSERT_TRUE(rect);
    // The rectangle is the visible area widened by one pixel on each side: 320 - 1, 180 - 1, 640 +
    // 2 and 360 + 2.
    EXPECT_DOUBLE_EQ(rect->v[0], 319);
    EXPECT_DOUBLE_EQ(rect->v[1], 179);
    EXPECT_DOUBLE_EQ(rect->v[2], 642);
    EXPECT_DOUBLE_EQ(rect->v[3], 362);

    // Nothing running, nothing drawn.
    c.canvas->graphics().clear();
    // A full second takes both alphas to 0 or below, so `drawFX` has nothing left to draw on the
    // cleared canvas.
    c.update(1);
    c.drawFX();
    EXPECT_TRUE(fills(c).empty());
}

TEST_F(CameraFxTest, DrawFxBlendsIntoTheBufferInBlitMode) {
    // The mode is switched before the camera is built, because the test writes to the camera's
    // blit buffer straight afterwards.
    PxG::renderTile = false;
    PxG::renderBlit = true;
    PxCamera c(0, 0, 8, 8);
    c.buffer->fillRect(platform::Rectangle(0, 0, 8, 8), 0xFF000000);
    c.flash(0xFFFFFFFF, 1);
    c.update(0.5);
    c.drawFX();
    const uint32_t px = c.buffer->getPixel32(4, 4);
    EXPECT_EQ(px >> 24, 0xFFu);
    // White at alpha 0.5 over black gives about 127 in each colour channel. The tolerance of 2
    // leaves room for rounding in the blend.
    for (int shift : {16, 8, 0}) EXPECT_NEAR(static_cast<int>((px >> shift) & 0xFF), 0x7F, 2) << shift;
}

// ---------------------------------------------------------------- life and names

TEST_F(CameraFxTest, DestroyDropsTheCallbacks) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    {
        PxCamera c;
        c.flash(0xFFFFFFFF, 1, rt::func([held] {}));
        c.fade(0xFF000000, 1, false, rt::func([held] {}));
        c.shake(0.05, 1, rt::func([held] {}));
        // With the test's own pointer gone, only the copies captured by the three callbacks keep
        // the integer alive. `watch` expires when the last of them is dropped.
        held.reset();
        EXPECT_FALSE(watch.expired());
        c.destroy();
        // Checked while the camera is still in scope, so it is `destroy` that must release the
        // callbacks and not the destructor.
        EXPECT_TRUE(watch.expired());
    }
}

TEST_F(CameraFxTest, EffectsByNameTakeTheirDefaults) {
    auto c = std::make_shared<PxCamera>();
    rt::Dynamic cam(c);
    rt::callMethod(cam, "flash");
    EXPECT_EQ(c->_fxFlashColor, 0xFFFFFFFFu);
    EXPECT_DOUBLE_EQ(c->_fxFlashDuration, 1);
    // Only colour and duration are passed. The missing third argument takes its default, which
    // makes this a fade-out.
    rt::callMethod(cam, "fade", std::vector<rt::Dynamic>{rt::Dynamic(0xFF00FF00u), rt::Dynamic(2.0)});
    EXPECT_EQ(c->_fxFadeColor, 0xFF00FF00u);
    EXPECT_DOUBLE_EQ(c->_fxFadeDuration, 2);
    EXPECT_FALSE(c->_fxFadeIn);
    rt::callMethod(cam, "shake");
    EXPECT_DOUBLE_EQ(c->_fxShakeIntensity, 0.05);
    EXPECT_DOUBLE_EQ(c->_fxShakeDuration, 0.5);
    EXPECT_EQ(c->_fxShakeAxes, PxAxes::XY);
    rt::callMethod(cam, "stopFX");
    EXPECT_DOUBLE_EQ(c->_fxFlashAlpha, 0);
}

} // namespace
