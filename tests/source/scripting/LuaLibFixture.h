#pragma once
// A running play state for the script library's tests: the characters' groups drawn in the
// play state's order (a backdrop, the girlfriend, the opponent, the player), eight receptors, and
// scripts started the way the play state starts them, so their callbacks act on this state.
#include "tests/source/play/PlayStateFixture.h"
#include "tests/support/TraceCount.h"

#include "engine/PxSprite.h"
#include "engine/math/PxRandom.h"
#include "source/scripting/KelvorLua.h"
#include "source/scripting/ModchartSprite.h"
#include "source/play/StrumNote.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lualibtest {

struct LuaLibTest : playtest::PlayStateFixture {
    std::shared_ptr<PxSprite> backdrop;
    std::function<void(const std::string&, const std::string&)> oldAlert;
    std::vector<std::string> alerts;

    void SetUp() override {
        PlayStateFixture::SetUp();
        oldAlert = KelvorLua::alert;
        KelvorLua::alert = [this](const std::string& title, const std::string& text) { alerts.push_back(title + "|" + text); };
        PlayState::instance = play.get();
        if (!PxG::random) PxG::random = std::make_shared<PxRandom>();
        backdrop = std::make_shared<PxSprite>();
        play->add(backdrop);
        play->add(play->gfGroup);
        play->add(play->dadGroup);
        play->add(play->boyfriendGroup);
        play->strumLineNotes = std::make_shared<PxTypedGroup<StrumNote>>();
        for (int32_t i = 0; i < 8; ++i) play->strumLineNotes->add(std::make_shared<StrumNote>(42 + 112 * i, 50, i % 4, i / 4));
    }
    void TearDown() override {
        play->luaArray.clear();
        KelvorLua::alert = oldAlert;
        PlayStateFixture::TearDown();
    }
    // Writes mods/scripts/<name>.lua and starts it on the play state.
    std::shared_ptr<KelvorLua> script(const std::string& name, const std::string& source) {
        const std::string path = "mods/scripts/" + name + ".lua";
        dir.write(path, source);
        auto host = play->startLua(path);
        EXPECT_TRUE(host && !host->closed()) << (alerts.empty() ? std::string() : alerts.back());
        return host;
    }
    // A script whose functions run one callback and hand back its answer; with debug messages.
    std::shared_ptr<KelvorLua> caller() {
        return script("caller", R"(
            function onCreate() luaDebugMode = true end
            function run(name, a, b, c, d, e) return _G[name](a, b, c, d, e) end
            function get(name) return _G[name] end
            function try(name, a, b, c, d) local ok, err = pcall(_G[name], a, b, c, d) return ok and 'ok' or err end
        )");
    }
    int traced(const std::string& piece) const {
        return testsupport::timesTraced(dir.traces, piece);
    }
    int32_t orderOf(const std::shared_ptr<PxBasic>& object) const {
        for (int32_t i = 0; i < play->slotCount(); ++i)
            if (play->memberAt(i) == object) return i;
        return -1;
    }
    std::shared_ptr<ModchartSprite> sprite(const std::string& tag) const {
        const rt::Dynamic v = play->modchartSprites->get(tag);
        return v.isObject() ? v.asObject<ModchartSprite>() : nullptr;
    }
};

}  // namespace lualibtest
