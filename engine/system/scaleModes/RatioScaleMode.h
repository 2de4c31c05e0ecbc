#pragma once
// The scale mode that keeps the game's aspect ratio: it fits the game inside the stage (bars on
// two sides) or, with fillScreen, fills the stage (parts cut off).

#include "engine/system/scaleModes/BaseScaleMode.h"

class RatioScaleMode : public BaseScaleMode {
    RT_CLASS(RatioScaleMode)

public:
    explicit RatioScaleMode(bool fillScreen = false) : fillScreen(fillScreen) {}

    void updateGameSize(int32_t width, int32_t height) override;

    bool fillScreen = false;
};

using RatioScaleModePtr = std::shared_ptr<RatioScaleMode>;
