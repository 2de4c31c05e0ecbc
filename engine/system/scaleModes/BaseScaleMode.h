#pragma once
// How the fixed-size logical game is fitted into a stage of any size: the size at which the
// game is shown, the resulting scale factors and where its top-left corner sits. Subclasses
// decide only the shown size (updateGameSize); the rest of a measure is the same for all modes.

#include "engine/math/PxPoint.h"
#include "engine/util/PxHorizontalAlign.h"
#include "engine/util/PxVerticalAlign.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class BaseScaleMode : public rt::Object {
    RT_CLASS(BaseScaleMode)

public:
    BaseScaleMode();
    ~BaseScaleMode() override = default;

    // The stage has this size now: puts PxG::width/height back to the start size, recomputes
    // game size, device size, scale and offset, and moves the game object (when there is one)
    // to the offset.
    void onMeasure(int32_t width, int32_t height);
    // The one step a mode decides: the base stretches the game over the whole stage.
    virtual void updateGameSize(int32_t width, int32_t height);
    void updateDeviceSize(int32_t width, int32_t height);
    void updateScaleOffset();
    void updateOffsetX();
    void updateOffsetY();
    void updateGamePosition();

    // Realignment moves the game at once; scale and game size stay.
    PxHorizontalAlign set_horizontalAlign(PxHorizontalAlign value);
    PxVerticalAlign set_verticalAlign(PxVerticalAlign value);

    PxPointPtr deviceSize;
    PxPointPtr gameSize;
    PxPointPtr scale;
    PxPointPtr offset;
    PxHorizontalAlign horizontalAlign = PxHorizontalAlign::CENTER;
    PxVerticalAlign verticalAlign = PxVerticalAlign::CENTER;
};

using BaseScaleModePtr = std::shared_ptr<BaseScaleMode>;
