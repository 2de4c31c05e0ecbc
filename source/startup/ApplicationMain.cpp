/*
 * Carries the program from start-up to exit. main() calls create(), which has launch() build the
 * application, window and preload queue, then runs the event loop and clears what is still
 * running. The queue's completion callback leads to start(), which puts the game on the stage. The
 * static arguments are read inside launch(), so they must be filled before it, and the static
 * preloader keeps the queue alive after launch() has returned.
 */
#include "source/startup/ApplicationMain.h"

#include "engine/system/PxAssets.h"
#include "engine/system/PxPreloader.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/PxTweenManager.h"
#include "engine/util/PxTimer.h"
#include "engine/util/PxTimerManager.h"
#include "platform/app/Application.h"
#include "platform/app/Preloader.h"
#include "platform/app/Timer.h"
#include "platform/app/Window.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/system/System.h"
#include "platform/utils/Assets.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/screens/CustomFadeTransition.h"
#include "source/presence/DiscordClient.h"
#include "source/startup/Main.h"
#include "source/startup/ManifestResources.h"
#include "source/startup/StartupClock.h"

#include <cstdio>
#include <functional>
#include <map>

RT_REGISTER_CLASS(ApplicationMain)

std::vector<std::string> ApplicationMain::arguments;
std::shared_ptr<platform::Preloader> ApplicationMain::preloader;

namespace {

using Attributes = platform::WindowAttributes;
using Setter = std::function<void(Attributes&, const rt::Dynamic&)>;

// Numbers from the configuration arrive as doubles; window and context fields take them as whole
// numbers.
int number(const rt::Dynamic& v) { return rt::toInt(v.toNumber()); }

// Window fields first, then context fields, by the record's names.
const std::vector<std::pair<std::string, Setter>>& attributeSetters() {
    // Built on the first call and shared afterwards. The optional fields frameRate, x and y are
    // emptied by a value that is not a number, which leaves them unset rather than 0. The
    // background passes through a signed int, so -1 becomes 0xFFFFFFFF.
    static const std::vector<std::pair<std::string, Setter>> setters = {
        {"allowHighDPI", [](Attributes& a, const rt::Dynamic& v) { a.allowHighDPI = v.isTruthy(); }},
        {"alwaysOnTop", [](Attributes& a, const rt::Dynamic& v) { a.alwaysOnTop = v.isTruthy(); }},
        {"borderless", [](Attributes& a, const rt::Dynamic& v) { a.borderless = v.isTruthy(); }},
        {"frameRate", [](Attributes& a, const rt::Dynamic& v) { a.frameRate = v.isNumber() ? std::optional(v.toNumber()) : std::nullopt; }},
        {"fullscreen", [](Attributes& a, const rt::Dynamic& v) { a.fullscreen = v.isTruthy(); }},
        {"height", [](Attributes& a, const rt::Dynamic& v) { a.height = number(v); }},
        {"hidden", [](Attributes& a, const rt::Dynamic& v) { a.hidden = v.isTruthy(); }},
        {"maximized", [](Attributes& a, const rt::Dynamic& v) { a.maximized = v.isTruthy(); }},
        {"minimized", [](Attributes& a, const rt::Dynamic& v) { a.minimized = v.isTruthy(); }},
        {"resizable", [](Attributes& a, const rt::Dynamic& v) { a.resizable = v.isTruthy(); }},
        {"title", [](Attributes& a, const rt::Dynamic& v) { a.title = v.toString(); }},
        {"width", [](Attributes& a, const rt::Dynamic& v) { a.width = number(v); }},
        {"x", [](Attributes& a, const rt::Dynamic& v) { a.x = v.isNumber() ? std::optional(number(v)) : std::nullopt; }},
        {"y", [](Attributes& a, const rt::Dynamic& v) { a.y = v.isNumber() ? std::optional(number(v)) : std::nullopt; }},
        {"antialiasing", [](Attributes& a, const rt::Dynamic& v) { a.context.antialiasing = number(v); }},
        {"background", [](Attributes& a, const rt::Dynamic& v) { a.context.background = static_cast<unsigned>(number(v)); }},
        {"colorDepth", [](Attributes& a, const rt::Dynamic& v) { a.context.colorDepth = number(v); }},
        {"depth", [](Attributes& a, const rt::Dynamic& v) { a.context.depth = v.isTruthy(); }},
        {"hardware", [](Attributes& a, const rt::Dynamic& v) { a.context.hardware = v.isTruthy(); }},
        {"stencil", [](Attributes& a, const rt::Dynamic& v) { a.context.stencil = v.isTruthy(); }},
        {"vsync", [](Attributes& a, const rt::Dynamic& v) { a.context.vsync = v.isTruthy(); }},
    };
    return setters;
}

// Loads one queued library by name; a library that cannot be loaded is traced and skipped.
void loadNamed(const std::string& name) {
    platform::LibraryLoadCallbacks callbacks;
    // The callback holds its own copy of the name, so it does not depend on how long the caller's
    // string lives.
    callbacks.onError = [name](const std::string& message) { RT_TRACE("Library " + name + " not loaded: " + message); };
    platform::Assets::loadLibrary(name, callbacks);
    // The engine's own sounds and fonts join the default library once it exists.
    if (name == "default") PxAssets::registerEngineAssets();
}

}  // namespace

void ApplicationMain::applyConfig(const rt::Dynamic& config, Attributes& attributes) {
    // A configuration that is not a record changes nothing, and the attributes keep the values
    // they came with.
    if (!config.isRecord()) return;
    // Only fields present in the configuration are written: {"width": 800, "other": 1} sets the
    // width to 800, finds no setter for "other" and leaves the height alone.
    for (const std::string& field : config.fieldNames())
        for (const auto& [name, set] : attributeSetters())
            if (name == field) set(attributes, config.field(field));
}

// The caller owns the returned application and must keep it while frames run, since the queue
// works on its window's stage.
std::unique_ptr<platform::Application> ApplicationMain::launch(const rt::Dynamic& config) {
    auto app = std::make_unique<platform::Application>();
    // The log counts repeats of a line on the program's clock, the one tests drive.
    rt::setTraceClock([] { return static_cast<int64_t>(platform::Clock::now()); });
    StartupClock::step("application");
    // This fills the two library lists that the queue below is built from, so it has to come
    // before them.
    ManifestResources::init(config);
    StartupClock::step("libraries and fonts registered");
    app->setMeta("build", "10");
    app->setMeta("company", COMPANY);
    app->setMeta("file", FILE);
    app->setMeta("name", TITLE);
    app->setMeta("packageName", PACKAGE);
    app->setMeta("version", "0.2.7");
    platform::System::setApplicationIdentity(COMPANY, FILE);

    Attributes attributes;
    // Later writes win: first the built-in title, then the configuration, then the command line. A
    // configured title thus replaces this one.
    attributes.title = TITLE;
    if (!app->window()) {
        applyConfig(config, attributes);
        // These pointers borrow the strings in arguments, which must not change until parsing is
        // done. The list has no closing null, so the count is passed with it.
        std::vector<const char*> argv;
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        platform::parseWindowArguments(static_cast<int>(argv.size()), argv.data(), attributes);
    }
    platform::Window& window = app->createWindow(attributes);
    StartupClock::step("window created");

    auto screen = std::make_shared<PxPreloader>();
    preloader = std::make_shared<platform::Preloader>(screen);
    // Libraries that are already registered only need their assets preloaded. Each task holds its
    // own library pointer, so it does not rely on the static list staying unchanged.
    for (const auto& library : ManifestResources::preloadLibraries)
        preloader->addTask(library->name(), [library] { platform::Assets::preload(library, {}); });
    // The others are known by name alone and are first loaded through their manifests.
    for (const std::string& name : ManifestResources::preloadLibraryNames)
        preloader->addTask(name, [name] { loadNamed(name); });
    // The completion callback keeps this bare pointer, so the stage must live until the queue is
    // done.
    platform::Stage* stage = &window.stage();
    // Set before the queue starts, so that even a queue that finishes at once reaches start().
    preloader->onComplete = [stage] {
        StartupClock::step("libraries preloaded");
        start(*stage);
    };
    preloader->start(*stage);
    return app;
}

// Main::main() goes first so that the game's objects are there to hear the events that follow.
void ApplicationMain::start(platform::Stage& stage) {
    try {
        Main::main();
        platform::Event resize(platform::Event::RESIZE, false, false);
        stage.dispatchEvent(resize);
        // A window that opened in full screen had changed before the game could listen, so the
        // change is announced again here.
        if (stage.window() && stage.window()->fullscreen()) {
            platform::FullScreenEvent full(platform::Event::FULLSCREEN, false, false, true, true);
            stage.dispatchEvent(full);
        }
    } catch (const std::exception& e) {
        // The message is written before the exception goes on to the caller, so the log holds it
        // even if nothing further up reports it.
        rt::writeLogLine(stdout, e.what());
        throw;
    }
}

// The work is stopped while the application still exists; it is destroyed only when this function
// returns.
int ApplicationMain::create(const rt::Dynamic& config) {
    auto app = launch(config);
    const int code = app->exec();
    stopRunningWork();
    return code;
}

void ApplicationMain::stopRunningWork() {
    // The managers are checked because a run may end before the engine has made them.
    if (PxTween::globalManager) PxTween::globalManager->clear();
    if (PxTimer::globalManager) PxTimer::globalManager->clear();
    // The last faded switch keeps its target screen; let it go while the engine still stands,
    // not among the program's final destructors.
    CustomFadeTransition::finishCallback = {};
    CustomFadeTransition::nextCamera = nullptr;
    // Also where the run ends without the exit event (a test's application going away).
    DiscordClient::shutdown();
}

// Runs without a configuration, so the defaults and the command line decide the window.
int ApplicationMain::main() { return create(); }

// Only main and create can be reached by name through reflection; the other steps are left out.
void ApplicationMain::describe(rt::ClassBuilder<ApplicationMain>& c) {
    c.name("ApplicationMain").parent<rt::Object>();
    c.staticFunction("main", &ApplicationMain::main);
    c.staticFunction("create", &ApplicationMain::create);
}
