// Values crossing between the game and Lua in both directions.
#include <cmath>

#include "llua/Convert.h"
#include "runtime/Containers.h"
#include "runtime/Reflect.h"
#include "tests/fuzz/LuaValueFuzzTargets.h"
#include "tests/llua/LuaTestState.h"

namespace {

using lluatest::LuaTestState;
using LuaToGame = LuaTestState;
using GameToLua = LuaTestState;

TEST_F(LuaToGame, TablesBecomeArraysOrRecords) {
    struct Case {
        const char* chunk;
        const char* text;  // the game value's text form
        rt::Type type;
    };
    // A table becomes an array when its keys are whole numbers from 1 up and the largest is not
    // far beyond the number of entries; gaps are filled with null, so {[2] = 5} gives [null,5].
    // One other key turns the whole table into a record. Without the limit on gaps, the single key
    // 2147483647 would ask for an array of over two billion slots.
    const Case cases[] = {
        {"return {}", "[]", rt::Type::Array},
        {"return {10, 20, 30}", "[10,20,30]", rt::Type::Array},
        {"return {[2] = 5}", "[null,5]", rt::Type::Array},
        {"return {1, nil, 3}", "[1,null,3]", rt::Type::Array},
        {"return {[1] = 2, x = 1}", "", rt::Type::Record},
        {"return {[1.5] = 'a'}", "{ 1.5 : a }", rt::Type::Record},
        {"return {[true] = 1}", "{ true : 1 }", rt::Type::Record},
        // Keys that would index below the array or far past its entries make records.
        {"return {[0] = 1}", "{ 0 : 1 }", rt::Type::Record},
        {"return {[-3] = 1}", "{ -3 : 1 }", rt::Type::Record},
        {"return {[2147483647] = 1}", "{ 2147483647 : 1 }", rt::Type::Record},
        {"return {[1] = 1, [100000] = 2}", "", rt::Type::Record},
        {"return {[4294967296] = 1}", "{ 4294967296 : 1 }", rt::Type::Record},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        const rt::Dynamic v = eval(c.chunk);
        EXPECT_EQ(v.type(), c.type);
        // An empty text marks the rows with two record fields: Lua gives no fixed order for
        // walking a table, so their text form could vary.
        if (*c.text) EXPECT_EQ(v.toString(), c.text);
    }
    const rt::Dynamic mixed = eval("return {[1] = 2, x = 1}");
    EXPECT_EQ(mixed.field("1"), rt::Dynamic(2));
    EXPECT_EQ(mixed.field("x"), rt::Dynamic(1));
    // The number 1 and the text '1' are different keys in Lua but the same field name in a record,
    // so three entries become two fields. Which of the two values stays is left unchecked.
    const rt::Dynamic sameText = eval("return {[1] = 'n', ['1'] = 's', y = true}");
    ASSERT_TRUE(sameText.isRecord());
    EXPECT_EQ(sameText.asRecord()->size(), 2u);
}

TEST_F(LuaToGame, ScalarsKeepTheirValue) {
    EXPECT_TRUE(eval("return nil").isNull());
    EXPECT_EQ(eval("return true"), rt::Dynamic(true));
    for (const char* n : {"3", "256", "0.5", "-2", "1e300"}) {
        SCOPED_TRACE(n);
        // Compared as numbers because the literals cover both kinds, whole numbers and Floats; the
        // kinds are checked below.
        EXPECT_EQ(eval(std::string("return ") + n).toNumber(), std::stod(n));
    }
    EXPECT_TRUE(eval("return 3").isInt());
    EXPECT_TRUE(eval("return 0.5").isFloat());
    EXPECT_TRUE(eval("return 2^40").isFloat()) << "past 32 bits a whole number stays a Float";
    const rt::Dynamic nan = eval("return 0/0");
    ASSERT_TRUE(nan.isFloat());
    EXPECT_TRUE(std::isnan(nan.asFloat()));
    // The doubled backslash leaves the escape to Lua, which builds a three-byte string. The game
    // value ends at the zero byte, both at the top level and inside a table.
    EXPECT_EQ(eval("return 'a\\0b'"), rt::Dynamic("a"));
    EXPECT_EQ(eval("return {x = 'c\\0d'}").field("x"), rt::Dynamic("c"));
}

TEST_F(LuaToGame, UnconvertibleValuesAreNullWithOneTraceEach) {
    EXPECT_TRUE(eval("return print").isNull());
    EXPECT_EQ(tracesWith("return value not supported"), 1);
    const rt::Dynamic t = eval("return {1, print, 3}");
    EXPECT_EQ(t.toString(), "[1,null,3]");
    // The count runs on from the check above: one trace for the bare function and one more for the
    // function inside the table, whose slot becomes null so that 3 keeps its position.
    EXPECT_EQ(tracesWith("return value not supported"), 2);
    EXPECT_TRUE(eval("return coroutine.create(print)").isNull());
    EXPECT_TRUE(llua::Convert::fromLua(L, 5).isNull()) << "no value at the index";
}

TEST_F(LuaToGame, CyclesAndDeepNestingStop) {
    // Only the inner reference back to the table becomes null; the other fields still convert.
    const rt::Dynamic self = eval("local t = {a = 1} t.me = t return t");
    ASSERT_TRUE(self.isRecord());
    EXPECT_EQ(self.field("a"), rt::Dynamic(1));
    EXPECT_TRUE(self.field("me").isNull());
    // The same table twice, side by side, is no cycle: both copies convert.
    const rt::Dynamic twice = eval("local s = {7} return {s, s}");
    EXPECT_EQ(twice.toString(), "[[7],[7]]");
    EXPECT_FALSE(twice.at(0).asArray() == twice.at(1).asArray()) << "tables never keep their identity";
    // The globals table holds itself under _G.
    const rt::Dynamic globals = eval("return _G");
    ASSERT_TRUE(globals.isRecord());
    EXPECT_TRUE(globals.field("_G").isNull());
    EXPECT_TRUE(globals.field("string").isRecord());

    // The chunk nests 501 tables. Conversion stops at the depth limit, and the loop below counts
    // the arrays that were made, with the outermost as the first.
    const rt::Dynamic deep = eval("local t = {} local top = t for i = 1, 500 do t[1] = {} t = t[1] end return top");
    int depth = 0;
    for (rt::Dynamic v = deep; v.isArray(); v = v.at(0)) ++depth;
    EXPECT_EQ(depth, llua::Convert::kMaxDepth);
    EXPECT_GE(tracesWith("nested too deep"), 1);
}

TEST_F(LuaToGame, SharedTablesStopAtTheValueLimit) {
    // 25 levels of a table held twice: 2^26 values once copied out.
    const rt::Dynamic v = eval("local t = {1} for i = 1, 25 do t = {t, t} end return t");
    // The slots left null once the limit is reached: at most one per open level.
    EXPECT_LE(fuzz::luavalues::valueCount(v), llua::Convert::kMaxValues + llua::Convert::kMaxDepth);
    EXPECT_GE(fuzz::luavalues::valueCount(v), llua::Convert::kMaxValues);
    // Many slots are cut off, but the limit is reported once per conversion, not once per slot.
    EXPECT_EQ(tracesWith("too large"), 1);
}

TEST_F(GameToLua, SharedArraysStopAtTheValueLimit) {
    rt::Dynamic v = rt::makeArray({1});
    for (int i = 0; i < 25; ++i) v = rt::makeArray({v, v});
    // Reaching the limit is not a failure: the part already built is still pushed and the call
    // returns true.
    ASSERT_TRUE(llua::Convert::toLua(L, v));
    lua_setglobal(L, "v");
    // Each table counts as one plus its entries. pairs() skips nil slots, so the cut-off places
    // add nothing and the bound needs no allowance for open levels, unlike in the test above.
    push("local function count(t) local n = 1 for _, e in pairs(t) do n = n + (type(e) == 'table' and count(e) or 1) end return n end "
         "return count(v)");
    const double n = lua_tonumber(L, -1);
    lua_pop(L, 1);
    EXPECT_LE(n, double(llua::Convert::kMaxValues));
    EXPECT_EQ(tracesWith("too large"), 1);
}

TEST_F(GameToLua, ValuesArriveAsTheirLuaKinds) {
    EXPECT_TRUE(holds(rt::Dynamic(), "v == nil"));
    EXPECT_TRUE(holds(rt::Dynamic(false), "v == false"));
    EXPECT_TRUE(holds(rt::Dynamic(7), "v == 7 and math.floor(v) == v"));
    EXPECT_TRUE(holds(rt::Dynamic(2.5), "v == 2.5"));
    // NaN is the one Lua value that differs from itself.
    EXPECT_TRUE(holds(rt::Dynamic(std::nan("")), "v ~= v"));
    // The length of 3 keeps the zero byte in the C++ string, so the cut to 'x' is made by the
    // conversion.
    EXPECT_TRUE(holds(rt::Dynamic(std::string("x\0y", 3)), "v == 'x'"));
    EXPECT_TRUE(holds(rt::makeArray({1, rt::Dynamic(), 3}), "v[1] == 1 and v[2] == nil and v[3] == 3"));
    EXPECT_TRUE(holds(rt::makeArray({}), "type(v) == 'table' and next(v) == nil"));
    EXPECT_TRUE(holds(rt::makeRecord({{"a", 1}, {"b", rt::makeArray({"s"})}}), "v.a == 1 and v.b[1] == 's'"));
}

// A refused value leaves the stack as it was, so a caller that needs a value there has to look at
// the result or use pushOrNil(), which puts nil in its place.
TEST_F(GameToLua, OtherKindsPushNothing) {
    const int top = lua_gettop(L);
    EXPECT_FALSE(llua::Convert::toLua(L, rt::Dynamic(rt::func([] {}))));
    EXPECT_FALSE(llua::Convert::toLua(L, rt::Dynamic(std::make_shared<rt::StringMap>())));
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(tracesWith("quor value not supported"), 2);
    // Inside an array the entry becomes a hole and the rest still crosses.
    EXPECT_TRUE(holds(rt::makeArray({1, rt::Dynamic(rt::func([] {})), 3}), "v[2] == nil and v[3] == 3"));
    llua::Convert::pushOrNil(L, rt::Dynamic(rt::func([] {})));
    EXPECT_EQ(lua_gettop(L), top + 1);
    EXPECT_TRUE(lua_isnil(L, -1));
}

TEST_F(GameToLua, SelfContainingValuesStop) {
    auto array = rt::makeArray({1});
    // The array now holds a shared pointer to itself, so its count cannot fall to zero until the
    // clear() at the end.
    array->push_back(rt::Dynamic(array));
    EXPECT_TRUE(holds(rt::Dynamic(array), "v[1] == 1 and v[2] == nil"));
    auto record = rt::makeRecord({{"n", 2}});
    record->set("me", rt::Dynamic(record));
    EXPECT_TRUE(holds(rt::Dynamic(record), "v.n == 2 and v.me == nil"));
    array->clear();  // break the cycles so the test leaks nothing
    record->clear();
}

TEST_F(GameToLua, NestedValuesSurviveTheRoundTrip) {
    // The empty array inside "notes" comes back as an array because an empty Lua table reads as
    // one. An empty record would lose its kind on the same trip, so none is used here.
    const rt::Dynamic original = rt::makeRecord(
        {{"name", "song"}, {"notes", rt::makeArray({rt::makeArray({0, 1.5, "x"}), rt::makeArray({})})},
         {"flags", rt::makeRecord({{"on", true}, {"off", false}})}});
    ASSERT_TRUE(llua::Convert::toLua(L, original));
    const rt::Dynamic back = llua::Convert::fromLua(L, -1);
    lua_pop(L, 1);
    EXPECT_EQ(back.field("name"), rt::Dynamic("song"));
    EXPECT_EQ(back.field("notes").toString(), "[[0,1.5,x],[]]");
    EXPECT_EQ(back.field("flags").field("on"), rt::Dynamic(true));
    EXPECT_EQ(back.field("flags").field("off"), rt::Dynamic(false));
}

}  // namespace
