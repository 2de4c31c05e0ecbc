/*
 * Drags the selected objects by the distance the pointer has covered since the previous update.
 * Holding Shift makes it work while another tool is active.
 */
#include "engine/system/debug/interaction/tools/Mover.h"

#include "engine/PxObject.h"
#include "engine/system/debug/DebuggerIcons.h"
#include "engine/system/debug/interaction/Interaction.h"
#include "engine/system/debug/interaction/tools/Pointer.h"

namespace {
constexpr int kMoverShiftKey = 16;
}

Tool& Mover::init(Interaction& brain) {
    Tool::init(brain);
    _lastCursorPosition.set(brain.enginePointer->x, brain.enginePointer->y);
    _name = "Mover";
    _shortcut = "Shift";
    setButton(GraphicMoverTool::bitmapClass());
    setCursor(std::make_shared<GraphicMoverTool>(0, 0));
    return *this;
}

void Mover::update() {
    if (!isActive() && !_brain->keyPressed(kMoverShiftKey)) return;
    if (_brain->pointerPressed) {
        if (_dragging) doDragging();
        else startDragging();
    } else if (_brain->pointerJustReleased) {
        _dragging = false;
    }
    // Stored last, because doDragging needs the previous position: from 100 to 104, an object at
    // 50 moves to 54.
    _lastCursorPosition.set(_brain->enginePointer->x, _brain->enginePointer->y);
}

void Mover::startDragging() {
    if (_dragging) return;
    // The first update of a drag moves nothing, since the stored position may date from before the
    // tool was in use.
    _dragging = true;
    if (_brain->activeTool.get() == this) return;
    // The same press may have begun a selection in Pointer, which must not go on during the move.
    if (auto pointer = std::dynamic_pointer_cast<Pointer>(_brain->activeTool)) pointer->cancelSelection();
}

void Mover::doDragging() {
    const double dx = _brain->enginePointer->x - _lastCursorPosition.x;
    const double dy = _brain->enginePointer->y - _lastCursorPosition.y;
    for (const auto& member : _brain->selectedItems->membersValue()) {
        auto object = std::dynamic_pointer_cast<PxObject>(member);
        if (!object) continue;
        object->set_x(object->x + dx);
        object->set_y(object->y + dy);
    }
}
