#pragma once
// Script hosts over scripts written into a scratch working directory, with the load alerts and
// trace lines of the test collected.
#include <lua.hpp>
#include "tests/support/TraceCount.h"

#include <memory>
#include <string>
#include <vector>

#include "source/scripting/KelvorLua.h"
#include "tests/source/GameTestSupport.h"

namespace luahosttest {

struct LuaHostTest : gametest::GameTest {
    void SetUp() override {
        GameTest::SetUp();
        oldAlert = KelvorLua::alert;
        KelvorLua::alert = [this](const std::string& title, const std::string& text) {
            alerts.push_back(title + "|" + text);
        };
    }
    void TearDown() override {
        KelvorLua::alert = oldAlert;
        GameTest::TearDown();
    }
    // Writes mods/scripts/<name>.lua and starts a host on it.
    std::shared_ptr<KelvorLua> start(const std::string& name, const std::string& source) {
        const std::string path = "mods/scripts/" + name + ".lua";
        dir.write(path, source);
        return std::make_shared<KelvorLua>(path);
    }
    // The trace lines holding the piece.
    int traced(const std::string& piece) const {
        return testsupport::timesTraced(dir.traces, piece);
    }

    std::vector<std::string> alerts;
    std::function<void(const std::string&, const std::string&)> oldAlert;
};

}  // namespace luahosttest
