/*
 * Evaluates a command's expression tree by walking it recursively: eval switches on the node kind
 * and hands names to resolve, writes to assign and calls to call. Field access ends in the virtual
 * get and set, while method calls go straight to reflection by name. Two maps hold the state:
 * locals lasts for one command, variables for the life of the interpreter. The free functions
 * above the class do the arithmetic and comparisons on dynamic values and turn runtime exceptions
 * into ScriptError.
 */
#include "engine/system/debug/console/Interp.h"

#include "engine/system/debug/console/ScriptError.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using Kind = ScriptExpr::Kind;
using rt::Dynamic;

// Integer arithmetic wraps at 32 bits, as the language's Int does.
int32_t interpWrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

bool interpIsInt(const Dynamic& v) { return v.isInt(); }

// Two integers stay an integer for "+", "-", "*" and "%", computed in 64 bits and then wrapped, so
// 2147483647 + 1 gives -2147483648. Other operands are converted to numbers, except that "+" joins
// texts as soon as one side is a string: 1 + "a" is "1a".
Dynamic interpArith(const std::string& op, const Dynamic& a, const Dynamic& b) {
    if (op == "+") {
        if (a.isString() || b.isString()) return Dynamic(a.toString() + b.toString());
        if (interpIsInt(a) && interpIsInt(b)) return Dynamic(interpWrap(int64_t{a.asInt()} + b.asInt()));
        return Dynamic(a.toNumber() + b.toNumber());
    }
    if (op == "-" || op == "*") {
        if (interpIsInt(a) && interpIsInt(b)) {
            const int64_t x = a.asInt(), y = b.asInt();
            return Dynamic(interpWrap(op == "-" ? x - y : x * y));
        }
        return Dynamic(op == "-" ? a.toNumber() - b.toNumber() : a.toNumber() * b.toNumber());
    }
    // Division gives a floating-point result even for two integers: 7 / 2 is 3.5.
    if (op == "/") return Dynamic(a.toNumber() / b.toNumber());
    if (op == "%") {
        // An integer zero divisor must not reach the integer "%", which is undefined for it; it
        // goes to fmod instead, which returns NaN.
        if (interpIsInt(a) && interpIsInt(b) && b.asInt() != 0) return Dynamic(interpWrap(int64_t{a.asInt()} % b.asInt()));
        return Dynamic(std::fmod(a.toNumber(), b.toNumber()));
    }
    // Operands of the bit operators become 32-bit integers: the fraction is cut off, NaN and
    // infinity become 0, and fmod brings large values within the range of int64_t before the cast.
    // So 4294967297.0 becomes 1 and -1.5 becomes -1.
    const auto toInt = [](const Dynamic& v) -> int32_t {
        if (v.isInt()) return v.asInt();
        const double d = v.toNumber();
        if (!std::isfinite(d)) return 0;
        return interpWrap(static_cast<int64_t>(std::fmod(std::trunc(d), 4294967296.0)));
    };
    const uint32_t x = static_cast<uint32_t>(toInt(a)), y = static_cast<uint32_t>(toInt(b));
    if (op == "&") return Dynamic(static_cast<int32_t>(x & y));
    if (op == "|") return Dynamic(static_cast<int32_t>(x | y));
    if (op == "^") return Dynamic(static_cast<int32_t>(x ^ y));
    // Only the low five bits of the count are used, since shifting a 32-bit value by 32 or more is
    // undefined: 1 << 33 is 2.
    if (op == "<<") return Dynamic(static_cast<int32_t>(x << (y & 31)));
    if (op == ">>") {
        // Arithmetic shift, written without shifting a negative value.
        const int32_t v = static_cast<int32_t>(x);
        const uint32_t n = y & 31;
        // For -8 >> 1 the inverted bits are 7, shifted they are 3, and inverted back they are -4,
        // so the sign is kept.
        return Dynamic(v >= 0 ? static_cast<int32_t>(x >> n) : static_cast<int32_t>(~(~x >> n)));
    }
    throw ScriptError("Unknown operator " + op);
}

// Returns a negative, zero or positive result as std::string::compare does. When ordered comes
// back false, for NaN or for operands that are not two strings or two numbers, the result means
// nothing and must not be used.
int interpCompare(const Dynamic& a, const Dynamic& b, bool& ordered) {
    ordered = true;
    if (a.isString() && b.isString()) return a.asString().compare(b.asString());
    if (a.isNumber() && b.isNumber()) {
        const double x = a.toNumber(), y = b.toNumber();
        if (std::isnan(x) || std::isnan(y)) {
            ordered = false;
            return 0;
        }
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    ordered = false;
    return 0;
}

Dynamic interpBinop(const std::string& op, const Dynamic& a, const Dynamic& b) {
    if (op == "==") return Dynamic(a.equals(b));
    if (op == "!=") return Dynamic(!a.equals(b));
    if (op == "<" || op == "<=" || op == ">" || op == ">=") {
        bool ordered = false;
        const int c = interpCompare(a, b, ordered);
        // Unordered operands make all four relations false, so a false "<" does not imply a true
        // ">=".
        if (!ordered) return Dynamic(false);
        if (op == "<") return Dynamic(c < 0);
        if (op == "<=") return Dynamic(c <= 0);
        if (op == ">") return Dynamic(c > 0);
        return Dynamic(c >= 0);
    }
    return interpArith(op, a, b);
}

// Runtime errors from reflection (a wrong kind, a missing method) become console errors.
template <class F>
Dynamic interpGuarded(F&& f) {
    try {
        return f();
    } catch (const ScriptError&) {
        throw;
    } catch (const std::exception& e) {
        throw ScriptError(e.what());
    }
}

}  // namespace

Interp::Interp() {
    // The parser turns these three words into constants before eval sees them, so for parsed
    // commands the entries matter to getGlobals, which lists them.
    variables["null"] = Dynamic();
    variables["true"] = Dynamic(true);
    variables["false"] = Dynamic(false);
    variables["trace"] = Dynamic(rt::func([](Dynamic v) { RT_TRACE(v.toString()); }));
}

Dynamic Interp::expr(const ScriptExpr& e) {
    // Cleared at the start, not at the end, so the last command's locals still show up in
    // getGlobals afterwards.
    locals.clear();
    return eval(e);
}

Dynamic Interp::get(const Dynamic& object, const std::string& field) {
    if (object.isNull()) throw ScriptError::invalidAccess(field);
    // The length of arrays and strings is answered here, ahead of reflection; on other values
    // "length" is looked up like any field.
    if (field == "length") {
        if (object.isArray()) return Dynamic(static_cast<int32_t>(object.asArray()->size()));
        if (object.isString()) return Dynamic(static_cast<int32_t>(object.asString().size()));
    }
    return interpGuarded([&] { return object.field(field); });
}

Dynamic Interp::set(const Dynamic& object, const std::string& field, const Dynamic& value) {
    if (object.isNull()) throw ScriptError::invalidAccess(field);
    interpGuarded([&] {
        // A class value stands for its statics, so writing to it needs setStatic rather than
        // setField.
        if (object.isClass()) object.asClass()->setStatic(field, value);
        else object.setField(field, value);
        return Dynamic();
    });
    // Returns the value that was passed in, not a fresh read of the field, which lets assignments
    // chain.
    return value;
}

// A local with the same name as a global is listed twice.
std::vector<std::string> Interp::getGlobals() const {
    std::vector<std::string> out;
    for (const auto& [name, v] : locals) out.push_back(name);
    for (const auto& [name, v] : variables) out.push_back(name);
    return out;
}

std::vector<Dynamic> Interp::toArray(const Dynamic& iterator) {
    std::vector<Dynamic> out;
    // Bounded: an iterator that never ends cannot hang the console.
    constexpr std::size_t kMax = std::size_t{1} << 20;
    while (rt::callMethod(iterator, "hasNext").isTruthy()) {
        // Tested before the next element is fetched, so exactly 1048576 elements still pass and
        // one more raises the error.
        if (out.size() >= kMax) throw ScriptError("Iterator too long");
        out.push_back(rt::callMethod(iterator, "next"));
    }
    return out;
}

// Recurses to the leftmost name and appends on the way back, so a.b.c grows as "a", "a.b",
// "a.b.c". A chain that starts with anything but a name, such as f().x, returns false and leaves
// out untouched.
bool Interp::pathOf(const ScriptExpr& e, std::string& out) {
    if (e.kind == Kind::Ident) {
        out = e.name;
        return true;
    }
    if (e.kind == Kind::Field && !e.args.empty() && pathOf(*e.args[0], out)) {
        out += "." + e.name;
        return true;
    }
    return false;
}

std::optional<Dynamic> Interp::typePath(const ScriptExpr& e) {
    std::string path;
    if (!pathOf(e, path)) return std::nullopt;
    // Only chains whose first name is no variable are paths.
    const std::string root = path.substr(0, path.find('.'));
    // A variable hides a class path with the same first name. An empty result is no error: callers
    // then evaluate the expression in the usual way.
    if (locals.count(root) || variables.count(root)) return std::nullopt;
    if (const rt::ClassInfo* c = rt::findClass(path)) return Dynamic(c);
    if (const rt::EnumInfo* en = rt::findEnum(path)) return Dynamic(en);
    return std::nullopt;
}

// The lookup order lets a command's local hide a global, and a global hide a class or enum.
Dynamic Interp::resolve(const std::string& name) {
    if (auto it = locals.find(name); it != locals.end()) return it->second;
    if (auto it = variables.find(name); it != variables.end()) return it->second;
    if (const rt::ClassInfo* c = rt::resolveClass(name)) return Dynamic(c);
    if (const rt::EnumInfo* en = rt::resolveEnum(name)) return Dynamic(en);
    throw ScriptError("Unknown variable: " + name);
}

Dynamic Interp::assign(const ScriptExpr& target, const Dynamic& value) {
    switch (target.kind) {
    case Kind::Ident:
        // Only a name already declared with "var" is written as a local. Any other name becomes or
        // replaces a global, so "x = 5" is still there for the next command while "var x = 5" is
        // not.
        if (auto it = locals.find(target.name); it != locals.end()) it->second = value;
        else variables[target.name] = value;
        return value;
    case Kind::Field: {
        Dynamic object;
        // The owner is tried as a type path first, so a static field can be assigned through its
        // class.
        if (auto type = typePath(*target.args[0])) object = *type;
        else object = eval(*target.args[0]);
        return set(object, target.name, value);
    }
    case Kind::Index: {
        const Dynamic object = eval(*target.args[0]);
        const Dynamic index = eval(*target.args[1]);
        // A negative index is refused for writing, whereas eval answers null when reading one.
        if (object.isArray() && index.isInt() && index.asInt() >= 0) {
            interpGuarded([&] {
                object.setAt(static_cast<std::size_t>(index.asInt()), value);
                return Dynamic();
            });
            return value;
        }
        if (object.isNull()) throw ScriptError("Invalid access to index of null");
        // A string index is a field name, so o["a"] = 1 goes through the same set hook as o.a = 1.
        if (index.isString()) return set(object, index.asString(), value);
        throw ScriptError("Invalid array access");
    }
    default: throw ScriptError("Invalid assignment");
    }
}

// The first argument of the node is the callee, the rest are the call's arguments. For a field
// callee the owner is kept as self so that the method runs on it; any other callee is evaluated to
// a function value. An empty method name marks the second case.
Dynamic Interp::call(const ScriptExpr& e) {
    std::vector<Dynamic> args;
    const ScriptExpr& callee = *e.args[0];
    Dynamic self;
    std::string method;
    Dynamic fn;
    if (callee.kind == Kind::Field) {
        if (auto type = typePath(*callee.args[0])) self = *type;
        else self = eval(*callee.args[0]);
        // Checked before the arguments are evaluated, so a call on null has none of their side
        // effects.
        if (self.isNull()) throw ScriptError::invalidAccess(callee.name);
        method = callee.name;
    } else {
        fn = eval(callee);
    }
    for (size_t i = 1; i < e.args.size(); ++i) args.push_back(eval(*e.args[i]));
    return interpGuarded([&] {
        if (!method.empty()) return rt::callMethod(self, method, args);
        if (!fn.isFunction()) throw ScriptError(fn.toString() + " is not a function");
        return fn.callWith(args);
    });
}

Dynamic Interp::eval(const ScriptExpr& e) {
    switch (e.kind) {
    case Kind::Const: return e.value;
    case Kind::Ident: return resolve(e.name);
    case Kind::Field: {
        // The whole chain is tried as a type first, then its owner, and only then is the owner
        // evaluated. Evaluating at once would fail on "engine.PxG", as "engine" alone is no
        // variable.
        if (auto type = typePath(e)) return *type;
        if (auto type = typePath(*e.args[0])) return get(*type, e.name);
        return get(eval(*e.args[0]), e.name);
    }
    case Kind::Index: {
        const Dynamic object = eval(*e.args[0]);
        const Dynamic index = eval(*e.args[1]);
        if (object.isArray()) {
            // Reading an array with a negative or non-integer index gives null instead of an
            // error.
            if (!index.isInt() || index.asInt() < 0) return Dynamic();
            return object.at(static_cast<std::size_t>(index.asInt()));
        }
        if (object.isNull()) throw ScriptError("Invalid access to index of null");
        if (index.isString()) return get(object, index.asString());
        throw ScriptError("Invalid array access");
    }
    case Kind::Call: return call(e);
    case Kind::New: {
        const rt::ClassInfo* c = rt::resolveClass(e.name);
        // An unknown class is reported before the arguments are evaluated.
        if (!c) throw ScriptError("Unknown class: " + e.name);
        std::vector<Dynamic> args;
        for (const auto& a : e.args) args.push_back(eval(*a));
        return interpGuarded([&] { return Dynamic(rt::createInstance(c, args)); });
    }
    case Kind::Unop: {
        if (e.name == "!") return Dynamic(!eval(*e.args[0]).isTruthy());
        if (e.name == "-") {
            const Dynamic v = eval(*e.args[0]);
            // Negated in 64 bits, because the lowest 32-bit integer has no positive counterpart;
            // -2147483648 wraps back to itself.
            if (v.isInt()) return Dynamic(interpWrap(-int64_t{v.asInt()}));
            return Dynamic(-v.toNumber());
        }
        // Inverting all bits equals an exclusive or with -1: ~5 is -6.
        if (e.name == "~") return interpArith("^", eval(*e.args[0]), Dynamic(-1));
        const Dynamic old = eval(*e.args[0]);
        const Dynamic now = interpArith(e.name == "++" ? "+" : "-", old, Dynamic(1));
        assign(*e.args[0], now);
        // The flag marks the postfix form: with x at 5, x++ gives 5 and ++x gives 6, and both
        // leave 6 in x.
        return e.flag ? old : now;
    }
    case Kind::Binop: {
        // The C++ operators keep the short circuit: the right side is not evaluated once the left
        // one decides. The result is a boolean, not one of the operands.
        if (e.name == "&&") return Dynamic(eval(*e.args[0]).isTruthy() && eval(*e.args[1]).isTruthy());
        if (e.name == "||") return Dynamic(eval(*e.args[0]).isTruthy() || eval(*e.args[1]).isTruthy());
        // The left side gets its own statement because C++ does not fix the order in which
        // function arguments are evaluated.
        const Dynamic a = eval(*e.args[0]);
        return interpBinop(e.name, a, eval(*e.args[1]));
    }
    case Kind::Assign: {
        if (e.name == "=") return assign(*e.args[0], eval(*e.args[1]));
        const Dynamic old = eval(*e.args[0]);
        // Dropping the final "=" leaves the plain operator, so "<<=" becomes "<<". The old value
        // is read before the right side runs: with x at 1, x += (x = 5) stores 6.
        const std::string op = e.name.substr(0, e.name.size() - 1);
        return assign(*e.args[0], interpBinop(op, old, eval(*e.args[1])));
    }
    case Kind::Ternary:
        return eval(*e.args[0]).isTruthy() ? eval(*e.args[1]) : eval(*e.args[2]);
    case Kind::Var: {
        Dynamic v = e.args.empty() ? Dynamic() : eval(*e.args[0]);
        // There is one map for the whole command, so a variable declared inside a block stays
        // visible after it. Without an initializer it holds null.
        locals[e.name] = v;
        return v;
    }
    case Kind::Block: {
        // An empty block evaluates to null.
        Dynamic last;
        for (const auto& s : e.args) last = eval(*s);
        return last;
    }
    case Kind::ArrayDecl: {
        std::vector<Dynamic> items;
        for (const auto& a : e.args) items.push_back(eval(*a));
        return Dynamic(rt::makeArray(std::move(items)));
    }
    case Kind::ObjectDecl: {
        rt::Record r = rt::makeRecord();
        // Names and values are parallel lists, and the loop stops at the shorter one.
        for (size_t i = 0; i < e.args.size() && i < e.names.size(); ++i) r->set(e.names[i], eval(*e.args[i]));
        return Dynamic(r);
    }
    }
    return Dynamic();
}
