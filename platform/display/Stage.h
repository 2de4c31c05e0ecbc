#pragma once
// The root of the display list of one window: its size, frame rate, focus, display state, and
// the place where platform input becomes display-list events.

#include "platform/display/DisplayObjectContainer.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"

namespace platform {

class Window;

enum class StageDisplayState { NORMAL = 0, FULL_SCREEN = 1, FULL_SCREEN_INTERACTIVE = 2 };
enum class StageQuality { LOW = 0, MEDIUM = 1, HIGH = 2, BEST = 3 };

class Stage : public DisplayObjectContainer {
public:
    Stage(int width, int height, Window* window = nullptr);
    ~Stage() override;

    int stageWidth() const { return width_; }
    int stageHeight() const { return height_; }
    double frameRate() const { return frameRate_; }
    // Clamped to 0.01 .. 1000 frames per second.
    void setFrameRate(double fps);
    StageQuality quality() const { return quality_; }
    void setQuality(StageQuality q) { quality_ = q; }
    // Background colour 0xRRGGBB.
    uint32_t color() const { return color_; }
    void setColor(uint32_t rgb) { color_ = rgb & 0xFFFFFF; }
    // Null once the focused object is gone.
    InteractiveObject* focus() const { return focusAlive_.expired() && !focusUntracked_ ? nullptr : focus_; }
    void setFocus(InteractiveObject* obj);
    StageDisplayState displayState() const { return displayState_; }
    void setDisplayState(StageDisplayState s);
    const std::string& scaleMode() const { return scaleMode_; }
    void setScaleMode(std::string m) { scaleMode_ = std::move(m); }
    const std::string& align() const { return align_; }
    void setAlign(std::string a) { align_ = std::move(a); }
    Window* window() const { return window_; }
    // Called by a closing window; the stage then runs without one.
    void detachWindow() { window_ = nullptr; }
    // Asks for a "render" event before the next frame is drawn.
    void invalidate() { invalidated_ = true; }

    // Pointer position in stage pixels (the last known one; may lie outside the window).
    double pointerX() const { return pointerX_; }
    double pointerY() const { return pointerY_; }

    // --- driven by the application
    // The window changed size: stores it and dispatches "resize".
    void resize(int width, int height);
    // Frame events, broadcast to every object on the stage that listens.
    void broadcastEnterFrame();
    void broadcastExitFrame();
    void dispatchRenderIfInvalidated();
    void broadcastActivation(bool active);
    // Input: keyboard events go to the focused object (or the stage) and bubble up. timeStamp is
    // the Clock time of the press; none means now.
    void dispatchKey(bool down, int keyCode, int charCode, KeyLocation location, bool ctrl, bool alt,
                     bool shift, bool repeat, double timeStamp = -1);
    // Buttons: 0 left, 1 middle, 2 right.
    void dispatchMouseButton(bool down, int button, double x, double y, int clicks);
    // A move or a press that changes the topmost object under the pointer first sends "mouseOut"
    // to the object left and "mouseOver" to the one entered (both bubble), with "rollOut" and
    // "rollOver" (not bubbling) to each object of the two chains that the pointer left or entered.
    void dispatchMouseMove(double x, double y, bool buttonDown);
    void dispatchMouseWheel(double x, double y, int delta);
    // The pointer left the window: the object under it gets "mouseOut" first.
    void dispatchMouseLeave();
    void dispatchTouch(const char* type, int id, double x, double y, bool primary, double pressure);
    void dispatchTextInput(const std::string& utf8);

private:
    void broadcast(DisplayObject& obj, Event& e);
    void fillMouse(MouseEvent& e, DisplayObject* target, double x, double y) const;
    DisplayObject* pointerTarget(double x, double y);
    // Sends the over/out and roll events when the object under the pointer is no longer `target`
    // (null: the pointer is outside the window).
    void pointerOver(DisplayObject* target, double x, double y);

    int width_, height_;
    Window* window_;
    double frameRate_ = 60;
    StageQuality quality_ = StageQuality::HIGH;
    uint32_t color_ = 0;
    InteractiveObject* focus_ = nullptr;
    std::weak_ptr<DisplayObject> focusAlive_;
    bool focusUntracked_ = false;  // focus on an object not held by a shared_ptr
    StageDisplayState displayState_ = StageDisplayState::NORMAL;
    std::string scaleMode_ = "showAll";
    std::string align_;
    bool invalidated_ = false;
    double pointerX_ = 0, pointerY_ = 0;
    bool buttonDown_[3] = {false, false, false};
    // The object under the pointer as last seen; the stage itself is not held by a shared_ptr
    // everywhere, so it has its own flag.
    std::weak_ptr<DisplayObject> over_;
    bool overStage_ = false;
    bool inWindow_ = false;
    Event enterFrame_, exitFrame_, render_;
};

using StagePtr = std::shared_ptr<Stage>;

} // namespace platform
