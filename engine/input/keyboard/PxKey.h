#pragma once
// The key vocabulary: every key code the engine tracks (the platform's key codes), by name, and
// the conversion between names and codes.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The tracked keys as PXK(NAME, code), in the order the name-to-code map is filled (after ANY).
#define PX_KEY_LIST(PXK) \
    PXK(A, 65) \
    PXK(B, 66) \
    PXK(C, 67) \
    PXK(D, 68) \
    PXK(E, 69) \
    PXK(F, 70) \
    PXK(G, 71) \
    PXK(H, 72) \
    PXK(I, 73) \
    PXK(J, 74) \
    PXK(K, 75) \
    PXK(L, 76) \
    PXK(M, 77) \
    PXK(N, 78) \
    PXK(O, 79) \
    PXK(P, 80) \
    PXK(Q, 81) \
    PXK(R, 82) \
    PXK(S, 83) \
    PXK(T, 84) \
    PXK(U, 85) \
    PXK(V, 86) \
    PXK(W, 87) \
    PXK(X, 88) \
    PXK(Y, 89) \
    PXK(Z, 90) \
    PXK(ZERO, 48) \
    PXK(ONE, 49) \
    PXK(TWO, 50) \
    PXK(THREE, 51) \
    PXK(FOUR, 52) \
    PXK(FIVE, 53) \
    PXK(SIX, 54) \
    PXK(SEVEN, 55) \
    PXK(EIGHT, 56) \
    PXK(NINE, 57) \
    PXK(PAGEUP, 33) \
    PXK(PAGEDOWN, 34) \
    PXK(HOME, 36) \
    PXK(END, 35) \
    PXK(INSERT, 45) \
    PXK(ESCAPE, 27) \
    PXK(MINUS, 189) \
    PXK(PLUS, 187) \
    PXK(DELETE, 46) \
    PXK(BACKSPACE, 8) \
    PXK(LBRACKET, 219) \
    PXK(RBRACKET, 221) \
    PXK(BACKSLASH, 220) \
    PXK(CAPSLOCK, 20) \
    PXK(SEMICOLON, 186) \
    PXK(QUOTE, 222) \
    PXK(ENTER, 13) \
    PXK(SHIFT, 16) \
    PXK(COMMA, 188) \
    PXK(PERIOD, 190) \
    PXK(SLASH, 191) \
    PXK(GRAVEACCENT, 192) \
    PXK(CONTROL, 17) \
    PXK(ALT, 18) \
    PXK(SPACE, 32) \
    PXK(UP, 38) \
    PXK(DOWN, 40) \
    PXK(LEFT, 37) \
    PXK(RIGHT, 39) \
    PXK(TAB, 9) \
    PXK(PRINTSCREEN, 301) \
    PXK(F1, 112) \
    PXK(F2, 113) \
    PXK(F3, 114) \
    PXK(F4, 115) \
    PXK(F5, 116) \
    PXK(F6, 117) \
    PXK(F7, 118) \
    PXK(F8, 119) \
    PXK(F9, 120) \
    PXK(F10, 121) \
    PXK(F11, 122) \
    PXK(F12, 123) \
    PXK(NUMPADZERO, 96) \
    PXK(NUMPADONE, 97) \
    PXK(NUMPADTWO, 98) \
    PXK(NUMPADTHREE, 99) \
    PXK(NUMPADFOUR, 100) \
    PXK(NUMPADFIVE, 101) \
    PXK(NUMPADSIX, 102) \
    PXK(NUMPADSEVEN, 103) \
    PXK(NUMPADEIGHT, 104) \
    PXK(NUMPADNINE, 105) \
    PXK(NUMPADMINUS, 109) \
    PXK(NUMPADPLUS, 107) \
    PXK(NUMPADPERIOD, 110) \
    PXK(NUMPADMULTIPLY, 106)

class PxKey : public rt::Object {
    RT_CLASS(PxKey)

public:
    PxKey() = delete;

    static constexpr int32_t ANY = -2;
    static constexpr int32_t NONE = -1;
#define PX_KEY_CONSTANT(name, code) static constexpr int32_t name = code;
    PX_KEY_LIST(PX_KEY_CONSTANT)
#undef PX_KEY_CONSTANT

    // The highest tracked code; every tracked code lies in 0 .. MAX_CODE.
    static constexpr int32_t MAX_CODE = 301;

    // The name in upper case looked up; NONE when there is no such name.
    static int32_t fromString(std::string_view name);
    // The code's name; none for NONE and every untracked code.
    static std::optional<std::string> toString(int32_t code);

    // ANY first, then the 93 keys, in fill order.
    static const std::vector<std::pair<std::string, int32_t>>& nameToCode();
};
