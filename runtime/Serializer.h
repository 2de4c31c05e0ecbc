// The save-file text form of a value tree: one line, each value a tag letter
// followed by its content (see Serializer.cpp for the tags).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/Dynamic.h"

namespace rt {

// Containers deeper than this are refused by both directions, so whatever is
// written can be read back, and a cycle ends in an error instead of a crash.
inline constexpr int kSerialMaxDepth = 512;

// Writes null, Bool, Int, Float, String, arrays, records, the library maps,
// List, Date, Bytes, class instances (their stored fields), enum values,
// classes and enum types. A function raises "Cannot serialize function";
// any other value that has no form raises "Cannot serialize " + its text.
class Serializer {
public:
    void serialize(const Dynamic& value);
    const std::string& toString() const noexcept { return out_; }
    static std::string run(const Dynamic& value);

private:
    void value(const Dynamic& v, int depth);
    void string(const std::string& s);
    void number(double d);
    void object(const Dynamic& v, int depth);
    void enter(int depth) const;

    std::string out_;
    std::unordered_map<std::string, int> strings_;
};

// Reads text from Serializer back, accepting only what save data holds: null,
// Bool, Int, Float, String, arrays, records, string- and int-keyed maps,
// dates and byte buffers. Class instances, custom forms, enum values,
// classes, enum types, lists and object-keyed maps are refused. Every length,
// count and back-reference is checked. Any fault raises one rt::Error naming
// the position. Text after the first complete value is ignored.
class Unserializer {
public:
    explicit Unserializer(std::string_view text) : text_(text) {}
    Dynamic unserialize();
    static Dynamic run(std::string_view text);

private:
    Dynamic value(int depth);
    [[noreturn]] void fail(const std::string& why) const;
    char next();
    bool peek(char c) const;
    int32_t readInt();
    size_t readLength();
    double readNumber();
    std::string readKey(int depth);

    std::string_view text_;
    size_t pos_ = 0;
    std::vector<std::string> strings_;
    size_t nullCells_ = 0;  // cells created by "u" runs, capped against tiny inputs making huge arrays
};

}  // namespace rt
