#pragma once
// PxG.console: what the debugger console can reach by name (objects, functions, classes and
// enums, through ConsoleUtil's interpreter), and the console's own line handling: a typed line
// runs and gives one line of output, its value or its error, never an exception; the names that
// can follow a typed prefix come from the fields of what the prefix names.

#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>
#include <vector>

class ConsoleFrontEnd : public rt::Object {
    RT_CLASS(ConsoleFrontEnd)

public:
    ConsoleFrontEnd() = default;

    void registerObject(const std::string& alias, const rt::Dynamic& object);
    void registerFunction(const std::string& alias, const rt::Function& function);
    // Under the class's simple name ("PxG" for engine.PxG).
    void registerClass(const rt::Dynamic& cls);
    void registerEnum(const rt::Dynamic& enumType);

    // "= value" for a value, "Error: ..." for a line that does not parse or run.
    std::string runLine(const std::string& line);
    // What may complete the line's last word: after "a.b." the fields of a.b, else the names
    // the interpreter knows. filter is the part of the word already typed.
    std::vector<std::string> completionsFor(const std::string& line, std::string& filter);

    // Every line run and its output, in order.
    std::vector<std::string> history;
    bool autoPause = true;
    bool stepAfterCommand = true;
};

using ConsoleFrontEndPtr = std::shared_ptr<ConsoleFrontEnd>;
