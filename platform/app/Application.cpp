/*
 * Ties SDL to the stage: exec() repeats frame() until exit() clears running_, and frame() drains
 * SDL's queue through handleEvent(), which translates each system event into a stage, window or
 * GameInput call. After that the frame sends "update", walks the stage through its phases, and
 * works out when the next frame is due. Frame timing comes from Clock, so a manual clock can drive
 * the same path. The end of the code shows error boxes, with a SIGTERM handler that works together
 * with a flag raised while a box is up.
 */
#include "platform/app/Application.h"

#include "platform/app/FrameLog.h"

#include "platform/app/Timer.h"
#include "platform/app/Window.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyTranslation.h"
#include "platform/events/TouchEvent.h"
#include "platform/media/AudioDevice.h"
#include "platform/net/FileReference.h"
#include "platform/ui/GameInput.h"
#include "runtime/Trace.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
// Live applications, newest last: the newest is the current one.
std::vector<Application*>& liveApplications() {
    // Built on first use, so the list exists before whichever application registers first.
    static std::vector<Application*> apps;
    return apps;
}
} // namespace

Application::Application() {
    liveApplications().push_back(this);
    if (!SDL_WasInit(SDL_INIT_EVENTS)) SDL_InitSubSystem(SDL_INIT_EVENTS);
    // Pads are optional: a failure here only means there are none.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Application::~Application() {
    for (auto& c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c.second));
    controllers_.clear();
    GameInput::removeAll();
    // The stage holds its own reference to the root sprite as a child, so dropping this one does
    // not destroy it while the window lives.
    root_.reset();
    window_.reset();
    auto& apps = liveApplications();
    // Removed by value, not popped: applications may end in any order, and current() then falls
    // back to the newest one left.
    apps.erase(std::remove(apps.begin(), apps.end(), this), apps.end());
}

Application* Application::current() {
    const auto& apps = liveApplications();
    return apps.empty() ? nullptr : apps.back();
}

void Application::setMeta(const std::string& key, const std::string& value) {
    // A linear search that keeps first-insertion order: setting a known key again changes its
    // value in place.
    for (auto& kv : meta_)
        if (kv.first == key) {
            kv.second = value;
            return;
        }
    meta_.emplace_back(key, value);
}

std::string Application::meta(const std::string& key) const {
    for (auto& kv : meta_)
        if (kv.first == key) return kv.second;
    // An unknown key reads the same as one set to an empty text.
    return {};
}

Window& Application::createWindow(const WindowAttributes& attributes) {
    // On a second call the attributes are ignored, and the window and root stay as they were.
    if (!window_) {
        window_ = std::make_unique<Window>(attributes);
        root_ = std::make_shared<Sprite>();
        root_->setName("root1");
        window_->stage().addChild(root_);
    }
    return *window_;
}

Stage* Application::stage() const { return window_ ? &window_->stage() : nullptr; }

// A positive rate in the window's attributes wins over the stage's; without a window it is 60,
// giving about 16.67 ms. The floor of 0.01 frames a second keeps the division finite and caps the
// interval at 100000 ms.
double Application::frameInterval() const {
    double fps = 60;
    if (window_) {
        fps = window_->stage().frameRate();
        if (window_->attributes().frameRate && *window_->attributes().frameRate > 0)
            fps = *window_->attributes().frameRate;
    }
    return 1000.0 / std::max(0.01, fps);
}

// Listeners run before any state changes, so a cancelled exit leaves running_ and exitCode_
// untouched. An accepted one only clears the flag; frame() and exec() notice it at their next
// check.
bool Application::exit(int code) {
    ApplicationEvent e(Event::EXITING, true, 0, code);
    dispatchEvent(e);
    if (e.isDefaultPrevented()) return false;
    exitCode_ = code;
    running_ = false;
    return true;
}

void Application::openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) return;
    // The device index is only a position in SDL's current list; the instance id stays with the
    // pad while it is connected, so that is the key.
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    for (auto& c : controllers_)
        if (c.first == id) {
            // SDL counts opens of the same pad, so this close only balances the open just made;
            // the first entry's handle stays valid.
            SDL_GameControllerClose(gc);
            return;
        }
    controllers_.emplace_back(id, gc);
    const char* name = SDL_GameControllerName(gc);
    GameInput::connect(id, name ? name : "");
}

void Application::handleEvent(const SDL_Event& ev) {
    Stage* st = stage();
    switch (ev.type) {
    case SDL_QUIT:
        exit(0);
        break;
    case SDL_WINDOWEVENT:
        if (!window_) break;
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: case SDL_WINDOWEVENT_RESIZED: {
            int w = ev.window.data1, h = ev.window.data2;
            // The event carries the size in window units; the drawable size in pixels replaces it,
            // and the two differ on high-density displays.
            SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_->sdlWindow()), &w, &h);
            window_->onResized(w, h);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED: window_->onFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: window_->onFocus(false); break;
        case SDL_WINDOWEVENT_LEAVE: if (st) st->dispatchMouseLeave(); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: case SDL_KEYUP: {
        if (!st) break;
        if (ev.type == SDL_KEYDOWN && window_) window_->onInputWhileUnfocused();
        const SDL_Keysym& k = ev.key.keysym;
        // The event waited in SDL's queue since its time stamp; a manual clock has no such wait.
        const double age = Clock::manual() ? 0.0 : std::clamp(static_cast<double>(static_cast<int64_t>(SDL_GetTicks()) - static_cast<int64_t>(ev.key.timestamp)), 0.0, 1000.0);
        // The key is stamped with when it happened, not when it was handled: stamped at tick 5000
        // and handled at 5012, it gets Clock::now() - 12. The signed subtraction makes a stamp
        // ahead of the tick count negative, which the clamp turns into 0, and no key is dated back
        // more than a second.
        st->dispatchKey(ev.type == SDL_KEYDOWN, keys::keyCodeFromSDL(k.sym), keys::charCodeFromSDL(k.sym, k.mod),
                        keys::keyLocationFromSDL(k.sym), (k.mod & KMOD_CTRL) != 0, (k.mod & KMOD_ALT) != 0,
                        (k.mod & KMOD_SHIFT) != 0, ev.key.repeat != 0, Clock::now() - age);
        break;
    }
    case SDL_TEXTINPUT:
        if (st) st->dispatchTextInput(ev.text.text);
        break;
    case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as touch events
        if (st) st->dispatchMouseMove(ev.motion.x, ev.motion.y, (ev.motion.state & SDL_BUTTON_LMASK) != 0);
        break;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: {
        if (!st || ev.button.which == SDL_TOUCH_MOUSEID) break;
        const int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_MIDDLE ? 1
                    : ev.button.button == SDL_BUTTON_RIGHT ? 2 : -1;
        // Side buttons and other extras have no stage number and are dropped.
        if (b < 0) break;
        const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        if (down && window_) window_->onInputWhileUnfocused();
        // Keep receiving the release when the pointer leaves the window while held.
        SDL_CaptureMouse(down ? SDL_TRUE : SDL_FALSE);
        st->dispatchMouseButton(down, b, ev.button.x, ev.button.y, ev.button.clicks);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (!st || ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        int dy = ev.wheel.y;
        // With flipped ("natural") scrolling SDL reports the opposite sign; negating it gives the
        // stage one convention. Purely horizontal scrolling leaves dy at 0 and is not sent.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        if (dy != 0) st->dispatchMouseWheel(st->pointerX(), st->pointerY(), dy);
        break;
    }
    case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION: {
        if (!st) break;
        const long long fid = static_cast<long long>(ev.tfinger.fingerId);
        // System finger ids can be any large number, so each finger gets a small id for as long as
        // it is down. Fingers A and B get 0 and 1; if A lifts and C lands, C gets 2. Numbering
        // restarts at 0 only once no finger is left.
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.first == fid; });
        int id;
        if (it == fingers_.end()) {
            id = nextTouchId_++;
            fingers_.emplace_back(fid, id);
        } else {
            id = it->second;
        }
        // The list is in landing order, so the primary touch is the oldest finger still down: when
        // A lifts, B becomes primary and keeps its id.
        const bool primary = fingers_.front().first == fid;
        // SDL gives finger positions as fractions of the window: 0.5 on a stage 1280 wide is x =
        // 640.
        const double x = ev.tfinger.x * st->stageWidth(), y = ev.tfinger.y * st->stageHeight();
        const char* type = ev.type == SDL_FINGERDOWN ? TouchEvent::TOUCH_BEGIN
                         : ev.type == SDL_FINGERUP   ? TouchEvent::TOUCH_END
                                                     : TouchEvent::TOUCH_MOVE;
        st->dispatchTouch(type, id, x, y, primary, ev.tfinger.pressure);
        if (ev.type == SDL_FINGERUP) {
            // Forgotten only after the dispatch, so the end event still carries the finger's id
            // and primary flag.
            fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.first == fid; }),
                           fingers_.end());
            if (fingers_.empty()) nextTouchId_ = 0;
        }
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        openController(ev.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED: {
        // Here "which" is an instance id, while in the added event it is a device index; the two
        // must not be mixed.
        const int id = ev.cdevice.which;
        auto it = std::find_if(controllers_.begin(), controllers_.end(), [&](auto& c) { return c.first == id; });
        if (it != controllers_.end()) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
            controllers_.erase(it);
        }
        GameInput::disconnect(id);
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        GameInput::axisMoved(ev.caxis.which, ev.caxis.axis, ev.caxis.value);
        break;
    case SDL_CONTROLLERBUTTONDOWN: case SDL_CONTROLLERBUTTONUP:
        GameInput::buttonChanged(ev.cbutton.which, ev.cbutton.button, ev.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    default:
        break;
    }
}

void Application::pollEvents() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) handleEvent(ev);
}

namespace {
// Real time even when Clock is manual, so the frame log measures what a frame truly cost.
double applicationWallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

bool Application::frame(bool pace) {
    FrameLog& frameLog = FrameLog::fromEnvironment();
    const double wallStart = frameLog.on() ? applicationWallMs() : 0;
    const double now = Clock::now();
    // A negative lastFrame_ marks the first frame, which therefore reports a delta of 0.
    if (lastFrame_ < 0) {
        lastFrame_ = now;
        nextFrame_ = now;
    }
    pollEvents();
    // A quit taken from the queue ends the loop here, before any update or drawing.
    if (!running_) return false;
    const int delta = static_cast<int>(std::lround(now - lastFrame_));
    lastFrame_ = now;
    // Sound completion events belong to the frame in which the platform noticed them.
    AudioDevice::update();
    // A file dialog's answer, too: the game went on while the dialog was up.
    FileReference::pollDialogs();
    ApplicationEvent update(ApplicationEvent::UPDATE, false, delta, 0);
    dispatchEvent(update);
    // Looked up after the update listeners ran, so a window made by one of them takes part in this
    // same frame.
    if (Stage* st = stage()) {
        st->broadcastEnterFrame();
        st->dispatchRenderIfInvalidated();
        if (drawing_) window_->renderFrame();
        st->broadcastExitFrame();
    }
    if (frameLog.on()) frameLog.frame(wallStart, applicationWallMs());
    // A listener may have called exit() during this frame; its remaining phases still ran, but
    // there is no sleep after it.
    if (!running_) {
        frameLog.flush();
        return false;
    }
    const double interval = frameInterval();
    // The deadline moves by one interval from the last deadline, not from now, so small delays do
    // not add up. At 16.67 ms with a deadline of 116.67: ending at 110 sleeps 6.67; ending at 125
    // skips the sleep and keeps the deadline, so the next frame is shorter; ending at 150 is over
    // an interval late, so the schedule restarts from 150.
    nextFrame_ += interval;
    const double after = Clock::now();
    if (nextFrame_ < after - interval) nextFrame_ = after;  // fell behind: do not try to catch up
    if (pace && nextFrame_ > after) Clock::sleep(nextFrame_ - after);
    return running_;
}

void Application::runFrames(int n) {
    for (int i = 0; i < n && running_; ++i) {
        frame(false);
        // The interval is read again after each frame, so a frame rate changed by a listener
        // counts at once.
        if (Clock::manual()) Clock::advance(frameInterval());
    }
}

int Application::exec() {
    while (running_) {
        if (!frame(true)) break;
    }
    return exitCode_;
}

namespace {

void systemMessageBox(const std::string& title, const std::string& text) {
    // Before SDL's video is up there is no current driver to ask, so the environment variable that
    // would choose it is read instead.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    const bool headless = (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) ||
                          (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
    if (!headless) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

Application::MessageBox messageBox = &systemMessageBox;
// Far enough in the past that the first alert is never inside the quiet time.
double lastBoxClosed = -1e300;

// A modal box runs its own loop: the quit that SDL's handler queues would wait until the box
// closes. While one is up a SIGTERM takes its default course and ends the process.
volatile std::sig_atomic_t boxShowing = 0;
void (*termBeforeBox)(int) = SIG_DFL;

// Between boxes the signal goes on to the handler that was there before, or is dropped if it was
// being ignored. With a box up, or with no earlier handler, the default action is restored and the
// signal raised again, which ends the process.
void onTerm(int signal) {
    if (!boxShowing && termBeforeBox != SIG_DFL) {
        if (termBeforeBox != SIG_IGN) termBeforeBox(signal);
        return;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void showBox(const std::string& title, const std::string& text) {
    // The handler in place now (SDL's, once it is initialised) still gets a SIGTERM between boxes.
    void (*current)(int) = std::signal(SIGTERM, onTerm);
    // From the second box on, the handler found is usually onTerm itself; storing it would make
    // onTerm call itself without end.
    if (current != onTerm && current != SIG_ERR) termBeforeBox = current;
    boxShowing = 1;
    messageBox(title, text);
    boxShowing = 0;
}

}  // namespace

void Application::setMessageBox(MessageBox box) {
    messageBox = box ? box : &systemMessageBox;
    // Forgets the last box too, so the next alert reaches the new function whatever was shown
    // before.
    lastBoxClosed = -1e300;
}

void Application::showFatalError(const std::string& text) {
    // Standard error is a terminal as the log is: a mod's text in it is shown escaped, on one line.
    rt::writeLogLine(stderr, "Error: " + text);
    // Not subject to the alerts' quiet time, and does not start one. The call returns once the box
    // closes; ending the program is left to the caller.
    showBox("Error", text);
}

void Application::alert(const std::string& title, const std::string& text) {
    rt::writeLogLine(stderr, title + ": " + text);
    // Counted from when the last alert's box closed, however long it was up: closed at 10000, an
    // alert at 14000 is only logged and one at 15000 gets a box. Logged alerts do not extend the
    // quiet time.
    if (Clock::now() - lastBoxClosed < kAlertQuietMs) {
        rt::writeLogLine(stderr, "(no box for this alert: another was just shown)");
        return;
    }
    showBox(title, text);
    lastBoxClosed = Clock::now();
}

} // namespace platform
