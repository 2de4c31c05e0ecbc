#pragma once
// Drags the selected objects with the pointer, while it is the active tool or while Shift is held.

#include "engine/math/PxPoint.h"
#include "engine/system/debug/interaction/tools/Tool.h"

class Mover : public Tool {
public:
    Mover() = default;

    Tool& init(Interaction& brain) override;
    void update() override;

    void startDragging();
    void stopDragging() { _dragging = false; }
    void doDragging();

    bool _dragging = false;
    PxPoint _lastCursorPosition;
};
