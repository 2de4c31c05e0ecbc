/*
 * Puts objects, functions, classes and enums within reach of typed console commands, and turns
 * each typed line into text. The names live in the interpreter that ConsoleUtil holds statically,
 * so they are not tied to this object, which keeps only the history and two flags. Code that
 * touches the interpreter directly creates it first if needed.
 */
#include "engine/system/frontEnds/ConsoleFrontEnd.h"

#include "engine/system/debug/console/ConsoleUtil.h"
#include "engine/system/debug/console/Interp.h"
#include "runtime/Class.h"

#include <cctype>
#include <exception>

void ConsoleFrontEnd::registerObject(const std::string& alias, const rt::Dynamic& object) {
    ConsoleUtil::registerObject(alias, object);
}

void ConsoleFrontEnd::registerFunction(const std::string& alias, const rt::Function& function) {
    if (function) ConsoleUtil::registerFunction(alias, rt::Dynamic(function));
}

void ConsoleFrontEnd::registerClass(const rt::Dynamic& cls) {
    if (cls.isClass()) ConsoleUtil::registerObject(cls.asClass()->simpleName(), cls);
}

void ConsoleFrontEnd::registerEnum(const rt::Dynamic& enumType) {
    if (!enumType.isEnumType()) return;
    const std::string name = rt::getEnumName(enumType).toString();
    if (!ConsoleUtil::interp) ConsoleUtil::init();
    // Keeps the part after the last dot, so "a.b.Color" is stored as "Color". With no dot, rfind
    // gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    ConsoleUtil::interp->variables[name.substr(name.rfind('.') + 1)] = enumType;
}

std::string ConsoleFrontEnd::runLine(const std::string& line) {
    std::string out;
    try {
        // toString is inside the try as well, since turning the result into text can also throw.
        // Value or error, the history gains exactly two entries per line.
        out = "= " + ConsoleUtil::runCommand(line).toString();
    } catch (const std::exception& e) {
        out = std::string("Error: ") + e.what();
    }
    history.push_back("> " + line);
    history.push_back(out);
    return out;
}

std::vector<std::string> ConsoleFrontEnd::completionsFor(const std::string& line, std::string& filter) {
    // The last chain of names and dots: "x = game.cam" gives "game.cam".
    size_t start = line.size();
    while (start > 0) {
        const char c = line[start - 1];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) break;
        --start;
    }
    const std::string chain = line.substr(start);
    const size_t dot = chain.rfind('.');
    filter = dot == std::string::npos ? chain : chain.substr(dot + 1);
    if (!ConsoleUtil::interp) ConsoleUtil::init();
    // The list is not narrowed by filter; that is left to the caller.
    if (dot == std::string::npos) return ConsoleUtil::sortFields(ConsoleUtil::interp->getGlobals());
    try {
        // The part before the last dot is really evaluated, so "game.cam" runs "game". The scan
        // above lets through only letters, digits, underscores and dots, so completion cannot run
        // a typed call or assignment.
        return ConsoleUtil::getFields(ConsoleUtil::runCommand(chain.substr(0, dot)));
    } catch (const std::exception&) {
        // An unfinished or unknown prefix is normal while typing, so it gives no suggestions
        // instead of an error.
        return {};
    }
}

RT_REGISTER_CLASS(ConsoleFrontEnd)

void ConsoleFrontEnd::describe(rt::ClassBuilder<ConsoleFrontEnd>& c) {
    c.name("engine.system.frontEnds.ConsoleFrontEnd").parent<rt::Object>();
    c.constructor<>();
    c.field("autoPause", &ConsoleFrontEnd::autoPause);
    c.field("stepAfterCommand", &ConsoleFrontEnd::stepAfterCommand);
    c.method("registerObject", [](ConsoleFrontEnd& self, std::string alias, rt::Dynamic object) {
        self.registerObject(alias, object);
    });
    c.method("registerFunction", [](ConsoleFrontEnd& self, std::string alias, rt::Dynamic function) {
        // A value that is not a function is accepted like any other: nothing is registered.
        self.registerFunction(alias, function.isFunction() ? function.asFunction() : rt::Function());
    });
    c.method("registerClass", &ConsoleFrontEnd::registerClass);
    c.method("registerEnum", &ConsoleFrontEnd::registerEnum);
    c.method("runLine", &ConsoleFrontEnd::runLine);
}
