#pragma once
// The program's start-up: the application, its asset libraries and fonts, its identity, the one
// window, the engine's loading screen over the library queue, and, once everything is loaded,
// the game's display root.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Application;
class Preloader;
class Stage;
struct WindowAttributes;
}

class ApplicationMain : public rt::Object {
    RT_CLASS(ApplicationMain)

public:
    ApplicationMain() = delete;

    // The whole run; the exit code.
    static int main();
    // Start-up, the event loop, then the exit: returns the loop's exit code.
    static int create(const rt::Dynamic& config = {});
    // Start-up up to the running preloader; the caller runs the frames (tests step them).
    static std::unique_ptr<platform::Application> launch(const rt::Dynamic& config = {});
    // Once every library is loaded.
    static void start(platform::Stage& stage);
    // After the loop: drops the running tweens and timers, whose sprites must leave the graphic
    // cache before the cache itself goes at exit.
    static void stopRunningWork();

    // Command-line arguments, for window overrides.
    static std::vector<std::string> arguments;
    // The library queue of the last launch, with the engine's loading screen.
    static std::shared_ptr<platform::Preloader> preloader;
    // Configuration fields written over the window and context attributes (unknown names ignored).
    static void applyConfig(const rt::Dynamic& config, platform::WindowAttributes& attributes);

    static constexpr const char* COMPANY = "Brasshound";
    static constexpr const char* FILE = "Kelvor";
    static constexpr const char* TITLE = "Kelvor";
    static constexpr const char* PACKAGE = "net.brasshound.kelvor";
};
