/*
 * Runs the splash state inside a real game loop and checks its logo timing, fade, hand-over,
 * sound, resizing and teardown. The fixture installs the splash and hooks state creation before
 * the game goes on the stage, so `splash` is filled by the signal handler while the game starts,
 * not by the tests themselves. After that, time moves in frames of 10 ms, and the tests compare
 * the splash's own fields, the stage's children and the global settings with expected values.
 * Anything that must influence the splash's creation, such as `muted` or `beforeSplash`, has to be
 * set before startWithSplash.
 */
#include "engine/system/PxSplash.h"

#include "GameLoopFixture.h"
#include "engine/system/PxAssets.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/text/TextField.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/Assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SplashTest : gameloop::GameFixture {
    std::shared_ptr<PxSplash> splash;
    // Read while the fixture is being constructed, so it holds the value from before SetUp turns
    // muting on, and TearDown can put that one back.
    bool oldMuted = PxSplash::muted;

    void SetUp() override {
        GameFixture::SetUp();
        PxSplash::install();
        PxSplash::muted = true;
        // Every state the game makes that is the splash is kept for inspection.
        PxG::signals->preStateCreate.add([this](std::shared_ptr<PxState> s) {
            if (auto sp = std::dynamic_pointer_cast<PxSplash>(s)) {
                splash = sp;
                if (beforeSplash) beforeSplash();
            }
        });
    }
    void TearDown() override {
        PxSplash::muted = oldMuted;
        // These are statics and outlive the test, so they are reset here. The captured splash is
        // dropped as well before the base fixture tears the game down.
        PxSplash::nextState = nullptr;
        splash.reset();
        platform::Assets::registerLibrary("default", nullptr);
        GameFixture::TearDown();
    }
    void startWithSplash() {
        makeGame(640, 360, 60, 60, "A", false);
        stage->addChild(game);
    }
    // Frames of 10 ms until the game has run `seconds` of splash time.
    void runFor(double seconds) {
        // The 0.5 rounds to the nearest frame. A difference such as 0.17 - 0.05 may come out a
        // hair under 0.12, and plain truncation would then run 11 frames in place of 12.
        for (int i = 0, n = int(seconds * 100 + 0.5); i < n; ++i) frame(10);
    }
    // Looks at direct children of the stage by pointer. An object nested deeper would be reported
    // as absent.
    bool onStage(const platform::DisplayObject* o) const {
        for (int i = 0; i < stage->numChildren(); ++i)
            if (stage->getChildAt(i) == o) return true;
        return false;
    }
    // Called from the signal handler before the splash is created, which makes it the place to
    // change settings that the splash should find and later restore. Empty unless a test sets it.
    std::function<void()> beforeSplash;
};

TEST_F(SplashTest, LogoPartsAppearInTurnInTheirColours) {
    startWithSplash();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(PxG::get_state(), splash);
    ASSERT_NE(splash->_sprite, nullptr);
    EXPECT_TRUE(onStage(splash->_sprite.get()));
    EXPECT_TRUE(onStage(splash->_text.get()));
    EXPECT_EQ(splash->_text->text(), PxSplash::caption);

    struct Step {
        double at;  // seconds since create, clear of the part times
        int parts;
    };
    // The times come in pairs around each change: one part is showing at 0.17 and two at 0.19, so
    // the second must arrive between them.
    const Step steps[] = {{0.03, 0}, {0.05, 1}, {0.17, 1}, {0.19, 2}, {0.32, 2},
                          {0.34, 3}, {0.48, 3}, {0.51, 4}, {0.62, 4}, {0.65, 5}};
    const uint32_t colors[] = {0x00B922, 0xFFC132, 0xF5274E, 0x3641FF, 0x04CDFB};
    double ran = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        // Steps are absolute times, so just the difference is run: 3 frames to reach 0.03, then 2
        // more to reach 0.05.
        runFor(s.at - ran);
        ran = s.at;
        EXPECT_EQ(splash->_curPart, s.parts);
        if (s.parts > 0) {
            EXPECT_EQ(splash->_text->textColor(), colors[s.parts - 1]);
        }
    }

    // The drawn logo, centred on the sprite's origin.
    auto bmp = platform::BitmapData::create(100, 100, true, 0);
    // Moves the logo's origin to pixel (50, 50), so that parts drawn at negative coordinates fall
    // inside the bitmap. The sample at (50, 3) stays 0 because it lies in the gap between the two
    // upper corners.
    platform::Matrix centre;
    centre.translate(50, 50);
    bmp->draw(*splash->_sprite, &centre);
    const struct {
        int x, y;
        uint32_t argb;
    } samples[] = {{50, 50, 0xFF00B922}, {5, 5, 0xFFFFC132}, {95, 5, 0xFFF5274E},
                   {5, 95, 0xFF3641FF},  {95, 95, 0xFF04CDFB}, {50, 3, 0}};
    for (const auto& p : samples) EXPECT_EQ(bmp->getPixel32(p.x, p.y), p.argb) << p.x << "," << p.y;
}

TEST_F(SplashTest, FadesThenHandsOverWithSettingsRestored) {
    logSignals();
    // Each value differs from what the splash sets or from what it leaves behind, so a restored
    // setting can be told from one that was never touched.
    beforeSplash = [] {
        PxG::cameras->set_bgColor(0xFF123456);
        PxG::autoPause = false;
        PxG::keys->enabled = false;
    };
    // What each update step ends with: the state and the settings the splash changes.
    struct Seen {
        bool splashCurrent;
        uint32_t bg;
        bool fixed, autoPause, keys;
    };
    std::vector<Seen> seen;
    PxG::signals->postUpdate.add([&] {
        seen.push_back({PxG::get_state() == splash, PxG::cameras->get_bgColor(), PxG::fixedTimestep, PxG::autoPause,
                        PxG::keys->enabled});
    });
    startWithSplash();
    ASSERT_NE(splash, nullptr);
    // These handles keep both objects alive after the splash lets go of them, so their alpha and
    // their absence from the stage can still be checked.
    const auto sprite = splash->_sprite;
    const auto text = splash->_text;
    EXPECT_EQ(PxG::cameras->get_bgColor(), 0xFF000000u);
    EXPECT_FALSE(PxG::fixedTimestep);
    EXPECT_FALSE(PxG::keys->enabled);

    // The last part arrives by 0.65 s and the fade takes 3 s. Half way through it the alpha is (1
    // - 0.5)^2 = 0.25.
    runFor(0.65 + 1.5);
    EXPECT_NEAR(sprite->alpha(), 0.25, 0.02) << "quadratic ease-out, half way";
    EXPECT_NEAR(text->alpha(), sprite->alpha(), 1e-9);
    EXPECT_TRUE(onStage(sprite.get()));

    const auto firstA = std::find(log.begin(), log.end(), "A.create");
    EXPECT_EQ(firstA, log.end());
    runFor(1.6);
    ASSERT_NE(current(), nullptr) << "the first state follows the splash";
    EXPECT_EQ(current()->creates, 1);
    EXPECT_FALSE(onStage(sprite.get()));
    EXPECT_FALSE(onStage(text.get()));

    // The step that ended the fade saw the old settings back, the switch came on the next one.
    auto last = std::find_if(seen.rbegin(), seen.rend(), [](const Seen& s) { return s.splashCurrent; });
    // The search ran backwards, so this is the latest step on which the splash was still the
    // current state.
    ASSERT_NE(last, seen.rend());
    EXPECT_EQ(last->bg, 0xFF123456u);
    EXPECT_TRUE(last->fixed);
    EXPECT_FALSE(last->autoPause);
    EXPECT_TRUE(last->keys) << "keys come back on even when they were off";
    // Moving on from a reverse iterator goes back in time: these are the earlier steps, during
    // which the splash's own settings must hold.
    for (auto it = last + 1; it != seen.rend(); ++it) {
        EXPECT_EQ(it->bg, 0xFF000000u);
        EXPECT_FALSE(it->fixed);
        EXPECT_FALSE(it->keys);
    }
    EXPECT_TRUE(PxG::fixedTimestep);
    EXPECT_FALSE(PxG::autoPause);

    // The game-start signals go out with the switch to the first state, once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "postGameStart"), 1);
    const auto start = std::find(log.begin(), log.end(), "preGameStart");
    const auto created = std::find(log.begin(), log.end(), "A.create");
    ASSERT_NE(start, log.end());
    EXPECT_LT(start, created);
}

TEST_F(SplashTest, JinglePlaysUnlessMuted) {
    platform::Assets::registerLibrary("default", std::make_shared<platform::AssetLibrary>("default", KELVOR_CONTENT_ROOT));
    PxAssets::registerEngineAssets();
    // SetUp muted the splash, so this has to be undone before the game starts and the splash is
    // created.
    PxSplash::muted = false;
    startWithSplash();
    ASSERT_NE(PxG::sound, nullptr);
    EXPECT_EQ(PxG::sound->list->countLiving(), 1);
}

TEST_F(SplashTest, MutedSplashLoadsNoSound) {
    platform::Assets::registerLibrary("default", std::make_shared<platform::AssetLibrary>("default", KELVOR_CONTENT_ROOT));
    PxAssets::registerEngineAssets();
    startWithSplash();
    ASSERT_NE(PxG::sound, nullptr);
    // The count is -1, not 0, while the list holds no sound at all, so this also rules out a
    // jingle that was loaded and then stopped.
    EXPECT_EQ(PxG::sound->list->countLiving(), -1) << "no sound at all";
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->_times.size(), 5u) << "everything else is the same";
}

TEST_F(SplashTest, ResizingMovesAndScalesLogoAndCaption) {
    startWithSplash();
    ASSERT_NE(splash, nullptr);
    game->setScaleX(2);
    game->setScaleY(1.5);
    // The second pass repeats the same resize. Positions and scales that were added to or
    // multiplied, and not assigned, would drift from the first result.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        splash->onResize(800, 600);
        EXPECT_DOUBLE_EQ(splash->_sprite->x(), 400);
        // With a stage height of 600 and a vertical scale of 1.5 the logo sits 30 above the
        // middle, and the caption below starts 90 under it, at 390.
        EXPECT_DOUBLE_EQ(splash->_sprite->y(), 270);
        EXPECT_DOUBLE_EQ(splash->_sprite->scaleX(), 2);
        EXPECT_DOUBLE_EQ(splash->_sprite->scaleY(), 1.5);
        EXPECT_DOUBLE_EQ(splash->_text->scaleX(), 2);
        EXPECT_DOUBLE_EQ(splash->_text->scaleY(), 1.5);
        EXPECT_DOUBLE_EQ(splash->_text->width(), 800) << "the caption spans the stage";
        EXPECT_DOUBLE_EQ(splash->_text->x(), 0);
        EXPECT_DOUBLE_EQ(splash->_text->y(), 390);
    }
}

TEST_F(SplashTest, DestroyDropsTheDisplayAndLateTimersAreHarmless) {
    startWithSplash();
    ASSERT_NE(splash, nullptr);
    splash->destroy();
    EXPECT_EQ(splash->_sprite, nullptr);
    EXPECT_EQ(splash->_gfx, nullptr);
    EXPECT_EQ(splash->_text, nullptr);
    EXPECT_TRUE(splash->_times.empty());
    // A timer may fire after destroy. The part count staying 0 shows that the callback gave up
    // before using the emptied lists and the dropped display objects.
    splash->timerCallback(nullptr);
    EXPECT_EQ(splash->_curPart, 0);
}

}  // namespace
