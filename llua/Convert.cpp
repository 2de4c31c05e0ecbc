/*
 * Converts values recursively in both directions between the game's dynamic type and a Lua stack.
 * A public call creates one walk record and hands it down through the mutually recursive push or
 * read functions, so depth, cycles, the value count and the single trace line are tracked for the
 * whole conversion. Containers enter the walk before their elements and leave it afterwards. The
 * push side adds one value to the stack or reports that it added none; the read side restores the
 * stack to its former height.
 */
#include "llua/Convert.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/Num.h"
#include "runtime/Trace.h"

namespace llua {

namespace {

// Tables whose highest key is at most this (or twice their entry count) may be arrays.
constexpr lua_Number kDenseSlack = 64;

// What one conversion has entered: the tables or arrays on the current path (a repeat is a
// cycle), and whether it already said so.
struct ConvertWalk {
    std::vector<const void*> path;
    // Counts down over the whole walk and is not given back by leave, unlike the path, which only
    // holds the containers currently open.
    size_t budget = Convert::kMaxValues;
    bool reported = false;

    void report() {
        if (!reported) RT_TRACE("value nested too deep, containing itself or too large: that part is left out");
        reported = true;
    }
    // One more value converted; false once the conversion has converted its most.
    bool spend() {
        if (budget == 0) {
            report();
            return false;
        }
        --budget;
        return true;
    }

    bool enter(const void* p, lua_State* l) {
        // The path never exceeds kMaxDepth entries, so a linear search is enough. The four stack
        // slots cover what one level holds at a time: the table, a key and a value. A refused
        // container is not on the path, so the caller must not call leave for it.
        if (int(path.size()) >= Convert::kMaxDepth || std::find(path.begin(), path.end(), p) != path.end() ||
            (l && !lua_checkstack(l, 4))) {
            report();
            return false;
        }
        path.push_back(p);
        return true;
    }
    void leave() { path.pop_back(); }
};

// strnlen stops at the first zero byte or at len, whichever comes first: the five bytes of
// "ab\0cd" give "ab".
std::string cutAtZero(const char* s, size_t len) { return std::string(s, strnlen(s, len)); }

rt::Dynamic numberFromLua(lua_Number n) {
    // Negative zero stays a Float because an Int would lose its sign. So 3.0 becomes Int 3, while
    // 2.5 and -0.0 stay Floats.
    if (rt::isInt32(n) && !(n == 0 && std::signbit(n))) return rt::Dynamic(static_cast<int32_t>(n));
    return rt::Dynamic(static_cast<double>(n));
}

bool pushValue(lua_State* l, const rt::Dynamic& value, ConvertWalk& walk);
rt::Dynamic readValue(lua_State* l, int index, ConvertWalk& walk);

void pushOrNilIn(lua_State* l, const rt::Dynamic& value, ConvertWalk& walk) {
    if (!pushValue(l, value, walk)) lua_pushnil(l);
}

void pushArray(lua_State* l, const rt::Array& array, ConvertWalk& walk) {
    // The array must not be null here; the callers check that before calling.
    const auto& items = *array;
    if (!walk.enter(array.get(), l)) { lua_pushnil(l); return; }
    lua_createtable(l, static_cast<int>(std::min<size_t>(items.size(), INT32_MAX)), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        // Lua counts from 1, so items[0] goes under key 1. The settable below pops key and value
        // and leaves the table on top for the next round.
        lua_pushinteger(l, static_cast<lua_Integer>(i + 1));
        pushOrNilIn(l, items[i], walk);
        lua_settable(l, -3);
    }
    walk.leave();
}

void pushRecord(lua_State* l, const rt::Record& record, ConvertWalk& walk) {
    if (!walk.enter(record.get(), l)) { lua_pushnil(l); return; }
    lua_createtable(l, 0, 0);
    for (const auto& [name, field] : *record) {
        lua_pushstring(l, name.c_str());
        pushOrNilIn(l, field, walk);
        lua_settable(l, -3);
    }
    walk.leave();
}

bool pushValue(lua_State* l, const rt::Dynamic& value, ConvertWalk& walk) {
    if (!walk.spend()) {
        // With the budget spent, a nil still goes onto the stack and the result is true, so
        // callers need no special case and the height stays right.
        lua_pushnil(l);
        return true;
    }
    switch (value.type()) {
        case rt::Type::Null: lua_pushnil(l); return true;
        case rt::Type::Bool: lua_pushboolean(l, value.asBool()); return true;
        case rt::Type::Int: lua_pushinteger(l, value.asInt()); return true;
        case rt::Type::Float: lua_pushnumber(l, value.asFloat()); return true;
        case rt::Type::String: lua_pushstring(l, value.asString().c_str()); return true;
        case rt::Type::Array:
            if (!value.asArray()) { lua_pushnil(l); return true; }
            pushArray(l, value.asArray(), walk);
            return true;
        case rt::Type::Record:
            if (!value.asRecord()) { lua_pushnil(l); return true; }
            pushRecord(l, value.asRecord(), walk);
            return true;
        default:
            rt::trace(__FILE__, __LINE__, "quor value not supported\n");
            // Nothing was pushed; pushOrNilIn relies on this false to add the nil that a pending
            // settable needs.
            return false;
    }
}

// The keys of the table on top make an array: whole numbers from 1, dense enough that the array
// is not much longer than the table. Gives the array's length through `length`.
bool isList(lua_State* l, size_t& length) {
    lua_Number highest = 0;
    size_t count = 0;
    bool list = true;
    lua_pushnil(l);
    while (lua_next(l, -2) != 0) {
        // Drops the value but keeps the key, which lua_next needs to find the following entry.
        // Leaving the loop early must pop that key too, so that the table is on top again.
        lua_pop(l, 1);
        if (lua_type(l, -1) != LUA_TNUMBER) { list = false; lua_pop(l, 1); break; }
        const lua_Number k = lua_tonumber(l, -1);
        if (!rt::isInt32(k) || k < 1) { list = false; lua_pop(l, 1); break; }
        highest = std::max(highest, k);
        ++count;
    }
    // Keys 1 and 50 pass, since 50 is under 64, and give length 50 with 48 holes. Keys 1, 2 and
    // 100 fail, since the limit is max(64, 6). An empty table passes with length 0 and becomes an
    // empty Array.
    if (list && highest > std::max<lua_Number>(kDenseSlack, 2.0 * lua_Number(count))) list = false;
    length = list ? static_cast<size_t>(highest) : 0;
    return list;
}

// The table at `index` (absolute).
rt::Dynamic readTable(lua_State* l, int index, ConvertWalk& walk) {
    if (!walk.enter(lua_topointer(l, index), l)) return rt::Dynamic();
    // Works on a copy of the table at the top, because isList and the lua_next loops address it
    // relative to the top.
    lua_pushvalue(l, index);
    size_t length = 0;
    rt::Dynamic result;
    if (isList(l, length)) {
        auto array = std::make_shared<rt::ArrayData>(length);
        lua_pushnil(l);
        while (lua_next(l, -2) != 0) {
            // isList has already limited the keys to 1..length, so key k fits slot k - 1.
            const auto pos = static_cast<size_t>(lua_tonumber(l, -2)) - 1;
            (*array)[pos] = readValue(l, lua_gettop(l), walk);
            lua_pop(l, 1);
        }
        result = rt::Dynamic(std::move(array));
    } else {
        auto record = std::make_shared<rt::RecordData>();
        lua_pushnil(l);
        while (lua_next(l, -2) != 0) {
            const int top = lua_gettop(l);
            // Reading by type matters here: lua_tolstring on a number key would turn it into a
            // string in place and confuse lua_next. Keys count against the budget as values do.
            const rt::Dynamic key = readValue(l, top - 1, walk);
            record->set(key.toString(), readValue(l, top, walk));
            lua_pop(l, 1);
        }
        result = rt::Dynamic(std::move(record));
    }
    lua_pop(l, 1);
    walk.leave();
    return result;
}

rt::Dynamic readValue(lua_State* l, int index, ConvertWalk& walk) {
    if (!walk.spend()) return rt::Dynamic();
    switch (lua_type(l, index)) {
        case LUA_TNIL: return rt::Dynamic();
        case LUA_TBOOLEAN: return rt::Dynamic(lua_toboolean(l, index) != 0);
        case LUA_TNUMBER: return numberFromLua(lua_tonumber(l, index));
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(l, index, &len);
            return rt::Dynamic(cutAtZero(s, len));
        }
        case LUA_TTABLE: return readTable(l, index, walk);
        default:
            rt::trace(__FILE__, __LINE__, "return value not supported\n");
            return rt::Dynamic();
    }
}

int absoluteIndex(lua_State* l, int index) {
    // Makes a relative index absolute, as reading a table pushes more values: with five values on
    // the stack, -1 becomes 5. Pseudo-indices such as the registry's pass unchanged.
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(l) + index + 1;
}

}  // namespace

bool Convert::toLua(lua_State* l, const rt::Dynamic& value) {
    ConvertWalk walk;
    return pushValue(l, value, walk);
}

void Convert::pushOrNil(lua_State* l, const rt::Dynamic& value) {
    if (!toLua(l, value)) lua_pushnil(l);
}

rt::Dynamic Convert::fromLua(lua_State* l, int index) {
    ConvertWalk walk;
    return readValue(l, absoluteIndex(l, index), walk);
}

rt::Dynamic Convert::fromLuaTable(lua_State* l) { return fromLua(l, -1); }

void Convert::arrayToLua(lua_State* l, const rt::Array& array) {
    ConvertWalk walk;
    // A null array gives an empty table here, whereas a null array met inside toLua gives nil.
    if (array) pushArray(l, array, walk);
    else lua_createtable(l, 0, 0);
}

void Convert::objectToLua(lua_State* l, const rt::Record& object) {
    ConvertWalk walk;
    if (object) pushRecord(l, object, walk);
    else lua_createtable(l, 0, 0);
}

}  // namespace llua
