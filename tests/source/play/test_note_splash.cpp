// Note splashes from the default skin: placement over the receptor, the random variant and speed,
// the skin they load (once), their tint, and killing themselves when the burst ends.
#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "source/play/NoteSplash.h"

#include "tests/source/play/NoteTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

// Each test gets its own generator with a fixed seed, so the random variants and speeds come out
// the same on every run. The shared generator is put back afterwards, in the reverse order of
// set-up.
class NoteSplashTest : public gametest::NoteSkinTest {
protected:
    void SetUp() override {
        NoteSkinTest::SetUp();
        oldRandom_ = PxG::random;
        PxG::random = std::make_shared<PxRandom>(12345);
    }
    void TearDown() override {
        PxG::random = oldRandom_;
        NoteSkinTest::TearDown();
    }
    std::shared_ptr<PxRandom> oldRandom_;
};

TEST_F(NoteSplashTest, SetUpPlacesTintsAndPicksAVariant) {
    auto splash = std::make_shared<NoteSplash>();
    EXPECT_EQ(splash->shader, splash->colorSwap->shader);
    EXPECT_EQ(splash->colorSwap->hue, 0);
    EXPECT_EQ(splash->textureLoaded, "noteSplashes");
    EXPECT_EQ(gametest::currentAnim(*splash).rfind("note0-", 0), 0u) << gametest::currentAnim(*splash);

    // A different alpha is set first, so that the 0.6 below can only come from the set-up call.
    splash->set_alpha(0.1);
    splash->setupNoteSplash(100, 50, 2, std::nullopt, 0.5, -0.2, 0.1);
    // The splash lands up and to the left of the given point: 100 - 0.95 * 112 = -6.4 across and
    // 50 - 112 = -62 down.
    EXPECT_NEAR(splash->x, -6.4, 1e-9);
    EXPECT_DOUBLE_EQ(splash->y, -62);
    EXPECT_DOUBLE_EQ(splash->offset->x, 10);
    EXPECT_DOUBLE_EQ(splash->offset->y, 10);
    EXPECT_DOUBLE_EQ(splash->alpha, 0.6);
    EXPECT_DOUBLE_EQ(splash->colorSwap->hue, 0.5);
    EXPECT_DOUBLE_EQ(splash->colorSwap->saturation, -0.2);
    EXPECT_DOUBLE_EQ(splash->colorSwap->brightness, 0.1);

    std::map<std::string, int> variants;
    std::set<double> rates;
    // With two variants each is expected about 200 times in 400 draws, so the bound of 150 leaves
    // a wide margin while still catching a lopsided pick.
    for (int i = 0; i < 400; ++i) {
        splash->setupNoteSplash(0, 0, 2);
        ++variants[gametest::currentAnim(*splash)];
        rates.insert(splash->animation->get_curAnim()->frameRate);
        EXPECT_EQ(splash->animation->get_curAnim()->curFrame, 0);
    }
    // The size is compared before the lookups below, because operator[] on a map would add a
    // missing name and change the count.
    EXPECT_EQ(variants.size(), 2u);
    EXPECT_GT(variants["note2-1"], 150);
    EXPECT_GT(variants["note2-2"], 150);
    EXPECT_EQ(rates, (std::set<double>{22, 23, 24, 25, 26}));
}

TEST_F(NoteSplashTest, SkinComesFromTheChartAndLoadsOnlyWhenItChanges) {
    writeSkin("customSplash", {"note splash red 10000", "note splash red 20000"});
    struct Case {
        const char* splashSkin;
        const char* loaded;
    };
    // The chart's skin is read when a splash is made, so each case needs a new one. The first two
    // cases fall back to the default.
    for (const Case& c : {Case{"-", "noteSplashes"}, Case{"", "noteSplashes"}, Case{"customSplash", "customSplash"}}) {
        setChart("", c.splashSkin);
        EXPECT_EQ(std::make_shared<NoteSplash>()->textureLoaded, c.loaded) << c.splashSkin;
    }

    setChart("");
    auto splash = std::make_shared<NoteSplash>(0, 0, 3);
    const auto defaultFrames = splash->frames;
    splash->setupNoteSplash(0, 0, 3);
    EXPECT_EQ(splash->frames, defaultFrames) << "the same skin is not loaded again";
    splash->setupNoteSplash(0, 0, 3, std::string("customSplash"));
    EXPECT_EQ(splash->textureLoaded, "customSplash");
    EXPECT_EQ(gametest::currentAnim(*splash).rfind("note3-", 0), 0u) << gametest::currentAnim(*splash);
    EXPECT_NE(splash->frames, defaultFrames);
    splash->setupNoteSplash(0, 0, 3, std::string("noteSplashes"));
    EXPECT_EQ(splash->textureLoaded, "noteSplashes");
}

TEST_F(NoteSplashTest, KillsItselfOnTheUpdateAfterTheBurstEnds) {
    auto splash = std::make_shared<NoteSplash>(0, 0, 1);
    for (int round = 0; round < 2; ++round) {
        int updates = 0;
        for (; updates < 200; ++updates) {
            // This is read before the update: the frame on which the animation ends leaves the
            // splash alive, and the next update kills it.
            const bool finished = splash->animation->get_curAnim()->finished;
            splash->update(1.0 / 60);
            EXPECT_EQ(splash->alive, !finished);
            if (finished) break;
        }
        EXPECT_FALSE(splash->exists);
        // At the top speed five frames last 5 / 26 = 0.19 s, or about 11 updates at 60 per second,
        // so 5 is a loose lower bound. The 200 in the loop stops a burst that never ends from
        // hanging the test.
        EXPECT_GT(updates, 5) << "five frames at no more than 26 per second";
        EXPECT_LT(updates, 200);
        // A group's recycling revives it; the owner sets it up again.
        splash->revive();
        splash->setupNoteSplash(0, 0, 1);
        EXPECT_FALSE(splash->animation->get_curAnim()->finished);
        EXPECT_EQ(splash->animation->get_curAnim()->curFrame, 0);
    }
    // A lane with no animations keeps no current animation and is never killed by itself.
    auto odd = std::make_shared<NoteSplash>(0, 0, 9);
    // A hundred updates cover about 1.7 s, far longer than the burst of a normal lane.
    for (int i = 0; i < 100; ++i) odd->update(1.0 / 60);
    EXPECT_TRUE(odd->alive);
}

}  // namespace
