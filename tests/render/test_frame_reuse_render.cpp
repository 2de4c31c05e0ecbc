// A frame whose first layers stood still for several frames starts from the picture kept of them:
// every frame must be the one drawn whole, texel for texel, whatever changes under the picture,
// and the picture must actually be used while nothing there changes.
#include "platform/app/Window.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/GraphicsShader.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/geom/Rectangle.h"
#include "platform/gl/GLRenderer.h"

#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using namespace platform;

namespace {

class FrameReuseTest : public testsupport::WindowSuite<FrameReuseTest, 200, 150> {
protected:
    void SetUp() override { clearStage(); }
    void TearDown() override { window_->renderer().setFrameReuse(true); }
};

BitmapDataPtr pattern(int w, int h, uint32_t seed, bool translucent) {
    auto bd = BitmapData::create(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = (static_cast<uint32_t>(x) * 37u + static_cast<uint32_t>(y) * 91u + seed * 53u) & 0xFFu;
            const uint32_t a = translucent ? (v * 3u + 20u) & 0xFFu : 0xFFu;
            bd->setPixel32(x, y, a << 24 | v << 16 | ((v * 7u + seed) & 0xFFu) << 8 | (255u - v));
        }
    return bd;
}

// A backdrop short of the right edge (the stage's colour shows there), a translucent layer over
// the whole stage, a white veil at half alpha (as a cutscene dims what is under it), then a
// small picture that moves every frame. Built anew for each run, so two runs see the same frames.
struct Scene {
    BitmapDataPtr backPixels = pattern(180, 150, 1, false);
    std::shared_ptr<Bitmap> back = Bitmap::create(backPixels);
    std::shared_ptr<Bitmap> mid = Bitmap::create(pattern(200, 150, 2, true));
    std::shared_ptr<Bitmap> veil;
    std::shared_ptr<Bitmap> front = Bitmap::create(pattern(20, 16, 3, true));
    std::shared_ptr<GraphicsShader> tint;
    std::shared_ptr<Sprite> holder = Sprite::create();

    int stopAt = 1 << 30;  // the front stands still from this frame on

    explicit Scene(Stage& stage) {
        auto white = BitmapData::create(200, 150, true, 0xFFFFFFFF);
        veil = Bitmap::create(white);
        veil->setAlpha(0.5);
        stage.setColor(0x203040);
        holder->addChild(back);
        stage.addChild(holder);
        stage.addChild(mid);
        stage.addChild(veil);
        stage.addChild(front);
    }
    void step(int frame) {
        frame = std::min(frame, stopAt);
        front->setX(7 + frame * 13 % 160);
        front->setY(10 + frame * 7 % 110);
    }
};

struct FrameRun {
    std::vector<BitmapDataPtr> frames;
    std::vector<RenderStats> stats;
};

constexpr int kFrames = 34, kChangeAt = 16;

// The scene over kFrames frames, `setUp` applied once it is built, `change` at frame `changeAt`.
FrameRun play(Stage& stage, bool reuse, const std::function<void(Scene&, Stage&)>& setUp,
              const std::function<void(Scene&, Stage&)>& change, const std::function<BitmapDataPtr()>& capture,
              Window& window, int changeAt = kChangeAt, int frames = kFrames) {
    window.renderer().setFrameReuse(reuse);
    stage.removeChildren();
    Scene scene(stage);
    if (setUp) setUp(scene, stage);
    FrameRun run;
    for (int i = 0; i < frames; ++i) {
        if (i == changeAt && change) change(scene, stage);
        scene.step(i);
        run.frames.push_back(capture());
        run.stats.push_back(window.renderer().lastFrame());
    }
    stage.removeChildren();
    return run;
}

const char* kTintFragment =
    "#pragma header\nuniform vec4 tint;\nvoid main() {\n"
    " vec4 c = texture2D(bitmap, openfl_TextureCoordv);\n"
    " gl_FragColor = vec4(c.rgb * tint.rgb, c.a);\n}\n";

} // namespace

TEST_F(FrameReuseTest, EveryFrameIsTheOneDrawnWholeWhateverChangesUnderTheKeptPicture) {
    using Step = std::function<void(Scene&, Stage&)>;
    struct Case {
        const char* what;
        Step setUp, change;
        bool redrawn;  // the change is under the kept picture: that frame is drawn again
        bool keptAgain = true;  // what is left after the change is still worth keeping
    };
    const Case cases[] = {
        {"only the front moves", nullptr, nullptr, false},
        {"the backdrop's pixels drawn over", nullptr,
         [](Scene& s, Stage&) { s.backPixels->fillRect(Rectangle(30, 20, 50, 40), 0xFF10E020); }, true},
        {"the backdrop moves a pixel", nullptr, [](Scene& s, Stage&) { s.back->setX(1); }, true},
        {"the veil's alpha", nullptr, [](Scene& s, Stage&) { s.veil->setAlpha(0.45); }, true},
        {"the backdrop's image replaced by another of its size, the old one let go", nullptr,
         [](Scene& s, Stage&) {
             s.back->setBitmapData(pattern(180, 150, 9, false));
             s.backPixels.reset();
         },
         true},
        {"the stage's colour", nullptr, [](Scene&, Stage& st) { st.setColor(0x804020); }, true},
        {"the front and the layers over the backdrop taken away: the frame ends before the picture's end", nullptr,
         [](Scene& s, Stage&) {
             s.front->setVisible(false);
             s.mid->setVisible(false);
             s.veil->setVisible(false);
         },
         true, false},
        {"a shader's uniform on the backdrop",
         [](Scene& s, Stage&) {
             s.tint = std::make_shared<GraphicsShader>("", kTintFragment);
             s.tint->parameter("tint")->value = std::vector<double>{1, 0.5, 0.25, 1};
             s.back->setShader(s.tint);
         },
         [](Scene& s, Stage&) { s.tint->parameter("tint")->value = std::vector<double>{0.25, 1, 0.5, 1}; }, true},
    };
    Stage& stage = window_->stage();
    for (const auto& c : cases) {
        const FrameRun whole = play(stage, false, c.setUp, c.change, [] { return captureFrame(); }, *window_);
        const FrameRun reused = play(stage, true, c.setUp, c.change, [] { return captureFrame(); }, *window_);
        for (int i = 0; i < kFrames; ++i) {
            ASSERT_EQ(testsupport::differingPixels(*whole.frames[i], *reused.frames[i]), 0) << c.what << ", frame " << i;
            EXPECT_EQ(whole.stats[i].opsKept, 0) << c.what;
            EXPECT_EQ(reused.stats[i].redraws, c.redrawn && i == kChangeAt ? 1 : 0) << c.what << ", frame " << i;
        }
        EXPECT_GT(testsupport::paintedPixels(*whole.frames[kChangeAt]), 20000) << c.what;
        int pictures = 0;
        for (const auto& st : reused.stats) pictures += st.picturesKept;
        EXPECT_GE(pictures, c.redrawn && c.keptAgain ? 2 : 1) << c.what << ": kept, and kept again after the change";
        EXPECT_LE(pictures, 3) << c.what << ": a picture is kept when its operations have stood still a while";
        // Kept from a few frames in until the change, and again once the scene has stood still a while.
        EXPECT_GT(reused.stats[kChangeAt - 1].opsKept, 0) << c.what;
        EXPECT_LT(reused.stats[kChangeAt - 1].drawCalls, whole.stats[kChangeAt - 1].drawCalls) << c.what;
        if (c.redrawn) EXPECT_EQ(reused.stats[kChangeAt].opsKept, 0) << c.what;
        if (c.keptAgain) EXPECT_GT(reused.stats[kFrames - 1].opsKept, 0) << c.what;
    }
}

TEST_F(FrameReuseTest, NothingIsKeptFromAStencilClipOnAndTheFramesStayWhole) {
    // The backdrop clipped by a rotated rectangle, which only the stencil can cut: nothing from it
    // on is kept, the clear before it is not worth keeping, and every frame is still drawn right;
    // from the start, and from the frame that is drawing its first picture (which has no stencil).
    const auto clip = [](Scene& s, Stage&) {
        s.holder->setScrollRect(Rectangle(0, 0, 150, 120));
        s.holder->setRotation(8);
    };
    Stage& stage = window_->stage();
    const FrameRun plain = play(stage, true, nullptr, nullptr, [] { return captureFrame(); }, *window_);
    int firstPicture = -1;
    for (int i = 0; i < kFrames && firstPicture < 0; ++i)
        if (plain.stats[i].picturesKept) firstPicture = i;
    ASSERT_GT(firstPicture, 0);
    struct Case { const char* what; bool fromStart; };
    for (const Case c : {Case{"clipped from the start", true}, Case{"clipped as the first picture is drawn", false}}) {
        const auto setUp = c.fromStart ? std::function<void(Scene&, Stage&)>(clip) : nullptr;
        const auto change = c.fromStart ? nullptr : std::function<void(Scene&, Stage&)>(clip);
        const auto capture = [] { return captureFrame(); };
        const FrameRun whole = play(stage, false, setUp, change, capture, *window_, firstPicture);
        const FrameRun reused = play(stage, true, setUp, change, capture, *window_, firstPicture);
        for (int i = c.fromStart ? 0 : firstPicture; i < kFrames; ++i) {
            ASSERT_EQ(testsupport::differingPixels(*whole.frames[i], *reused.frames[i]), 0) << c.what << ", frame " << i;
            EXPECT_EQ(reused.stats[i].opsKept, 0) << c.what << ", frame " << i;
            EXPECT_EQ(reused.stats[i].picturesKept, 0) << c.what << ", frame " << i;
            EXPECT_EQ(reused.stats[i].redraws, 0) << c.what << ", frame " << i;
        }
        EXPECT_GT(testsupport::paintedPixels(*whole.frames[kFrames - 1]), 15000) << c.what;
    }
}

TEST_F(FrameReuseTest, AFrameThatKeepsALongerPictureAndEndsOrClipsBeforeTheOldOnesEndIsDrawnWhole) {
    // The backdrop, layer and veil are kept under the moving front; once the front stands still,
    // a longer picture (with the front) is drawn on some frame, over the picture that frame started
    // from. The frame that does so may end, or meet a stencil clip, before the old picture's
    // operations: tried on every frame of the stretch, every frame must be the one drawn whole.
    constexpr int kStop = 14;
    const auto still = [](Scene& s, Stage&) { s.stopAt = kStop; };
    Stage& stage = window_->stage();
    const auto capture = [] { return captureFrame(); };
    const FrameRun plain = play(stage, true, still, nullptr, capture, *window_);
    int longer = -1;
    for (int i = kStop; i < kFrames && longer < 0; ++i)
        if (plain.stats[i].picturesKept) longer = i;
    ASSERT_GT(longer, kStop) << "a longer picture is kept once the front stands still";
    ASSERT_GT(plain.stats[longer - 1].opsKept, 0) << "and the frame drawing it starts from the older one";
    using Step = std::function<void(Scene&, Stage&)>;
    struct Case { const char* what; Step change; };
    const Case cases[] = {
        {"the layers over the backdrop taken away: the frame ends before the old picture's end",
         [](Scene& s, Stage&) {
             s.front->setVisible(false);
             s.mid->setVisible(false);
             s.veil->setVisible(false);
         }},
        {"the backdrop clipped with the stencil, ahead of the old picture's end",
         [](Scene& s, Stage&) {
             s.holder->setScrollRect(Rectangle(0, 0, 150, 120));
             s.holder->setRotation(8);
         }},
    };
    for (const auto& c : cases)
        for (int at = kStop; at <= std::min(longer + 2, kFrames - 1); ++at) {
            // A few frames past the change: the frames before it are those of the plain run.
            const int frames = std::min(kFrames, at + 3);
            const FrameRun whole = play(stage, false, still, c.change, capture, *window_, at, frames);
            const FrameRun reused = play(stage, true, still, c.change, capture, *window_, at, frames);
            for (int i = 0; i < frames; ++i)
                ASSERT_EQ(testsupport::differingPixels(*whole.frames[i], *reused.frames[i]), 0)
                    << c.what << ", changed on frame " << at << " (the longer picture on " << longer << "), frame "
                    << i;
            EXPECT_EQ(reused.stats[at].redraws, 1) << c.what << ", changed on frame " << at;
        }
}
