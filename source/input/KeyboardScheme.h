#pragma once
// Where a player's action set takes its keys from: the saved bindings (Solo), one of two fixed
// key tables (Duo, by its flag), or no keys at all (None, Custom).

#include "runtime/Convert.h"
#include "source/input/EnumValueConvert.h"
#include "runtime/Dynamic.h"

#include <optional>

class KeyboardScheme {
public:
    enum Kind { SOLO = 0, DUO = 1, NONE = 2, CUSTOM = 3 };

    static KeyboardScheme Solo() { return KeyboardScheme(SOLO); }
    static KeyboardScheme Duo(bool first) { return KeyboardScheme(DUO, first); }
    static KeyboardScheme None() { return KeyboardScheme(NONE); }
    static KeyboardScheme Custom() { return KeyboardScheme(CUSTOM); }

    KeyboardScheme() = default;
    bool operator==(const KeyboardScheme& o) const { return kind == o.kind && (kind != DUO || first == o.first); }

    rt::EnumValue toValue() const;
    // None for a value of another enum.
    static std::optional<KeyboardScheme> fromValue(const rt::Dynamic& value);

    Kind kind = NONE;
    bool first = false;  // Duo's flag

private:
    explicit KeyboardScheme(Kind k, bool f = false) : kind(k), first(f) {}
};

template <>
struct rt::Convert<KeyboardScheme> : EnumValueConvert<KeyboardScheme> {
    static std::string name() { return "KeyboardScheme"; }
};
