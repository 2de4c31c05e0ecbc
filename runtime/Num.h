// Number semantics of the dynamic language: 32-bit wrapping integers, checked
// integer division, float-to-int conversion without undefined behaviour, and
// the default number <-> text conversions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Error.h"

namespace rt {

// Raised by checked integer arithmetic ("Mod by 0 Error.").
class NumError : public Error {
public:
    using Error::Error;
};

// Truncates toward zero; beyond 32 bits keeps the low 32 bits of the 64-bit
// truncation (3e9 -> -1294967296); +-inf -> 0; NaN -> INT32_MIN.
int32_t toInt(double v) noexcept;

// Wrapping 32-bit arithmetic.
int32_t addInt(int32_t a, int32_t b) noexcept;
int32_t subInt(int32_t a, int32_t b) noexcept;
int32_t mulInt(int32_t a, int32_t b) noexcept;
int32_t negInt(int32_t a) noexcept;
int32_t absInt(int32_t a) noexcept;  // absInt(INT32_MIN) == INT32_MIN

// Truncating division; INT32_MIN / -1 wraps. A zero divisor gives what the
// float quotient converts to: 0 for +-inf, INT32_MIN for 0/0.
int32_t divInt(int32_t a, int32_t b) noexcept;
// Remainder with the sign of the dividend; throws NumError("Mod by 0 Error.") for b == 0.
int32_t modInt(int32_t a, int32_t b);
// Float remainder with the sign of the dividend (fmod).
double modFloat(double a, double b) noexcept;

// A whole number from -1 to 255 held as a float is treated as an integer by
// the save format and the script bridge.
std::optional<int32_t> smallWholeInt(double v) noexcept;
// True when v is a finite whole number inside the int32 range.
bool isInt32(double v) noexcept;

// Text forms: decimal for ints; "%.15g" for floats (plain for exponents -4..14,
// else 1e-07 / 1.5e+21), "NaN", "Infinity", "-Infinity"; "true"/"false".
std::string intToText(int32_t v);
std::string floatToText(double v);
std::string boolToText(bool v);
// Appends without a temporary (for hot key-building paths).
void appendInt(std::string& out, int32_t v);
void appendFloat(std::string& out, double v);

// Leading blanks (codes 9-13, 32), an optional sign, then "0x"/"0X" hex digits
// or decimal digits up to the first other character. Nothing readable ->
// nullopt. Digits beyond 32 bits keep the low 32 bits ("0xFFFFFFFF" -> -1).
std::optional<int32_t> parseInt(std::string_view s) noexcept;
// Like parseInt but saturates at the int32 limits and gives 0 when unreadable
// (strtol style, for comma-separated integer lists).
int32_t parseIntClamped(std::string_view s) noexcept;
// Leading blanks, then the longest decimal float prefix
// ([+-] digits [. digits] [e [+-] digits]); NaN when there is none.
// Never reads "inf", "nan", hex floats or locale separators.
double parseFloat(std::string_view s) noexcept;
// "0x"/"0X"/"#" followed by hex digits only (1-8 of them), read as unsigned 32.
std::optional<uint32_t> parseHex(std::string_view s) noexcept;

}  // namespace rt
