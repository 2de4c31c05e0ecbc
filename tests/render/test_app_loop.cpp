// The application loop stepped on the manual clock, with injected system events.
#include "platform/app/Application.h"
#include "platform/app/Lib.h"
#include "platform/app/Preloader.h"
#include "platform/app/Timer.h"
#include "platform/app/Window.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Drives one shared Application and its window through whole frames and hand-built SDL events,
// then checks what the stage, window and listeners saw. The application is built once for the
// suite, while the clock, the stage's children and listeners and the frame rate are reset before
// each test. Window size and focus are not reset, so a test that changes them has to put them
// back. Most tests append to a log from their listeners and compare the whole log at the end,
// which checks order and count together.
class AppLoopTest : public ::testing::Test {
protected:
    // The 320x200 size given here is the baseline for the whole suite, because the window is
    // created only once.
    static void SetUpTestSuite() {
        app_ = std::make_unique<Application>();
        WindowAttributes a;
        a.width = 320;
        a.height = 200;
        app_->createWindow(a);
    }
    // The manual clock is process-wide state, so it is switched off here or it would stay in force
    // for later suites.
    static void TearDownTestSuite() {
        app_.reset();
        Clock::useManual(false);
    }
    // Listeners in these tests capture locals by reference. Removing them before the next test
    // keeps an event from calling into a finished test's stack.
    void SetUp() override {
        Clock::useManual(true, 1000);
        stage().removeChildren();
        stage().removeAllListeners();
        app_->removeAllListeners();
        stage().setFrameRate(60);
    }
    // Dereferences the application's stage, so it is usable only after createWindow() has run in
    // SetUpTestSuite().
    static Stage& stage() { return *app_->stage(); }

    // The event starts zeroed, so fields not set here, such as the window id and scancode, are 0.
    static SDL_Event key(bool down, SDL_Keycode sym, Uint16 mod, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    static std::unique_ptr<Application> app_;
};
std::unique_ptr<Application> AppLoopTest::app_;

} // namespace

TEST_F(AppLoopTest, FramesStepOnTheManualClockAtTheStageRate) {
    // At 50 frames a second one frame lasts 1000 / 50 = 20 ms, which is the step expected below.
    // It differs from the fixture's 60, so the test also shows that the new rate is taken up.
    stage().setFrameRate(50);
    std::vector<int> times;
    std::vector<int> deltas;
    stage().addEventListener(Event::ENTER_FRAME, EventListener([&](Event&) { times.push_back(getTimer()); }));
    app_->addEventListener(ApplicationEvent::UPDATE, EventListener([&](Event& e) {
        deltas.push_back(static_cast<ApplicationEvent&>(e).deltaTime);
    }));
    app_->runFrames(3);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[1] - times[0], 20);
    EXPECT_EQ(times[2] - times[1], 20);
    // Only the last delta is compared, since the first frame has no earlier frame in this test to
    // be measured from.
    EXPECT_EQ(deltas.back(), 20);
    EXPECT_EQ(app_->window()->lastDrawCalls(), 0);  // an empty stage draws nothing
}

TEST_F(AppLoopTest, ExitCanBeCancelled) {
    bool cancel = true;
    app_->addEventListener(Event::EXITING, EventListener([&](Event& e) {
        if (cancel) e.preventDefault();
    }));
    // exit() returns false when a listener prevents the EXITING event, and the application keeps
    // running.
    EXPECT_FALSE(app_->exit(3));
    EXPECT_TRUE(app_->running());
    // The listener reads this flag by reference, so another app_->exit() would now go through and
    // end the application that later tests share. The accepted exit is therefore tried on a
    // separate object.
    cancel = false;
    // A second application object shows the same protocol without stopping the shared one.
    Application other;
    int seen = -1;
    other.addEventListener(Event::EXITING, EventListener([&](Event& e) {
        seen = static_cast<ApplicationEvent&>(e).exitCode;
    }));
    EXPECT_TRUE(other.exit(7));
    EXPECT_EQ(seen, 7);
    EXPECT_FALSE(other.running());
    EXPECT_EQ(other.exitCode(), 7);
    // Once an exit is accepted, frame() reports false, which tells a caller's loop to stop.
    EXPECT_FALSE(other.frame(false));
}

TEST_F(AppLoopTest, KeyEventsCarryCodesCharactersAndRepeat) {
    std::vector<std::string> log;
    // One recorder serves both key events. An entry reads type:keyCode:charCode, with suffixes
    // only for the flags that are set.
    auto rec = EventListener([&](Event& e) {
        auto& k = static_cast<KeyboardEvent&>(e);
        log.push_back(e.type() + ":" + std::to_string(k.keyCode) + ":" + std::to_string(k.charCode) +
                      (k.shiftKey ? ":shift" : "") + (k.repeat ? ":repeat" : ""));
    });
    stage().addEventListener(KeyboardEvent::KEY_DOWN, rec);
    stage().addEventListener(KeyboardEvent::KEY_UP, rec);
    // The A key keeps key code 65 with or without shift, while its character is 65 (A) with shift
    // and 97 (a) without. F5 has no character, so it gives 0, and keypad 7 under num lock gives
    // its own key code 103 with character 55, the digit 7.
    const SDL_Event events[] = {key(true, SDLK_a, KMOD_LSHIFT), key(true, SDLK_a, KMOD_LSHIFT, true),
                                key(false, SDLK_a, KMOD_NONE), key(true, SDLK_F5, KMOD_NONE),
                                key(true, SDLK_KP_7, KMOD_NUM)};
    for (const auto& e : events) app_->handleEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"keyDown:65:65:shift", "keyDown:65:65:shift:repeat", "keyUp:65:97",
                                             "keyDown:116:0", "keyDown:103:55"}));
}

TEST_F(AppLoopTest, MouseButtonsWheelAndLeave) {
    std::vector<std::string> log;
    for (const char* t : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::RIGHT_MOUSE_DOWN,
                          MouseEvent::MIDDLE_MOUSE_UP, MouseEvent::MOUSE_WHEEL, Event::MOUSE_LEAVE, MouseEvent::CLICK})
        stage().addEventListener(t, EventListener([&log](Event& e) {
            std::string s = e.type();
            if (e.type() == MouseEvent::MOUSE_WHEEL) s += ":" + std::to_string(static_cast<MouseEvent&>(e).delta);
            log.push_back(s);
        }));
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 40;
    e.motion.y = 30;
    app_->handleEvent(e);
    EXPECT_EQ(stage().pointerX(), 40);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 40;
    e.button.y = 30;
    app_->handleEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    app_->handleEvent(e);
    // The event is reused without clearing, so the pointer stays at 40, 30 for the right and
    // middle buttons.
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    app_->handleEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_MIDDLE;
    app_->handleEvent(e);  // released without a press: no click
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -2;
    app_->handleEvent(e);
    e.wheel.y = 1;
    // A flipped wheel reports its amount with the opposite sign, so y = 1 must arrive as a delta
    // of -1.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    app_->handleEvent(e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_LEAVE;
    app_->handleEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"mouseDown", "mouseUp", "click", "rightMouseDown", "middleMouseUp",
                                             "mouseWheel:-2", "mouseWheel:-1", "mouseLeave"}));
}

TEST_F(AppLoopTest, FocusAndResizeReachTheStage) {
    auto child = Sprite::create();
    stage().addChild(child);
    std::vector<std::string> log;
    // The focus listeners sit on a child, not on the stage, to show that activation changes reach
    // objects further down the display list.
    child->addEventListener(Event::DEACTIVATE, EventListener([&](Event&) { log.push_back("deactivate"); }));
    child->addEventListener(Event::ACTIVATE, EventListener([&](Event&) { log.push_back("activate"); }));
    stage().addEventListener(Event::RESIZE, EventListener([&](Event&) {
        log.push_back("resize:" + std::to_string(stage().stageWidth()) + "x" + std::to_string(stage().stageHeight()));
    }));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    app_->handleEvent(e);
    app_->handleEvent(e);  // no change, no event
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    app_->handleEvent(e);
    // The resize entry is expected without running a frame, so the event must be sent before
    // resize() returns, with the stage already at its new size.
    app_->window()->resize(400, 240);
    EXPECT_EQ(log, (std::vector<std::string>{"deactivate", "activate", "resize:400x240"}));
    // Restores the shared window's size for later tests. The listener logs this resize too, but
    // the log has already been compared.
    app_->window()->resize(320, 200);
}

TEST_F(AppLoopTest, AKeyPressOrClickWhileMarkedUnfocusedRegainsTheFocus) {
    auto child = Sprite::create();
    stage().addChild(child);
    std::vector<std::string> log;
    child->addEventListener(Event::DEACTIVATE, EventListener([&](Event&) { log.push_back("deactivate"); }));
    child->addEventListener(Event::ACTIVATE, EventListener([&](Event&) { log.push_back("activate"); }));
    stage().addEventListener(KeyboardEvent::KEY_DOWN, EventListener([&](Event&) { log.push_back("keyDown"); }));
    stage().addEventListener(KeyboardEvent::KEY_UP, EventListener([&](Event&) { log.push_back("keyUp"); }));
    stage().addEventListener(MouseEvent::MOUSE_DOWN, EventListener([&](Event&) { log.push_back("mouseDown"); }));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // This local hides the fixture's key() helper for the rest of the test. One event is reused by
    // switching its type between up and down.
    SDL_Event key{};
    key.key.keysym.sym = SDLK_a;
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;

    app_->handleEvent(focus);
    key.type = SDL_KEYUP;  // a key let go of after the focus went elsewhere proves nothing
    app_->handleEvent(key);
    EXPECT_FALSE(app_->window()->focused());
    key.type = SDL_KEYDOWN;
    app_->handleEvent(key);
    EXPECT_TRUE(app_->window()->focused());
    app_->handleEvent(key);  // already focused: no second activation
    // Focus is dropped a second time so that the click is tested from the unfocused state as well.
    app_->handleEvent(focus);
    app_->handleEvent(click);
    EXPECT_TRUE(app_->window()->focused());
    click.type = SDL_MOUSEBUTTONUP;
    app_->handleEvent(click);
    // Each activate comes before the keyDown or mouseDown that caused it, so listeners are active
    // again by the time the input arrives.
    EXPECT_EQ(log, (std::vector<std::string>{"deactivate", "keyUp", "activate", "keyDown", "keyDown", "deactivate",
                                             "activate", "mouseDown"}));
}

// The window loads the GL driver ahead of the GL loader; the loader must find that same driver,
// not map a second copy of it under another of its names.
TEST_F(AppLoopTest, TheGraphicsDriverIsInTheProcessOnce) {
    std::vector<std::string> drivers;
    // The callback is passed to a C function, so it cannot capture. The vector travels through the
    // untyped last argument instead.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            // The suffix _dri.so is 7 characters long. Requiring more than 7 keeps the subtraction
            // in range and demands a name in front of the suffix.
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            // Zero continues to the next loaded object; any other value would end the walk early
            // and could miss a second copy.
            return 0;
        },
        &drivers);
    ASSERT_EQ(drivers.size(), 1u) << ::testing::PrintToString(drivers);
    // Drawing a frame and reading a texture limit above zero shows that the single driver also
    // serves a working GL context.
    stage().addChild(Sprite::create());
    app_->runFrames(1);
    EXPECT_GT(app_->window()->maxTextureSize(), 0);
}

TEST(WindowAttributesTest, DefaultsAndCommandLine) {
    WindowAttributes a;
    EXPECT_EQ(a.width, 1280);
    EXPECT_EQ(a.height, 720);
    EXPECT_TRUE(a.resizable);
    EXPECT_FALSE(a.fullscreen);
    EXPECT_FALSE(a.context.vsync);
    EXPECT_TRUE(a.context.depth);
    EXPECT_TRUE(a.context.stencil);
    EXPECT_EQ(a.context.colorDepth, 32);
    EXPECT_FALSE(a.frameRate.has_value());
    const char* argv[] = {"game", "--width=800", "--height=-5", "--vsync", "--fullscreen", "--other", "--title=T"};
    // The unknown --other must not stop the parsing, since --title after it still takes effect.
    parseWindowArguments(7, argv, a);
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 720);  // a bad value is ignored
    EXPECT_TRUE(a.context.vsync);
    EXPECT_TRUE(a.fullscreen);
    EXPECT_EQ(a.title, "T");
}

TEST_F(AppLoopTest, PreloaderWaitsForUnloadWhenCompleteIsCancelled) {
    // answer: the screen cancels "complete" and sends "unload" from inside its handler.
    struct Case { bool cancel; bool answer; };
    // The three cases are: finish at once, wait for an unload sent later, and receive the unload
    // while the complete event is still being dispatched. All must leave the same log.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        auto screen = Sprite::create();
        std::vector<std::string> log;
        screen->addEventListener(Event::ADDED_TO_STAGE, EventListener([&](Event&) { log.push_back("added"); }));
        screen->addEventListener(ProgressEvent::PROGRESS, EventListener([&](Event& e) {
            auto& p = static_cast<ProgressEvent&>(e);
            log.push_back("progress:" + std::to_string(int(p.bytesLoaded)) + "/" + std::to_string(int(p.bytesTotal)));
        }));
        const bool cancel = c.cancel, answer = c.answer;
        // The two flags are copied, while the log and the screen are captured by reference.
        screen->addEventListener(Event::COMPLETE, EventListener([&, cancel, answer](Event& e) {
            log.push_back("complete");
            if (cancel) e.preventDefault();
            if (answer) {
                Event unload(Event::UNLOAD, true, true);
                screen->dispatchEvent(unload);
            }
        }));
        Preloader pre(screen);
        pre.addTask("a", [&] { log.push_back("load a"); });
        pre.addTask("b", [&] { log.push_back("load b"); });
        pre.onComplete = [&] { log.push_back("done"); };
        // Tasks, progress and the complete event all run inside start(), so the result can be
        // checked right after it without stepping frames.
        pre.start(stage());
        // Here nothing has answered yet, so the screen must still be on the stage. The second
        // unload must not add another "done" to the log.
        if (cancel && !answer) {
            EXPECT_FALSE(pre.finished());
            EXPECT_EQ(screen->stage(), &stage());
            Event unload(Event::UNLOAD, true, true);
            screen->dispatchEvent(unload);
            screen->dispatchEvent(unload);  // ends once
        }
        EXPECT_TRUE(pre.finished());
        EXPECT_EQ(screen->parent(), nullptr);
        EXPECT_EQ(log, (std::vector<std::string>{"added", "load a", "progress:1/2", "load b", "progress:2/2",
                                                 "complete", "done"}));
    }
}

TEST_F(AppLoopTest, LibReachesTheRunningApplication) {
    {
        Application shortLived;  // a newer application is current while it lives
        EXPECT_EQ(Lib::application(), &shortLived);
        // No window was created for this application, so it has no stage.
        EXPECT_EQ(Lib::stage(), nullptr);
    }
    // Destroying the newer application makes the suite's one current again.
    EXPECT_EQ(Lib::application(), app_.get());
    EXPECT_EQ(Lib::stage(), app_->stage());
    ASSERT_NE(Lib::current(), nullptr);
    EXPECT_EQ(Lib::current()->name(), "root1");
    Clock::advance(15);
    // The fixture starts the clock at 1000 and 15 was added, hence 1015.
    EXPECT_EQ(Lib::getTimer(), 1015);
}

TEST_F(AppLoopTest, FatalErrorGoesToStandardErrorWithoutADisplay) {
    ::testing::internal::CaptureStderr();
    Application::showFatalError("null");  // must not wait for a dialog that nobody can close
    // The match is exact: the message gets an "Error: " prefix and one line end, with nothing else
    // on standard error.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: null\n");
}
