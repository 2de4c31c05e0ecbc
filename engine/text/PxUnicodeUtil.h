#pragma once
// String helpers that count Unicode characters (code points), not bytes; the text markup counts
// positions with them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class PxUnicodeUtil {
public:
    PxUnicodeUtil() = delete;

    static int32_t uLength(std::string_view s);
    // Two missing strings are equal; a missing one equals no string.
    static bool uEquals(const std::optional<std::string>& a, const std::optional<std::string>& b);
    // At most len characters from pos; a negative pos or len counts from the end.
    static std::string uSub(std::string_view s, int32_t pos, int32_t len);
    // Nothing when index is outside the string.
    static std::optional<int32_t> uCharCodeAt(std::string_view s, int32_t index);
};

// A string built one character at a time.
class UnicodeBuffer {
public:
    explicit UnicodeBuffer(std::optional<std::string> s = std::nullopt) : s_(s.value_or(std::string())) {}
    UnicodeBuffer& addChar(int32_t codePoint);
    const std::string& toString() const { return s_; }

private:
    std::string s_;
};
