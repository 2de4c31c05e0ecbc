#include "engine/system/scaleModes/RatioScaleMode.h"

#include "engine/PxG.h"

#include <cmath>

void RatioScaleMode::updateGameSize(int32_t width, int32_t height) {
    // With no game or no stage area there is no ratio to keep: the game covers the stage.
    if (PxG::width <= 0 || PxG::height <= 0 || width <= 0 || height <= 0) {
        BaseScaleMode::updateGameSize(width, height);
        return;
    }
    const double ratio = static_cast<double>(PxG::width) / PxG::height;
    const double windowRatio = static_cast<double>(width) / height;
    // Equal ratios take the heightwise branch.
    bool widthwise = windowRatio < ratio;
    if (fillScreen) widthwise = !widthwise;
    if (widthwise) {
        gameSize->set_x(width);
        gameSize->set_y(std::floor(gameSize->x / ratio));
    } else {
        gameSize->set_y(height);
        gameSize->set_x(std::floor(gameSize->y * ratio));
    }
}

RT_REGISTER_CLASS(RatioScaleMode)

void RatioScaleMode::describe(rt::ClassBuilder<RatioScaleMode>& c) {
    c.name("engine.system.scaleModes.RatioScaleMode").parent<BaseScaleMode>();
    c.constructor<bool>({"fillScreen"}, {false});
    c.field("fillScreen", &RatioScaleMode::fillScreen);
    c.method("updateGameSize", &RatioScaleMode::updateGameSize);
}
