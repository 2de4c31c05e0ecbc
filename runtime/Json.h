// JSON text <-> rt::Dynamic. Objects become records with their key order kept;
// integers that fit 32 bits become Int, every other number Float.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/Dynamic.h"

namespace rt::json {

// Containers nested deeper than this are refused, so hostile input cannot
// exhaust the stack of the reader, the writer or the value's destructor.
inline constexpr int kMaxDepth = 512;

// Throws rt::Error with the line and column of the first fault. A text with a NUL byte is
// refused (the parser would end the text there), and so is one in UTF-16 or UTF-32.
Dynamic parse(std::string_view text);

// "line L, column C" of the byte at `offset` (the text's size: just past its end).
std::string position(std::string_view text, std::size_t offset);

// Called for each value before it is written: (key, value) -> value to write.
// The key is the field name, the array index (Int), or "" for the top value.
using Replacer = std::function<Dynamic(const Dynamic& key, const Dynamic& value)>;

// Compact when indent is empty; otherwise one member per line, each level
// indented by `indent`, "key": value, "[]"/"{}" for empty containers and no
// final line break. NaN and infinities are written as null, functions as
// null (and skipped as object fields), enum values as their index, class
// instances as objects of their fields. Throws rt::Error past kMaxDepth
// (which is also how a cycle ends).
std::string stringify(const Dynamic& value, std::string_view indent = {}, const Replacer& replacer = nullptr);

}  // namespace rt::json
