#include "source/scripting/ModchartText.h"

#include "engine/PxCamera.h"
#include "engine/math/PxPoint.h"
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

void ModchartText::describe(rt::ClassBuilder<ModchartText>& c) {
    c.name("ModchartText").parent<PxText>();
    c.constructor<double, double, std::string, double>({"x", "y", "text", "width"});
    c.field("wasAdded", &ModchartText::wasAdded);
}
