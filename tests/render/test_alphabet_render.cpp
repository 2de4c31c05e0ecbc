// Lettering drawn on screen: each glyph of an atlas of solid coloured frames lands where the
// layout puts it, moved with its text and faded with it.
#include "tests/source/GameTestSupport.h"

#include "engine/PxCamera.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/image/Png.h"
#include "source/screens/Alphabet.h"

#include "tests/support/PixelAssert.h"
#include "tests/support/StageCameraSuite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::pixelNear;
namespace argb = testsupport::argb;

class AlphabetRenderTest : public testsupport::StageCameraSuite<AlphabetRenderTest> {
protected:
    void SetUp() override {
        StageCameraSuite::SetUp();
        gametest::resetGameStatics();
        ClientPrefs::globalAntialiasing = false;
        // Three glyphs side by side in one picture: A red 40 wide, B green 50, C blue 30.
        struct Frame {
            const char* name;
            int w;
            uint32_t colour;
        };
        const Frame frames[] = {{"A bold0000", 40, argb::RED}, {"B bold0000", 50, argb::GREEN}, {"C bold0000", 30, argb::BLUE}};
        const int height = 60, width = 120;
        std::vector<uint32_t> pixels(size_t(width) * height);
        std::string xml = "<TextureAtlas imagePath=\"alphabet.png\">\n";
        int x = 0;
        for (const Frame& f : frames) {
            for (int yy = 0; yy < height; ++yy)
                for (int xx = x; xx < x + f.w; ++xx) pixels[size_t(yy) * width + xx] = f.colour;
            xml += std::string("<SubTexture name=\"") + f.name + "\" x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" +
                   std::to_string(f.w) + "\" height=\"" + std::to_string(height) + "\"/>\n";
            x += f.w;
        }
        xml += "</TextureAtlas>\n";
        const auto png = platform::encodePng(pixels.data(), width, height);
        dir.write("mods/images/alphabet.png", std::string(png.begin(), png.end()));
        dir.write("mods/images/alphabet.xml", xml);
    }
    void TearDown() override {
        gametest::resetGameStatics();
        StageCameraSuite::TearDown();
    }
    gametest::ScratchDir dir;
};

TEST_F(AlphabetRenderTest, GlyphsAreDrawnWhereTheLayoutPutsThem) {
    Alphabet text(4, 20, "AB C", true);
    text.draw();
    auto f = frame();
    // A at 4..44, B at 44..94, a 40 pixel gap, C at 134..164 (off the right edge past 160).
    EXPECT_TRUE(pixelNear(f->getPixel32(10, 50), argb::RED));
    EXPECT_TRUE(pixelNear(f->getPixel32(42, 50), argb::RED));
    EXPECT_TRUE(pixelNear(f->getPixel32(46, 50), argb::GREEN));
    EXPECT_TRUE(pixelNear(f->getPixel32(92, 50), argb::GREEN));
    EXPECT_TRUE(pixelNear(f->getPixel32(110, 50), argb::BLACK)) << "the space is a gap";
    EXPECT_TRUE(pixelNear(f->getPixel32(140, 50), argb::BLUE));
    EXPECT_TRUE(pixelNear(f->getPixel32(10, 15), argb::BLACK)) << "nothing above the text";
    EXPECT_TRUE(pixelNear(f->getPixel32(10, 82), argb::BLACK)) << "the glyphs are 60 high";

    // Moving the text moves every glyph; its alpha reaches each of them.
    text.set_x(-36);
    text.set_y(0);
    text.set_alpha(0.5);
    camera->clearDrawStack();
    camera->canvas->graphics().clear();
    text.draw();
    f = frame();
    EXPECT_TRUE(pixelNear(f->getPixel32(2, 30), 0xFF800000u, 4)) << "A half faded";
    EXPECT_TRUE(pixelNear(f->getPixel32(10, 30), 0xFF008000u, 4)) << "B follows A";
    EXPECT_TRUE(pixelNear(f->getPixel32(10, 65), argb::BLACK));
}

}  // namespace
