// Body of the console-command fuzz target, shared by the libFuzzer entry and the corpus test in
// the normal suite: a typed line goes through the console's parser with object literals and types
// allowed. The parser may refuse with ScriptError and nothing else; however deep or long the line,
// nothing may crash or overflow the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/system/debug/console/ScriptError.h"
#include "engine/system/debug/console/ScriptParser.h"

namespace fuzz {

inline void consoleCommand(const uint8_t* data, size_t size) {
    ScriptParser parser;
    parser.allowJSON = true;
    parser.allowTypes = true;
    try {
        parser.parseString(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const ScriptError&) {
    }
}

}  // namespace fuzz
