#pragma once
// A headless game for the front screens: a scratch working folder whose assets and manifests are
// the built default content (so mods/ and the save stay the test's own), the default key bindings
// on the player's controls, and the screens' remembered selections back to a fresh run.

#include "tests/source/GameTestSupport.h"

#include "tests/engine/GameLoopFixture.h"
#include "tests/support/ContentTree.h"
#include "tests/support/DrawingOff.h"

#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/input/keyboard/PxKey.h"
#include "platform/display/Stage.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"
#include "source/startup/ApplicationMain.h"
#include "source/screens/CustomFadeTransition.h"
#include "source/screens/FlashingState.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/OutdatedState.h"
#include "source/screens/TitleState.h"

#include <filesystem>
#include <string>

namespace menutest {

inline void resetScreenStatics() {
    FlashingState::leftState = false;
    OutdatedState::leftState = false;
    TitleState::initialized = false;
    TitleState::closedState = false;
    MainMenuState::curSelected = 0;
    FreeplayState::curSelected = 0;
    FreeplayState::lastDifficultyName.clear();
    FreeplayState::destroyFreeplayVocals();
    PxTransitionableState::skipNextTransIn = PxTransitionableState::skipNextTransOut = false;
    CustomFadeTransition::finishCallback = {};
    CustomFadeTransition::nextCamera = nullptr;
}

struct MenuScreenTest : gameloop::GameFixture {
    testsupport::DrawingOff drawingOff;
    testsupport::BuiltImagesDecodedOnce builtImages;
    gametest::ScratchDir dir;

    void SetUp() override {
        GameFixture::SetUp();
        gametest::resetGameStatics();
        resetScreenStatics();
        for (const char* link : {"assets", "manifest"})
            std::filesystem::create_directory_symlink(std::filesystem::path(KELVOR_CONTENT_ROOT) / link,
                                                      std::filesystem::path(dir.root()) / link);
        for (const char* name : {"shared", "default"})
            platform::Assets::registerLibrary(
                name, platform::AssetLibrary::fromManifest(platform::AssetManifest::fromFile(std::string("manifest/") + name + ".json")));
        ClientPrefs::globalAntialiasing = false;
    }
    // The running screen goes as a switch would take it, with the tweens and timers that hold it.
    void endGame() {
        if (const auto state = PxG::get_state()) state->destroy();
        ApplicationMain::stopRunningWork();
        if (game && game->parent()) stage->removeChild(game.get());
        game.reset();
    }
    void TearDown() override {
        endGame();
        resetScreenStatics();
        platform::Assets::reset();
        gametest::resetGameStatics();
        GameFixture::TearDown();
    }
    // The game with S as its first screen, the default bindings on the player's controls.
    template <class S>
    std::shared_ptr<S> start() {
        if (game) endGame();
        game = std::make_shared<PxGame>(1280, 720, PxGame::stateClass<S>(), 1, 60, 60, true);
        game->getTimer = [this] { return now; };
        PlayerSettings::init();
        if (PxG::save) PxG::save->bind("kelvor", "brasshound42");
        ClientPrefs::loadPrefs();
        stage->addChild(game);
        return current<S>();
    }
    template <class S>
    std::shared_ptr<S> current() const { return std::dynamic_pointer_cast<S>(PxG::get_state()); }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) frame(17);
    }
    // A key pressed for one frame, then released; letters carry their typed character as the
    // platform sends them.
    static int typed(int code) { return code >= PxKey::A && code <= PxKey::Z ? code - PxKey::A + 'a' : 0; }
    void press(int code) {
        stage->dispatchKey(true, code, typed(code), {}, false, false, false, false);
        frame(17);
        stage->dispatchKey(false, code, typed(code), {}, false, false, false, false);
        frame(17);
    }
    void mouseTo(double x, double y) {
        stage->dispatchMouseMove(x, y, false);
        frame(17);
    }
    // A button (0 left, 2 right) pressed for one frame at the pointer's place.
    void clickAt(double x, double y, int button = 0) {
        stage->dispatchMouseButton(true, button, x, y, 1);
        frame(17);
        stage->dispatchMouseButton(false, button, x, y, 1);
        frame(17);
    }
};

}  // namespace menutest
