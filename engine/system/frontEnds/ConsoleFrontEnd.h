#pragma once
// PxG.console: registration of objects, functions, classes and enums for the debugger console.
// With no console in this program the registrations are accepted and go nowhere; the two
// settings are plain stored values.

#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>

class ConsoleFrontEnd : public rt::Object {
    RT_CLASS(ConsoleFrontEnd)

public:
    ConsoleFrontEnd() = default;

    void registerObject(const std::string&, const rt::Dynamic&) {}
    void registerFunction(const std::string&, const rt::Function&) {}
    void registerClass(const rt::Dynamic&) {}
    void registerEnum(const rt::Dynamic&) {}

    bool autoPause = true;
    bool stepAfterCommand = true;
};

using ConsoleFrontEndPtr = std::shared_ptr<ConsoleFrontEnd>;
