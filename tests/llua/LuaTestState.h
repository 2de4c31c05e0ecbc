#pragma once
// A bare Lua state for the binding's tests, with the trace lines of the test collected.
#include <lua.hpp>
#include "tests/support/TraceCount.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "llua/Convert.h"
#include "runtime/Trace.h"

namespace lluatest {

class LuaTestState : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        oldSink = rt::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    }
    void TearDown() override {
        rt::setTraceSink(oldSink);
        lua_close(L);
    }
    // Runs the chunk and leaves its first result on the stack (nil when none).
    void push(const std::string& chunk) {
        ASSERT_EQ(luaL_loadstring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
    }
    // The game value of the chunk's first result; the stack is left as it was.
    rt::Dynamic eval(const std::string& chunk) {
        const int top = lua_gettop(L);
        push(chunk);
        rt::Dynamic v = llua::Convert::fromLua(L, -1);
        EXPECT_EQ(lua_gettop(L), top + 1) << "fromLua changed the stack";
        lua_settop(L, top);
        return v;
    }
    // Whether the Lua condition holds with the global v set to the pushed value.
    bool holds(const rt::Dynamic& value, const std::string& condition) {
        const int top = lua_gettop(L);
        EXPECT_TRUE(llua::Convert::toLua(L, value));
        EXPECT_EQ(lua_gettop(L), top + 1);
        lua_setglobal(L, "v");
        push("return " + condition);
        const bool ok = lua_toboolean(L, -1) != 0;
        lua_settop(L, top);
        return ok;
    }
    int tracesWith(const std::string& piece) const {
        return testsupport::timesTraced(traces, piece);
    }

    lua_State* L = nullptr;
    std::vector<std::string> traces;
    rt::TraceSink oldSink;
};

}  // namespace lluatest
