// Named callbacks: registration per state, argument kinds and defaults, results and errors.
#include <gmock/gmock.h>

#include <memory>

#include "llua/Lua_helper.h"
#include "llua/lua_glue.h"
#include "runtime/Error.h"
#include "runtime/Containers.h"
#include "runtime/Reflect.h"
#include "tests/llua/LuaTestState.h"

namespace {

using llua::Arg;
using llua::Lua_helper;

// The callback table lives in the fixture and is attached to the Lua state by pointer, so it has
// to stay in place for as long as L can call into it. Registrations reach it through L, and tests
// read what a recorder() callback was given from `received`.
class LuaCallbacks : public lluatest::LuaTestState {
protected:
    void SetUp() override {
        LuaTestState::SetUp();
        Lua_helper::attach(L, &table);
    }
    // Runs the chunk and gives its first result as text (the error text when it fails).
    std::string run(const std::string& chunk) {
        // The remembered top lets settop() drop whatever the chunk left, whether a result or an
        // error message, so one test can call run() many times without filling the stack.
        const int top = lua_gettop(L);
        std::string out;
        // A chunk that does not compile is never called. Either failure leaves its message on top
        // of the stack, where the next line reads it the same way as a result. One result is
        // requested, so a chunk that returns nothing gives nil and extra results are dropped.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) out = "error: ";
        // lua_isstring() also accepts numbers, so a result of 11 reads as "11". Booleans and
        // tables come out as "?", which is why the chunks wrap such results in tostring().
        out += lua_isnil(L, -1) ? "nil" : lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, top);
        return out;
    }
    // Registers a callback that records what it received.
    void recorder(const std::string& name, std::vector<Arg> args, int arity) {
        // The arity goes to dynamicFunction() separately from the argument list, so callers pass a
        // number that matches the list. The arguments arrive as a span, and the callback copies
        // them into `received` to keep them after the call.
        Lua_helper::add_callback(L, name,
                                 llua::Callback{std::move(args),
                                                rt::dynamicFunction(
                                                    [this](std::span<const rt::Dynamic> got) {
                                                        received.assign(got.begin(), got.end());
                                                        return rt::Dynamic();
                                                    },
                                                    arity),
                                                true});
    }
    llua::CallbackTable table;
    std::vector<rt::Dynamic> received;
};

TEST_F(LuaCallbacks, ResultsAlwaysGiveTheScriptOneValue) {
    Lua_helper::add_callback(L, "nothing", rt::func([] {}));
    Lua_helper::add_callback(L, "no", rt::func([] { return false; }));
    Lua_helper::add_callback(L, "list", rt::func([] { return rt::makeArray({1, "b"}); }));
    Lua_helper::add_callback(L, "object", rt::func([] { return std::make_shared<rt::StringMap>(); }));
    // select('#', ...) counts values, so "1nil" means exactly one value, and that value is nil.
    // With no value at all the count would be 0 and tostring() would raise an error.
    EXPECT_EQ(run("return select('#', nothing()) .. tostring(nothing())"), "1nil");
    EXPECT_EQ(run("return tostring(no())"), "false");
    EXPECT_EQ(run("local t = list() return t[1] .. t[2]"), "1b");
    // A StringMap has no Lua form, yet the script still gets one nil, the same as from a function
    // without a result.
    EXPECT_EQ(run("return select('#', object()) .. tostring(object())"), "1nil");
    // run() puts the top back itself, so a value found here would have been left by
    // add_callback().
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaCallbacks, ArgumentsAreCutOrPaddedToTheDeclaredCount) {
    recorder("three", {llua::value(), llua::value(), llua::value()}, 3);
    run("three(1)");
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], rt::Dynamic(1));
    EXPECT_TRUE(received[1].isNull() && received[2].isNull());
    recorder("two", {llua::value(), llua::value()}, 2);
    run("two(1, 2, 3, 4)");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1], rt::Dynamic(2));
}

// The limit applies to the number of arguments the script passes, not to the number declared.
// "one" declares a single argument: six given fail, while five are accepted and cut to one. The
// count of 1 shows that the refused call never reached the function.
TEST_F(LuaCallbacks, MoreThanFiveArgumentsFailInTheScript) {
    int calls = 0;
    Lua_helper::add_callback(L, "one", rt::func([&calls](rt::Dynamic) { ++calls; }));
    EXPECT_EQ(run("return select(2, pcall(one, 1, 2, 3, 4, 5, 6))"), "> 5 arguments is not supported");
    EXPECT_EQ(run("one(1, 2, 3, 4, 5) return 'ok'"), "ok");
    EXPECT_EQ(calls, 1);
}

TEST_F(LuaCallbacks, GameErrorsBecomeLuaErrorsTheScriptCanCatch) {
    // The lambda only throws, so without the explicit return type it would be deduced as void.
    // With int it is registered as a function that has a result.
    Lua_helper::add_callback(L, "fails", rt::func([]() -> int { throw rt::Error("Invalid field:noSuchField"); }));
    // The message reaches the script exactly as thrown, with no chunk name or line number in
    // front.
    EXPECT_EQ(run("local ok, e = pcall(fails) return tostring(ok) .. ' ' .. e"), "false Invalid field:noSuchField");
    EXPECT_EQ(run("fails()"), "error: Invalid field:noSuchField");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaCallbacks, ArgumentKindsAndDefaults) {
    struct Case {
        Arg arg;
        const char* script;  // the Lua argument
        rt::Dynamic expected;
    };
    // Whole numbers are cut toward zero, so 2.9 gives 2 and -2.9 gives -2; NaN gives 0, and values
    // past 32 bits stop at the nearest limit. Flags follow the whole part of a number, so 0.5 and
    // -0.9 are false and 2 is true, while the text 'true' is false. A default stands in for nil,
    // not for a value that fails to convert.
    const Case cases[] = {
        {llua::text(), "3", rt::Dynamic("3")},
        {llua::text(), "true", rt::Dynamic("true")},
        {llua::text(), "nil", rt::Dynamic()},
        {llua::text("left"), "nil", rt::Dynamic("left")},
        {llua::number(), "nil", rt::Dynamic(0.0)},
        {llua::number(1.0), "nil", rt::Dynamic(1.0)},
        {llua::number(), "'2.5'", rt::Dynamic(2.5)},
        {llua::number(), "'x'", rt::Dynamic(0.0)},
        {llua::whole(), "2.9", rt::Dynamic(2)},
        {llua::whole(), "-2.9", rt::Dynamic(-2)},
        {llua::whole(), "0/0", rt::Dynamic(0)},
        {llua::whole(), "1e12", rt::Dynamic(2147483647)},
        {llua::whole(), "-1e12", rt::Dynamic(int32_t(-2147483647 - 1))},
        {llua::whole(2147483647), "nil", rt::Dynamic(2147483647)},
        {llua::flag(), "true", rt::Dynamic(true)},
        {llua::flag(), "2", rt::Dynamic(true)},
        {llua::flag(), "0.5", rt::Dynamic(false)},
        {llua::flag(), "-0.9", rt::Dynamic(false)},
        {llua::flag(), "'true'", rt::Dynamic(false)},
        {llua::flag(), "nil", rt::Dynamic(false)},
        {llua::flag(true), "nil", rt::Dynamic(true)},
        {llua::value(24), "nil", rt::Dynamic(24)},
        {llua::value(), "'s'", rt::Dynamic("s")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        recorder("f", {c.arg}, 1);
        // Emptied so that a call that never arrives fails the size check instead of passing on the
        // previous row's value.
        received.clear();
        run(std::string("f(") + c.script + ")");
        ASSERT_EQ(received.size(), 1u);
        // The type is compared separately, so a whole number that arrives as a Float is caught
        // whatever == makes of the two.
        EXPECT_EQ(received[0].type(), c.expected.type());
        EXPECT_EQ(received[0], c.expected);
    }
}

TEST_F(LuaCallbacks, TypedFunctionsTakeTheConvertedKinds) {
    std::string seen;
    Lua_helper::add_callback(
        L, "typed",
        llua::Callback{{llua::text(), llua::number(1.0), llua::flag(false)},
                       rt::func([&seen](std::optional<std::string> tag, double volume, bool loop) {
                           seen = (tag ? *tag : "nil") + "/" + rt::Dynamic(volume).toString() + "/" + (loop ? "loop" : "once");
                           return static_cast<int32_t>(seen.size());
                       }),
                       true});
    // Volume and loop are not passed and take their defaults, 1.0 and false. The result is the
    // length of "boom/1/once", which is 4 + 1 + 1 + 1 + 4 = 11.
    EXPECT_EQ(run("return typed('boom')"), "11");
    EXPECT_EQ(seen, "boom/1/once");
    run("typed(nil, 0.5, 1)");
    EXPECT_EQ(seen, "nil/0.5/loop");
}

TEST_F(LuaCallbacks, EachStateRunsItsOwnCallbacks) {
    lua_State* other = luaL_newstate();
    luaL_openlibs(other);
    llua::CallbackTable otherTable;
    Lua_helper::attach(other, &otherTable);
    Lua_helper::add_callback(L, "who", rt::func([] { return std::string("first"); }));
    Lua_helper::add_callback(other, "who", rt::func([] { return std::string("second"); }));
    EXPECT_EQ(run("return who()"), "first");
    ASSERT_EQ(luaL_dostring(other, "return who()"), 0);
    EXPECT_STREQ(lua_tostring(other, -1), "second");
    lua_close(other);
    // Asked again after the other state is closed, to show that closing it leaves this state's
    // entry alone.
    EXPECT_EQ(run("return who()"), "first");
}

TEST_F(LuaCallbacks, RemovedNamesAnswerNothing) {
    Lua_helper::add_callback(L, "gone", rt::func([] { return 1; }));
    // Stores the function itself in a second global, which removing the name "gone" does not
    // touch.
    run("keep = gone");
    Lua_helper::remove_callback(L, "gone");
    EXPECT_EQ(run("return tostring(gone)"), "nil");
    EXPECT_EQ(run("return select('#', keep())"), "0") << "a trampoline kept by the script finds no entry";
}

TEST(LuaCallbackTables, AStateWithoutATableTakesNoCallbacks) {
    lua_State* l = luaL_newstate();
    EXPECT_FALSE(Lua_helper::add_callback(l, "x", rt::func([] {})));
    lua_getglobal(l, "x");
    EXPECT_TRUE(lua_isnil(l, -1));
    lua_close(l);
}

TEST_F(LuaCallbacks, PrintReplacementJoinsWithTabs) {
    std::vector<std::string> lines;
    const auto oldTrace = Lua_helper::trace;
    // `trace` is shared by the whole program and this lambda refers to a local, so the old one is
    // put back before the ASSERT below, which could leave the test early.
    Lua_helper::trace = [&lines](const std::string& text) { lines.push_back(text); };
    Lua_helper::register_qrtrace(L);
    run("print('a', 1, nil)");
    run("print()");
    // This replaces tostring for the rest of the state's life, so it has to be the last chunk. The
    // error starts with a position, hence EndsWith, and the failed print adds no third line.
    EXPECT_THAT(run("tostring = function() return {} end print(1)"),
                ::testing::EndsWith("'tostring' must return a string to 'print'"));
    Lua_helper::trace = oldTrace;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "a\t1\tnil");
    EXPECT_EQ(lines[1], "");
}

TEST(LuaGlue, TostringCutsAtZeroAndSkipsOtherKinds) {
    lua_State* l = luaL_newstate();
    // The explicit length of 4 puts the zero byte and the "c" into the Lua string, so the cut to
    // "ab" happens on reading.
    lua_pushlstring(l, "ab\0c", 4);
    lua_pushnumber(l, 2.5);
    lua_newtable(l);
    EXPECT_EQ(lua_glue::tostring(l, 1), std::optional<std::string>("ab"));
    EXPECT_EQ(lua_glue::tostring(l, 2), std::optional<std::string>("2.5"));
    EXPECT_EQ(lua_glue::tostring(l, 3), std::nullopt);
    lua_close(l);
}

}  // namespace
