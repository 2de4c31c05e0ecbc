/*
 * Keeps one parser and one interpreter in statics, made together by init on first use, and passes
 * command text through them: parseCommand builds the expression tree and runExpr evaluates it. The
 * register methods write into the interpreter's variables, which is how later commands find those
 * names. Separately, getFields collects a value's member names through reflection and hands them
 * to sortFields.
 */
#include "engine/system/debug/console/ConsoleUtil.h"

#include "engine/PxG.h"
#include "engine/system/debug/console/Interp.h"
#include "engine/system/debug/console/ScriptError.h"
#include "engine/system/debug/console/ScriptParser.h"
#include "engine/system/debug/log/LogStyle.h"
#include "engine/system/frontEnds/LogFrontEnd.h"
#include "engine/util/PxStringUtil.h"
#include "runtime/Class.h"

#include <algorithm>

std::shared_ptr<ScriptParser> ConsoleUtil::parser;
std::shared_ptr<Interp> ConsoleUtil::interp;

// Calling this again replaces the interpreter, and with it every registered object, function and
// global that commands have set.
void ConsoleUtil::init() {
    parser = std::make_shared<ScriptParser>();
    parser->allowJSON = true;
    parser->allowTypes = true;
    interp = std::make_shared<Interp>();
}

std::unique_ptr<ScriptExpr> ConsoleUtil::parseCommand(const std::string& command) {
    if (!parser) init();
    std::string text = command;
    if (!text.empty() && text.back() == ';') text.pop_back();
    return parser->parseString(text);
}

rt::Dynamic ConsoleUtil::runCommand(const std::string& command) {
    auto e = parseCommand(command);
    return runExpr(*e);
}

rt::Dynamic ConsoleUtil::runExpr(const ScriptExpr& expression) {
    if (!interp) init();
    return interp->expr(expression);
}

void ConsoleUtil::registerObject(const std::string& alias, const rt::Dynamic& value) {
    if (!interp) init();
    if (value.isNull() || rt::isObjectValue(value)) interp->variables[alias] = value;
}

void ConsoleUtil::registerFunction(const std::string& alias, const rt::Dynamic& value) {
    if (!interp) init();
    if (value.isFunction()) interp->variables[alias] = value;
}

std::vector<std::string> ConsoleUtil::getFields(const rt::Dynamic& value) {
    std::vector<std::string> candidates;
    // The kinds are tested from specific to general, and a value that fits none of them yields an
    // empty list.
    if (value.isClass()) {
        candidates = value.asClass()->staticFields();
    } else if (value.isEnumType()) {
        // An enum's names are its constructors.
        candidates = value.fieldNames();
    } else if (value.isRecord()) {
        candidates = value.fieldNames();
    } else if (rt::isObjectValue(value)) {
        if (const rt::ClassInfo* c = rt::getClass(value)) candidates = c->instanceFields();
    }
    if (!candidates.empty() && candidates.front() == "__constructs__") candidates.erase(candidates.begin());
    const auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    std::vector<std::string> result;
    for (const auto& name : candidates) {
        // An accessor stands for its property: "get_x", "set_x" and "y" give "x" and "y". The
        // property is added only if the candidates don't list it themselves, and only once for a
        // getter and setter pair.
        if (name.rfind("get_", 0) == 0 || name.rfind("set_", 0) == 0) {
            const std::string property = name.substr(4);
            if (!has(candidates, property) && !has(result, property)) result.push_back(property);
        } else if (!has(result, name)) {
            result.push_back(name);
        }
    }
    return sortFields(result);
}

std::vector<std::string> ConsoleUtil::sortFields(const std::vector<std::string>& names) {
    std::vector<std::string> plain, hidden;
    // Splitting before sorting keeps the underscore names last whatever the sort does with "_":
    // "b", "_a", "a" become "a", "b", "_a".
    for (const auto& n : names) (n.rfind('_', 0) == 0 ? hidden : plain).push_back(n);
    PxStringUtil::sortAlphabetically(plain);
    PxStringUtil::sortAlphabetically(hidden);
    plain.insert(plain.end(), hidden.begin(), hidden.end());
    return plain;
}

void ConsoleUtil::log(const rt::Dynamic& value) {
    // Does nothing while PxG::log is unset. The value is wrapped in a one-element array for the
    // call.
    if (PxG::log) PxG::log->advanced(rt::Dynamic(rt::makeArray({value})), LogStyle::CONSOLE);
}

RT_REGISTER_CLASS(ConsoleUtil)

void ConsoleUtil::describe(rt::ClassBuilder<ConsoleUtil>& c) {
    c.name("engine.system.debug.console.ConsoleUtil").parent<rt::Object>();
    c.staticFunction("getFields", &ConsoleUtil::getFields);
    c.staticFunction("sortFields", &ConsoleUtil::sortFields);
    c.staticFunction("registerObject", &ConsoleUtil::registerObject);
    c.staticFunction("registerFunction", &ConsoleUtil::registerFunction);
    c.staticFunction("runCommand", &ConsoleUtil::runCommand);
    c.staticFunction("init", &ConsoleUtil::init);
}
