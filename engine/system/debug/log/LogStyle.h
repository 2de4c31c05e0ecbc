#pragma once
// How one kind of log entry is shown in the debugger log: prefix, text colour, size and
// emphasis, an optional sound, whether the console opens, and an optional callback. Five
// shared styles are predefined; changing one changes it for every later user.

#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class LogStyle;
using LogStylePtr = std::shared_ptr<LogStyle>;

class LogStyle : public rt::Object {
    RT_CLASS(LogStyle)

public:
    static LogStylePtr NORMAL;
    static LogStylePtr WARNING;
    static LogStylePtr ERROR;
    static LogStylePtr NOTICE;
    static LogStylePtr CONSOLE;

    // A missing prefix is the empty text, a missing colour "FFFFFF".
    explicit LogStyle(std::optional<std::string> prefix = std::string(),
                      std::optional<std::string> color = std::string("FFFFFF"), int32_t size = 12, bool bold = false,
                      bool italic = false, bool underlined = false, std::optional<std::string> errorSound = std::nullopt,
                      bool openConsole = false, rt::Function callbackFunction = {});

    std::string prefix;
    // Six hexadecimal digits: red, green, blue.
    std::string color;
    int32_t size = 12;
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    std::optional<std::string> errorSound;
    bool openConsole = false;
    rt::Function callbackFunction;
};
