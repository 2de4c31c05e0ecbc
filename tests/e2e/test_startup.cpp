// The real start-up path, headless: the application, the libraries, the loading screen, Main and
// the game object, up to the title state, on a small content tree.
#include "tests/source/GameTestSupport.h"

#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/system/PxBasePreloader.h"
#include "engine/util/PxSave.h"
#include "platform/app/Application.h"
#include "platform/app/Preloader.h"
#include "platform/app/Timer.h"
#include "platform/app/Window.h"
#include "platform/display/Stage.h"
#include "platform/text/FPS.h"
#include "platform/utils/Assets.h"
#include "source/startup/ApplicationMain.h"
#include "source/startup/Main.h"
#include "source/startup/ManifestResources.h"
#include "source/screens/TitleState.h"

#include "source/input/Controls.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

// Runs the program's start under a manual clock, either whole through ApplicationMain::launch or
// just its last step, by adding a Main to a bare stage. SetUp switches the clock before a test
// body runs, and TearDown stops running work before the clock goes back. The launch test needs its
// content and a flushed save on disk first, because the title state it waits for depends on both.
// The other two tests skip the loading screen, so they set PxG::hostStage themselves before adding
// Main, then detach it and clear the stage again.
struct StartupTest : gametest::GameTest {
    void SetUp() override {
        GameTest::SetUp();
        platform::Clock::useManual(true, 1000);
        // The preloader reads time through its own replaceable function, so it has to be pointed
        // at the manual clock separately. TearDown clears it again, or the setting would stay for
        // later suites.
        PxBasePreloader::clock() = [] { return platform::Clock::now(); };
    }
    void TearDown() override {
        ApplicationMain::stopRunningWork();
        PxBasePreloader::clock() = nullptr;
        platform::Clock::useManual(false);
        GameTest::TearDown();
    }
    void writeContent() {
        dir.write("assets/images/gfDanceTitle.json", R"({"titlex":-150,"titley":-100,"bpm":102})");
        dir.write("assets/data/introText.txt", "hello--world");
        dir.write("assets/weeks/weekList.txt", "tutorial");
        dir.write("assets/weeks/tutorial.json", R"({"songs":[["Tutorial","gf",[165,0,77]]]})");
        dir.write("assets/shared/images/bg.txt", "");
        // One mod per line, with its flag after the bar. Just mymod carries a 1, which is why the
        // launch test expects it as Paths::currentModDirectory.
        dir.write("modsList.txt", "disabled|0\nmymod|1\n");
        dir.mkdir("mods/mymod/images");
    }
};

TEST_F(StartupTest, TheProgramStartsInAWindowAndReachesTheTitleState) {
    writeContent();
    {
        // A flashing-lights choice is saved, so the title screen does not hand over to the warning.
        PxSave slot;
        // Name and path must equal those the game binds for PxG::save, checked further down; under
        // another pair the flag would not be found.
        ASSERT_TRUE(slot.bind("kelvor", "brasshound42"));
        slot.data.asRecord()->set("flashing", true);
        ASSERT_TRUE(slot.flush());
    }
    // Comes after the flush and before the launch, so that the game has to take the flag from what
    // was written.
    platform::SharedObject::resetForTests();
    auto app = ApplicationMain::launch(rt::Dynamic(rt::makeRecord({{"rootPath", dir.root() + "/"}})));
    ASSERT_TRUE(app->window());
    EXPECT_EQ(app->window()->width(), 1280);
    EXPECT_EQ(app->window()->height(), 720);
    EXPECT_TRUE(app->window()->attributes().resizable);
    EXPECT_FALSE(app->window()->attributes().context.vsync);
    EXPECT_EQ(app->meta("version"), "0.2.7");
    EXPECT_EQ(ManifestResources::preloadLibraryNames, (std::vector<std::string>{"videos", "songs", "shared", "default"}));
    // Five libraries against four preload names: the two lists are not parallel and can't be
    // indexed together.
    EXPECT_EQ(ManifestResources::preloadLibraries.size(), 5u);
    EXPECT_EQ(platform::Assets::libraryPaths()["songs"], dir.root() + "/manifest/songs.json");
    ASSERT_TRUE(platform::Assets::getLibrary("week2"));
    EXPECT_EQ(platform::Assets::getLibrary("week2")->size(), 0u);
    EXPECT_EQ(PxG::game, nullptr) << "no game before the loading screen has let go";

    // The state is tested before a frame is run, so the loop stops on the frame that brings the
    // title. A null state fails the cast too, which covers the frames before the game exists.
    for (int i = 0; i < 10 && !std::dynamic_pointer_cast<TitleState>(PxG::get_state()); ++i) app->runFrames(1);
    auto title = std::dynamic_pointer_cast<TitleState>(PxG::get_state());
    ASSERT_TRUE(title) << "the title state is the first state";
    EXPECT_TRUE(ApplicationMain::preloader->finished());
    EXPECT_EQ(PxG::width, 1280);
    EXPECT_EQ(PxG::height, 720);
    EXPECT_EQ(PxG::updateFramerate, 60);
    EXPECT_EQ(PxG::drawFramerate, 60);
    EXPECT_EQ(PxG::game->focusLostFramerate, 60);
    EXPECT_EQ(Paths::currentModDirectory, "mymod");
    EXPECT_EQ(title->titleJSON.field("bpm"), rt::Dynamic(102));
    EXPECT_EQ(PxG::save->name, "kelvor");
    EXPECT_EQ(PxG::save->path, "brasshound42");
    ASSERT_TRUE(PlayerSettings::player1);
    ASSERT_TRUE(ClientPrefs::defaultKeys);
    ASSERT_TRUE(Main::fpsVar);
    EXPECT_TRUE(Main::fpsVar->visible());
    EXPECT_TRUE(platform::Assets::exists("assets/images/gfDanceTitle.json")) << "the default library lists the assets";
    EXPECT_TRUE(platform::Assets::exists("engine/sounds/beep.ogg")) << "the engine's own assets join it";

    app->runFrames(3);
    EXPECT_EQ(PxG::get_state(), title) << "the title state keeps running";

    // A key pressed at the window reaches the player's controls through the saved bindings.
    SDL_Event key{};
    // The event is zero-initialised, so its repeat field stays 0 and it counts as a first press.
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    app->handleEvent(key);
    app->runFrames(1);
    EXPECT_TRUE(title->get_controls()->get_ACCEPT());
    EXPECT_TRUE(title->get_controls()->get_PAUSE());
    EXPECT_FALSE(title->get_controls()->get_BACK());
    app->runFrames(1);
    // No key-up was sent in between: the key is still held, so accept follows the press itself and
    // not the key's state.
    EXPECT_FALSE(title->get_controls()->get_ACCEPT()) << "accept fires in the frame of the press only";
    // The counter is held by a static, so it is let go before the application it was made under.
    Main::fpsVar = nullptr;
    app.reset();
    platform::Assets::reset();
}

TEST_F(StartupTest, TheGameFitsTheStage) {
    struct Case {
        int stageW, stageH;
        double zoom;
        int gameW, gameH;
    };
    // The zoom is the smaller of stage width / 1280 and stage height / 720, and the game size is
    // the stage divided by it, rounded up. For 1000x720 the ratios are 0.78125 and 1, so the width
    // is 1000 / 0.78125 = 1280 and the height 720 / 0.78125 = 921.6, giving 922.
    const Case cases[] = {
        {1280, 720, 1, 1280, 720},
        {1280, 800, 1, 1280, 800},
        {1920, 1080, 1.5, 1280, 720},
        {1000, 720, 0.78125, 1280, 922},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stageW) + "x" + std::to_string(c.stageH));
        auto stage = std::make_shared<platform::Stage>(c.stageW, c.stageH);
        PxG::hostStage = stage;
        auto main = std::make_shared<Main>();
        // No frame is run here: adding Main to the stage is enough to size the game and reach the
        // title state.
        stage->addChild(main);
        EXPECT_DOUBLE_EQ(main->zoom, c.zoom);
        EXPECT_EQ(main->gameWidth, c.gameW);
        EXPECT_EQ(main->gameHeight, c.gameH);
        EXPECT_TRUE(std::dynamic_pointer_cast<TitleState>(PxG::get_state()));
        stage->removeChild(main.get());
        PxG::hostStage = nullptr;
    }
    Main::fpsVar = nullptr;
}

TEST_F(StartupTest, SavedShowFPSHidesTheCounter) {
    platform::SharedObject::resetForTests();
    {
        PxSave slot;
        ASSERT_TRUE(slot.bind("kelvor", "brasshound42"));
        slot.data.asRecord()->set("showFPS", false);
        ASSERT_TRUE(slot.flush());
    }
    platform::SharedObject::resetForTests();
    auto stage = std::make_shared<platform::Stage>(1280, 720);
    PxG::hostStage = stage;
    auto main = std::make_shared<Main>();
    stage->addChild(main);
    ASSERT_TRUE(Main::fpsVar);
    EXPECT_FALSE(ClientPrefs::showFPS);
    EXPECT_FALSE(Main::fpsVar->visible()) << "the counter exists but is hidden";
    stage->removeChild(main.get());
    PxG::hostStage = nullptr;
    Main::fpsVar = nullptr;
}

}  // namespace
