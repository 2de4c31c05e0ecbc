#pragma once
// PxG.watch: live value display in the debugger. With no debugger in this program every call
// is accepted, whatever its arguments, and has no effect.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>
#include <string>

class WatchFrontEnd : public rt::Object {
    RT_CLASS(WatchFrontEnd)

public:
    WatchFrontEnd() = default;

    void add(const rt::Dynamic&, const std::string&, const std::optional<std::string>& = std::nullopt) {}
    void remove(const rt::Dynamic&, const std::string&) {}
    void addQuick(const std::string&, const rt::Dynamic&) {}
    void removeQuick(const std::string&) {}
    void addExpression(const std::string&, const std::optional<std::string>& = std::nullopt) {}
    void removeExpression(const std::string&) {}
    void addMouse() {}
    void removeMouse() {}
};

using WatchFrontEndPtr = std::shared_ptr<WatchFrontEnd>;
