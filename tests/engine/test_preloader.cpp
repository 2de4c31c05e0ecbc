/*
 * Checks the loading screens from the event layer upwards: which hooks the stage and loader events
 * trigger, how the shown progress depends on loading and a minimum display time, what the embedded
 * images contain, and how the engine's own screen is laid out and animated. Recording subclasses
 * note hook calls instead of drawing. Time is simulated: the fixture replaces the static clock
 * with a variable before a screen joins the stage, and tests advance it by sending frames. Loading
 * ends when a completion event is dispatched to the screen, and the screen finishes on a later
 * frame.
 */
#include "engine/system/DefaultPreloader.h"
#include "engine/system/PxBasePreloader.h"
#include "engine/system/PxPreloader.h"

#include "platform/app/Preloader.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::Event;
using platform::ProgressEvent;

// ---- the event layer ----

struct RecordingDefault : DefaultPreloader {
    int inits = 0, loads = 0;
    std::vector<std::pair<int, int>> updates;
    void onInit() override { ++inits; }
    void onLoaded() override {
        ++loads;
        // Counting must not replace the base behaviour, because the test also expects an UNLOAD
        // event to follow loading.
        DefaultPreloader::onLoaded();
    }
    void onUpdate(int loaded, int total) override { updates.emplace_back(loaded, total); }
};

TEST(DefaultPreloaderEvents, HooksFollowTheStageAndTheLoader) {
    platform::Stage stage(320, 240);
    auto screen = std::make_shared<RecordingDefault>();
    int unloads = 0;
    screen->addEventListener(Event::UNLOAD, [&](Event& e) {
        ++unloads;
        EXPECT_FALSE(e.cancelable());
    });

    ProgressEvent early(ProgressEvent::PROGRESS, false, false, 5, 10);
    screen->dispatchEvent(early);
    EXPECT_TRUE(screen->updates.empty()) << "progress before the stage is ignored";

    // Byte counts are cut to whole numbers, not rounded, so 3.9 is reported as 3. Joining the
    // stage reports these counts at once, which gives one update before any accepted progress
    // event.
    screen->loaderInfo.bytesLoaded = 3.9;
    screen->loaderInfo.bytesTotal = 8;
    stage.addChild(screen);
    EXPECT_EQ(screen->inits, 1);
    ASSERT_EQ(screen->updates.size(), 1u);
    EXPECT_EQ(screen->updates[0], std::make_pair(3, 8));

    // Later updates take their counts from the event and not from loaderInfo: 2.7 and 9.9 become 2
    // and 9.
    ProgressEvent progress(ProgressEvent::PROGRESS, false, false, 2.7, 9.9);
    screen->dispatchEvent(progress);
    ASSERT_EQ(screen->updates.size(), 2u);
    EXPECT_EQ(screen->updates[1], std::make_pair(2, 9));

    // The last argument makes the event cancelable. Without it the screen could not prevent the
    // default, which is how it takes over the moment when loading ends.
    Event complete(Event::COMPLETE, false, true);
    screen->dispatchEvent(complete);
    EXPECT_TRUE(complete.isDefaultPrevented());
    EXPECT_EQ(screen->loads, 1);
    EXPECT_EQ(unloads, 1);

    // A second completion finds no listener; later progress is not reported.
    Event again(Event::COMPLETE, false, true);
    screen->dispatchEvent(again);
    // The default is left alone here, which shows that the screen's completion listener was
    // removed after the first event.
    EXPECT_FALSE(again.isDefaultPrevented());
    EXPECT_EQ(screen->loads, 1);
    ProgressEvent late(ProgressEvent::PROGRESS, false, false, 9, 9);
    screen->dispatchEvent(late);
    EXPECT_EQ(screen->updates.size(), 2u);

    // Joining the stage again does not initialise again.
    stage.removeChild(screen.get());
    stage.addChild(screen);
    EXPECT_EQ(screen->inits, 1);
}

// ---- progress and minimum time ----

struct RecordingBase : PxBasePreloader {
    using PxBasePreloader::PxBasePreloader;
    // The overriding hooks only record and do not call the base versions, so nothing is drawn and
    // the counters show how often the base class calls each one.
    int creates = 0, destroys = 0;
    std::vector<double> shown;
    void create() override { ++creates; }
    void destroy() override { ++destroys; }
    void update(double percent) override { shown.push_back(percent); }
};

struct BasePreloaderTest : ::testing::Test {
    // The clock starts well away from zero, so a screen has to measure time from its own start and
    // not from the raw clock value.
    double nowMs = 1'000'000;
    platform::Stage stage{1280, 720};
    // The lambda reads this fixture's nowMs, so TearDown must remove it. Left in place, the static
    // clock would refer to a destroyed fixture.
    void SetUp() override { PxBasePreloader::clock() = [this] { return nowMs; }; }
    void TearDown() override { PxBasePreloader::clock() = nullptr; }
    void frameAt(double ms) {
        // The time must change before the broadcast, because the frame handlers read the clock
        // while it runs.
        nowMs = 1'000'000 + ms;
        stage.broadcastEnterFrame();
    }
    static void complete(DefaultPreloader& screen) {
        Event e(Event::COMPLETE, false, true);
        screen.dispatchEvent(e);
    }
};

TEST_F(BasePreloaderTest, ShownProgressWaitsForLoadingAndTheMinimumTime) {
    struct Step {
        double atMs;
        bool loadFirst;     // loading completes just before this frame
        double shown;       // -1: no update on this frame
        // This also decides whether UNLOAD and destroy() are expected to have happened, once each.
        bool finishedAfter;
    };
    struct Case {
        const char* what;
        double minDisplayTime;
        std::vector<Step> steps;
    };
    // The shown value stays 0 while loading runs, then becomes elapsed time divided by the
    // minimum, up to 1. With two seconds, 500 ms gives 0.25 and 1999 ms gives 0.9995. In the last
    // case the minimum has passed at 1500 ms but loading has not ended, so the value is still 0
    // and jumps to 1 at 1600 ms.
    const Case cases[] = {
        {"no minimum: ends on the frame after loading",
         0,
         {{0, false, 0, false}, {16, false, 0, false}, {40, true, 1, true}, {56, false, -1, true}}},
        {"two seconds, loaded at half a second",
         2,
         {{250, false, 0, false},
          {500, true, 0.25, false},
          {1000, false, 0.5, false},
          {1999, false, 0.9995, false},
          {2000, false, 1, true},
          {2100, false, -1, true}}},
        {"one second, loaded late",
         1,
         {{500, false, 0, false}, {1500, false, 0, false}, {1600, true, 1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock is wound back before the screen is built, so the step times of each case count
        // from the same start.
        nowMs = 1'000'000;
        auto screen = std::make_shared<RecordingBase>(c.minDisplayTime);
        int unloads = 0;
        screen->addEventListener(Event::UNLOAD, [&](Event&) { ++unloads; });
        stage.addChild(screen);
        EXPECT_EQ(stage.scaleMode(), "noScale");
        EXPECT_EQ(stage.align(), "topLeft");
        EXPECT_EQ(screen->creates, 1);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.atMs);
            if (s.loadFirst) complete(*screen);
            // Comparing sizes tells a frame without an update from a frame that repeats the
            // previous value.
            const std::size_t before = screen->shown.size();
            frameAt(s.atMs);
            if (s.shown < 0) {
                EXPECT_EQ(screen->shown.size(), before);
            } else {
                // This must stop the test on failure, since back() on an empty vector is
                // undefined.
                ASSERT_EQ(screen->shown.size(), before + 1);
                EXPECT_NEAR(screen->shown.back(), s.shown, 1e-9);
            }
            EXPECT_EQ(screen->_destroyed, s.finishedAfter);
            // The count stays at 1 on the frames after the end, so a finished screen must not
            // unload a second time.
            EXPECT_EQ(unloads, s.finishedAfter ? 1 : 0);
            EXPECT_EQ(screen->destroys, s.finishedAfter ? 1 : 0);
        }
        // The stage is shared by the cases, and the UNLOAD listener refers to this case's local
        // counter, so the screen must leave before the next case begins.
        stage.removeChild(screen.get());
    }
}

TEST_F(BasePreloaderTest, ByteProgressNeverMovesTheValue) {
    auto screen = std::make_shared<RecordingBase>();
    stage.addChild(screen);
    // Ninety of a hundred bytes still shows 0, because only completion lets the value move.
    ProgressEvent p(ProgressEvent::PROGRESS, false, false, 90, 100);
    screen->dispatchEvent(p);
    frameAt(10);
    ASSERT_EQ(screen->shown.size(), 1u);
    EXPECT_EQ(screen->shown[0], 0);
    EXPECT_EQ(screen->_percent, 0);
}

TEST_F(BasePreloaderTest, PlatformPreloaderWaitsForTheScreen) {
    auto screen = std::make_shared<RecordingBase>();
    platform::Preloader preloader(screen);
    std::vector<std::string> loaded;
    preloader.addTask("default", [&] { loaded.push_back("default"); });
    preloader.addTask("shared", [&] { loaded.push_back("shared"); });
    bool started = false;
    preloader.onComplete = [&] { started = true; };
    preloader.start(stage);

    EXPECT_EQ(loaded.size(), 2u);
    // Running the last task makes the platform preloader tell the screen that loading is complete,
    // all within start().
    EXPECT_TRUE(screen->_loaded);
    EXPECT_FALSE(preloader.finished()) << "the screen holds the game back until its next frame";
    EXPECT_EQ(screen->stage(), &stage);

    frameAt(16);
    EXPECT_TRUE(started);
    EXPECT_TRUE(preloader.finished());
    EXPECT_EQ(screen->stage(), nullptr);
    ASSERT_EQ(screen->shown.size(), 1u);
    // No minimum time was passed, so the first frame after loading goes straight to 1 and the game
    // starts on that same frame.
    EXPECT_EQ(screen->shown[0], 1);
}

TEST_F(BasePreloaderTest, BitmapsByClassAreHandedOverAtOnce) {
    RecordingBase screen;
    std::shared_ptr<platform::Bitmap> seen;
    auto bmp = screen.createBitmap(GraphicLogoCorners::bitmapClass(), [&](const auto& b) { seen = b; });
    ASSERT_NE(bmp, nullptr);
    // The callback has already run when createBitmap returns, and it received the same bitmap that
    // the caller gets.
    EXPECT_EQ(seen, bmp);
    ASSERT_NE(bmp->bitmapData(), nullptr);
    EXPECT_EQ(bmp->bitmapData()->width(), 64);

    std::shared_ptr<platform::BitmapData> data;
    auto loaded = screen.loadBitmapData(GraphicLogoLight::bitmapClass(), [&](const auto& d) { data = d; });
    // This variant hands over the pixel data itself, without a bitmap around it, and also calls
    // back before returning.
    EXPECT_EQ(data, loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->height(), 64);

    // A class with no image gives an empty bitmap, not a crash.
    auto none = screen.createBitmap(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->bitmapData(), nullptr);
}

// ---- the embedded images ----

TEST(PreloaderImages, GlowAndFrameHaveTheirShapeWhateverSizeIsAsked) {
    // The sizes passed to the constructors are ignored: both images come out as 64 by 64.
    GraphicLogoLight light(5, 500);
    GraphicLogoCorners corners(1, 1, false);
    ASSERT_EQ(light.width(), 64);
    ASSERT_EQ(light.height(), 64);
    ASSERT_EQ(corners.width(), 64);
    ASSERT_EQ(corners.height(), 64);

    // Pixels are packed as ARGB, so shifting right by 24 bits leaves the alpha, from 0 to 255.
    auto alpha = [](const platform::BitmapData& b, int x, int y) { return b.getPixel32(x, y) >> 24; };
    EXPECT_GE(alpha(light, 31, 31), 250u);
    EXPECT_EQ(alpha(light, 0, 0), 0u);
    EXPECT_EQ(alpha(light, 63, 63), 0u);
    // This walks the diagonal from the centre to the corner, where the glow may fade or stay level
    // but not grow. The loop stops at 62 because it also reads i + 1.
    for (int i = 32; i < 63; ++i) EXPECT_LE(alpha(light, i + 1, i + 1), alpha(light, i, i)) << i;
    // Steps of 9 run from 0 to 63 and so touch both edges. getPixel leaves out the alpha, so the
    // colour must be the same even where the image is fully transparent.
    for (int y = 0; y < 64; y += 9)
        for (int x = 0; x < 64; x += 9) EXPECT_EQ(light.getPixel(x, y), 0x006EA1u);

    // Four corners and four edge midpoints are nearly opaque, while the two inner points below are
    // fully transparent.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {0, 32}, {32, 0}, {63, 32}, {32, 63}})
        EXPECT_GE(alpha(corners, x, y), 230u) << x << "," << y;
    EXPECT_EQ(alpha(corners, 32, 32), 0u);
    EXPECT_EQ(alpha(corners, 20, 40), 0u);
    EXPECT_EQ(corners.getPixel(0, 0), 0u);
}

// ---- the engine's screen ----

struct ScreenTest : BasePreloaderTest {
    std::shared_ptr<PxPreloader> screen = std::make_shared<PxPreloader>();
    void SetUp() override {
        // The base set-up comes first so that the replaced clock is in place when the screen joins
        // the stage.
        BasePreloaderTest::SetUp();
        // A fixed version string keeps the expected progress texts the same whatever the engine's
        // own version is.
        PxPreloader::versionText() = [] { return std::string("Engine 1.2.3"); };
        stage.addChild(screen);
    }
    void TearDown() override {
        PxPreloader::versionText() = nullptr;
        BasePreloaderTest::TearDown();
    }
};

TEST_F(ScreenTest, LayoutOnA1280By720Stage) {
    // The screen is laid out at half the stage size, 1280 / 2 by 720 / 2, and the buffer is scaled
    // by 2 to fill the stage again.
    EXPECT_EQ(screen->_width, 640);
    EXPECT_EQ(screen->_height, 360);
    ASSERT_NE(screen->_buffer, nullptr);
    EXPECT_EQ(screen->_buffer->scaleX(), 2);
    EXPECT_EQ(screen->_buffer->scaleY(), 2);
    ASSERT_EQ(screen->_buffer->numChildren(), 8);

    // The cast gives null for a child that is not a bitmap, so each result is checked before use.
    // The indexes follow the drawing order, from the background at 0 to the lines at 7.
    auto bitmapAt = [&](int i) { return dynamic_cast<platform::Bitmap*>(screen->_buffer->getChildAt(i)); };
    const auto background = bitmapAt(0);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->bitmapData()->getPixel32(100, 100), 0xFF00345Eu);

    const auto light = bitmapAt(1);
    ASSERT_NE(light, nullptr);
    EXPECT_NEAR(light->width(), 360, 1e-9);
    EXPECT_NEAR(light->height(), 360, 1e-9);
    // The glow is a square as tall as the layout, so centring it gives (640 - 360) / 2 = 140.
    EXPECT_NEAR(light->x(), 140, 1e-9);
    EXPECT_EQ(light->y(), 0);
    EXPECT_TRUE(light->smoothing());

    EXPECT_EQ(screen->_bmpBar->x(), 4);
    EXPECT_EQ(screen->_bmpBar->y(), 349);
    EXPECT_EQ(screen->_bmpBar->bitmapData()->getPixel32(0, 6), 0xFF5F6AFFu);
    EXPECT_EQ(screen->_text->x(), 2);
    EXPECT_EQ(screen->_text->y(), 338);
    EXPECT_EQ(screen->_text->defaultTextFormat().size, std::optional<double>(8));
    EXPECT_EQ(screen->_text->defaultTextFormat().color, std::optional<uint32_t>(0x5F6AFF));
    EXPECT_EQ(screen->_text->defaultTextFormat().font, std::optional<std::string>("Nokia Cellphone FC Small"));

    // The logo and its glow must share scale and position, or the glow would not line up. The
    // offsets 230 and 90 are what centring a square of 180 on 640 by 360 gives.
    for (const auto& logo : {screen->_logo, screen->_logoGlow}) {
        EXPECT_NEAR(logo->scaleX(), 1.8, 1e-12);
        EXPECT_NEAR(logo->scaleY(), 1.8, 1e-12);
        EXPECT_NEAR(logo->x(), 230, 1e-9);
        EXPECT_NEAR(logo->y(), 90, 1e-9);
    }
    EXPECT_EQ(screen->_logoGlow->blendMode(), platform::BlendMode::SCREEN);

    const auto corners = bitmapAt(6);
    ASSERT_NE(corners, nullptr);
    EXPECT_NEAR(corners->width(), 640, 1e-9);
    EXPECT_NEAR(corners->height(), 360, 1e-9);

    const auto lines = bitmapAt(7);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->blendMode(), platform::BlendMode::OVERLAY);
    EXPECT_DOUBLE_EQ(lines->alpha(), 0.25);
    EXPECT_EQ(lines->bitmapData()->getPixel32(7, 0), 0xFF000000u);
    EXPECT_EQ(lines->bitmapData()->getPixel32(7, 1), 0xFFFFFFFFu);
    // Even rows are black and odd rows white. Checking rows 358 and 359 shows that the pattern
    // runs to the bottom of the 360 rows.
    EXPECT_EQ(lines->bitmapData()->getPixel32(7, 358), 0xFF000000u);
    EXPECT_EQ(lines->bitmapData()->getPixel32(7, 359), 0xFFFFFFFFu);
}

TEST_F(ScreenTest, ProgressDrivesBarTextAndOpacities) {
    constexpr double kSame = -1;  // the value the previous step left
    struct Step {
        double p;
        double bar;
        const char* text;
        double glow, logo, buffer;
    };
    // The order of the steps matters, since some opacities are only left over from earlier ones.
    // The bar's scale is p * 632, which is 640 less 4 on each side. At 0.5 the glow is (0.5 -
    // 0.45) / 0.45, about 0.11. At 0.95 the buffer is halfway through its fade, and at 1 it is
    // gone.
    const Step steps[] = {
        {0, 0, "Engine 1.2.3 0%", 0, 0, 1},
        {0.5, 316, "Engine 1.2.3 50%", 0.05 / 0.45, 1, 1},
        {0.3, 0.3 * 632, "Engine 1.2.3 30%", 0, 1, 1},  // the glow's negative alpha is clamped
        {0.5, 316, "Engine 1.2.3 50%", 0.05 / 0.45, 1, 1},
        {0.75, 0.75 * 632, "Engine 1.2.3 75%", kSame, kSame, kSame},
        {0.8, 0.8 * 632, "Engine 1.2.3 80%", kSame, kSame, kSame},
        {0.85, 0.85 * 632, "Engine 1.2.3 85%", 0.5, 0, kSame},
        {0.9, 0.9 * 632, "Engine 1.2.3 90%", kSame, kSame, kSame},
        {0.95, 0.95 * 632, "Engine 1.2.3 95%", kSame, kSame, 0.5},
        {1, 632, "Engine 1.2.3 100%", kSame, kSame, 0},
    };
    double glow = 0, logo = 0, buffer = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.p);
        // The value is passed in directly, so neither frames nor the clock play a part here.
        screen->update(s.p);
        if (s.glow != kSame) glow = s.glow;
        if (s.logo != kSame) logo = s.logo;
        if (s.buffer != kSame) buffer = s.buffer;
        EXPECT_NEAR(screen->_bmpBar->scaleX(), s.bar, 1e-9);
        EXPECT_EQ(screen->_text->text(), s.text);
        EXPECT_NEAR(screen->_logoGlow->alpha(), glow, 1e-9);
        EXPECT_NEAR(screen->_logo->alpha(), logo, 1e-9);
        EXPECT_NEAR(screen->_buffer->alpha(), buffer, 1e-9);
    }
}

TEST_F(ScreenTest, LogoFlickersInItsTwoBands) {
    struct Band {
        double p;
        bool glowFlickers;
    };
    // At 0.12 the glow flickers while the logo stays hidden, and at 0.22 the two change places.
    for (const Band band : {Band{0.12, true}, Band{0.22, false}}) {
        SCOPED_TRACE(band.p);
        std::set<double> values;
        for (int i = 0; i < 20; ++i) {
            screen->update(band.p);
            const double flicker = band.glowFlickers ? screen->_logoGlow->alpha() : screen->_logo->alpha();
            const double still = band.glowFlickers ? screen->_logo->alpha() : screen->_logoGlow->alpha();
            EXPECT_GE(flicker, 0);
            EXPECT_LT(flicker, 1);
            EXPECT_EQ(still, 0);
            values.insert(flicker);
        }
        // The alpha changes from call to call at the same progress, so exact values can't be
        // expected. More than five different ones in twenty calls rules out a fixed value.
        EXPECT_GT(values.size(), 5u);
    }
}

TEST_F(ScreenTest, FinishingRemovesEverything) {
    complete(*screen);
    frameAt(16);
    EXPECT_TRUE(screen->_destroyed);
    EXPECT_EQ(screen->numChildren(), 0);
    // The fields are cleared along with the child list, so code that runs later can tell by a null
    // that there is nothing to draw.
    EXPECT_EQ(screen->_buffer, nullptr);
    EXPECT_EQ(screen->_bmpBar, nullptr);
    EXPECT_EQ(screen->_text, nullptr);
    EXPECT_EQ(screen->_logo, nullptr);
    EXPECT_EQ(screen->_logoGlow, nullptr);
}

TEST(PreloaderScreen, DestroyBeforeCreateIsHarmless) {
    // This screen never joins a stage, so create() has not run and its display fields are still
    // null when destroy() is called.
    PxPreloader screen;
    screen.destroy();
    EXPECT_EQ(screen._buffer, nullptr);
    EXPECT_EQ(screen._text, nullptr);
    EXPECT_EQ(screen.numChildren(), 0);
    screen.update(0.5);  // nothing to redraw, and no crash
    EXPECT_EQ(screen.numChildren(), 0);
}

}  // namespace
