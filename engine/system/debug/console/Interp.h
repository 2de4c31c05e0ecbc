#pragma once
// The console's interpreter: evaluates a parsed command over the runtime's reflection. Names are
// looked up in the locals of the command, then in the registered globals, then as class or enum
// paths ("engine.PxG"); fields are read and written by name through property accessors (the
// get and set hooks), methods called by name. Every fault raises ScriptError.

#include "engine/system/debug/console/ScriptExpr.h"
#include "runtime/Dynamic.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class Interp {
public:
    Interp();
    virtual ~Interp() = default;

    rt::Dynamic expr(const ScriptExpr& e);

    // The hooks of every field read and write; null objects raise the invalid-access error.
    virtual rt::Dynamic get(const rt::Dynamic& object, const std::string& field);
    virtual rt::Dynamic set(const rt::Dynamic& object, const std::string& field, const rt::Dynamic& value);

    // The local names first, then the globals, each in key order.
    std::vector<std::string> getGlobals() const;
    // Elements of a value with hasNext and next, looked up by name.
    static std::vector<rt::Dynamic> toArray(const rt::Dynamic& iterator);

    std::map<std::string, rt::Dynamic> variables;
    std::map<std::string, rt::Dynamic> locals;

private:
    rt::Dynamic eval(const ScriptExpr& e);
    rt::Dynamic assign(const ScriptExpr& target, const rt::Dynamic& value);
    rt::Dynamic call(const ScriptExpr& e);
    rt::Dynamic resolve(const std::string& name);
    // A dotted chain of unknown names that names a class or an enum.
    std::optional<rt::Dynamic> typePath(const ScriptExpr& e);
    static bool pathOf(const ScriptExpr& e, std::string& out);
};
