#pragma once
// A parsed console command: a tree of expressions. Statements are expressions too; a block
// evaluates to its last statement's value.

#include "runtime/Dynamic.h"

#include <memory>
#include <string>
#include <vector>

struct ScriptExpr {
    enum class Kind {
        Const,     // value
        Ident,     // name
        Field,     // args[0].name
        Index,     // args[0][args[1]]
        Call,      // args[0](args[1..])
        New,       // new name(args)
        Unop,      // op args[0]; postfix when flag
        Binop,     // args[0] op args[1]
        Assign,    // args[0] op args[1]; op is "=" or a compound operator such as "+="
        Ternary,   // args[0] ? args[1] : args[2]
        Var,       // var name (= args[0])
        Block,     // args...; a "{ }" block
        ArrayDecl, // [args...]
        ObjectDecl,// { names[i]: args[i] }
    };

    Kind kind = Kind::Const;
    rt::Dynamic value;
    std::string name;  // identifier, field, operator or class path
    bool flag = false;
    std::vector<std::unique_ptr<ScriptExpr>> args;
    std::vector<std::string> names;
};

using ScriptExprPtr = std::unique_ptr<ScriptExpr>;
