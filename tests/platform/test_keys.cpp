// Translation of keyboard symbols into key codes and typed character codes.
#include "platform/events/KeyTranslation.h"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

using namespace platform;

// Letters give their uppercase ASCII value although SDL's symbol is the lowercase one: SDLK_a is
// 97 and must give 65. Twin keys share a code, so both Shift keys give 16 and keypad Enter gives
// 13 like Return. Keypad digits keep codes of their own, SDLK_KP_0 giving 96 where SDLK_0 gives
// 48.
TEST(KeyTranslationTest, KeyCodes) {
    struct Case { SDL_Keycode sym; int code; };
    const Case cases[] = {
        {SDLK_a, 65}, {SDLK_e, 69}, {SDLK_p, 80}, {SDLK_z, 90}, {SDLK_0, 48}, {SDLK_9, 57},
        {SDLK_F1, 112}, {SDLK_F11, 122}, {SDLK_F12, 123}, {SDLK_LEFT, 37}, {SDLK_UP, 38},
        {SDLK_RIGHT, 39}, {SDLK_DOWN, 40}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9}, {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13}, {SDLK_LSHIFT, 16}, {SDLK_RSHIFT, 16}, {SDLK_LCTRL, 17}, {SDLK_RALT, 18},
        {SDLK_CAPSLOCK, 20}, {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32}, {SDLK_PAGEUP, 33}, {SDLK_PAGEDOWN, 34},
        {SDLK_END, 35}, {SDLK_HOME, 36}, {SDLK_INSERT, 45}, {SDLK_DELETE, 46}, {SDLK_KP_0, 96},
        {SDLK_KP_9, 105}, {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107}, {SDLK_KP_MINUS, 109},
        {SDLK_KP_PERIOD, 110}, {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187}, {SDLK_COMMA, 188},
        {SDLK_MINUS, 189}, {SDLK_PERIOD, 190}, {SDLK_SLASH, 191}, {SDLK_BACKQUOTE, 192},
        {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
        {SDLK_PRINTSCREEN, 301}, {SDLK_AC_BACK, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(keys::keyCodeFromSDL(c.sym), c.code) << SDL_GetKeyName(c.sym);
}

// Shift and Caps Lock cancel out for letters, so SDLK_a with both gives 'a'. Ctrl and Alt leave
// the character alone: Ctrl+V must give 'v' and not a control code. Keys that type nothing give 0,
// yet Tab, Return, Backspace, Escape and Delete give 9, 13, 8, 27 and 127.
TEST(KeyTranslationTest, CharCodesWithAndWithoutShift) {
    struct Case { SDL_Keycode sym; Uint16 mod; int ch; };
    const Case cases[] = {
        {SDLK_a, KMOD_NONE, 'a'}, {SDLK_a, KMOD_LSHIFT, 'A'}, {SDLK_a, KMOD_CAPS, 'A'},
        {SDLK_a, KMOD_CAPS | KMOD_RSHIFT, 'a'}, {SDLK_v, KMOD_LCTRL, 'v'}, {SDLK_e, KMOD_LALT, 'e'},
        {SDLK_1, KMOD_NONE, '1'}, {SDLK_1, KMOD_LSHIFT, '!'}, {SDLK_0, KMOD_LSHIFT, ')'},
        {SDLK_PERIOD, KMOD_NONE, '.'}, {SDLK_PERIOD, KMOD_LSHIFT, '>'}, {SDLK_SLASH, KMOD_LSHIFT, '?'},
        {SDLK_LEFTBRACKET, KMOD_LSHIFT, '{'}, {SDLK_RIGHTBRACKET, KMOD_LSHIFT, '}'},
        {SDLK_QUOTE, KMOD_NONE, '\''}, {SDLK_QUOTE, KMOD_LSHIFT, '"'}, {SDLK_BACKQUOTE, KMOD_LSHIFT, '~'},
        {SDLK_SPACE, KMOD_NONE, 32}, {SDLK_TAB, KMOD_NONE, 9}, {SDLK_RETURN, KMOD_NONE, 13},
        {SDLK_BACKSPACE, KMOD_NONE, 8}, {SDLK_ESCAPE, KMOD_NONE, 27}, {SDLK_DELETE, KMOD_NONE, 127},
        {SDLK_KP_5, KMOD_NONE, '5'}, {SDLK_KP_PLUS, KMOD_NONE, '+'},
        {SDLK_UP, KMOD_NONE, 0}, {SDLK_F1, KMOD_NONE, 0}, {SDLK_INSERT, KMOD_NONE, 0},
        {SDLK_LSHIFT, KMOD_LSHIFT, 0}, {SDLK_HOME, KMOD_NONE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keys::charCodeFromSDL(c.sym, c.mod), c.ch) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
}

// Key events are read through a correction table keyed "charCode_keyCode"; a letter reaching
// it with char code 0 would be re-read as another key (A as END, P..Z as F1..F11, E dropped).
TEST(KeyTranslationTest, NoKeyMeetsTheCorrectionTable) {
    // An entry matches only when both halves do. Keypad plus yields "43_107", which may stand
    // beside "43_75" because the key code differs.
    const std::string hazards[] = {"0_64", "0_65", "0_67", "0_69", "0_73", "0_266", "123_222", "125_187",
                                   "126_233", "0_80", "0_81", "0_82", "0_83", "0_84", "0_85", "0_86", "0_87",
                                   "0_88", "0_89", "0_90", "48_224", "49_38", "50_233", "51_34", "52_222",
                                   "53_40", "54_189", "55_232", "56_95", "57_231", "43_75", "45_77", "47_79",
                                   "46_78", "42_74", "48_64", "49_65", "50_66", "51_67", "52_68", "53_69",
                                   "54_70", "55_71", "56_72", "57_73"};
    // Modifiers can change only the first half of the key, since keyCodeFromSDL takes none. Ctrl
    // and Alt belong here because a char code of 0 under them would turn Ctrl+A into "0_65".
    const Uint16 mods[] = {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT, KMOD_CAPS, KMOD_LCTRL | KMOD_LSHIFT};
    std::vector<SDL_Keycode> syms;
    // SDL gives letters and digits their ASCII values, so both ranges are contiguous and can be
    // looped over.
    for (SDL_Keycode k = SDLK_a; k <= SDLK_z; ++k) syms.push_back(k);
    for (SDL_Keycode k = SDLK_0; k <= SDLK_9; ++k) syms.push_back(k);
    // These symbols do not form a range, so they are named one by one. Some really have char code
    // 0, such as Up with "0_38" and Insert with "0_45"; they pass because those pairs are not in
    // the list.
    for (SDL_Keycode k : {SDLK_INSERT, SDLK_DELETE, SDLK_QUOTE, SDLK_EQUALS, SDLK_LEFTBRACKET, SDLK_RIGHTBRACKET,
                          SDLK_BACKQUOTE, SDLK_UP, SDLK_DOWN, SDLK_MINUS, SDLK_SLASH, SDLK_KP_PLUS, SDLK_KP_MINUS,
                          SDLK_KP_DIVIDE, SDLK_KP_PERIOD, SDLK_KP_MULTIPLY, SDLK_KP_0, SDLK_KP_9, SDLK_F12})
        syms.push_back(k);
    for (SDL_Keycode k : syms)
        for (Uint16 m : mods) {
            // The order must stay char code first, then key code, as in the list; swapped halves
            // would let a real clash pass unseen.
            const std::string key = std::to_string(keys::charCodeFromSDL(k, m)) + "_" +
                                    std::to_string(keys::keyCodeFromSDL(k));
            for (const auto& h : hazards) EXPECT_NE(key, h) << SDL_GetKeyName(k) << " mod " << m;
        }
}

// The location tells apart keys that share a key code: Return and keypad Enter both give 13, but
// only the second is on NUM_PAD.
TEST(KeyTranslationTest, Locations) {
    struct Case { SDL_Keycode sym; KeyLocation loc; };
    const Case cases[] = {{SDLK_LSHIFT, KeyLocation::LEFT}, {SDLK_RCTRL, KeyLocation::RIGHT},
                          {SDLK_KP_3, KeyLocation::NUM_PAD}, {SDLK_KP_ENTER, KeyLocation::NUM_PAD},
                          {SDLK_RETURN, KeyLocation::STANDARD}, {SDLK_a, KeyLocation::STANDARD}};
    for (const auto& c : cases) EXPECT_EQ(keys::keyLocationFromSDL(c.sym), c.loc) << SDL_GetKeyName(c.sym);
}
