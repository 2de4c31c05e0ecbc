#pragma once
// Key presses with the platform's key codes (browser-style numbering) and the typed character.

#include "platform/events/Event.h"

namespace platform {

// The platform key codes. Bindings are saved as these numbers: never renumber.
struct Keyboard {
    static constexpr int BACKSPACE = 8, TAB = 9, ENTER = 13, COMMAND = 15, SHIFT = 16, CONTROL = 17,
                         ALTERNATE = 18, PAUSE = 19, CAPS_LOCK = 20, ESCAPE = 27, SPACE = 32,
                         PAGE_UP = 33, PAGE_DOWN = 34, END = 35, HOME = 36, LEFT = 37, UP = 38,
                         RIGHT = 39, DOWN = 40, INSERT = 45, DELETE = 46, NUMBER_0 = 48, A = 65,
                         Z = 90, NUMPAD_0 = 96, NUMPAD_MULTIPLY = 106, NUMPAD_ADD = 107,
                         NUMPAD_ENTER = 108, NUMPAD_SUBTRACT = 109, NUMPAD_DECIMAL = 110,
                         NUMPAD_DIVIDE = 111, F1 = 112, F12 = 123, F13 = 124, F14 = 125, F15 = 126,
                         NUM_LOCK = 144, SCROLL_LOCK = 145, SEMICOLON = 186, EQUAL = 187,
                         COMMA = 188, MINUS = 189, PERIOD = 190, SLASH = 191, BACKQUOTE = 192,
                         LEFTBRACKET = 219, BACKSLASH = 220, RIGHTBRACKET = 221, QUOTE = 222,
                         PRINT_SCREEN = 301;
};

enum class KeyLocation { STANDARD = 0, LEFT = 1, RIGHT = 2, NUM_PAD = 3 };

class KeyboardEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    KeyboardEvent(std::string type, bool bubbles = true, bool cancelable = false, int charCodeValue = 0,
                  int keyCodeValue = 0, KeyLocation location = KeyLocation::STANDARD, bool ctrl = false,
                  bool alt = false, bool shift = false)
        : Event(std::move(type), bubbles, cancelable), charCode(charCodeValue), keyCode(keyCodeValue),
          keyLocation(location), ctrlKey(ctrl), altKey(alt), shiftKey(shift) {}

    int charCode = 0;  // Unicode code point typed by the key, 0 when it types nothing
    int keyCode = 0;
    KeyLocation keyLocation = KeyLocation::STANDARD;
    bool ctrlKey = false;
    bool altKey = false;
    bool shiftKey = false;
    bool repeat = false;  // an auto-repeat key-down while the key is held
    // Clock time (ms) at which the key changed; it may be earlier than the dispatch, which waits
    // for the next frame's event poll. Negative when unknown.
    double timeStamp = -1;

    std::shared_ptr<Event> clone() const override;
};

} // namespace platform
