// The play state's side of the running scripts: hooks to every host with one combined answer,
// globals to every host, on-screen script messages, and hosts leaving the list.
#include "source/play/PlayState.h"

#include "llua/ScriptBudget.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/cutscenes/DialogueBox.h"
#include "source/scripting/DebugLuaText.h"
#include "source/scripting/KelvorLua.h"

#include <algorithm>
#include <cmath>

namespace {

// Counts a delivery (or a start) for as long as it runs, also when a callback throws through it.
struct PlayScriptsDelivery {
    explicit PlayScriptsDelivery(int32_t& depth) : depth_(depth) { ++depth_; }
    ~PlayScriptsDelivery() { --depth_; }
    int32_t& depth_;
};

}  // namespace

double PlayState::luaAnswerNumber(const rt::Dynamic& answer) {
    if (answer.isNumber()) return answer.toNumber();
    if (answer.isBool()) return answer.asBool() ? 1 : 0;
    if (answer.isString()) return rt::parseFloat(answer.asString());
    if (answer.isNull()) return NAN;
    return 0;
}

bool PlayState::isLuaStop(const rt::Dynamic& answer) { return !answer.isNull() && luaAnswerNumber(answer) == KelvorLua::Function_Stop; }

std::optional<double> PlayState::luaAnswerAmount(const rt::Dynamic& answer) {
    if (answer.isNull()) return std::nullopt;
    const double v = luaAnswerNumber(answer);
    // A text that is no number reads as NaN; like an endless amount it counts as no answer, so
    // firing times stay comparable.
    if (!std::isfinite(v) || v == 0) return std::nullopt;
    return v;
}

rt::Dynamic PlayState::callOnLuas(const std::string& event, const std::vector<rt::Dynamic>& args) {
    rt::Dynamic combined(KelvorLua::Function_Continue);
    {
        PlayScriptsDelivery delivery(luaDeliveryDepth);
        const size_t count = luaArray.size();
        // Hosts added during the walk wait for the next hook; removals wait for the walk's end.
        for (size_t i = 0; i < count && i < luaArray.size(); ++i) {
            const auto host = luaArray[i];
            if (!host) continue;
            const rt::Dynamic answer = host->call(event, args);
            if (answer.isNull() || luaAnswerNumber(answer) != 0) combined = answer;
        }
    }
    if (luaDeliveryDepth == 0) retireLuas();
    return combined;
}

void PlayState::setOnLuas(const std::string& variable, const rt::Dynamic& value) {
    PlayScriptsDelivery delivery(luaDeliveryDepth);
    const size_t count = luaArray.size();
    for (size_t i = 0; i < count && i < luaArray.size(); ++i)
        if (const auto host = luaArray[i]) host->set(variable, value);
}

std::shared_ptr<KelvorLua> PlayState::startLua(const std::string& path) {
    if (luaArray.size() + std::size_t(luaStarting) + waitingLuaStarts.size() >= kMaxScripts) {
        // Once a song: a script adding scripts in a loop would write a line for each.
        if (!scriptCapSaid)
            RT_TRACE("Script " + path + " not started: a song runs at most " + std::to_string(kMaxScripts) +
                     " scripts, and none is started past them");
        scriptCapSaid = true;
        return nullptr;
    }
    if (llua::ScriptBudget::frameSpent()) {
        if (waitingLuaStarts.empty())
            RT_TRACE("Script " + path + " starts in the next frame: the scripts of this frame ran past their time budget");
        waitingLuaStarts.push_back(path);
        return nullptr;
    }
    std::shared_ptr<KelvorLua> host;
    {
        // The script's top-level code and "onCreate" run here; a hook they send must not stop a
        // host whose code is still running.
        PlayScriptsDelivery delivery(luaDeliveryDepth);
        PlayScriptsDelivery starting(luaStarting);
        host = std::make_shared<KelvorLua>(path);
    }
    luaArray.push_back(host);
    if (luaDeliveryDepth == 0) retireLuas();
    return host;
}

void PlayState::startWaitingLuas() {
    if (waitingLuaStarts.empty() || llua::ScriptBudget::frameSpent()) return;
    auto waiting = std::move(waitingLuaStarts);
    waitingLuaStarts.clear();
    for (const std::string& path : waiting) startLua(path);
}

void PlayState::retireLuas() {
    if (!pendingLuaRemovals.empty()) {
        const auto removals = std::move(pendingLuaRemovals);
        pendingLuaRemovals.clear();
        for (const auto& lua : removals) eraseLua(lua);
    }
    const size_t count = closeLuas.size();
    for (size_t i = 0; i < count && i < closeLuas.size(); ++i) {
        const auto host = closeLuas[i];
        if (!host) continue;
        eraseLua(host);
        host->stop();
    }
}

void PlayState::eraseLua(const std::shared_ptr<KelvorLua>& lua) {
    const auto it = std::find(luaArray.begin(), luaArray.end(), lua);
    if (it != luaArray.end()) luaArray.erase(it);
}

void PlayState::removeLua(const std::shared_ptr<KelvorLua>& lua) {
    if (preventLuaRemove || !lua) return;
    if (luaDeliveryDepth > 0)
        pendingLuaRemovals.push_back(lua);
    else
        eraseLua(lua);
}

void PlayState::addTextToDebug(const std::string& text) {
    if (!luaDebugGroup) return;
    luaDebugGroup->forEachAlive([](const std::shared_ptr<DebugLuaText>& line) { line->y += 20; });
    if (luaDebugGroup->slotCount() > 34)
        if (auto dropped = luaDebugGroup->memberAt(34)) {
            dropped->destroy();
            luaDebugGroup->remove(dropped, true);
        }
    luaDebugGroup->insert(0, std::make_shared<DebugLuaText>(text, luaDebugGroup));
}

rt::Dynamic PlayState::callOwnMethod(const std::string& method, const std::vector<rt::Dynamic>& args) {
    const rt::Dynamic bound = rt::Dynamic(shared_from_this()).field(method);
    return bound.isFunction() ? bound.callWith(args) : rt::Dynamic();
}

void PlayState::describeStage(rt::ClassBuilder<PlayState>& c) {
    // Scripts and the engine pass the arguments as one array value.
    c.method("callOnLuas", [](PlayState& s, const std::string& event, rt::Array args) {
        return s.callOnLuas(event, args ? *args : std::vector<rt::Dynamic>{});
    });
    c.method("setOnLuas", &PlayState::setOnLuas);
    c.method("addTextToDebug", &PlayState::addTextToDebug);
    c.method("removeLua", &PlayState::removeLua);
    c.method("addCharacterToList", &PlayState::addCharacterToList);
    c.method("startCharacterLua", &PlayState::startCharacterLua);
    c.method("startVideo", &PlayState::startVideo);
    c.method("startDialogue", &PlayState::startDialogue, {rt::Dynamic()});
    c.method("schoolIntro", &PlayState::schoolIntro);
    c.method("startNextDialogue", &PlayState::startNextDialogue);
    c.method("skipDialogue", &PlayState::skipDialogue);
    c.method("openSubState", &PlayState::openSubState);
    c.method("closeSubState", &PlayState::closeSubState);
    c.method("onFocus", &PlayState::onFocus);
    c.method("onFocusLost", &PlayState::onFocusLost);
    c.method("openChartEditor", &PlayState::openChartEditor);
    c.method("checkEventNote", &PlayState::checkEventNote);
    c.method("triggerEventNote", &PlayState::triggerEventNote);
    c.method("resetFastCar", &PlayState::resetFastCar);
    c.method("fastCarDrive", &PlayState::fastCarDrive);
    c.method("trainStart", &PlayState::trainStart);
    c.method("updateTrainPos", &PlayState::updateTrainPos);
    c.method("trainReset", &PlayState::trainReset);
    c.method("lightningStrikeShit", &PlayState::lightningStrikeShit);
    c.method("killHenchmen", &PlayState::killHenchmen);
    c.method("resetLimoKill", &PlayState::resetLimoKill);
}

static const PlayStateMembers playStateScriptsMembers(&PlayState::describeStage);
