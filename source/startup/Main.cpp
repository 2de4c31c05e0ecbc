/*
 * Builds the game's display tree once its root hears that it is on the stage. The constructor only
 * registers a listener; init() removes it and calls setupGame(), which sizes and adds the game.
 */
#include "source/startup/Main.h"

#include "engine/PxGame.h"
#include "platform/app/Lib.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/text/FPS.h"
#include "source/input/ClientPrefs.h"
#include "source/screens/TitleState.h"
#include "source/startup/StartupClock.h"

#include <cmath>

std::shared_ptr<platform::FPS> Main::fpsVar;

namespace {
const std::uintptr_t kInitKey = 0x6d61696e;  // identity of the "addedToStage" listener
}

Main::Main() : initialState(PxGame::stateClass<TitleState>()) {
    addEventListener(platform::Event::ADDED_TO_STAGE,
                     platform::EventListener::keyed(this, kInitKey, [this](platform::Event& e) { init(&e); }));
    listening_ = true;
}

Main::~Main() = default;

std::shared_ptr<Main> Main::main() {
    auto m = std::make_shared<Main>();
    // Without a current root the object is returned unattached, and its set-up waits for the
    // event.
    if (auto* root = platform::Lib::current()) root->addChild(m);
    return m;
}

void Main::init(platform::Event*) {
    if (listening_) {
        // The listener is found by owner and key, so an empty handler is enough to remove it.
        // Removal comes before set-up, so a second event does not build another game.
        removeEventListener(platform::Event::ADDED_TO_STAGE, platform::EventListener::keyed(this, kInitKey, {}));
        listening_ = false;
    }
    setupGame();
}

void Main::setupGame() {
    platform::Stage* s = stage() ? stage() : platform::Lib::stage();
    const int stageWidth = s ? s->stageWidth() : gameWidth;
    const int stageHeight = s ? s->stageHeight() : gameHeight;
    // -1 asks for a fit. A 1600x720 stage gives ratios 1.25 and 1, so zoom is 1 and the game
    // widens to 1600x720. Any other zoom keeps the set sizes.
    if (zoom == -1) {
        const double ratioX = static_cast<double>(stageWidth) / gameWidth;
        const double ratioY = static_cast<double>(stageHeight) / gameHeight;
        zoom = std::min(ratioX, ratioY);
        gameWidth = static_cast<int32_t>(std::ceil(stageWidth / zoom));
        gameHeight = static_cast<int32_t>(std::ceil(stageHeight / zoom));
    }
    initialState = PxGame::stateClass<TitleState>();
    ClientPrefs::loadDefaultKeys();
    StartupClock::step("game sized, default keys loaded");
    addChild(std::make_shared<PxGame>(gameWidth, gameHeight, initialState, zoom, framerate, framerate, skipSplash,
                                      startFullscreen));
    StartupClock::step("game on the stage");
    fpsVar = std::make_shared<platform::FPS>(10, 3, 0xFFFFFF);
    addChild(fpsVar);
    if (fpsVar) fpsVar->setVisible(ClientPrefs::showFPS);
}
