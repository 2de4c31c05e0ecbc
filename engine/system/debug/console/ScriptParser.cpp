/*
 * Turns command text into a ScriptExpr tree in two passes. First tokenize cuts the whole text into
 * tokens_, closed by an end token; then a recursive descent reads them through at_, from
 * statements down through assignment, ternary, binary, unary and postfix to primary expressions,
 * with each level calling the one that binds tighter. A shared depth_ bounds the nesting. Errors
 * leave as ScriptError, so parseString resets all three before it parses.
 */
#include "engine/system/debug/console/ScriptParser.h"

#include "engine/system/debug/console/ScriptError.h"
#include "runtime/Num.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

using Kind = ScriptExpr::Kind;

ScriptExprPtr makeScriptExpr(Kind kind, std::string name = {}) {
    auto e = std::make_unique<ScriptExpr>();
    e->kind = kind;
    e->name = std::move(name);
    return e;
}

// Without b the node gets one argument, as unary operators and field accesses need.
ScriptExprPtr makeScriptExpr(Kind kind, std::string name, ScriptExprPtr a, ScriptExprPtr b = nullptr) {
    auto e = makeScriptExpr(kind, std::move(name));
    e->args.push_back(std::move(a));
    if (b) e->args.push_back(std::move(b));
    return e;
}

// Longest first, so "<<=" is not read as "<" "<=".
constexpr std::array<const char*, 39> kScriptOps = {
    "<<=", ">>=", "...", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>", "+=", "-=", "*=", "/=", "%=", "&=",
    "|=",  "^=",  "++",  "--", "+",  "-",  "*",  "/",  "%",  "<",  ">",  "=",  "!",  "~",  "&",  "|",  "^",
    "?",   ":",   ".",   ",",  ";"};

// Binary operators by precedence, lowest first.
const std::vector<std::vector<std::string>>& scriptLevels() {
    // The index in this table is the level that parseBinary takes. Comparisons bind tighter than
    // the bit operators, so a & b == c means a & (b == c).
    static const std::vector<std::vector<std::string>> l = {
        {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", "<=", ">", ">="}, {"<<", ">>"}, {"+", "-"},
        {"*", "/", "%"}};
    return l;
}

bool isScriptAssignOp(const std::string& op) {
    return op == "=" || op == "+=" || op == "-=" || op == "*=" || op == "/=" || op == "%=" || op == "&=" ||
           op == "|=" || op == "^=" || op == "<<=" || op == ">>=";
}

}  // namespace

void ScriptParser::fail(const std::string& what) const {
    // The position is that of the next unread token, counted from 0. Code that has already
    // consumed the offending token therefore reports the one after it.
    const std::size_t pos = at_ < tokens_.size() ? tokens_[at_].pos : 0;
    throw ScriptError(what + " at character " + std::to_string(pos));
}

void ScriptParser::enter() {
    // An error skips the matching leave calls, which does no harm because parseString sets the
    // depth back to 0.
    if (++depth_ > kMaxDepth) fail("Nesting too deep");
}

void ScriptParser::tokenize(std::string_view s) {
    tokens_.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // The cast is needed because the character functions are undefined for negative values,
        // which a plain char can have for non-ASCII bytes.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        // A point starts a number only when a digit follows, so ".5" is a number while the point
        // in "a.b" is an operator.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            std::size_t j = i;
            if (c == '0' && j + 1 < s.size() && (s[j + 1] == 'x' || s[j + 1] == 'X')) {
                j += 2;
                while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) ++j;
                // Thrown directly rather than through fail, which takes its position from at_ and
                // the token list, and these are not ready yet.
                if (j == i + 2) throw ScriptError("Invalid number at character " + std::to_string(i));
                const std::string digits(s.substr(i + 2, j - i - 2));
                // Haxe reads hexadecimal literals as 32-bit integers.
                const unsigned long long v = digits.size() > 8 ? 0xFFFFFFFFull : std::strtoull(digits.c_str(), nullptr, 16);
                // Going through uint32_t keeps the bit pattern, so 0xFFFFFFFF becomes -1.
                t.value = rt::Dynamic(static_cast<int32_t>(static_cast<uint32_t>(v)));
            } else {
                bool isFloat = false;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
                // "1..5" is an integer followed by the interval operator.
                if (j < s.size() && s[j] == '.' && !(j + 1 < s.size() && s[j + 1] == '.')) {
                    isFloat = true;
                    ++j;
                    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
                }
                // The exponent is taken only if a digit follows the optional sign. "1e3" is one
                // number, but "2e" is the number 2 followed by the name "e".
                if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
                    std::size_t k = j + 1;
                    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
                    if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
                        isFloat = true;
                        j = k;
                        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
                    }
                }
                const std::string text(s.substr(i, j - i));
                const double d = std::strtod(text.c_str(), nullptr);
                // A whole number too large for a 32-bit integer becomes floating point, which also
                // avoids an undefined conversion. The sign is not part of the literal, so
                // -2147483648 is the floating-point 2147483648 negated.
                if (!isFloat && d <= 2147483647.0) t.value = rt::Dynamic(static_cast<int32_t>(d));
                else t.value = rt::Dynamic(d);
            }
            t.type = Token::Type::Number;
            i = j;
        } else if (c == '"' || c == '\'') {
            std::string out;
            std::size_t j = i + 1;
            bool closed = false;
            while (j < s.size()) {
                char d = s[j++];
                // Only the quote that opened the string closes it, so the other kind can appear
                // inside unescaped.
                if (d == c) {
                    closed = true;
                    break;
                }
                if (d == '\\' && j < s.size()) {
                    const char e = s[j++];
                    switch (e) {
                    case 'n': out += '\n'; break;
                    case 't': out += '\t'; break;
                    case 'r': out += '\r'; break;
                    case '0': out += '\0'; break;
                    // Any other escaped character stands for itself, which covers quotes and the
                    // backslash.
                    default: out += e; break;
                    }
                    continue;
                }
                out += d;
            }
            if (!closed) throw ScriptError("Unterminated string at character " + std::to_string(i));
            t.type = Token::Type::String;
            t.value = rt::Dynamic(out);
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
            std::size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '$')) ++j;
            t.type = Token::Type::Ident;
            t.text = std::string(s.substr(i, j - i));
            i = j;
        } else {
            const char* found = nullptr;
            for (const char* op : kScriptOps) {
                const std::string_view o(op);
                // The first match wins, so this relies on the table's order.
                if (s.substr(i, o.size()) == o) {
                    found = op;
                    break;
                }
            }
            if (!found) {
                // Brackets are not in the operator table but become operator tokens as well, so
                // isOp can test for them.
                if (c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}') {
                    t.type = Token::Type::Op;
                    t.text = std::string(1, c);
                    tokens_.push_back(std::move(t));
                    ++i;
                    continue;
                }
                throw ScriptError("Unexpected character '" + std::string(1, c) + "' at character " + std::to_string(i));
            }
            t.type = Token::Type::Op;
            t.text = found;
            i += t.text.size();
        }
        tokens_.push_back(std::move(t));
    }
    // The end token sits just past the last character, which is where errors about a cut-off
    // command point.
    Token end;
    end.pos = s.size();
    tokens_.push_back(std::move(end));
}

// Looking past the end gives the end token, so callers need no bounds check.
const ScriptParser::Token& ScriptParser::peek(std::size_t ahead) const {
    const std::size_t i = at_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
}

ScriptParser::Token ScriptParser::next() {
    Token t = peek();
    // Never moves beyond the end token, so reading on at the end keeps returning it.
    if (at_ + 1 < tokens_.size()) ++at_;
    return t;
}

bool ScriptParser::isOp(const char* op, std::size_t ahead) const {
    const Token& t = peek(ahead);
    // The type is compared too, so a string token is never taken for an operator.
    return t.type == Token::Type::Op && t.text == op;
}

bool ScriptParser::isIdent(const char* word) const {
    return peek().type == Token::Type::Ident && peek().text == word;
}

void ScriptParser::expectOp(const char* op) {
    if (!isOp(op)) fail(std::string("Expected '") + op + "'");
    next();
}

ScriptExprPtr ScriptParser::parseString(std::string_view text) {
    // Checked first, so an overlong command is never tokenized.
    if (text.size() > kMaxLength) throw ScriptError("Command too long");
    tokenize(text);
    at_ = 0;
    depth_ = 0;
    auto block = parseStatements(false);
    if (peek().type != Token::Type::End) fail("Unexpected '" + peek().text + "'");
    // A single statement stands for itself.
    if (block->args.size() == 1) return std::move(block->args.front());
    return block;
}

// Reads statements separated by ";", where empty ones add nothing: "a;; b" gives two. With
// untilBrace it stops in front of the closing brace and leaves it for the caller to consume.
// Without it a stray brace reaches parsePrimary and is an error.
ScriptExprPtr ScriptParser::parseStatements(bool untilBrace) {
    auto block = makeScriptExpr(Kind::Block);
    while (true) {
        while (isOp(";")) next();
        if (peek().type == Token::Type::End || (untilBrace && isOp("}"))) break;
        block->args.push_back(parseStatement());
        if (isOp(";")) continue;
        if (peek().type == Token::Type::End || (untilBrace && isOp("}"))) break;
        fail("Expected ';'");
    }
    return block;
}

ScriptExprPtr ScriptParser::parseStatement() {
    // A declaration is accepted only at the start of a statement; parsePrimary rejects "var"
    // anywhere else.
    if (isIdent("var")) {
        next();
        if (peek().type != Token::Type::Ident) fail("Expected a variable name");
        auto v = makeScriptExpr(Kind::Var, next().text);
        if (isOp(":")) {
            if (!allowTypes) fail("Unexpected ':'");
            next();
            skipType();
        }
        if (isOp("=")) {
            next();
            v->args.push_back(parseExpr());
        }
        return v;
    }
    return parseExpr();
}

// A type is checked for its form and then dropped: it adds no node, so it has no effect on
// evaluation.
void ScriptParser::skipType() {
    enter();
    if (peek().type != Token::Type::Ident) fail("Expected a type");
    next();
    while (isOp(".") && peek(1).type == Token::Type::Ident) {
        next();
        next();
    }
    if (isOp("<")) {
        next();
        skipType();
        while (isOp(",")) {
            next();
            skipType();
        }
        expectOp(">");
    }
    leave();
}

ScriptExprPtr ScriptParser::parseExpr() { return parseAssign(); }

ScriptExprPtr ScriptParser::parseAssign() {
    enter();
    auto left = parseTernary();
    if (peek().type == Token::Type::Op && isScriptAssignOp(peek().text)) {
        const std::string op = next().text;
        // These are the three targets Interp::assign can write to, so a wrong one such as 1 = x
        // fails before anything runs.
        if (left->kind != Kind::Ident && left->kind != Kind::Field && left->kind != Kind::Index)
            fail("Invalid assignment");
        // Recursing for the right side groups to the right: a = b = 1 is a = (b = 1).
        left = makeScriptExpr(Kind::Assign, op, std::move(left), parseAssign());
    }
    leave();
    return left;
}

// The branches are read as full assignments, so a ? b : c ? d : e nests in the last branch. The
// condition is read at binary level, which makes x = a ? 1 : 2 assign the result of the whole
// ternary.
ScriptExprPtr ScriptParser::parseTernary() {
    auto cond = parseBinary(0);
    if (!isOp("?")) return cond;
    next();
    enter();
    auto e = makeScriptExpr(Kind::Ternary);
    e->args.push_back(std::move(cond));
    e->args.push_back(parseAssign());
    expectOp(":");
    e->args.push_back(parseAssign());
    leave();
    return e;
}

// Reads operands one level tighter, then joins them while an operator of its own level follows. In
// 1 + 2 * 3 the level of "+" takes 1, and the tighter level returns 2 * 3 as the right side. In 10
// - 3 - 2 the loop wraps the earlier result, giving (10 - 3) - 2.
ScriptExprPtr ScriptParser::parseBinary(int level) {
    if (level >= static_cast<int>(scriptLevels().size())) return parseUnary();
    auto left = parseBinary(level + 1);
    // A chain "a + b + c" nests to the left: each link counts towards the bound.
    const int start = depth_;
    while (peek().type == Token::Type::Op) {
        const auto& ops = scriptLevels()[static_cast<size_t>(level)];
        bool match = false;
        for (const auto& op : ops) match = match || peek().text == op;
        if (!match) break;
        const std::string op = next().text;
        enter();
        left = makeScriptExpr(Kind::Binop, op, std::move(left), parseBinary(level + 1));
    }
    // The links count only while this chain is read; restoring the depth keeps them from adding up
    // across neighbouring expressions.
    depth_ = start;
    return left;
}

ScriptExprPtr ScriptParser::parseUnary() {
    if (isOp("-") || isOp("!") || isOp("~") || isOp("++") || isOp("--") || isOp("+")) {
        const std::string op = next().text;
        enter();
        // The operand is read down to its postfix part first, so -a.b negates the field, not a.
        auto operand = parseUnary();
        leave();
        // A unary plus leaves no node, so it does not convert its operand to a number.
        if (op == "+") return operand;
        if ((op == "++" || op == "--") && operand->kind != Kind::Ident && operand->kind != Kind::Field &&
            operand->kind != Kind::Index)
            fail("Invalid operand of " + op);
        return makeScriptExpr(Kind::Unop, op, std::move(operand));
    }
    return parsePostfix(parsePrimary());
}

// The callee becomes the first argument and the call's arguments follow it, the layout
// Interp::call expects. Unlike an array literal, the list may not end in a comma.
ScriptExprPtr ScriptParser::parseCallArgs(ScriptExprPtr callee) {
    auto call = makeScriptExpr(Kind::Call);
    call->args.push_back(std::move(callee));
    expectOp("(");
    if (!isOp(")")) {
        call->args.push_back(parseExpr());
        while (isOp(",")) {
            next();
            call->args.push_back(parseExpr());
        }
    }
    expectOp(")");
    return call;
}

ScriptExprPtr ScriptParser::parsePostfix(ScriptExprPtr e) {
    // Each link of a chain counts towards the nesting bound: evaluating it recurses as deep.
    const int start = depth_;
    while (true) {
        if (isOp(".")) {
            next();
            if (peek().type != Token::Type::Ident) fail("Expected a field name");
            enter();
            e = makeScriptExpr(Kind::Field, next().text, std::move(e));
        } else if (isOp("(")) {
            enter();
            e = parseCallArgs(std::move(e));
        } else if (isOp("[")) {
            next();
            enter();
            auto index = parseExpr();
            expectOp("]");
            e = makeScriptExpr(Kind::Index, "", std::move(e), std::move(index));
        } else if (isOp("++") || isOp("--")) {
            // Leaves the operator unread when the expression cannot be assigned to, such as 5++,
            // and the callers then reject it.
            if (e->kind != Kind::Ident && e->kind != Kind::Field && e->kind != Kind::Index) break;
            enter();
            e = makeScriptExpr(Kind::Unop, next().text, std::move(e));
            // Marks the postfix form, which evaluates to the old value.
            e->flag = true;
        } else {
            break;
        }
    }
    depth_ = start;
    return e;
}

ScriptExprPtr ScriptParser::parsePrimary() {
    enter();
    const Token t = next();
    ScriptExprPtr e;
    switch (t.type) {
    case Token::Type::Number:
    case Token::Type::String:
        e = makeScriptExpr(Kind::Const);
        e->value = t.value;
        break;
    case Token::Type::Ident:
        if (t.text == "true" || t.text == "false") {
            e = makeScriptExpr(Kind::Const);
            e->value = rt::Dynamic(t.text == "true");
        } else if (t.text == "null") {
            // The node's value is left at its default, which is null.
            e = makeScriptExpr(Kind::Const);
        } else if (t.text == "new") {
            if (peek().type != Token::Type::Ident) fail("Expected a class name");
            std::string path = next().text;
            while (isOp(".") && peek(1).type == Token::Type::Ident) {
                next();
                path += "." + next().text;
            }
            // The argument list is read with a placeholder as callee, and the loop below starts at
            // 1 to leave it out. The parentheses are required even without arguments.
            auto call = parseCallArgs(makeScriptExpr(Kind::Const));
            e = makeScriptExpr(Kind::New, path);
            for (size_t i = 1; i < call->args.size(); ++i) e->args.push_back(std::move(call->args[i]));
        } else if (t.text == "var") {
            fail("Unexpected 'var'");
        } else {
            e = makeScriptExpr(Kind::Ident, t.text);
        }
        break;
    case Token::Type::Op:
        if (t.text == "(") {
            // Parentheses add no node; the grouping lives on in the shape of the tree.
            e = parseExpr();
            expectOp(")");
        } else if (t.text == "[") {
            e = makeScriptExpr(Kind::ArrayDecl);
            if (!isOp("]")) {
                e->args.push_back(parseExpr());
                while (isOp(",")) {
                    next();
                    // Allows a comma after the last element: [1, 2,] has two.
                    if (isOp("]")) break;
                    e->args.push_back(parseExpr());
                }
            }
            expectOp("]");
        } else if (t.text == "{") {
            // An object literal when it starts with a key and ':' (or is empty), else a block.
            const bool isObject = allowJSON && (isOp("}") || ((peek().type == Token::Type::Ident ||
                                                                peek().type == Token::Type::String) &&
                                                               isOp(":", 1)));
            // So {} is an empty object, {a: 1} an object and {a; b} a block. With allowJSON off,
            // each of them is read as a block.
            if (isObject) {
                e = makeScriptExpr(Kind::ObjectDecl);
                while (!isOp("}")) {
                    const Token key = next();
                    // A name and its value are added in the same round, which keeps the two lists
                    // in step for Interp. The loop tests for the brace again after a comma, so a
                    // trailing one is allowed.
                    if (key.type == Token::Type::Ident) e->names.push_back(key.text);
                    else if (key.type == Token::Type::String) e->names.push_back(key.value.asString());
                    else fail("Expected a field name");
                    expectOp(":");
                    e->args.push_back(parseExpr());
                    if (!isOp(",")) break;
                    next();
                }
                expectOp("}");
            } else {
                e = parseStatements(true);
                expectOp("}");
            }
        } else {
            fail(t.text.empty() ? std::string("Unexpected end of command") : "Unexpected '" + t.text + "'");
        }
        break;
    // The call throws, so the code below the switch is reached only with a node in e.
    case Token::Type::End: fail("Unexpected end of command");
    }
    leave();
    return e;
}
