#pragma once
// The program's one mouse (PxG.mouse): follows the pointer each update step in game, camera and
// world coordinates, keeps three buttons and the wheel, and shows either the system cursor or
// a bitmap drawn at the pointer.

#include "engine/input/IPxInputManager.h"
#include "engine/input/PxPointer.h"
#include "engine/input/mouse/PxMouseButton.h"
#include "engine/system/replay/MouseRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Bitmap;
class BitmapData;
class Event;
class EventDispatcher;
class Sprite;
}

class PxMouse : public PxPointer, public IPxInputManager {
    RT_CLASS(PxMouse)

public:
    // Shows (true) or hides the operating system's cursor; installed by the application layer.
    static std::function<void(bool)> systemCursor;
    // The last request made of the system cursor.
    static bool systemCursorShown;
    // The default arrow: 24 x 32 with alpha, its tip the top-left pixel.
    static std::shared_ptr<platform::BitmapData> defaultCursor();

    // With no stage given, listens on the running application's stage (when there is one).
    explicit PxMouse(std::shared_ptr<platform::Sprite> cursorContainer);
    PxMouse(std::shared_ptr<platform::Sprite> cursorContainer, const std::shared_ptr<platform::EventDispatcher>& stage);
    ~PxMouse() override;

    // A null graphic loads the default arrow; an asset key that does not exist an empty bitmap.
    void load(std::shared_ptr<platform::BitmapData> graphic = nullptr, double scale = 1, int32_t xOffset = 0,
              int32_t yOffset = 0);
    void load(const std::string& assetKey, double scale = 1, int32_t xOffset = 0, int32_t yOffset = 0);
    void unload();
    bool set_visible(bool value);
    bool set_useSystemCursor(bool value);
    bool get_visible() const { return visible; }
    bool get_useSystemCursor() const { return useSystemCursor; }

    void update() override;
    void reset() override;
    void onFocus() override;
    void onFocusLost() override;
    void destroy() override;
    // Re-applies the visibility once the game has started.
    void onGameStart();

    bool get_justMoved() const { return x != _prevX || y != _prevY; }
    bool get_pressed() const { return _leftButton && _leftButton->get_pressed(); }
    bool get_pressedRight() const { return _rightButton && _rightButton->get_pressed(); }
    bool get_pressedMiddle() const { return _middleButton && _middleButton->get_pressed(); }
    bool get_justPressed() const { return _leftButton && _leftButton->get_justPressed(); }
    bool get_justPressedRight() const { return _rightButton && _rightButton->get_justPressed(); }
    bool get_justPressedMiddle() const { return _middleButton && _middleButton->get_justPressed(); }
    bool get_justReleased() const { return _leftButton && _leftButton->get_justReleased(); }
    bool get_justReleasedRight() const { return _rightButton && _rightButton->get_justReleased(); }
    bool get_justReleasedMiddle() const { return _middleButton && _middleButton->get_justReleased(); }
    int32_t get_justPressedTimeInTicks() const { return _leftButton ? _leftButton->justPressedTimeInTicks : -1; }
    int32_t get_justPressedTimeInTicksRight() const { return _rightButton ? _rightButton->justPressedTimeInTicks : -1; }
    int32_t get_justPressedTimeInTicksMiddle() const {
        return _middleButton ? _middleButton->justPressedTimeInTicks : -1;
    }

    // Replay: the position, left button and wheel when any of them changed since the last
    // record; none otherwise.
    MouseRecordPtr record();
    // Applies a recorded frame; a release of a held left button reaches the stage listeners
    // as a "mouseUp" event first.
    void playback(const MouseRecord& record);

    void onMouseWheel(platform::Event& event);
    void onMouseLeave(platform::Event& event);

    bool enabled = true;
    int32_t wheel = 0;
    std::shared_ptr<platform::Sprite> cursorContainer;
    bool visible = true;
    bool useSystemCursor = false;
    PxMouseButtonPtr _leftButton;
    PxMouseButtonPtr _middleButton;
    PxMouseButtonPtr _rightButton;
    std::shared_ptr<platform::Bitmap> _cursor;
    bool _wheelUsed = false;
    bool _visibleWhenFocusLost = true;
    int32_t _prevX = 0;
    int32_t _prevY = 0;
    int32_t _lastX = 0;
    int32_t _lastY = 0;
    int32_t _lastWheel = 0;
    int32_t _lastLeftButtonState = 0;

    // The stage whose pointer events this mouse listens to; a mouse that replaces it listens there.
    std::shared_ptr<platform::EventDispatcher> listenedStage() const { return _stage.lock(); }

private:
    void showCursor();
    void hideCursor();
    void showSystemCursor();
    void hideSystemCursor();
    static void setSystemCursor(bool shown);
    void setCursor(std::shared_ptr<platform::Bitmap> cursor, double scale, int32_t xOffset, int32_t yOffset);
    void listen(bool add);

    std::weak_ptr<platform::EventDispatcher> _stage;
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};

using PxMousePtr = std::shared_ptr<PxMouse>;
