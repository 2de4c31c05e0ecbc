// Sprites whose graphics come from files and atlases, drawn through a camera and read back:
// a PNG loaded by asset id under each transform, and atlas animations stepping frame by frame.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/Assets.h"
#include "runtime/Function.h"

#include "tests/support/EngineRenderState.h"
#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace testsupport::argb;

// Each test gets its own temporary folder and a library registered as "default" over it, so
// graphics really pass through PNG files on disk. Sprites are drawn by hand through one camera
// that stands in as the main camera while a test runs.
class SpriteAnimRender : public testsupport::WindowSuite<SpriteAnimRender> {
protected:
    void SetUp() override {
        testsupport::resetDrawGlobals(160, 120);
        // The stage is cleared before the camera is added to it, and the camera becomes the main
        // one before any sprite is made.
        camera = testsupport::addStageCamera(clearStage());
        mainCamera.use(camera);
        // mkdtemp writes the final name over the trailing X characters, so the template has to be
        // a writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/kelvor-animrender-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        // A failed assertion leaves SetUp here with root still empty and no library made; TearDown
        // tests root for that reason before it removes anything.
        ASSERT_NE(made, nullptr);
        root = made;
        library = std::make_shared<platform::AssetLibrary>("default", root);
        platform::Assets::registerLibrary("default", library);
    }
    void TearDown() override {
        // Sprites go first, while their camera and graphics still exist. The former main camera is
        // put back before this one is destroyed, so the engine is not left pointing at a destroyed
        // camera.
        for (auto& s : sprites) s->destroy();
        sprites.clear();
        mainCamera.restore();
        window_->stage().removeChildren();
        if (camera) camera->destroy();
        // Tests reuse ids such as quads.png and sheet.png with a new folder each time, so cached
        // graphics and registered libraries must not outlive the test that made them.
        PxG::bitmap().reset();
        platform::Assets::reset();
        if (!root.empty()) std::filesystem::remove_all(root);
    }

    // Writes the bitmap as a PNG file in the library folder and lists it under its id.
    void addImage(const std::string& id, const std::shared_ptr<platform::BitmapData>& bitmap) {
        std::string error;
        // The id doubles as the file name, so it must be valid as one. A failed assertion returns
        // from this helper only; the calling test carries on and fails later when it loads the
        // image.
        ASSERT_TRUE(bitmap->savePng(root + "/" + id, &error)) << error;
        ASSERT_TRUE(library->add({id, id, platform::AssetType::IMAGE}));
    }

    // Draws only the given sprite on an empty camera and reads the frame back.
    std::shared_ptr<platform::BitmapData> render(const PxSpritePtr& sprite) {
        // Timeline tests render the same sprite many times, so whatever the last frame queued or
        // painted is dropped first. Then draw() queues the sprite, the camera's render() puts the
        // queue on its canvas, and only after that is the window read back.
        camera->clearDrawStack();
        camera->canvas->graphics().clear();
        sprite->draw();
        camera->render();
        return captureFrame();
    }

    // Registers the sprite for destruction in TearDown, which also covers tests that an ASSERT
    // ends early, and hands it back so that creation and tracking fit in one expression.
    PxSpritePtr track(PxSpritePtr s) {
        sprites.push_back(s);
        return s;
    }

    std::string root;
    platform::AssetLibraryPtr library;
    PxCameraPtr camera;
    testsupport::MainCameraSwap mainCamera;
    std::vector<PxSpritePtr> sprites;
};

// 20x20 in four quadrants, so every mirror and quarter turn moves colours somewhere else.
std::shared_ptr<platform::BitmapData> quadrants() {
    // Red fills the whole square and the other three colours cover their quadrants, which leaves
    // red at the top left, blue top right, green bottom left and white bottom right.
    auto b = platform::BitmapData::create(20, 20, true, RED);
    b->fillRect(platform::Rectangle(10, 0, 10, 10), BLUE);
    b->fillRect(platform::Rectangle(0, 10, 10, 10), GREEN);
    b->fillRect(platform::Rectangle(10, 10, 10, 10), WHITE);
    return b;
}

// A screen pixel and the colour expected there. The tolerance goes to pixelNear; the half-alpha
// probes widen it to 4 because blending rounds.
struct Probe {
    int x, y;
    uint32_t color;
    int tol = 3;
};

// One row of the table: apply changes a freshly loaded sprite, and the probes are then all read
// from a single frame.
struct TransformCase {
    const char* name;
    std::function<void(PxSprite&)> apply;
    std::vector<Probe> probes;
};

// Sprite at (40, 40), 20x20, centre (50, 50); transforms turn and scale about that centre.
TEST_F(SpriteAnimRender, PngFromFileUnderEachTransform) {
    addImage("quads.png", quadrants());
    // Probes sit about two pixels inside or outside an edge, clear of edge rounding. Scale 2
    // stretches the sprite to 30..70, so 32 and 68 are inside while 28 and 72 are black. A
    // clockwise quarter turn takes red from (42, 42) to (57, 42). Half alpha over black turns FF
    // into 80. The cyan tint removes the red channel, so red becomes black and white becomes cyan.
    // The clip rectangle is in the sprite's own pixels: (10, 0, 10, 10) keeps screen x 50..60, y
    // 40..50.
    const std::vector<TransformCase> cases = {
        {"plain", [](PxSprite&) {},
         {{42, 42, RED}, {57, 42, BLUE}, {42, 57, GREEN}, {57, 57, WHITE}, {38, 50, BLACK}, {61, 50, BLACK},
          {50, 38, BLACK}, {50, 61, BLACK}}},
        {"moved", [](PxSprite& s) { s.setPosition(100, 70); },
         {{102, 72, RED}, {117, 87, WHITE}, {42, 42, BLACK}, {98, 80, BLACK}}},
        {"flipX", [](PxSprite& s) { s.set_flipX(true); },
         {{42, 42, BLUE}, {57, 42, RED}, {42, 57, WHITE}, {57, 57, GREEN}}},
        {"flipY", [](PxSprite& s) { s.set_flipY(true); },
         {{42, 42, GREEN}, {57, 42, WHITE}, {42, 57, RED}, {57, 57, BLUE}}},
        {"scale2", [](PxSprite& s) { s.scale->set(2, 2); },
         {{32, 32, RED}, {68, 32, BLUE}, {32, 68, GREEN}, {68, 68, WHITE}, {45, 45, RED}, {28, 50, BLACK},
          {72, 50, BLACK}}},
        {"scaleXOnly", [](PxSprite& s) { s.scale->set(2, 1); },
         {{32, 45, RED}, {68, 55, WHITE}, {50, 38, BLACK}, {28, 45, BLACK}}},
        {"angle90", [](PxSprite& s) { s.set_angle(90); },
         {{57, 42, RED}, {57, 57, BLUE}, {42, 42, GREEN}, {42, 57, WHITE}}},
        {"angle180", [](PxSprite& s) { s.set_angle(180); },
         {{57, 57, RED}, {42, 57, BLUE}, {57, 42, GREEN}, {42, 42, WHITE}}},
        {"alphaHalf", [](PxSprite& s) { s.set_alpha(0.5); },
         {{42, 42, 0xFF800000, 4}, {57, 57, 0xFF808080, 4}, {38, 50, BLACK}}},
        {"tintCyan", [](PxSprite& s) { s.set_color(0x00FFFF); },
         {{42, 42, BLACK}, {57, 42, BLUE}, {42, 57, GREEN}, {57, 57, CYAN}}},
        {"clipTopRight", [](PxSprite& s) { s.set_clipRect(PxRect::get(10, 0, 10, 10)); },
         {{57, 42, BLUE}, {42, 42, BLACK}, {57, 57, BLACK}, {42, 57, BLACK}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sprite for each case keeps one transform from adding to the next. Earlier ones
        // stay alive in the list but are not drawn, since render() draws only the sprite it is
        // given.
        auto s = track(std::make_shared<PxSprite>(40, 40));
        s->loadGraphic("quads.png");
        ASSERT_NE(s->graphic, nullptr) << "the file did not become a graphic";
        EXPECT_EQ(s->frameWidth, 20);
        EXPECT_EQ(s->frameHeight, 20);
        // The transform comes after loading, so it acts on a sprite that already has its 20x20
        // frame.
        c.apply(*s);
        auto f = render(s);
        for (const auto& p : c.probes)
            EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(p.x, p.y), p.color, p.tol)) << "at " << p.x << "," << p.y;
    }
}

TEST_F(SpriteAnimRender, SameFileIsOneCachedGraphic) {
    addImage("quads.png", quadrants());
    auto a = track(std::make_shared<PxSprite>(0, 0));
    auto b = track(std::make_shared<PxSprite>(30, 0));
    a->loadGraphic("quads.png");
    b->loadGraphic("quads.png");
    // Without this check two failed loads would pass the comparison below, as both pointers would
    // be null.
    ASSERT_NE(a->graphic, nullptr);
    EXPECT_EQ(a->graphic, b->graphic);
}

// Six 10x10 solid frames in one row; the XML lists the run frames out of order so that the
// prefix builder has to sort them by number.
const char* const kSparrow = R"(<?xml version="1.0" encoding="utf-8"?>
<TextureAtlas imagePath="sheet.png">
  <SubTexture name="run0002" x="20" y="0" width="10" height="10"/>
  <SubTexture name="run0000" x="0" y="0" width="10" height="10"/>
  <SubTexture name="idle0001" x="50" y="0" width="10" height="10"/>
  <SubTexture name="run0003" x="30" y="0" width="10" height="10"/>
  <SubTexture name="run0001" x="10" y="0" width="10" height="10"/>
  <SubTexture name="idle0000" x="40" y="0" width="10" height="10"/>
</TextureAtlas>
)";

std::shared_ptr<platform::BitmapData> sheet() {
    const uint32_t colors[] = {RED, GREEN, BLUE, YELLOW, MAGENTA, CYAN};
    auto b = platform::BitmapData::create(60, 10, true, 0);
    // Column i covers x from i * 10 to i * 10 + 9. Matched with the XML, run0000 to run0003 are
    // red, green, blue and yellow, and idle0000 and idle0001 are magenta and cyan, so a colour
    // names the frame on show.
    for (int i = 0; i < 6; ++i) b->fillRect(platform::Rectangle(i * 10, 0, 10, 10), colors[i]);
    return b;
}

// Elapsed times are increments, not absolute times, whereas finishes is a running total.
struct Step {
    double elapsed;  // passed to sprite->update before the look
    uint32_t color;  // at the sprite's centre
    int finishes;    // finish callbacks so far
};

// The build function must register its animation as "a", because the test loop plays that name and
// expects it in the finish callback.
struct Timeline {
    const char* name;
    std::function<void(PxAnimationController&)> build;  // adds "a"
    std::vector<Step> steps;
};

// Times stay clear of frame boundaries so the tests check the rate, not rounding at the edge.
TEST_F(SpriteAnimRender, AtlasAnimationsAdvanceAtTheirFrameRate) {
    addImage("sheet.png", sheet());
    // At 10 fps a frame lasts 0.1 s, so running totals of 0.05, 0.15, 0.25 and 0.35 show red,
    // green, blue and yellow. The last frame gets its full time too: at 0.39 nothing has finished,
    // at 0.41 the callback has run once, and yellow stays. Indices {3, 1, 2} at 20 fps end after
    // 0.15 s, between the looks at 0.13 and 0.18. The two-frame loop takes 0.2 s, so the extra 1.0
    // s is five whole rounds and lands on cyan again, with no finish reported.
    const std::vector<Timeline> timelines = {
        {"prefix 10fps once",
         [](PxAnimationController& a) { a.addByPrefix("a", "run", 10, false); },
         {{0, RED, 0},
          {0.05, RED, 0},
          {0.1, GREEN, 0},
          {0.1, BLUE, 0},
          {0.1, YELLOW, 0},
          {0.04, YELLOW, 0},
          {0.02, YELLOW, 1},
          {0.5, YELLOW, 1},
          {1.0, YELLOW, 1}}},
        {"prefix, one long step skips frames",
         [](PxAnimationController& a) { a.addByPrefix("a", "run", 10, false); },
         {{0, RED, 0}, {0.25, BLUE, 0}, {0.3, YELLOW, 1}}},
        {"indices 20fps once",
         [](PxAnimationController& a) { a.addByIndices("a", "run", {3, 1, 2}, "", 20, false); },
         {{0, YELLOW, 0}, {0.03, YELLOW, 0}, {0.05, GREEN, 0}, {0.05, BLUE, 0}, {0.05, BLUE, 1}, {0.2, BLUE, 1}}},
        {"prefix looped",
         [](PxAnimationController& a) { a.addByPrefix("a", "idle", 10, true); },
         {{0, MAGENTA, 0}, {0.15, CYAN, 0}, {0.1, MAGENTA, 0}, {0.1, CYAN, 0}, {1.0, CYAN, 0}}},
        {"prefix 5fps once",
         [](PxAnimationController& a) { a.addByPrefix("a", "run", 5, false); },
         {{0, RED, 0}, {0.15, RED, 0}, {0.1, GREEN, 0}, {0.2, BLUE, 0}, {0.2, YELLOW, 0}, {0.2, YELLOW, 1}}},
    };
    for (const auto& t : timelines) {
        SCOPED_TRACE(t.name);
        auto s = track(std::make_shared<PxSprite>(20, 20));
        // Here the second argument is the XML text itself; the replay test below passes an asset
        // id in the same place.
        s->set_frames(PxAtlasFrames::fromSparrow("sheet.png", std::string(kSparrow)));
        ASSERT_NE(s->frames, nullptr);
        ASSERT_EQ(s->frames->frames.size(), 6u);
        std::vector<std::string> finished;
        // The callback holds a reference to a vector that lives for one iteration, while the
        // sprite lives until TearDown. That is why it is replaced by an empty function at the end
        // of the loop body.
        s->animation->finishCallback =
            rt::func([&finished](rt::Dynamic name) { finished.push_back(name.toString()); });
        t.build(*s->animation);
        ASSERT_TRUE(s->animation->exists("a"));
        s->animation->play("a");
        double at = 0;
        for (const auto& step : t.steps) {
            // A zero step skips update altogether, so the first look shows the frame that play()
            // itself selected.
            if (step.elapsed > 0) s->update(step.elapsed);
            at += step.elapsed;
            auto f = render(s);
            // The 10x10 frame covers x 20..29. The probes at 18 and 31 would catch neighbouring
            // columns of the sheet showing beside it.
            EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(25, 25), step.color)) << "at t=" << at;
            EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(18, 25), BLACK)) << "at t=" << at;
            EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(31, 25), BLACK)) << "at t=" << at;
            EXPECT_EQ(int(finished.size()), step.finishes) << "at t=" << at;
        }
        // The callback receives the animation's name, not the "run" or "idle" prefix its frames
        // were found by.
        for (const auto& n : finished) EXPECT_EQ(n, "a");
        s->animation->finishCallback = rt::Function{};
    }
}

// Playing the running animation again changes nothing; once it has finished, playing it (or
// forcing it at any time) starts it over, and its end is reported again.
TEST_F(SpriteAnimRender, ReplayRestartsOnlyWhenFinishedOrForced) {
    addImage("sheet.png", sheet());
    // The description read by asset id this time, from a file beside the image.
    std::ofstream(root + "/sheet.xml", std::ios::binary) << kSparrow;
    // The temporary stream above closes at the end of its own statement, so the XML is fully on
    // disk before the library lists it.
    ASSERT_TRUE(library->add({"sheet.xml", "sheet.xml", platform::AssetType::TEXT}));
    auto s = track(std::make_shared<PxSprite>(20, 20));
    s->set_frames(PxAtlasFrames::fromSparrow("sheet.png", std::string("sheet.xml")));
    ASSERT_NE(s->frames, nullptr);
    ASSERT_EQ(s->frames->frames.size(), 6u);
    int finishes = 0;
    s->animation->finishCallback = rt::func([&finishes](rt::Dynamic) { ++finishes; });
    s->animation->addByPrefix("run", "run", 10, false);
    s->animation->play("run");
    // At 0.15 s the second frame, green, is showing. Had the repeated play() restarted the
    // animation, the next look would find red.
    s->update(0.15);
    s->animation->play("run");
    EXPECT_TRUE(testsupport::pixelNear(render(s)->getPixel32(25, 25), GREEN)) << "still running: no restart";
    // The total is now 0.45 s, past the 0.4 s that four frames take, so the end is reported once
    // and yellow is held.
    s->update(0.3);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(testsupport::pixelNear(render(s)->getPixel32(25, 25), YELLOW));
    s->animation->play("run");
    EXPECT_TRUE(testsupport::pixelNear(render(s)->getPixel32(25, 25), RED)) << "finished: starts over";
    // Green after 0.15 s shows that time is counted from the restart and not carried over from the
    // finished run.
    s->update(0.15);
    EXPECT_TRUE(testsupport::pixelNear(render(s)->getPixel32(25, 25), GREEN));
    s->animation->play("run", true);
    EXPECT_TRUE(testsupport::pixelNear(render(s)->getPixel32(25, 25), RED)) << "forced: starts over";
    // Counted from the forced restart, 0.45 s again passes the end. The total is 2 and not 3
    // because the run that was cut short never reported a finish.
    s->update(0.45);
    EXPECT_EQ(finishes, 2);
    s->animation->finishCallback = rt::Function{};
}

}  // namespace
