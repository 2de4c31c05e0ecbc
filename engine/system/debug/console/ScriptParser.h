#pragma once
// The console's parser: one command line into an expression tree. It reads the literals (integers,
// hexadecimal, floats, strings, true, false, null, arrays and, with allowJSON, object literals),
// identifiers, field access, indexing, calls, "new", the arithmetic, comparison, logical and bit
// operators, assignments (also compound), the ternary, "var" declarations (with a type after ":"
// when allowTypes) and statements separated by ";". Nesting is bounded, so no line can exhaust
// the stack; every fault raises ScriptError with the position.

#include "engine/system/debug/console/ScriptExpr.h"

#include <cstddef>
#include <string>
#include <string_view>

class ScriptParser {
public:
    static constexpr int kMaxDepth = 128;
    static constexpr std::size_t kMaxLength = 1 << 16;

    bool allowJSON = false;
    bool allowTypes = false;

    ScriptExprPtr parseString(std::string_view text);

private:
    struct Token {
        enum class Type { End, Number, String, Ident, Op } type = Type::End;
        std::string text;
        rt::Dynamic value;
        std::size_t pos = 0;
    };

    void tokenize(std::string_view text);
    const Token& peek(std::size_t ahead = 0) const;
    Token next();
    bool isOp(const char* op, std::size_t ahead = 0) const;
    bool isIdent(const char* word) const;
    void expectOp(const char* op);
    [[noreturn]] void fail(const std::string& what) const;
    void enter();
    void leave() { --depth_; }

    ScriptExprPtr parseStatements(bool untilBrace);
    ScriptExprPtr parseStatement();
    ScriptExprPtr parseExpr();
    ScriptExprPtr parseAssign();
    ScriptExprPtr parseTernary();
    ScriptExprPtr parseBinary(int level);
    ScriptExprPtr parseUnary();
    ScriptExprPtr parsePostfix(ScriptExprPtr e);
    ScriptExprPtr parsePrimary();
    ScriptExprPtr parseCallArgs(ScriptExprPtr callee);
    void skipType();

    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    int depth_ = 0;
};
