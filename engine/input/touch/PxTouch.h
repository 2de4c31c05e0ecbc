#pragma once
// One finger on the screen: a pointer with a button state for its contact, remembering where and
// when it was pressed; its lift records a swipe in PxG.swipes.

#include "engine/input/IPxInput.h"
#include "engine/input/PxInput.h"
#include "engine/input/PxPointer.h"
#include "engine/util/IPxDestroyable.h"
#include "platform/geom/Point.h"

#include <cstdint>
#include <memory>

class PxTouch : public PxPointer, public IPxInput, public IPxDestroyable {
    RT_CLASS(PxTouch)

public:
    explicit PxTouch(int32_t x = 0, int32_t y = 0, int32_t pointID = 0);

    // Moves the touch to a stage position.
    void setXY(int32_t x, int32_t y);
    // Prepares a pooled touch for a new contact.
    void recycle(int32_t x, int32_t y, int32_t pointID);
    void update();
    void destroy() override;

    int32_t get_touchPointID() const { return input ? input->ID : 0; }
    bool get_justReleased() const override { return input && input->get_justReleased(); }
    bool get_released() const override { return input && input->get_released(); }
    bool get_pressed() const override { return input && input->get_pressed(); }
    bool get_justPressed() const override { return input && input->get_justPressed(); }

    PxInputPtr input;
    platform::Point flashPoint;
    PxPointPtr justPressedPosition;
    int32_t justPressedTimeInTicks = -1;
};

using PxTouchPtr = std::shared_ptr<PxTouch>;
