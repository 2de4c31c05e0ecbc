/*
 * Runs a selection as a press, drag and release cycle driven by update. A press stores the start
 * point, each update while the button is down recomputes the rectangle, and the release asks the
 * window for the items inside it and applies them to the shared selection. Points are kept in
 * world coordinates, so draw takes off the camera scroll before showing the rectangle.
 */
#include "engine/system/debug/interaction/tools/Pointer.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/system/debug/DebuggerIcons.h"
#include "engine/system/debug/interaction/Interaction.h"
#include "engine/util/PxSpriteUtil.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"

#include <algorithm>

namespace {
// While this key is down at release, picked items are toggled one by one and an empty pick leaves
// the selection alone.
constexpr int kPointerControlKey = 17;
}

Tool& Pointer::init(Interaction& brain) {
    Tool::init(brain);
    _name = "Pointer";
    setButton(GraphicCursorCross::bitmapClass());
    setCursor(std::make_shared<GraphicCursorCross>(0, 0));
    return *this;
}

// Press and release are tested separately, so a click that begins and ends within one update still
// starts and finishes a selection.
void Pointer::update() {
    if (!isActive()) return;
    Interaction& b = *_brain;
    if (b.pointerJustPressed && !_selectionHappening) startSelection();
    if (_selectionHappening) {
        _selectionEndPoint.set(b.enginePointer->x, b.enginePointer->y);
        calculateSelectionArea();
    }
    if (b.pointerJustReleased) {
        if (_selectionHappening) stopSelection(true);
        // The list is filled by stopSelection just above, so this test must follow it. After a
        // cancel the list is empty, and the flag keeps the release from clearing the selection.
        if (!_itemsInSelectionArea.empty()) handleItemAddition(_itemsInSelectionArea);
        else if (!b.keyPressed(kPointerControlKey) && !_selectionCancelled) b.clearSelection();
    }
}

void Pointer::startSelection() {
    _selectionHappening = true;
    _selectionCancelled = false;
    _selectionStartPoint.set(_brain->enginePointer->x, _brain->enginePointer->y);
    _itemsInSelectionArea.clear();
}

// Takes the pointer position once more, so the search uses the place of release. The area is
// zeroed only after the search has read it.
void Pointer::stopSelection(bool findItems) {
    if (!_selectionHappening) return;
    _selectionEndPoint.set(_brain->enginePointer->x, _brain->enginePointer->y);
    calculateSelectionArea();
    if (findItems) _brain->findItemsWithinState(_itemsInSelectionArea, PxG::get_state(), _selectionArea);
    _selectionHappening = false;
    _selectionArea.set(0, 0, 0, 0);
}

void Pointer::cancelSelection() {
    if (!_selectionHappening) return;
    _selectionCancelled = true;
    stopSelection(false);
}

// Normalises the drag so width and height are not negative, whichever way it went. From (50, 40)
// to (20, 70) the width is -30, which becomes 30 with x moved to 20, giving x 20, y 40, 30 by 30.
void Pointer::calculateSelectionArea() {
    double x = _selectionStartPoint.x, y = _selectionStartPoint.y;
    double w = _selectionEndPoint.x - x, h = _selectionEndPoint.y - y;
    if (w < 0) {
        w = -w;
        x -= w;
    }
    if (h < 0) {
        h = -h;
        y -= h;
    }
    _selectionArea.set(x, y, w, h);
}

void Pointer::handleItemAddition(const std::vector<std::shared_ptr<PxBasic>>& items) {
    const bool adding = _brain->keyPressed(kPointerControlKey);
    if (items.empty()) return;
    // Without the key the old selection goes first, so the loop below only adds.
    if (!adding) _brain->clearSelection();
    auto& selection = *_brain->selectedItems;
    // A copy: the list may be the Pointer's own, which clearSelection does not touch, but a caller's
    // list could be changed by the additions.
    for (const auto& item : std::vector<std::shared_ptr<PxBasic>>(items)) {
        const auto members = selection.membersValue();
        const bool selected = std::find(members.begin(), members.end(), item) != members.end();
        if (adding && selected) selection.remove(item, true);
        else selection.add(item);
    }
}

void Pointer::draw() {
    platform::Graphics* gfx = _brain ? _brain->getDebugGraphics() : nullptr;
    if (!gfx) return;
    if (_selectionHappening && PxG::camera) {
        gfx->lineStyle(0.9, 0xBB0000);
        gfx->drawRect(_selectionArea.x - PxG::camera->scroll->x, _selectionArea.y - PxG::camera->scroll->y,
                      _selectionArea.width, _selectionArea.height);
    }
    // In blit mode the shapes reach the screen through the camera's buffer, so the drawing is
    // copied there.
    if (PxG::renderBlit && PxG::camera && PxG::camera->buffer)
        PxG::camera->buffer->draw(*PxSpriteUtil::flashGfxSprite());
}
