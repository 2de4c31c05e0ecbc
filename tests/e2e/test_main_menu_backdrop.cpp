// The main menu on the default content, reached from the title as a player reaches it and drawn:
// its six still layers show as the one picture made of them, which looks as the layers drawn
// one by one do, for a fraction of the draws; a layer that changes draws itself again.
#include "tests/e2e/E2EGame.h"
#include "tests/source/screens/MenuScreenFixture.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "platform/text/FPS.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/gl/GLRenderer.h"
#include "source/screens/FlashingState.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/StillLayers.h"
#include "source/screens/TitleState.h"
#include "source/startup/Main.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct MainMenuBackdrop : e2e::GameRun {
    std::shared_ptr<MainMenuState> menu;
    std::vector<std::shared_ptr<StillLayer>> layers;

    void SetUp() override {
        GameRun::SetUp();
        menutest::resetScreenStatics();
    }
    void TearDown() override {
        menu.reset();
        layers.clear();
        GameRun::TearDown();
        menutest::resetScreenStatics();
    }
    // The title's intro skipped and confirmed, then the menu past its opening wipe.
    void toTheMenu() {
        launch();
        if (until<FlashingState>(3)) key(SDLK_RETURN);
        auto title = until<TitleState>(3);
        ASSERT_TRUE(title);
        ASSERT_TRUE(runUntil(3, [&] { return title->credGroup != nullptr; }));
        key(SDLK_RETURN);
        key(SDLK_RETURN);
        menu = until<MainMenuState>(4);
        ASSERT_TRUE(menu);
        seconds(2);
        for (const auto& m : *menu->members)
            if (auto layer = std::dynamic_pointer_cast<StillLayer>(m)) layers.push_back(layer);
        ASSERT_EQ(layers.size(), 6u);
        if (Main::fpsVar) Main::fpsVar->setVisible(false);
    }
    struct Shot {
        std::shared_ptr<platform::BitmapData> frame;
        int drawCalls = 0;
        double zoom = 0;
    };
    Shot drawn() {
        drawnFrames(1);
        Shot s;
        s.drawCalls = app->window()->renderer().lastFrame().drawCalls;
        s.zoom = PxG::camera->zoom;
        s.frame = app->window()->captureFrame();
        return s;
    }
    // A change no pixel shows, which the picture cannot know of: the first layer draws to a
    // camera list of its own holding the same camera.
    void unflattened(bool on) {
        layers.front()->set_cameras(on ? std::make_shared<std::vector<PxCameraPtr>>(1, menu->camGame) : nullptr);
    }
};

int channelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int sh = 0; sh < 24; sh += 8) most = std::max(most, std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)));
    return most;
}

TEST_F(MainMenuBackdrop, ThePictureLooksAsTheLayersDrawnOneByOne) {
    toTheMenu();
    // The buttons play their idle animations from frame to frame: left out of the comparison.
    menu->menuItems->set_visible(false);
    const Shot picture = drawn();
    unflattened(true);
    const Shot layered = drawn();
    unflattened(false);
    const Shot again = drawn();
    ASSERT_TRUE(picture.frame && layered.frame && again.frame);
    ASSERT_EQ(picture.zoom, layered.zoom) << "a beat's zoom came between the frames";
    EXPECT_NEAR(picture.zoom, 0.85, 0.02);

    // Sampled twice (into the picture, then by the camera) against once: edges soften a little
    // (a mean of 0.9 levels, 0.4 % of the pixels more than 24 off; the picture placed one world
    // unit aside gives 1.24 and 0.9 %).
    const int w = picture.frame->width(), h = picture.frame->height();
    long total = 0, far = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = channelDifference(picture.frame->getPixel32(x, y), layered.frame->getPixel32(x, y));
            total += d;
            far += d > 24;

        }
    const double pixels = double(w) * h;
    EXPECT_LT(total / pixels, 1.1) << "mean difference in levels";
    EXPECT_LT(far / pixels, 0.006) << "share of pixels more than 24 levels off";
    EXPECT_LE(picture.drawCalls + 5, layered.drawCalls) << "six layers' draws, one picture's";
    EXPECT_EQ(again.drawCalls, picture.drawCalls) << "the picture stands in again once the layer is as it was";
}

TEST_F(MainMenuBackdrop, ALayerThatChangesShowsTheChange) {
    toTheMenu();
    // The lamp: its green shade, under which the wall shows once it is gone.
    const auto& lamp = layers[4];
    const auto bounds = lamp->getScreenBounds(nullptr, PxG::camera);
    const int cx = int(bounds->x + bounds->width * 0.5), cy = int(bounds->y + bounds->height * 0.75);
    bounds->put();
    const Shot before = drawn();
    lamp->set_visible(false);
    const Shot hidden = drawn();
    ASSERT_TRUE(before.frame && hidden.frame);
    ASSERT_GE(cx, 0);
    ASSERT_GE(cy, 0);
    EXPECT_GT(channelDifference(before.frame->getPixel32(cx, cy), hidden.frame->getPixel32(cx, cy)), 30)
        << "the shade is gone from the frame";
    lamp->set_visible(true);
    lamp->set_x(lamp->x + 200);
    const Shot moved = drawn();
    EXPECT_GT(channelDifference(before.frame->getPixel32(cx, cy), moved.frame->getPixel32(cx, cy)), 30)
        << "the shade moved away";
}

}  // namespace
