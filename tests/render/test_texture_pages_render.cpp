// Plain quads of small textures draw from shared pack pages: the frame must be the one each
// texture drawn from its own gives, texel for texel, in one draw call where it took one a texture.
#include "platform/app/Window.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/geom/Rectangle.h"
#include "platform/gl/GLRenderer.h"

#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace platform;

namespace {

class TexturePagesTest : public testsupport::WindowSuite<TexturePagesTest, 200, 150> {
protected:
    // Pages draw on the rasteriser's ordinary path; own textures would take its scanline path,
    // which rounds a little differently: off, so the two compare exactly.
    void SetUp() override {
        clearStage();
        packingBefore = window_->renderer().texturePacking();
        window_->renderer().setScanlinePath(false);
    }
    void TearDown() override {
        window_->renderer().setTexturePacking(packingBefore);
        window_->renderer().setScanlinePath(true);
    }
    bool packingBefore = true;
    static Stage& stage() { return window_->stage(); }

    static std::shared_ptr<BitmapData> frame(bool packing) {
        window_->renderer().setTexturePacking(packing);
        return captureFrame();
    }
};

// Every texel different and edges of full and clear alpha, so a texel taken from the wrong place,
// a neighbour's or the gutter's, shows.
BitmapDataPtr pattern(int w, int h, uint32_t seed) {
    auto bd = BitmapData::create(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = (static_cast<uint32_t>(x) * 73u + static_cast<uint32_t>(y) * 151u + seed * 29u) & 0xFFu;
            const uint32_t a = x == 0 ? 0u : (y == h - 1 ? 255u : (v * 5u + 40u) & 0xFFu);
            bd->setPixel32(x, y, a << 24 | v << 16 | (255u - v) << 8 | ((seed * 80u + static_cast<uint32_t>(y) * 9u) & 0xFFu));
        }
    return bd;
}

// Whole images and parts of them, scaled up and down, rotated and flipped; images of different
// sizes interleaved so each quad changes texture.
void drawScene(Sprite& s, const std::vector<BitmapDataPtr>& images, bool smooth) {
    auto& g = s.graphics();
    struct Placement { int image; double rect[4]; double m[6]; };
    const Placement places[] = {
        {0, {0, 0, 9, 7}, {5, 0, 0, 5, 4, 4}},
        {1, {0, 0, 16, 16}, {2.3, 1.1, -1.1, 2.3, 90, 2}},
        {2, {0, 0, 75, 120}, {0.45, 0, 0, 0.45, 130, 10}},
        {0, {2, 1, 5, 4}, {-4.5, 0, 0, 3.7, 60, 80}},
        {3, {0, 0, 437, 160}, {0.17, -0.05, 0.05, 0.17, 100, 90}},
        {1, {3, 5, 10, 8}, {1.3, 2.9, -2.9, 1.3, 40, 100}},
        {2, {10, 20, 40, 60}, {0, 1.2, -1.2, 0, 200, 40}},
        {3, {100, 40, 120, 90}, {0.9, 0.4, -0.4, 0.9, 10, 60}},
    };
    for (const auto& p : places) {
        g.beginBitmapFill(images[static_cast<std::size_t>(p.image)], nullptr, false, smooth);
        const std::vector<double> transform(p.m, p.m + 6);
        g.drawQuads(std::vector<double>(p.rect, p.rect + 4), nullptr, &transform);
    }
}

} // namespace

TEST_F(TexturePagesTest, SmallTexturesGiveTheSamePixelsInOneDrawCall) {
    const std::vector<BitmapDataPtr> images{pattern(9, 7, 1), pattern(16, 16, 2), pattern(75, 120, 3),
                                            pattern(437, 160, 4)};
    struct Case { const char* what; bool smooth; double alpha; };
    const Case cases[] = {
        {"nearest", false, 1.0},
        {"smooth", true, 1.0},
        {"smooth, translucent", true, 0.55},
        {"nearest, translucent", false, 0.8},
    };
    for (const auto& c : cases) {
        clearStage();
        auto s = Sprite::create();
        s->setAlpha(c.alpha);
        drawScene(*s, images, c.smooth);
        stage().addChild(s);
        const auto own = frame(false);
        const int ownCalls = window_->lastDrawCalls();
        const auto packed = frame(true);
        EXPECT_EQ(window_->lastDrawCalls(), 1) << c.what;
        EXPECT_EQ(window_->renderer().lastFrame().quadsPacked, 8) << c.what;
        EXPECT_EQ(ownCalls, 8) << c.what << ": each quad changes texture";
        EXPECT_GT(testsupport::paintedPixels(*own), 4000) << c.what;
        EXPECT_EQ(testsupport::differingPixels(*own, *packed), 0) << c.what;
    }
}

TEST_F(TexturePagesTest, NewPixelsShowAndCoordinatesPastTheEdgeClampAsBefore) {
    auto a = pattern(12, 10, 5);
    auto b = pattern(30, 6, 6);
    const auto draw = [&](bool pastEdge) {
        clearStage();
        auto s = Sprite::create();
        auto& g = s->graphics();
        const std::vector<double> ta{4, 0.5, -0.5, 4, 20, 10}, tb{3, 0, 0, 5, 80, 70};
        g.beginBitmapFill(a, nullptr, false, true);
        // Past the edge: texture coordinates up to 1.75, where clamp-to-edge repeats the last texels.
        g.drawQuads(pastEdge ? std::vector<double>{0, 0, 21, 17} : std::vector<double>{0, 0, 12, 10}, nullptr, &ta);
        g.beginBitmapFill(b, nullptr, false, true);
        g.drawQuads({0, 0, 30, 6}, nullptr, &tb);
        stage().addChild(s);
    };
    for (bool pastEdge : {false, true}) {
        draw(pastEdge);
        const auto own = frame(false);
        const auto packed = frame(true);
        EXPECT_EQ(testsupport::differingPixels(*own, *packed), 0) << "past the edge " << pastEdge;
        EXPECT_EQ(window_->renderer().lastFrame().quadsPacked, pastEdge ? 1 : 2) << "past the edge " << pastEdge;
    }
    // The image changes after it went into its layer: the page follows.
    draw(false);
    const auto before = frame(true);
    a->fillRect(Rectangle(0, 0, 12, 10), 0xFF20C040);
    const auto after = frame(true);
    EXPECT_NE(testsupport::differingPixels(*before, *after), 0);
    EXPECT_EQ(after->getPixel32(40, 30), 0xFF20C040u);
    EXPECT_EQ(testsupport::differingPixels(*after, *frame(false)), 0);
    // A released image's layer can go to the next image: the pixels are the new image's.
    stage().removeChildren();
    a.reset();
    auto c = pattern(12, 10, 7);
    a = c;
    draw(false);
    const auto reused = frame(true);
    EXPECT_EQ(testsupport::differingPixels(*reused, *frame(false)), 0);
}

TEST_F(TexturePagesTest, PagesGrowWithTheImagesKeepingThoseInThem) {
    // More images at once than a page starts with: it grows while the frame draws.
    std::vector<BitmapDataPtr> images;
    for (int i = 0; i < 20; ++i) images.push_back(pattern(5 + i * 7 % 23, 4 + i * 5 % 17, static_cast<uint32_t>(10 + i)));
    auto s = Sprite::create();
    auto& g = s->graphics();
    for (int i = 0; i < 20; ++i) {
        const double scale = 30.0 / images[static_cast<std::size_t>(i)]->width();
        const std::vector<double> t{scale, 0.1 * scale, -0.1 * scale, scale, 8.0 + i % 5 * 38, 6.0 + i / 5 * 36};
        g.beginBitmapFill(images[static_cast<std::size_t>(i)], nullptr, false, i < 10);
        g.drawQuads({0, 0, double(images[static_cast<std::size_t>(i)]->width()),
                     double(images[static_cast<std::size_t>(i)]->height())},
                    nullptr, &t);
    }
    stage().addChild(s);
    const auto own = frame(false);
    const auto growing = frame(true);
    EXPECT_EQ(window_->renderer().lastFrame().quadsPacked, 20);
    EXPECT_EQ(testsupport::differingPixels(*own, *growing), 0);
    // Grown: the images already in the page are still there, one draw call for the smooth half and one for the nearest.
    const auto grown = frame(true);
    EXPECT_EQ(window_->lastDrawCalls(), 2);
    EXPECT_EQ(testsupport::differingPixels(*own, *grown), 0);
    EXPECT_GT(testsupport::paintedPixels(*own), 8000);
}

TEST_F(TexturePagesTest, ImagesDrawnByAnEarlierWindowDrawAgainInANewOne) {
    // A renderer of its own each time: what the first one uploaded is gone with its context, both
    // the image's own texture and its layer.
    const auto small = pattern(8, 6, 40), plainImage = pattern(600, 20, 41);
    const auto draw = [&] {
        clearStage();
        auto s = Sprite::create();
        const std::vector<double> t{6, 0, 0, 6, 10, 10};
        s->graphics().beginBitmapFill(small, nullptr, false, false);
        s->graphics().drawQuads({0, 0, 8, 6}, nullptr, &t);
        stage().addChild(s);
        auto b = Bitmap::create(plainImage);
        b->setY(80);
        stage().addChild(b);
    };
    draw();
    const auto first = frame(true);
    EXPECT_GT(testsupport::paintedPixels(*first), 2000);
    for (int round = 0; round < 2; ++round) {
        window_.reset();
        platform::WindowAttributes a;
        a.width = 200;
        a.height = 150;
        a.title = "second window";
        window_ = std::make_unique<platform::Window>(a);
        draw();
        EXPECT_EQ(testsupport::differingPixels(*first, *frame(true)), 0) << round;
    }
}
