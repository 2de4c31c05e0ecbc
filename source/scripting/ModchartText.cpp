#include "source/scripting/ModchartText.h"

#include "engine/PxCamera.h"
#include "engine/math/PxPoint.h"
#include "llua/ScriptBudget.h"
#include "source/scripting/KelvorLua.h"
#include "source/play/PlayState.h"
#include "source/scripting/ScriptTextCallbacks.h"

RT_REGISTER_CLASS(ModchartText)

ModchartText::ModchartText(double x, double y, const std::string& text, double width) : PxText(x, y, width, text, 16) {
    setFormat(ScriptTexts::fontPath("vcr.ttf"), 16, static_cast<int32_t>(0xFFFFFFFFu), std::string("center"),
              PxTextBorderStyle::OUTLINE, static_cast<int32_t>(0xFF000000u));
    const rt::Dynamic hud =
        PlayState::instance ? rt::Dynamic(PlayState::instance->weak_from_this().lock()).field("camHUD") : rt::Dynamic();
    if (auto camera = hud.isObject() ? hud.asObject<PxCamera>() : nullptr)
        set_cameras(std::make_shared<std::vector<PxCameraPtr>>(1, camera));
    scrollFactor->set(0, 0);
    set_borderSize(2);
}

void ModchartText::draw() {
    if (!_regen || !textField) {
        PxText::draw();
        return;
    }
    const std::shared_ptr<KelvorLua> host = owner.lock();
    // A script stopped meanwhile (its state is past a budget) is closed first, with its line.
    if (host && llua::ScriptBudget::exceeded(host->state()) != llua::ScriptBudget::Exceeded::None)
        host->closeIfOverBudget();
    lua_State* state = host && !host->closed() ? host->state() : nullptr;
    // The texts of a script stopped for its cost keep what they show; others wait, shown as they
    // were, until a frame has room for their layout.
    bool laidOut = false;
    if (!host || !host->stoppedByBudget()) {
        // Timed until the layout ends, a throw out of it included.
        if (const llua::ScriptBudget::Work work(state); work) {
            regenGraphic();
            laidOut = true;
        }
    }
    if (!laidOut) {
        _regen = false;
        PxText::draw();
        _regen = true;
        return;
    }
    if (host && llua::ScriptBudget::exceeded(state) != llua::ScriptBudget::Exceeded::None)
        host->closeIfOverBudget("laying out its texts");
    PxText::draw();
}

void ModchartText::destroy() {
    kept.reset();
    PxText::destroy();
}

void ModchartText::describe(rt::ClassBuilder<ModchartText>& c) {
    c.name("ModchartText").parent<PxText>();
    c.constructor<double, double, std::string, double>({"x", "y", "text", "width"});
    c.field("wasAdded", &ModchartText::wasAdded);
}
