// Screen transitions: descriptions, the effect base, the fade's sweeps, the tile grid and its
// strips, the transitionable state's rules, and fade and tile transitions played to the end
// between two states of a headless game on the manual clock.
#include "GameLoopFixture.h"
#include "tests/support/TraceCount.h"

#include "engine/addons/transition/EffectStatus.h"
#include "engine/addons/transition/GraphicDiagonalGradient.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/addons/transition/Transition.h"
#include "engine/addons/transition/TransitionData.h"
#include "engine/addons/transition/TransitionFade.h"
#include "engine/addons/transition/TransitionTileBitmap.h"
#include "engine/addons/transition/TransitionTiles.h"
#include "engine/addons/ui/PxUIState.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/util/PxTimerManager.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

#include <cmath>

using namespace gameloop;

namespace {

// Builds an opaque black description without tile data. With no region given, the description
// takes the game's size at the moment it is made, so a test that needs one before its game exists
// has to pass a region.
TransitionDataPtr description(const std::string& type, double duration = 0.25, double dx = 0, double dy = 0,
                              PxRectPtr region = nullptr) {
    return std::make_shared<TransitionData>(type, static_cast<int32_t>(0xFF000000u), duration,
                                            std::make_shared<PxPoint>(dx, dy), nullptr, region);
}

// Adds to the game fixture what transitions keep in statics: the two default descriptions, saved
// when the fixture is built, and the two skip flags. They are set back in TearDown so that one
// test's defaults do not animate the states of the next. Some tests call TearDown and SetUp
// themselves to get a new game for each case of a loop.
struct TransitionTest : GameFixture {
    TransitionDataPtr oldIn = PxTransitionableState::defaultTransIn, oldOut = PxTransitionableState::defaultTransOut;
    void TearDown() override {
        PxTransitionableState::defaultTransIn = oldIn;
        PxTransitionableState::defaultTransOut = oldOut;
        PxTransitionableState::skipNextTransIn = false;
        PxTransitionableState::skipNextTransOut = false;
        GameFixture::TearDown();
    }
    // A game whose first state is `first`, on the stage and created.
    void startWith(const PxStatePtr& first, int32_t w = 640, int32_t h = 360) {
        game = std::make_shared<PxGame>(w, h, [first] { return first; }, 1, 60, 60, true);
        // The game reads the fixture's clock instead of real time, so the number of frames a
        // transition takes is the same on each run.
        game->getTimer = [this] { return now; };
        stage->addChild(game);
    }
    // Frames of 1/60 s until done() holds; the number run, or -1 past the limit.
    template <class F>
    int framesUntil(F done, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            // Two frames of 17 ms and one of 16 ms make 50 ms, which averages 1/60 s in whole
            // milliseconds; the limit of 600 frames is thus 10 s. The condition is tested after a
            // frame, so at least one runs even if it already holds.
            frame(i % 3 == 0 ? 16 : 17);
            if (done()) return i;
        }
        return -1;
    }
};

TEST_F(TransitionTest, DescriptionDefaultsAndDestroy) {
    // The game has to exist first, since the default region is read from its size.
    startWith(std::make_shared<PxState>(), 800, 600);
    TransitionData d;
    EXPECT_EQ(d.type, "fade");
    EXPECT_EQ(static_cast<uint32_t>(d.color), 0xFFFFFFFFu);
    EXPECT_EQ(d.duration, 1.0);
    EXPECT_EQ(d.direction->x, 0);
    EXPECT_FALSE(d.tileData);
    EXPECT_TRUE(d.tweenOptions->has("onComplete"));
    EXPECT_EQ(d.region->width, 800);
    EXPECT_EQ(d.region->height, 600);
    PxG::width = 100;
    EXPECT_EQ(d.region->width, 800) << "the region is a snapshot";

    // The first three arguments are null, so type, colour and duration take their defaults, and
    // the direction is passed as it is.
    const rt::Dynamic args[] = {rt::Dynamic(), rt::Dynamic(), rt::Dynamic(), rt::Dynamic(std::make_shared<PxPoint>(-3, 0.5))};
    rt::Dynamic byName(rt::createInstance(rt::findClass("engine.addons.transition.TransitionData"), args));
    EXPECT_EQ(byName.field("type").asString(), "fade") << "a null type is fade";
    EXPECT_EQ(byName.field("direction").field("x").toNumber(), -3) << "not clamped";

    // A second handle to the same record, not a copy. It shows that destroy empties the record's
    // fields for other holders too, besides letting go of it.
    rt::Record handedOut = d.tweenOptions;
    handedOut->set("ease", rt::Dynamic(1));
    handedOut->set("onComplete", rt::func([] {}));
    d.destroy();
    EXPECT_TRUE(handedOut->get("onComplete").isNull());
    EXPECT_TRUE(handedOut->get("ease").isNull());
    EXPECT_FALSE(d.tweenOptions);
    EXPECT_FALSE(d.region);
}

TEST_F(TransitionTest, EffectEndsInTheStatusItsStartAsksAndFinishesOnce) {
    startGame();
    struct Case {
        int32_t start, end;
    };
    // The statuses describe the cover, not the state below: IN brings the cover on and ends FULL,
    // OUT takes it away and ends EMPTY. The other start values end EMPTY as well, even FULL.
    for (Case c : {Case{EffectStatus::IN, EffectStatus::FULL}, Case{EffectStatus::OUT, EffectStatus::EMPTY},
                   Case{EffectStatus::EMPTY, EffectStatus::EMPTY}, Case{EffectStatus::FULL, EffectStatus::EMPTY},
                   Case{EffectStatus::NO_STATUS, EffectStatus::EMPTY}}) {
        auto effect = std::make_shared<TransitionEffect>(description("fade"));
        effect->start(c.start);
        EXPECT_EQ(effect->_endStatus, c.end) << c.start;
    }
    auto effect = std::make_shared<TransitionEffect>(description("fade"));
    int calls = 0;
    effect->finishCallback = rt::func([&] { ++calls; });
    effect->delayThenFinish();
    EXPECT_FALSE(effect->finished) << "not within the same call";
    frame(17);
    EXPECT_TRUE(effect->finished);
    // A second finish must not call back again, or a state switch waiting on the callback would be
    // carried out twice.
    effect->onFinish(nullptr);
    EXPECT_EQ(calls, 1);
    effect->finishCallback = rt::func([&] { ++calls; });
    effect->destroy();
    effect->onFinish(nullptr);
    EXPECT_EQ(calls, 1) << "destroy clears the callback";
}

TEST_F(TransitionTest, FadeSweepsFromItsDirection) {
    startGame(640, 360);
    const double gw = 640, gh = 360;
    struct Case {
        const char* name;
        double dx, dy;
        int32_t status;
        const char* prop;
        double start, end, w, h;
        const char* prop2;
        double start2, end2;
    };
    // Without a direction the cover has the game's size and fades by alpha. Along one axis it is
    // twice as long, half solid and half soft edge: "right in" moves x from -1280 to 0, where the
    // solid half lies over the 640 pixels of the screen. With both axes it is three times as large
    // each way, so "only the signs count" moves y from 360 to -720, which leaves the last third of
    // its 1080 pixels on the screen.
    const Case cases[] = {
        {"none in", 0, 0, EffectStatus::IN, "alpha", 0, 1, gw, gh, "", 0, 0},
        {"none out", 0, 0, EffectStatus::OUT, "alpha", 1, 0, gw, gh, "", 0, 0},
        {"right in", 1, 0, EffectStatus::IN, "x", -2 * gw, 0, 2 * gw, gh, "", 0, 0},
        {"left out", -1, 0, EffectStatus::OUT, "x", -gw, gw, 2 * gw, gh, "", 0, 0},
        {"down out", 0, 4, EffectStatus::OUT, "y", 0, -2 * gh, gw, 2 * gh, "", 0, 0},
        {"up in", 0, -1, EffectStatus::IN, "y", gh, -gh, gw, 2 * gh, "", 0, 0},
        {"diagonal in", 1, 1, EffectStatus::IN, "x", -3 * gw, 0, 3 * gw, 3 * gh, "y", -3 * gh, 0},
        {"only the signs count", 0.2, -5, EffectStatus::IN, "x", -3 * gw, 0, 3 * gw, 3 * gh, "y", gh, -2 * gh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fade = std::make_shared<TransitionFade>(description("fade", 0.25, c.dx, c.dy));
        EXPECT_EQ(fade->back->scrollFactor->x, 0);
        EXPECT_NEAR(fade->back->get_width(), c.w, 1e-9);
        EXPECT_NEAR(fade->back->get_height(), c.h, 1e-9);
        fade->start(c.status);
        EXPECT_EQ(fade->tweenStr, c.prop);
        EXPECT_NEAR(fade->tweenValStart, c.start, 1e-9);
        EXPECT_NEAR(fade->tweenValEnd, c.end, 1e-9);
        // Empty when a single property is animated; the second set of values is used by diagonal
        // sweeps.
        EXPECT_EQ(fade->tweenStr2, c.prop2);
        EXPECT_NEAR(fade->tweenValStart2, c.start2, 1e-9);
        EXPECT_NEAR(fade->tweenValEnd2, c.end2, 1e-9);
        // Reads whichever property the effect animates. The local name hides the fixture's clock
        // inside this loop.
        const double now = fade->tweenStr == "alpha" ? fade->back->alpha : fade->tweenStr == "x" ? fade->back->x : fade->back->y;
        EXPECT_NEAR(now, c.start, 1e-9) << "the sprite starts at once";
        fade->destroy();
    }
}

TEST_F(TransitionTest, HorizontalFadeCarriesItsSoftEdgeAhead) {
    // A small game keeps the numbers easy: the cover is 128 wide, with columns 0 to 63 solid and
    // 64 to 127 fading out. The shift by 24 leaves the alpha byte of a pixel.
    startGame(64, 36);
    auto fade = std::make_shared<TransitionFade>(description("fade", 0.25, 1, 0));
    auto pixels = fade->back->get_pixels();
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->width(), 128);
    EXPECT_EQ(pixels->getPixel32(10, 0) >> 24, 0xFFu) << "solid half";
    EXPECT_GT(pixels->getPixel32(66, 0) >> 24, 0xE0u) << "the edge starts opaque next to the solid half";
    EXPECT_LT(pixels->getPixel32(127, 0) >> 24, 0x10u) << "and ends transparent in the sweep direction";
}

TEST_F(TransitionTest, TileGridSpreadsDelaysAlongTheSweep) {
    startGame(1280, 720);
    struct Case {
        const char* name;
        double dx, dy;
        double firstX, secondX, firstY;
        double delayRow0Col2, delayRow1Col0;
    };
    // With a duration of 1 s and 40 columns, a tile waits 1/40 s per column, so column 2 starts at
    // 0.05. Rows use the same 0.025 step, not 1/23. Sweeps to the left or up start at the far
    // side, at 1280 - 32 = 1248 or 720 - 32 = 688, so index 0 is the first tile the sweep reaches.
    // Without a direction no tile waits.
    const Case cases[] = {
        {"right", 1, 0, 0, 32, 0, 0.05, 0},
        {"left", -1, 0, 1248, 1216, 0, 0.05, 0},
        {"centre", 0, 0, 0, 32, 0, 0, 0},
        {"diagonal", 1, 1, 0, 32, 0, 0.05, 0.025},
        {"up", 0, -1, 0, 32, 688, 0, 0.025},  // the bottom row reaches past the region
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = description("tiles", 1, c.dx, c.dy, std::make_shared<PxRect>(0, 0, 1280, 720));
        auto tiles = std::make_shared<TransitionTiles>(data);
        ASSERT_TRUE(data->tileData) << "the default record is written into the description";
        EXPECT_EQ(data->tileData->get("width").toNumber(), 32);
        // 1280 / 32 is 40 columns; 720 / 32 is 22.5, rounded up to 23 rows so that no strip stays
        // uncovered.
        ASSERT_EQ(tiles->_grpSprites->get_length(), 40 * 23);
        // The tiles are stored row by row, 40 to a row.
        auto at = [&](int r, int col) { return tiles->_grpSprites->memberAt(r * 40 + col); };
        EXPECT_EQ(at(0, 0)->x, c.firstX);
        EXPECT_EQ(at(0, 1)->x, c.secondX);
        EXPECT_EQ(at(0, 0)->y, c.firstY);
        EXPECT_NEAR(at(0, 2)->_delay, c.delayRow0Col2, 1e-12);
        EXPECT_NEAR(at(1, 0)->_delay, c.delayRow1Col0, 1e-12);
        EXPECT_EQ(at(0, 0)->status, EffectStatus::FULL) << "a new tile shows full cover";
        EXPECT_EQ(at(0, 0)->numFrames, 17);
        EXPECT_EQ(tiles->_isCenter, c.dx == 0 && c.dy == 0);
        tiles->destroy();
    }
}

TEST_F(TransitionTest, TileRecordFrameRateAndBrokenSizes) {
    startGame(64, 64);
    auto data = description("tiles", 1, 1, 0);
    // A null asset selects the built-in strip. The 16 by 16 size sets the spacing of the grid: 64
    // / 16 = 4 each way, so 16 tiles.
    data->tileData = rt::makeRecord({{"asset", rt::Dynamic()}, {"width", 16}, {"height", 16}, {"frameRate", 12}});
    auto tiles = std::make_shared<TransitionTiles>(data);
    ASSERT_EQ(tiles->_grpSprites->get_length(), 16);
    auto first = tiles->_grpSprites->memberAt(0);
    EXPECT_EQ(first->frameWidth, 32) << "the built-in strip is cut 32 by 32 whatever size is asked";
    first->setStatus(EffectStatus::IN);
    EXPECT_EQ(first->animation->get_curAnim()->frameRate, 12);

    // A record under one pixel a side makes no tiles (no division by zero), says so, and ends at once.
    std::vector<std::string> lines;
    // The sink writes into a local vector, so the old one has to be put back before the test ends.
    rt::TraceSink old = rt::setTraceSink([&](const std::string& line) { lines.push_back(line); });
    for (double bad : {0.0, -32.0, 0.5}) {
        SCOPED_TRACE(bad);
        auto broken = description("tiles");
        broken->tileData = rt::makeRecord({{"asset", rt::Dynamic()}, {"width", bad}, {"height", 32}});
        auto none = std::make_shared<TransitionTiles>(broken);
        EXPECT_EQ(none->_grpSprites->get_length(), 0);
        // With no tiles there is no animation to wait for, so the effect must finish by itself on
        // the next frame; otherwise a state waiting for it would hang.
        none->start(EffectStatus::IN);
        none->update(1.0 / 60);
        frame(17);
        EXPECT_TRUE(none->finished);
    }
    rt::setTraceSink(old);
    ASSERT_EQ(testsupport::timesTraced(lines, "tile width and height must be at least 1"), 3);
    EXPECT_NE(lines[0].find("tile width and height must be at least 1"), std::string::npos);
}

TEST_F(TransitionTest, TileStripsAndGradientHoldTheirShapes) {
    // Opaque pixels per frame, from empty to full cover. The square grows by two pixels a side, so
    // frame k holds (2k) * (2k): 100 for frame 5 and 32 * 32 = 1024 for frame 16.
    const int square[17] = {0, 4, 16, 36, 64, 100, 144, 196, 256, 324, 400, 484, 576, 676, 784, 900, 1024};
    const int circle[17] = {0, 4, 24, 68, 148, 256, 376, 534, 724, 812, 880, 932, 964, 1000, 1012, 1020, 1024};
    const int diamond[17] = {0, 4, 24, 60, 112, 180, 264, 364, 480, 604, 712, 804, 880, 940, 984, 1012, 1024};
    struct Case {
        TileShape shape;
        const int* counts;
    };
    for (Case c : {Case{TileShape::SQUARE, square}, Case{TileShape::CIRCLE, circle}, Case{TileShape::DIAMOND, diamond}}) {
        const auto& px = TransitionTileBitmap::pixels(c.shape);
        // The 17 frames of 32 pixels lie side by side, 544 pixels to a row, which is why the index
        // below steps by 544 for y and by 32 for k.
        ASSERT_EQ(px.size(), size_t(544 * 32));
        for (int k = 0; k < 17; ++k) {
            // The limits start reversed, so the first opaque pixel sets both. They stay that way
            // for the empty frame 0, which the width check leaves out.
            int opaque = 0, minX = 32, maxX = -1;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const uint32_t p = px[size_t(y) * 544 + size_t(k) * 32 + x];
                    ASSERT_TRUE(p == 0 || p == 0xFFFFFFFFu);
                    if (p) {
                        ++opaque;
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                    }
                }
            EXPECT_EQ(opaque, c.counts[k]) << "shape " << int(c.shape) << " frame " << k;
            // Circle and diamond grow four pixels wider per frame: 2 for frame 1 and 30 for frame
            // 8. Frame 9 would need 34, more than the tile has, so the rule stops at 8.
            if (c.shape != TileShape::SQUARE && k >= 1 && k <= 8) EXPECT_EQ(maxX - minX + 1, 4 * k - 2) << k;
        }
    }
    struct Sample {
        int sum, level;
    };
    // The level depends on the distance along the diagonal, from 0 in the top left corner to 127 +
    // 127 = 254 in the opposite one. It is full up to 84, about half at 127 and zero from 170.
    for (Sample s : {Sample{0, 255}, Sample{84, 255}, Sample{90, 246}, Sample{102, 215}, Sample{114, 176},
                     Sample{126, 132}, Sample{127, 128}, Sample{138, 88}, Sample{150, 47}, Sample{162, 14},
                     Sample{168, 3}, Sample{170, 0}, Sample{254, 0}})
        EXPECT_EQ(GraphicDiagonalGradient::brightnessAt(s.sum), s.level) << s.sum;
    // Checks the sums between the samples: the ramp may stay level but must not get brighter
    // again.
    for (int sum = 1; sum < 255; ++sum)
        EXPECT_LE(GraphicDiagonalGradient::brightnessAt(sum), GraphicDiagonalGradient::brightnessAt(sum - 1));
    // The width stays at 128 although 500 is asked for.
    GraphicDiagonalGradient g(500, 500);
    EXPECT_EQ(g.width(), 128);
    EXPECT_EQ(g.getPixel32(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(g.getPixel32(127, 127), 0xFF000000u);
}

TEST_F(TransitionTest, StateWithoutTransitionsGrantsEverySwitchAtOnce) {
    struct Case {
        const char* name;
        TransitionDataPtr in, out;
    };
    const Case cases[] = {{"none set", nullptr, nullptr}, {"type none", description("none"), description("none")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the game of the case before and sets up a new one. This has to come before the
        // flags are set, because TearDown clears them.
        TearDown();
        SetUp();
        PxTransitionableState::skipNextTransIn = true;
        PxTransitionableState::skipNextTransOut = true;
        auto a = std::make_shared<PxTransitionableState>(c.in, c.out);
        startWith(a);
        frame(17);
        EXPECT_FALSE(a->subState);
        auto b = std::make_shared<PxState>();
        // True means the switch may go ahead at once. A state with something to play would refuse
        // and ask again when it has finished.
        EXPECT_TRUE(a->switchTo(b));
        // A flag is used up by a transition it skips. With none to skip it stays set for a later
        // state.
        EXPECT_TRUE(PxTransitionableState::skipNextTransIn) << "flags untouched";
        EXPECT_TRUE(PxTransitionableState::skipNextTransOut);
    }
}

TEST_F(TransitionTest, DefaultsAndSkipFlags) {
    auto fade = description("fade");
    PxTransitionableState::defaultTransIn = fade;
    PxTransitionableState::defaultTransOut = fade;
    auto own = description("tiles");
    EXPECT_EQ(PxTransitionableState().transIn, fade);
    // A null description passed to the constructor means the default, not no transition; the one
    // that is given is kept.
    EXPECT_EQ(PxTransitionableState(own, nullptr).transIn, own);

    // Set before the state is created, since that is when the in-transition would start. Skipping
    // it clears the flag, so it works once.
    PxTransitionableState::skipNextTransIn = true;
    auto a = std::make_shared<PxTransitionableState>();
    startWith(a);
    frame(17);
    EXPECT_FALSE(a->subState) << "the skipped in-transition shows nothing";
    EXPECT_FALSE(PxTransitionableState::skipNextTransIn);

    PxTransitionableState::skipNextTransOut = true;
    auto b = std::make_shared<PxTransitionableState>();
    EXPECT_TRUE(a->switchTo(b));
    EXPECT_TRUE(a->transOutFinished);
    EXPECT_FALSE(PxTransitionableState::skipNextTransOut);
    // The first frame makes the switch, the second lets the new state open its transition. The
    // skip flag was used up by the first state, so this one plays.
    frame(17);
    EXPECT_EQ(PxG::get_state(), b);
    frame(17);
    EXPECT_TRUE(std::dynamic_pointer_cast<Transition>(b->subState)) << "the next state plays its in-transition";
}

TEST_F(TransitionTest, UnknownTypesShowNothingAndNeverHoldASwitch) {
    // A type with no effect still counts as a transition; it must not leave the switch waiting.
    auto a = std::make_shared<PxTransitionableState>(description("wipe"), description("wipe"));
    startWith(a);
    frame(17);
    // The type is not "none", so the state counts it as a transition even though there is nothing
    // to show.
    EXPECT_TRUE(a->get_hasTransIn());
    EXPECT_FALSE(a->subState);
    auto b = std::make_shared<PxState>();
    PxG::switchState(b);
    // No effect exists that could report its end, so the state has to count as finished right away
    // or the switch would wait for good.
    EXPECT_TRUE(a->transOutFinished);
    frame(17);
    EXPECT_EQ(PxG::get_state(), b);

    auto plain = std::make_shared<PxTransitionableState>();
    EXPECT_NO_THROW(plain->transitionOut()) << "no callback and nothing to play";
    // Built directly instead of through a state, an unknown type is an error and not a silent
    // skip.
    EXPECT_THROW(Transition(description("wipe")), rt::Error);
}

TEST_F(TransitionTest, OneOutTransitionWhateverTheRequestsAndAnyNextStateAfter) {
    auto a = std::make_shared<PxTransitionableState>(nullptr, description("fade", 0.1));
    startWith(a);
    auto b = std::make_shared<PxState>(), c = std::make_shared<PxState>();
    // The first request starts the out-transition and the repeats must not start further ones.
    for (int i = 0; i < 3; ++i) PxG::switchState(b);
    frame(17);
    // Keeping this pointer holds the first transition alive, so the comparison below cannot be
    // fooled by a new object at the same address.
    auto first = a->subState;
    ASSERT_TRUE(std::dynamic_pointer_cast<Transition>(first));
    // A request made while the out-transition plays is dropped: the game still ends up in b, the
    // state asked for first.
    PxG::switchState(c);
    frame(17);
    EXPECT_EQ(a->subState, first) << "no second transition";
    EXPECT_NE(PxG::get_state(), c);
    // Greater than 0 because framesUntil returns -1 when its limit passes without the condition
    // coming true.
    ASSERT_GT(framesUntil([&] { return PxG::get_state() == b; }), 0);
    EXPECT_TRUE(a->transOutFinished);
    EXPECT_FALSE(a->transIn);
    EXPECT_FALSE(a->transOut) << "destroyed with the switch";
}

TEST_F(TransitionTest, FadeAndTilesPlayToTheEndBetweenTwoStates) {
    for (const char* type : {"fade", "tiles"}) {
        SCOPED_TRACE(type);
        TearDown();
        SetUp();
        // Made before the game exists: the region is given, not taken from the game size.
        auto screen = [&] { return description(type, 0.25, 0, 0, std::make_shared<PxRect>(0, 0, 640, 360)); };
        // The lambda makes a new description for each use, since a state destroys its own when it
        // is switched away and a shared one would lose its region.
        auto a = std::make_shared<PxUIState>(screen(), screen());
        auto b = std::make_shared<PxUIState>(screen(), screen());
        startWith(a);
        frame(17);
        auto in = std::dynamic_pointer_cast<Transition>(a->subState);
        ASSERT_TRUE(in) << "the in-transition opens over the new state";
        auto fade = std::dynamic_pointer_cast<TransitionFade>(in->_effect);
        // The cast gives null for the tiles run, so this check applies to the fade alone. One
        // frame of 17 ms is about 7% of 0.25 s, so the alpha is still close to 1.
        if (fade) EXPECT_GT(fade->back->alpha, 0.8) << "starts covered";
        // The 0.25 s take about 15 frames; more than 3 is enough to rule out a transition that
        // closes at once.
        const int inFrames = framesUntil([&] { return !a->subState; });
        ASSERT_GT(inFrames, 3) << "it takes its time";
        EXPECT_TRUE(in->_effect == nullptr) << "closed and destroyed";

        // One request is enough: the state refuses it, plays its out-transition and then makes the
        // switch to b itself.
        PxG::switchState(b);
        EXPECT_NE(PxG::get_state(), b) << "refused while the out-transition plays";
        frame(17);
        auto out = std::dynamic_pointer_cast<Transition>(a->subState);
        ASSERT_TRUE(out);
        // Kept separately because a transition lets go of its effect when it closes, and the end
        // state is still to be read below.
        auto effect = out->_effect;
        ASSERT_GT(framesUntil([&] { return effect->finished; }), 3);
        // At its end the screen is covered: the fade opaque, every tile full.
        if (auto f = std::dynamic_pointer_cast<TransitionFade>(effect)) EXPECT_EQ(f->back->alpha, 1);
        if (auto t = std::dynamic_pointer_cast<TransitionTiles>(effect))
            t->_grpSprites->forEach([](const PxTransitionSpritePtr& tile) { EXPECT_EQ(tile->status, EffectStatus::FULL); });
        ASSERT_GT(framesUntil([&] { return PxG::get_state() == b; }), 0);
        // The switch and the opening of b's own transition fall in different frames, so one more
        // is needed before looking for it.
        frame(17);
        ASSERT_TRUE(std::dynamic_pointer_cast<Transition>(b->subState));
        ASSERT_GT(framesUntil([&] { return !b->subState; }), 3) << "the next state uncovers itself";
    }
}

}  // namespace
