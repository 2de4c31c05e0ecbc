// A character of the default content drawn at its position: the pixels on screen are those of its
// current frame, moved by the animation's offset.
#include "engine/PxCamera.h"
#include "engine/math/PxPoint.h"
#include "platform/display/BitmapData.h"
#include "source/play/Character.h"
#include "source/input/ClientPrefs.h"
#include "source/content/Paths.h"

#include "tests/support/ContentTree.h"
#include "tests/support/PixelAssert.h"
#include "tests/support/StageCameraSuite.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CharacterRenderTest : public testsupport::StageCameraSuite<CharacterRenderTest> {
protected:
    void SetUp() override {
        StageCameraSuite::SetUp();
        content = std::make_unique<testsupport::ContentTreeScope>();
        Paths::reset();
        Paths::setCurrentLevel("shared");
        ClientPrefs::globalAntialiasing = false;
    }
    void TearDown() override {
        content.reset();
        Paths::reset();
        ClientPrefs::globalAntialiasing = true;
        StageCameraSuite::TearDown();
    }
    std::unique_ptr<testsupport::ContentTreeScope> content;
};

TEST_F(CharacterRenderTest, ADefaultCharacterDrawsItsFrameAtItsPositionLessTheOffset) {
    struct Case {
        const char* name;
        const char* anim;
        double offsetX;  // from the character file
    };
    for (const Case& k : {Case{"brass", "idle", 0}, Case{"bf", "firstDeath", 90}}) {
        SCOPED_TRACE(k.name);
        Character c(0, 0, k.name, true);
        c.playAnim(k.anim, true);
        ASSERT_DOUBLE_EQ(c.offset->x, k.offsetX);
        const auto pixels = c.updateFramePixels();
        ASSERT_TRUE(pixels);
        // An opaque run of four points below the frame's top third (a trimmed figure can fill only
        // part of its cell), to put at the middle of the screen.
        const auto opaque = [&](int x, int y) { return (pixels->getPixel32(x, y) >> 24) == 0xFF; };
        int fx = -1, fy = -1;
        for (int y = pixels->height() / 3; y < pixels->height() && fx < 0; ++y)
            for (int x = 0; x < pixels->width() - 3 && fx < 0; ++x)
                if (opaque(x, y) && opaque(x + 1, y) && opaque(x + 2, y) && opaque(x + 3, y)) fx = x, fy = y;
        ASSERT_GE(fx, 0) << "the frame has an opaque point";
        // The frame pixels come already mirrored for a flipped sprite, as they are drawn.
        c.setPosition(80 - fx + c.offset->x, 60 - fy + c.offset->y);
        c.draw();
        const auto f = frame();
        for (int d = 0; d <= 3; ++d) {
            const int sx = fx + d;
            EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(80 + d, 60) | 0xFF000000u, pixels->getPixel32(sx, fy)))
                << "screen point " << 80 + d << " against frame point " << sx;
        }
        // Left of the sprite's drawn box nothing is drawn.
        const int left = int(c.x - c.offset->x) - 2;
        if (left >= 0) EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(left, 60), testsupport::argb::BLACK));
        c.destroy();
    }
}

}  // namespace
