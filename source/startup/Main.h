#pragma once
// The game's display root: once on the stage it fits the logical game size to the stage, takes
// the compiled-in key bindings as the defaults, creates the game object with the title state
// first and shows the frame-rate counter above it.

#include "platform/display/Sprite.h"

#include <cstdint>
#include <functional>
#include <memory>

class PxState;
namespace platform {
class Event;
class FPS;
}

class Main : public platform::Sprite {
public:
    Main();
    ~Main() override;

    // Creates a Main and adds it to the display root.
    static std::shared_ptr<Main> main();

    void init(platform::Event* event = nullptr);
    void setupGame();

    int32_t gameWidth = 1280;
    int32_t gameHeight = 720;
    std::function<std::shared_ptr<PxState>()> initialState;
    double zoom = -1;
    int32_t framerate = 60;
    bool skipSplash = true;
    bool startFullscreen = false;

    static std::shared_ptr<platform::FPS> fpsVar;

private:
    bool listening_ = false;
};
