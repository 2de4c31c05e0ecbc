/*
 * Creates the shared log styles at program start and describes the class to the runtime's
 * reflection. Log code reads a style's fields to present an entry; the styles themselves carry out
 * nothing.
 */
#include "engine/system/debug/log/LogStyle.h"

namespace {
// A constant pointer, ready before the styles below are built from it.
const char* const kBeep = "engine/sounds/beep";
}

LogStylePtr LogStyle::NORMAL = std::make_shared<LogStyle>();
// Warnings and errors are the two predefined styles that carry a sound and ask for the console to
// open.
LogStylePtr LogStyle::WARNING = std::make_shared<LogStyle>("[WARNING] ", "D9F85C", 12, false, false, false, kBeep, true);
LogStylePtr LogStyle::ERROR = std::make_shared<LogStyle>("[ERROR] ", "FF8888", 12, false, false, false, kBeep, true);
LogStylePtr LogStyle::NOTICE = std::make_shared<LogStyle>("[NOTICE] ", "5CF878");
LogStylePtr LogStyle::CONSOLE = std::make_shared<LogStyle>("> ", "5A96FA");

// The sound stays optional, so no sound remains distinct from an empty name, while prefix and
// colour are resolved to plain text here.
LogStyle::LogStyle(std::optional<std::string> prefix, std::optional<std::string> color, int32_t size, bool bold,
                   bool italic, bool underlined, std::optional<std::string> errorSound, bool openConsole,
                   rt::Function callbackFunction)
    : prefix(prefix.value_or(std::string())), color(color.value_or("FFFFFF")), size(size), bold(bold), italic(italic),
      underlined(underlined), errorSound(std::move(errorSound)), openConsole(openConsole),
      callbackFunction(std::move(callbackFunction)) {}

RT_REGISTER_CLASS(LogStyle)

void LogStyle::describe(rt::ClassBuilder<LogStyle>& c) {
    using OptS = std::optional<std::string>;
    c.name("engine.system.debug.log.LogStyle").parent<rt::Object>();
    // These names and defaults repeat the C++ constructor's in the same order; change both
    // together, or reflected construction will differ from direct construction.
    c.constructor<OptS, OptS, int32_t, bool, bool, bool, OptS, bool, rt::Function>(
        {"prefix", "color", "size", "bold", "italic", "underlined", "errorSound", "openConsole", "callbackFunction"},
        {"", "FFFFFF", 12, false, false, false, rt::Dynamic(), false, rt::Dynamic()});
    c.field("prefix", &LogStyle::prefix);
    c.field("color", &LogStyle::color);
    c.field("size", &LogStyle::size);
    c.field("bold", &LogStyle::bold);
    c.field("italic", &LogStyle::italic);
    c.field("underlined", &LogStyle::underlined);
    c.field("errorSound", &LogStyle::errorSound);
    c.field("openConsole", &LogStyle::openConsole);
    c.field("callbackFunction", &LogStyle::callbackFunction);
    c.staticField("NORMAL", &LogStyle::NORMAL);
    c.staticField("WARNING", &LogStyle::WARNING);
    c.staticField("ERROR", &LogStyle::ERROR);
    c.staticField("NOTICE", &LogStyle::NOTICE);
    c.staticField("CONSOLE", &LogStyle::CONSOLE);
}
