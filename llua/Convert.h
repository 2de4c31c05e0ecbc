#pragma once
// Moves values between the game (rt::Dynamic) and a Lua stack. Every value that crosses between a
// script and the game goes through toLua / fromLua.
//
//   game -> Lua: null nil, Bool boolean, Int and Float number, String string (cut at its first
//   zero byte), Array a table with keys 1..n (null elements leave holes), Record a table with one
//   string key per field; any other kind (objects, functions, enum values) pushes nothing, traces
//   "quor value not supported\n" and gives false.
//   Lua -> game: nil null, boolean Bool, number Int when whole and within 32 bits else Float, string
//   String (cut at its first zero byte), table Array or Record; functions, userdata and threads
//   trace "return value not supported\n" and give null.
//
// Tables: a table whose keys are all whole numbers from 1 up, with the highest key no further than
// twice the number of entries (or 64), becomes an Array (holes null); any other table a Record
// keyed by the text form of each key. Huge sparse keys, zero and negative keys therefore make
// records, so no conversion allocates for keys it does not hold.
// Structures that contain themselves, nesting past kMaxDepth and values past kMaxValues stop: the
// repeated, too deep or surplus part converts to null (nil), with one trace line per conversion.
// (Tables shared many times over are copied each time, so without the count a small table could
// stand for an exponential number of values.)

#include <cstddef>

#include "runtime/Dynamic.h"

struct lua_State;

namespace llua {

class Convert {
public:
    // Tables and arrays nested deeper than this convert to null / nil.
    static constexpr int kMaxDepth = 64;
    // Values (of any kind, nested ones included) one conversion converts at most.
    static constexpr size_t kMaxValues = size_t{1} << 18;

    // Pushes exactly one value and gives true for the convertible kinds; pushes nothing and gives
    // false for the others.
    static bool toLua(lua_State* l, const rt::Dynamic& value);
    // Like toLua, but pushes nil where toLua would push nothing: the stack always grows by one.
    static void pushOrNil(lua_State* l, const rt::Dynamic& value);
    // The value at the index (negative from the top); the stack is left as it was.
    static rt::Dynamic fromLua(lua_State* l, int index);
    // The table on top of the stack.
    static rt::Dynamic fromLuaTable(lua_State* l);
    static void arrayToLua(lua_State* l, const rt::Array& array);
    static void objectToLua(lua_State* l, const rt::Record& object);
};

}  // namespace llua
