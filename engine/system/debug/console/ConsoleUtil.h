#pragma once
// The console's support: one parser and one interpreter, parsing and running command texts,
// making objects and functions reachable under a name, and the field names of a value for
// completion (accessors folded into their properties, names with a leading "_" last). Static.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>
#include <vector>

class Interp;
class ScriptParser;
struct ScriptExpr;

class ConsoleUtil : public rt::Object {
    RT_CLASS(ConsoleUtil)

public:
    ConsoleUtil() = delete;

    static void init();
    // A final ";" (one) is dropped. Raises ScriptError on a syntax error.
    static std::unique_ptr<ScriptExpr> parseCommand(const std::string& command);
    static rt::Dynamic runCommand(const std::string& command);
    static rt::Dynamic runExpr(const ScriptExpr& expression);
    // Null and object values only; anything else is ignored.
    static void registerObject(const std::string& alias, const rt::Dynamic& value);
    static void registerFunction(const std::string& alias, const rt::Dynamic& value);
    static std::vector<std::string> getFields(const rt::Dynamic& value);
    static std::vector<std::string> sortFields(const std::vector<std::string>& names);
    static void log(const rt::Dynamic& value);

    static std::shared_ptr<ScriptParser> parser;
    static std::shared_ptr<Interp> interp;
};
