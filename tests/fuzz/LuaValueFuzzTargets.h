// Body of the Lua-value fuzz target, shared by the libFuzzer entry and the corpus test in the
// normal suite. The program (LuaValueProgram.h) builds values on one side; each value then crosses
// to the other side and back. A fault, raised as LuaValueFault: a conversion that changes the
// stack by other than the one value it pushes, a game value deeper than the conversion's limit,
// or values that do not settle: after one round trip a second one must give the same value.
#pragma once

#include <lua.hpp>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "llua/Convert.h"
#include "runtime/Containers.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "tests/fuzz/LuaValueProgram.h"

namespace fuzz {

struct LuaValueFault : std::logic_error {
    using std::logic_error::logic_error;
};

namespace luavalues {

constexpr int kMaxStack = 200;

inline bool sameValue(const rt::Dynamic& a, const rt::Dynamic& b, int depth = 0) {
    if (depth > llua::Convert::kMaxDepth + 2) throw LuaValueFault("value deeper than the conversion limit");
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case rt::Type::Float:
            return (std::isnan(a.asFloat()) && std::isnan(b.asFloat())) ||
                   (a.asFloat() == b.asFloat() && std::signbit(a.asFloat()) == std::signbit(b.asFloat()));
        case rt::Type::Array: {
            const auto& x = *a.asArray();
            const auto& y = *b.asArray();
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i)
                if (!sameValue(x[i], y[i], depth + 1)) return false;
            return true;
        }
        case rt::Type::Record: {
            const auto& x = *a.asRecord();
            const auto& y = *b.asRecord();
            if (x.size() != y.size()) return false;
            for (const auto& [name, value] : x) {
                const rt::Dynamic* other = y.find(name);
                if (!other || !sameValue(value, *other, depth + 1)) return false;
            }
            return true;
        }
        default: return a == b;
    }
}

inline size_t valueCount(const rt::Dynamic& v) {
    size_t n = 1;
    if (v.isArray())
        for (const rt::Dynamic& e : *v.asArray()) n += valueCount(e);
    if (v.isRecord())
        for (const auto& [name, e] : *v.asRecord()) n += valueCount(e);
    return n;
}

// The Lua value at the index crosses to the game; the game value goes back and returns, twice.
inline void roundTrip(lua_State* l, int index) {
    const int top = lua_gettop(l);
    const rt::Dynamic once = llua::Convert::fromLua(l, index);
    if (lua_gettop(l) != top) throw LuaValueFault("fromLua changed the stack");
    // A value cut at the value limit may come back cut elsewhere, and large ones cost the fuzzer's
    // time: only small ones go round.
    if (valueCount(once) > 4096) return;
    if (!llua::Convert::toLua(l, once)) throw LuaValueFault("a value read from Lua does not go back");
    if (lua_gettop(l) != top + 1) throw LuaValueFault("toLua pushed other than one value");
    const rt::Dynamic twice = llua::Convert::fromLua(l, -1);
    lua_settop(l, top);
    if (!llua::Convert::toLua(l, twice)) throw LuaValueFault("a value read back does not go back");
    const rt::Dynamic thrice = llua::Convert::fromLua(l, -1);
    lua_settop(l, top);
    if (!sameValue(twice, thrice)) throw LuaValueFault("round trips do not settle: " + twice.toString());
}

inline int opaqueLuaFunction(lua_State*) { return 0; }

inline void buildOnLua(lua_State* l, const LuaValueProgram& p) {
    for (const LuaValueStep& s : p.steps) {
        const int top = lua_gettop(l);
        if (top >= kMaxStack && s.op != LuaValueOp::Set) continue;
        switch (s.op) {
            case LuaValueOp::Nil: lua_pushnil(l); break;
            case LuaValueOp::Bool: lua_pushboolean(l, s.flag); break;
            case LuaValueOp::Int:
            case LuaValueOp::BigInt: lua_pushinteger(l, s.whole); break;
            case LuaValueOp::Float: lua_pushnumber(l, s.number); break;
            case LuaValueOp::Text: lua_pushlstring(l, s.text.data(), s.text.size()); break;
            case LuaValueOp::Table: lua_newtable(l); break;
            case LuaValueOp::Opaque:
                if (s.flag) lua_pushcfunction(l, &opaqueLuaFunction);
                else lua_pushvalue(l, LUA_GLOBALSINDEX);
                break;
            case LuaValueOp::Dup:
                if (s.whole <= top) lua_pushvalue(l, -s.whole);
                break;
            case LuaValueOp::Set:
                // A key Lua refuses (nil, NaN) is dropped with its value.
                if (top >= 3 && lua_istable(l, -3) && !lua_isnil(l, -2) &&
                    !(lua_type(l, -2) == LUA_TNUMBER && std::isnan(lua_tonumber(l, -2))))
                    lua_rawset(l, -3);
                else if (top >= 2)
                    lua_pop(l, 2);
                break;
            case LuaValueOp::Count: break;
        }
    }
}

struct GameValues {
    std::vector<rt::Dynamic> stack;
    std::vector<rt::Dynamic> containers;  // emptied at the end, so cycles are not leaked
    ~GameValues() {
        for (const rt::Dynamic& c : containers) {
            if (c.isArray()) c.asArray()->clear();
            else if (c.isRecord()) c.asRecord()->clear();
        }
    }
};

inline void buildOnGame(GameValues& g, const LuaValueProgram& p) {
    auto& st = g.stack;
    for (const LuaValueStep& s : p.steps) {
        if (st.size() >= size_t(kMaxStack) && s.op != LuaValueOp::Set) continue;
        switch (s.op) {
            case LuaValueOp::Nil: st.emplace_back(); break;
            case LuaValueOp::Bool: st.emplace_back(s.flag); break;
            case LuaValueOp::Int:
            case LuaValueOp::BigInt: st.emplace_back(s.whole); break;
            case LuaValueOp::Float: st.emplace_back(s.number); break;
            case LuaValueOp::Text: st.emplace_back(s.text); break;
            case LuaValueOp::Table:
                st.push_back(s.flag ? rt::Dynamic(rt::makeArray()) : rt::Dynamic(rt::makeRecord()));
                g.containers.push_back(st.back());
                break;
            case LuaValueOp::Opaque:
                st.push_back(s.flag ? rt::Dynamic(rt::func([] {})) : rt::Dynamic(std::make_shared<rt::StringMap>()));
                break;
            case LuaValueOp::Dup:
                if (size_t(s.whole) <= st.size()) st.push_back(st[st.size() - size_t(s.whole)]);
                break;
            case LuaValueOp::Set: {
                if (st.size() < 3) break;
                const rt::Dynamic value = st.back();
                const rt::Dynamic key = st[st.size() - 2];
                const rt::Dynamic& container = st[st.size() - 3];
                if (container.isArray()) {
                    const double k = key.toNumber();
                    if (std::isnan(k)) container.asArray()->push_back(value);
                    else container.setAt(size_t(std::fmod(std::fabs(k), 64.0)), value);
                } else if (container.isRecord()) {
                    // Containers as keys would make the harness spell out shared structures.
                    container.asRecord()->set(key.isArray() || key.isRecord() ? "k" : key.toString(), value);
                }
                st.resize(st.size() - 2);
                break;
            }
            case LuaValueOp::Count: break;
        }
    }
}

}  // namespace luavalues

inline void luaValues(const uint8_t* data, size_t size) {
    using namespace luavalues;
    const LuaValueProgram program = decodeLuaValueProgram(data, size);
    std::unique_ptr<lua_State, void (*)(lua_State*)> state(luaL_newstate(), &lua_close);
    lua_State* l = state.get();
    lua_checkstack(l, kMaxStack + 16);
    if (!program.gameSide) {
        buildOnLua(l, program);
        // The oldest and the newest values: the newest are the most nested.
        const int top = lua_gettop(l);
        for (int i = 1; i <= top; ++i)
            if (i <= 8 || i > top - 8) roundTrip(l, i);
        return;
    }
    GameValues game;
    buildOnGame(game, program);
    const size_t from = game.stack.size() > 16 ? game.stack.size() - 16 : 0;
    for (size_t i = from; i < game.stack.size(); ++i) {
        const int top = lua_gettop(l);
        const bool pushed = llua::Convert::toLua(l, game.stack[i]);
        if (lua_gettop(l) != top + (pushed ? 1 : 0)) throw LuaValueFault("toLua changed the stack by other than its value");
        if (pushed) {
            roundTrip(l, -1);
            lua_settop(l, top);
        }
    }
}

}  // namespace fuzz
