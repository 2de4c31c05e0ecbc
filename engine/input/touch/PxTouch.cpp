/*
 * Keeps one contact's position and button state together. setXY takes a stage position through the
 * game sprite's local space and the game scale before the pointer's other positions are refreshed.
 * update advances the button state, stores position and tick on a fresh press, and hands them to a
 * swipe on a fresh release. recycle readies a used touch for another contact, and destroy drops
 * the input that the other methods test for.
 */
#include "engine/input/touch/PxTouch.h"

#include "engine/PxG.h"
#include "engine/input/PxSwipe.h"
#include "engine/util/PxDestroyUtil.h"
#include "platform/display/DisplayObject.h"

PxTouch::PxTouch(int32_t x, int32_t y, int32_t pointID) {
    justPressedTimeInTicks = -1;
    justPressedPosition = PxPoint::get(0, 0);
    flashPoint = platform::Point(0, 0);
    input = std::make_shared<PxInput>(pointID);
    setXY(x, y);
}

void PxTouch::setXY(int32_t px, int32_t py) {
    flashPoint.x = px;
    flashPoint.y = py;
    // Without a game object the stage is the game's space.
    if (auto sprite = game.sprite.lock()) flashPoint = sprite->globalToLocal(flashPoint);
    _globalScreenX = toGame(flashPoint.x, game.scaleX);
    _globalScreenY = toGame(flashPoint.y, game.scaleY);
    updatePositions();
}

void PxTouch::recycle(int32_t px, int32_t py, int32_t pointID) {
    // The new position is in place before the input is reset, so the touch starts its next contact
    // where the finger is.
    setXY(px, py);
    if (!input) input = std::make_shared<PxInput>(pointID);
    // A pooled touch still carries its previous contact's ID, and the manager files it under
    // whatever ID the input holds.
    input->ID = pointID;
    input->reset();
}

void PxTouch::update() {
    // After destroy there is no input, so a late update does nothing.
    if (!input) return;
    input->update();
    if (input->current == PxInputStatus::JUST_PRESSED) {
        if (justPressedPosition) justPressedPosition->set(screenX, screenY);
        justPressedTimeInTicks = game.ticks;
    } else if (input->current == PxInputStatus::JUST_RELEASED) {
        PxG::swipes.push_back(
            std::make_shared<PxSwipe>(input->ID, justPressedPosition, getScreenPosition(), justPressedTimeInTicks));
    }
}

void PxTouch::destroy() {
    input = nullptr;
    justPressedPosition = PxDestroyUtil::put(justPressedPosition);
}

RT_REGISTER_CLASS(PxTouch)

void PxTouch::describe(rt::ClassBuilder<PxTouch>& c) {
    c.name("engine.input.touch.PxTouch").parent<PxPointer>();
    c.constructor<int32_t, int32_t, int32_t>({"x", "y", "pointID"}, {0, 0, 0});
    c.property("touchPointID", &PxTouch::get_touchPointID);
    c.property("justReleased", &PxTouch::get_justReleased);
    c.property("released", &PxTouch::get_released);
    c.property("pressed", &PxTouch::get_pressed);
    c.property("justPressed", &PxTouch::get_justPressed);
    c.readOnlyField("input", &PxTouch::input);
    c.field("justPressedPosition", &PxTouch::justPressedPosition);
    c.field("justPressedTimeInTicks", &PxTouch::justPressedTimeInTicks);
    c.method("setXY", &PxTouch::setXY);
    c.method("recycle", &PxTouch::recycle);
    c.method("update", &PxTouch::update);
    c.method("destroy", &PxTouch::destroy);
}
