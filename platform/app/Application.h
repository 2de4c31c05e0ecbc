#pragma once
// The running program: its identity (meta), its window, and the event loop that turns system
// events into stage events and drives frames at the stage's frame rate.
//
// One frame: system events are dispatched; sound ends and file dialog answers are reported;
// "update" goes to the application's listeners;
// "enterFrame" is broadcast over the stage; "render" if the stage was invalidated; the stage
// is composited and presented; then the loop sleeps to the next frame time. Tests step frames
// with runFrames() on the manual clock (see Clock): no sleeping, deterministic times.

#include "platform/app/WindowAttributes.h"
#include "platform/events/EventDispatcher.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

union SDL_Event;

namespace platform {

class Window;
class Sprite;
class Stage;

// "update" once per frame (deltaTime in ms), and the cancelable "exiting" (exitCode).
class ApplicationEvent : public Event {
public:
    static constexpr const char* UPDATE = "update";
    ApplicationEvent(std::string type, bool cancelable, int delta, int code)
        : Event(std::move(type), false, cancelable), deltaTime(delta), exitCode(code) {}
    int deltaTime = 0;
    int exitCode = 0;
};

class Application : public EventDispatcher {
public:
    Application();
    ~Application() override;
    // The application created last and still alive, or null.
    static Application* current();

    // Text meta data ("build", "company", "file", "name", "packageName", "version"), in order.
    void setMeta(const std::string& key, const std::string& value);
    std::string meta(const std::string& key) const;
    const std::vector<std::pair<std::string, std::string>>& metaEntries() const { return meta_; }

    // Creates the window (only one; a second call returns the first).
    Window& createWindow(const WindowAttributes& attributes);
    Window* window() const { return window_.get(); }
    Stage* stage() const;
    // The display root: a sprite made with the window as the stage's first child.
    const std::shared_ptr<Sprite>& displayRoot() const { return root_; }

    // Runs frames until exit; returns the exit code.
    int exec();
    // One frame. Sleeps to the frame time when pace is true. False once the loop should stop.
    bool frame(bool pace = true);
    // n frames on the manual clock, each advancing it by one frame interval (tests).
    void runFrames(int n);
    // Raises "exiting" (cancelable); unless cancelled the loop stops with the code.
    // Returns false when a listener cancelled.
    bool exit(int code);
    bool running() const { return running_; }
    int exitCode() const { return exitCode_; }

    // Feeds one system event (also used by tests to inject input).
    void handleEvent(const SDL_Event& event);
    // False: frames skip compositing the stage into the window (tests that check state; a
    // capture still composites the frame it reads).
    void setDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }
    // Milliseconds between frames at the current frame rate.
    double frameInterval() const;

    // Shows a fatal error: message box "Error" (skipped without a display) and standard error.
    static void showFatalError(const std::string& text);
    // A window alert: standard error, and a message box with the title (skipped without a
    // display). A burst of alerts shows one box: within kAlertQuietMs of the last box closing the
    // text goes to standard error only. A SIGTERM while a box is up ends the process.
    static void alert(const std::string& title, const std::string& text);
    static constexpr double kAlertQuietMs = 5000;
    // What shows a box (title, text): the system's message box unless a test replaces it.
    using MessageBox = void (*)(const std::string& title, const std::string& text);
    static void setMessageBox(MessageBox box);

private:
    void pollEvents();
    void openController(int deviceIndex);

    std::vector<std::pair<std::string, std::string>> meta_;
    std::unique_ptr<Window> window_;
    std::shared_ptr<Sprite> root_;
    bool running_ = true;
    bool drawing_ = true;
    int exitCode_ = 0;
    double lastFrame_ = -1;
    double nextFrame_ = 0;
    std::vector<std::pair<int, void*>> controllers_;  // instance id, SDL_GameController*
    std::vector<std::pair<long long, int>> fingers_;   // system finger id -> touch point id
    int nextTouchId_ = 0;
};

} // namespace platform
