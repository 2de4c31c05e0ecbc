/*
 * Matches two-axis motion against a trigger. updateValues takes the newest x and y and presses or
 * releases one PxInput per axis, so each axis has its own button-like state. check then compares
 * those states with the trigger under the axis rule and, on a match, offers x and y to the action.
 * It only reads what updateValues left, so the values have to be fed in first.
 */
#include "engine/input/actions/PxActionInputAnalog.h"

#include "engine/input/actions/PxAction.h"

namespace {

// The numbers of PxAnalogStatus under button names, for comparison with PxInput::current; the two
// sets have to agree.
constexpr int32_t JUST_RELEASED = -1, RELEASED = 0, PRESSED = 1, JUST_PRESSED = 2;

bool idle(int32_t s) { return s == RELEASED || s == JUST_RELEASED; }
bool moving(int32_t s) { return s == PRESSED || s == JUST_PRESSED; }

// With any axis the two edge triggers describe the input as a whole.
bool anyAxis(int32_t trigger, int32_t x, int32_t y) {
    switch (trigger) {
        // Passes only if the input was at rest before: x 2 with y 0 or 2 passes, but x 2 with y 1
        // does not, because y was already moving.
        case PxAnalogStatus::BEGAN_MOVING: return (x == JUST_PRESSED && y != PRESSED) || (y == JUST_PRESSED && idle(x));
        case PxAnalogStatus::MOVING: return moving(x) || moving(y);
        // One resting axis is enough, so with x moving and y at rest both MOVING and IDLE pass.
        case PxAnalogStatus::IDLE: return idle(x) || idle(y);
        // The last moving axis has to stop: x -1 with y 0 or -1 passes, x -1 with y 1 does not.
        case PxAnalogStatus::BECAME_IDLE: return (x == JUST_RELEASED && idle(y)) || (x == RELEASED && y == JUST_RELEASED);
        default: return false;
    }
}

}  // namespace

PxActionInputAnalog::PxActionInputAnalog(PxInputDevice device, int32_t inputID, int32_t trigger, int32_t axis,
                                         int32_t deviceID)
    : PxActionInput(PxInputType::ANALOG, device, inputID, trigger, deviceID),
      axis(axis),
      xMoved(std::make_shared<PxInput>(0)),
      yMoved(std::make_shared<PxInput>(1)) {}

bool PxActionInputAnalog::check(PxAction* action) {
    // A null state counts as released.
    const int32_t xs = xMoved ? xMoved->current : RELEASED;
    const int32_t ys = yMoved ? yMoved->current : RELEASED;
    bool r = false;
    switch (axis) {
        // The trigger is a PxAnalogStatus value but is compared as a button state, which works
        // only while both use the same numbers.
        case PxAnalogAxisRule::X_AXIS: r = compareState(trigger, xs); break;
        case PxAnalogAxisRule::Y_AXIS: r = compareState(trigger, ys); break;
        case PxAnalogAxisRule::BOTH_AXES: r = compareState(trigger, xs) && compareState(trigger, ys); break;
        case PxAnalogAxisRule::ANY_AXIS: r = anyAxis(trigger, xs, ys); break;
        default: break;
    }
    if (r && action) {
        // Fills only empty slots. PxAction asks the newest input first, so if that one passes with
        // x 0.5, an older one passing with 0.2 changes nothing. Both values are offered even when
        // the rule looked at one axis.
        if (!action->_x) action->_x = x;
        if (!action->_y) action->_y = y;
    }
    return r;
}

void PxActionInputAnalog::updateValues(double newX, double newY) {
    // NaN counts as motion: it is not 0.
    if (newX != 0) xMoved->press();
    else xMoved->release();
    if (newY != 0) yMoved->press();
    else yMoved->release();
    x = newX;
    y = newY;
}

// Here a null state fails for every status, even IDLE, unlike in check.
bool PxActionInputAnalog::checkAxis(bool whichAxis, int32_t status) const {
    const PxInput* state = whichAxis == A_X ? xMoved.get() : yMoved.get();
    return state && compareState(status, state->current);
}

RT_REGISTER_CLASS(PxAnalogStatus)

void PxAnalogStatus::describe(rt::ClassBuilder<PxAnalogStatus>& c) {
    c.name("engine.input.actions.PxAnalogStatus").parent<rt::Object>();
    c.constant("BECAME_IDLE", BECAME_IDLE);
    c.constant("IDLE", IDLE);
    c.constant("MOVING", MOVING);
    c.constant("BEGAN_MOVING", BEGAN_MOVING);
}

RT_REGISTER_CLASS(PxAnalogAxisRule)

void PxAnalogAxisRule::describe(rt::ClassBuilder<PxAnalogAxisRule>& c) {
    c.name("engine.input.actions.PxAnalogAxisRule").parent<rt::Object>();
    c.constant("X_AXIS", X_AXIS);
    c.constant("Y_AXIS", Y_AXIS);
    c.constant("BOTH_AXES", BOTH_AXES);
    c.constant("ANY_AXIS", ANY_AXIS);
}

RT_REGISTER_CLASS(PxActionInputAnalog)

void PxActionInputAnalog::describe(rt::ClassBuilder<PxActionInputAnalog>& c) {
    c.name("engine.input.actions.PxActionInputAnalog").parent<PxActionInput>();
    // Only axis and deviceID, the last two arguments, have defaults.
    c.constructor<PxInputDevice, int32_t, int32_t, int32_t, int32_t>(
        {"device", "inputID", "trigger", "axis", "deviceID"}, {PxAnalogAxisRule::ANY_AXIS, PxInputDeviceID::FIRST_ACTIVE});
    c.constant("A_X", A_X);
    c.constant("A_Y", A_Y);
    c.field("axis", &PxActionInputAnalog::axis);
    c.field("x", &PxActionInputAnalog::x);
    c.field("y", &PxActionInputAnalog::y);
    c.field("xMoved", &PxActionInputAnalog::xMoved);
    c.field("yMoved", &PxActionInputAnalog::yMoved);
    c.method("check", [](PxActionInputAnalog& self, const std::shared_ptr<PxAction>& action) {
        return self.check(action.get());
    });
    c.method("updateValues", &PxActionInputAnalog::updateValues);
    c.method("checkAxis", &PxActionInputAnalog::checkAxis);
}
