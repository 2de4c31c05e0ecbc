/*
 * Turns SDL key symbols into key codes, typed characters and key locations through three functions
 * that share no mutable state and can be called in any order. Contiguous SDL ranges are mapped by
 * offset, the other keys by a switch or the punctuation table. A symbol without a mapping gives 0
 * as key code and as character, and the standard location.
 */
#include "platform/events/KeyTranslation.h"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_keycode.h>

namespace platform::keys {

int keyCodeFromSDL(std::int32_t k) {
    // The offset works because both sides number the letters in sequence: SDLK_c is 2 past SDLK_a,
    // which gives 65 + 2 = 67.
    if (k >= SDLK_a && k <= SDLK_z) return Keyboard::A + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return Keyboard::NUMBER_0 + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return Keyboard::F1 + (k - SDLK_F1);
    // F13 to F15 need their own range because their SDL values do not follow directly after F12.
    if (k >= SDLK_F13 && k <= SDLK_F15) return Keyboard::F13 + (k - SDLK_F13);
    // SDL places keypad 0 after keypad 9, so this range starts at 1 and 0 has its own case below.
    // Keypad 5 gives 96 + 1 + 4 = 101.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return Keyboard::NUMPAD_0 + 1 + (k - SDLK_KP_1);
    switch (k) {
    case SDLK_BACKSPACE: return Keyboard::BACKSPACE;
    case SDLK_TAB: return Keyboard::TAB;
    // The main and keypad Enter keys share one code; only keyLocationFromSDL tells them apart.
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return Keyboard::ENTER;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return Keyboard::SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return Keyboard::CONTROL;
    case SDLK_LALT: case SDLK_RALT: return Keyboard::ALTERNATE;
    case SDLK_LGUI: case SDLK_RGUI: return Keyboard::COMMAND;
    case SDLK_PAUSE: return Keyboard::PAUSE;
    case SDLK_CAPSLOCK: return Keyboard::CAPS_LOCK;
    case SDLK_ESCAPE: return Keyboard::ESCAPE;
    case SDLK_SPACE: return Keyboard::SPACE;
    case SDLK_PAGEUP: return Keyboard::PAGE_UP;
    case SDLK_PAGEDOWN: return Keyboard::PAGE_DOWN;
    case SDLK_END: return Keyboard::END;
    case SDLK_HOME: return Keyboard::HOME;
    case SDLK_LEFT: return Keyboard::LEFT;
    case SDLK_UP: return Keyboard::UP;
    case SDLK_RIGHT: return Keyboard::RIGHT;
    case SDLK_DOWN: return Keyboard::DOWN;
    case SDLK_INSERT: return Keyboard::INSERT;
    case SDLK_DELETE: return Keyboard::DELETE;
    case SDLK_KP_0: return Keyboard::NUMPAD_0;
    case SDLK_KP_MULTIPLY: return Keyboard::NUMPAD_MULTIPLY;
    case SDLK_KP_PLUS: return Keyboard::NUMPAD_ADD;
    case SDLK_KP_MINUS: return Keyboard::NUMPAD_SUBTRACT;
    case SDLK_KP_PERIOD: case SDLK_KP_DECIMAL: return Keyboard::NUMPAD_DECIMAL;
    case SDLK_KP_DIVIDE: return Keyboard::NUMPAD_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return Keyboard::NUM_LOCK;
    case SDLK_SCROLLLOCK: return Keyboard::SCROLL_LOCK;
    case SDLK_SEMICOLON: return Keyboard::SEMICOLON;
    // SDL has a separate symbol for a key whose unshifted character is plus; it shares the code of
    // the equals key.
    case SDLK_EQUALS: case SDLK_PLUS: return Keyboard::EQUAL;
    case SDLK_COMMA: return Keyboard::COMMA;
    case SDLK_MINUS: return Keyboard::MINUS;
    case SDLK_PERIOD: return Keyboard::PERIOD;
    case SDLK_SLASH: return Keyboard::SLASH;
    case SDLK_BACKQUOTE: return Keyboard::BACKQUOTE;
    case SDLK_LEFTBRACKET: return Keyboard::LEFTBRACKET;
    case SDLK_BACKSLASH: return Keyboard::BACKSLASH;
    case SDLK_RIGHTBRACKET: return Keyboard::RIGHTBRACKET;
    case SDLK_QUOTE: return Keyboard::QUOTE;
    case SDLK_PRINTSCREEN: return Keyboard::PRINT_SCREEN;
    default: return 0;
    }
}

namespace {

// Unshifted and shifted characters of the US punctuation and digit keys.
struct ShiftPair { std::int32_t key; char plain; char shifted; };
// Letters are left out because Caps Lock affects them as well as Shift. Keypad keys are left out
// because Shift does not change their characters.
constexpr ShiftPair kShiftPairs[] = {
    {SDLK_0, '0', ')'}, {SDLK_1, '1', '!'}, {SDLK_2, '2', '@'}, {SDLK_3, '3', '#'},
    {SDLK_4, '4', '$'}, {SDLK_5, '5', '%'}, {SDLK_6, '6', '^'}, {SDLK_7, '7', '&'},
    {SDLK_8, '8', '*'}, {SDLK_9, '9', '('}, {SDLK_SEMICOLON, ';', ':'}, {SDLK_EQUALS, '=', '+'},
    {SDLK_COMMA, ',', '<'}, {SDLK_MINUS, '-', '_'}, {SDLK_PERIOD, '.', '>'}, {SDLK_SLASH, '/', '?'},
    {SDLK_BACKQUOTE, '`', '~'}, {SDLK_LEFTBRACKET, '[', '{'}, {SDLK_BACKSLASH, '\\', '|'},
    {SDLK_RIGHTBRACKET, ']', '}'}, {SDLK_QUOTE, '\'', '"'},
};

} // namespace

int charCodeFromSDL(std::int32_t k, std::uint16_t mod) {
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool caps = (mod & KMOD_CAPS) != 0;
    if (k >= SDLK_a && k <= SDLK_z) {
        // Shift and Caps Lock cancel each other out: with both active, SDLK_c gives 'a' + 2, a
        // lower-case c.
        const bool upper = shift != caps;
        return (upper ? 'A' : 'a') + (k - SDLK_a);
    }
    // Caps Lock plays no part for these keys: with it on, the 1 key still types '1' and needs
    // Shift for '!'.
    for (const auto& p : kShiftPairs)
        if (p.key == k) return shift ? p.shifted : p.plain;
    // From here on the modifiers are not consulted, so keypad digits come out whatever the state
    // of Shift or Num Lock.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return '1' + (k - SDLK_KP_1);
    switch (k) {
    case SDLK_SPACE: return ' ';
    // This and the next four cases return ASCII control codes, so a non-zero result is not
    // necessarily printable.
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return 13;
    case SDLK_TAB: return 9;
    case SDLK_BACKSPACE: return 8;
    case SDLK_ESCAPE: return 27;
    case SDLK_DELETE: return 127;
    case SDLK_KP_0: return '0';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PERIOD: case SDLK_KP_DECIMAL: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_PLUS: return '+';
    default: return 0;
    }
}

KeyLocation keyLocationFromSDL(std::int32_t k) {
    switch (k) {
    case SDLK_LSHIFT: case SDLK_LCTRL: case SDLK_LALT: case SDLK_LGUI: return KeyLocation::LEFT;
    case SDLK_RSHIFT: case SDLK_RCTRL: case SDLK_RALT: case SDLK_RGUI: return KeyLocation::RIGHT;
    default: break;
    }
    // SDL numbers the keypad from divide to period in one run that includes Enter and the digits.
    // KP_DECIMAL and Num Lock lie outside that run and have to be named.
    if ((k >= SDLK_KP_DIVIDE && k <= SDLK_KP_PERIOD) || k == SDLK_KP_DECIMAL || k == SDLK_NUMLOCKCLEAR)
        return KeyLocation::NUM_PAD;
    return KeyLocation::STANDARD;
}

} // namespace platform::keys
