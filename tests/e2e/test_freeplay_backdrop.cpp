// Free play's backdrop takes each song's colour over a second when the player moves to another
// song: reached from the title and the main menu as a player reaches it, and drawn every frame of
// the change, the backdrop goes straight from the one colour to the other, never darker than the
// darker of them.
#include "tests/e2e/ScratchRootRun.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/text/FPS.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/TitleState.h"
#include "source/startup/Main.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct FreeplayBackdrop : e2e::ScratchRootRun {
    // Title, main menu, then free play's button.
    std::shared_ptr<FreeplayState> toFreeplay() {
        if (!toTitle()) return nullptr;
        auto title = until<TitleState>(1);
        if (!title || !runUntil(3, [&] { return title->credGroup != nullptr; })) return nullptr;
        key(SDLK_RETURN);
        key(SDLK_RETURN);
        if (!until<MainMenuState>(4)) return nullptr;
        seconds(1.2);
        // The main menu is worked with the mouse: onto the free-play button (drawn just left of
        // its pointer arrow, fixed on the camera, zoomed about the view's middle), then a click.
        const double worldX = 1016 - 168, worldY = 181 + 32, zoom = PxG::camera->zoom;
        const int x = static_cast<int>(640 + (worldX - 640) * zoom), y = static_cast<int>(360 + (worldY - 360) * zoom);
        moveMouse(x, y);
        quickClick(x, y);
        if (Main::fpsVar) Main::fpsVar->setVisible(false);
        return until<FreeplayState>(4);
    }
    // The backdrop's pixel near the top-left corner, clear of the score box and the song rows.
    uint32_t backdrop() {
        drawnFrames(1);
        const auto frame = app->window()->captureFrame();
        return frame ? frame->getPixel32(5, 5) : 0;
    }
};

int channelSum(uint32_t argb) { return int((argb >> 16) & 0xFF) + int((argb >> 8) & 0xFF) + int(argb & 0xFF); }

std::string rgbText(uint32_t argb) {
    return std::to_string((argb >> 16) & 0xFF) + "," + std::to_string((argb >> 8) & 0xFF) + "," +
           std::to_string(argb & 0xFF);
}

TEST_F(FreeplayBackdrop, TheBackdropGoesFromOneSongsColourToTheNextsWithoutDarkeningOnTheWay) {
    auto menu = toFreeplay();
    ASSERT_TRUE(menu);
    ASSERT_GE(menu->songs.size(), 2u);
    ASSERT_EQ(FreeplayState::curSelected, 0);
    ASSERT_NE(menu->songs[0]->color, menu->songs[1]->color) << "the first two songs differ in colour";
    EXPECT_FALSE(menu->colorTween) << "no fade on entering: the backdrop has the first song's colour already";
    seconds(1.2);  // past the opening fade
    const uint32_t before = backdrop();
    ASSERT_GT(channelSum(before), 60) << "the backdrop shows: " << rgbText(before);

    key(SDLK_DOWN);
    ASSERT_EQ(FreeplayState::curSelected, 1);
    ASSERT_TRUE(menu->colorTween);
    std::vector<uint32_t> fade;
    for (int i = 0; i < 70 && menu->colorTween; ++i) fade.push_back(backdrop());
    EXPECT_FALSE(menu->colorTween) << "the fade ends within its second";
    const uint32_t after = backdrop();
    ASSERT_NE(after, before);
    const int darker = std::min(channelSum(before), channelSum(after));
    ASSERT_GE(fade.size(), 50u);
    for (std::size_t i = 0; i < fade.size(); ++i)
        EXPECT_GE(channelSum(fade[i]), darker - 6)
            << "frame " << i << " of the fade: " << rgbText(fade[i]) << " between " << rgbText(before) << " and "
            << rgbText(after);
}

}  // namespace
