// Still layers flattened into one picture: what the picture holds, and the layers it leaves to
// draw themselves because a picture could not show them as they draw.
#include "tests/support/EngineRenderState.h"

#include "engine/math/PxPoint.h"
#include "platform/display/BitmapData.h"
#include "source/screens/StillLayers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The hitbox is refreshed only after the scale is set, so that the enlarged image starts at the
// layer's position: a 2 by 2 layer at 4.5 with scale 2 covers pixels 4 to 7.
std::shared_ptr<StillLayer> layer(int w, int h, uint32_t argb, double x, double y, double scale = 1) {
    auto s = std::make_shared<StillLayer>(x, y);
    s->loadGraphic(platform::BitmapData::create(w, h, true, argb));
    s->scale->set(scale, scale);
    s->updateHitbox();
    return s;
}

struct StillLayersTest : ::testing::Test {
    // Kept as a member because the fixture is built anew for each test, so the scope lasts for the
    // whole test body and ends with it.
    testsupport::TileRenderingScope tiles;
};

TEST_F(StillLayersTest, ThePictureHoldsTheLayersInOrderWhereTheyDraw) {
    // A red square, a half-size blue one scaled up twice over its corner, a clear one at the side.
    const std::vector<std::shared_ptr<StillLayer>> layers = {layer(10, 10, 0xFFFF0000, 0, 0),
                                                             layer(2, 2, 0xFF0000FF, 4.5, 4.5, 2),
                                                             layer(3, 3, 0x00000000, 12, 0)};
    const auto stack = StillLayers::flatten(layers);
    ASSERT_TRUE(stack);
    ASSERT_TRUE(stack->current());
    const auto& picture = stack->picture();
    EXPECT_DOUBLE_EQ(picture->x, 0);
    EXPECT_DOUBLE_EQ(picture->y, 0);
    const auto pixels = picture->get_pixels();
    ASSERT_TRUE(pixels);
    // The clear layer still counts towards the size: it starts at 12 and is 3 wide, which gives
    // 15. The height of 10 comes from the red square.
    EXPECT_EQ(pixels->width(), 15);
    EXPECT_EQ(pixels->height(), 10);
    // Placed as drawn: the position floored to 4, the scaled image from 4 to 8.
    EXPECT_EQ(pixels->getPixel32(1, 1), 0xFFFF0000u);
    EXPECT_EQ(pixels->getPixel32(3, 3), 0xFFFF0000u);
    EXPECT_EQ(pixels->getPixel32(4, 4), 0xFF0000FFu);
    EXPECT_EQ(pixels->getPixel32(7, 7), 0xFF0000FFu);
    // The blue image ends before 4 + 2 * 2 = 8, so the red beneath shows again here.
    EXPECT_EQ(pixels->getPixel32(8, 8), 0xFFFF0000u);
    // Only the alpha byte is compared, since the colour of a fully clear pixel does not matter.
    EXPECT_EQ(pixels->getPixel32(13, 1) >> 24, 0u);

    layers[1]->set_alpha(0.5);
    EXPECT_FALSE(stack->current()) << "a changed layer draws itself";
    layers[1]->set_alpha(1);
    EXPECT_TRUE(stack->current()) << "and stops once it is as it was";
}

TEST_F(StillLayersTest, LayersAPictureCannotShowDrawThemselves) {
    const std::vector<std::pair<std::string, std::function<void(StillLayer&)>>> cases = {
        {"turned", [](StillLayer& s) { s.set_angle(30); }},
        {"flipped", [](StillLayer& s) { s.set_flipX(true); }},
        {"see-through", [](StillLayer& s) { s.set_alpha(0.5); }},
        {"tinted", [](StillLayer& s) { s.set_color(0xFF8000); }},
        {"hidden", [](StillLayer& s) { s.set_visible(false); }},
        {"another scroll factor", [](StillLayer& s) { s.scrollFactor->set(0.5, 0.25); }},
        {"blended", [](StillLayer& s) { s.set_blend(platform::BlendMode::ADD); }},
        {"larger than a picture may be", [](StillLayer& s) { s.scale->set(100, 100); }},
    };
    for (const auto& [name, change] : cases) {
        // The layers are built afresh for each case, so that one change cannot carry over and a
        // refusal can be laid to the named change alone.
        const std::vector<std::shared_ptr<StillLayer>> layers = {layer(64, 64, 0xFFFF0000, 0, 0),
                                                                 layer(32, 32, 0xFF00FF00, 8, 8)};
        // Only the upper layer is altered; one unsuitable layer is enough to refuse the whole
        // stack.
        change(*layers[1]);
        EXPECT_FALSE(StillLayers::flatten(layers)) << name;
    }
    EXPECT_FALSE(StillLayers::flatten({layer(8, 8, 0xFFFF0000, 0, 0)})) << "one layer is a picture already";
}

}  // namespace
