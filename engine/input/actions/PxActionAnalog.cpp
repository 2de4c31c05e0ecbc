/*
 * Adds a callback and an x/y pair to the tick-cached evaluation of PxAction. The mouse functions
 * each build an input and hand it to add, which stores it through addGenericInput and returns the
 * action for chaining. On a new tick the base check runs those inputs, a passing one writes _x and
 * _y, and only then does the callback run. The registration at the end offers the same operations
 * by name and fills in null arguments.
 */
#include "engine/input/actions/PxActionAnalog.h"

#include "engine/input/actions/PxActionInputAnalogClickAndDragMouseMotion.h"
#include "engine/input/actions/PxActionInputAnalogMouseMotion.h"
#include "engine/input/actions/PxActionInputAnalogMousePosition.h"
#include "runtime/Function.h"

PxActionAnalog::PxActionAnalog(std::string name, rt::Function callback)
    : PxAction(PxInputType::ANALOG, std::move(name)), callback(std::move(callback)) {}

std::shared_ptr<PxActionAnalog> PxActionAnalog::self() {
    return std::static_pointer_cast<PxActionAnalog>(shared_from_this());
}

bool PxActionAnalog::check() {
    const bool result = PxAction::check();
    if (result && callback) {
        // The callback may destroy the action or replace the field, so a copy keeps the running
        // function alive.
        const rt::Function f = callback;
        f(rt::Dynamic(shared_from_this()));
    }
    return result;
}

// Goes through the virtual check, so the callback can run from here too.
void PxActionAnalog::update() {
    _x.reset();
    _y.reset();
    check();
}

// The callback goes first, so nothing that happens while the inputs are being destroyed can still
// call it.
void PxActionAnalog::destroy() {
    callback = {};
    PxAction::destroy();
}

// Returns the action even when the input was null or already in the list and nothing was added.
std::shared_ptr<PxActionAnalog> PxActionAnalog::add(const PxActionInputAnalogPtr& input) {
    addGenericInput(input);
    return self();
}

// Makes a new input on each call, and the duplicate test compares pointers, so two calls with
// equal arguments leave two inputs in the list.
std::shared_ptr<PxActionAnalog> PxActionAnalog::addMouseMotion(int32_t trigger, int32_t axis, int32_t pixelsPerUnit,
                                                               double deadZone, bool invertY, bool invertX) {
    return add(std::make_shared<PxActionInputAnalogMouseMotion>(trigger, axis, pixelsPerUnit, deadZone, invertY,
                                                                invertX));
}

std::shared_ptr<PxActionAnalog> PxActionAnalog::addMousePosition(int32_t trigger, int32_t axis) {
    return add(std::make_shared<PxActionInputAnalogMousePosition>(trigger, axis));
}

std::shared_ptr<PxActionAnalog> PxActionAnalog::addMouseClickAndDragMotion(int32_t buttonID, int32_t trigger,
                                                                           int32_t axis, int32_t pixelsPerUnit,
                                                                           double deadZone, bool invertY,
                                                                           bool invertX) {
    return add(std::make_shared<PxActionInputAnalogClickAndDragMouseMotion>(buttonID, trigger, axis, pixelsPerUnit,
                                                                            deadZone, invertY, invertX));
}

// Shows an empty axis as null, where get_x and get_y would give 0: an action named look with no
// values ends in "name:look x/y:null,null".
std::string PxActionAnalog::toString() const {
    const auto text = [](const std::optional<double>& v) { return v ? rt::Dynamic(*v).toString() : std::string("null"); };
    return "PxAction(" + pxEnumName(type) + ") name:" + name + " x/y:" + text(_x) + "," + text(_y);
}

namespace {

// A missing or null argument by name takes the operation's default.
template <class V>
V argOr(const rt::Dynamic& value, V fallback) {
    V out = fallback;
    // A value that is present but does not convert throws instead of quietly becoming the default.
    if (!value.isNull() && !rt::Convert<V>::from(value, out))
        throw rt::conversionError("Invalid argument", rt::Convert<V>::name(), value);
    return out;
}

constexpr int32_t ANY = PxAnalogAxisRule::ANY_AXIS;

}  // namespace

RT_REGISTER_CLASS(PxActionAnalog)

void PxActionAnalog::describe(rt::ClassBuilder<PxActionAnalog>& c) {
    using D = const rt::Dynamic&;
    c.name("engine.input.actions.PxActionAnalog").parent<PxAction>();
    c.constructor<std::string, rt::Function>({"name", "callback"}, {std::string(), rt::Dynamic()});
    c.field("callback", &PxActionAnalog::callback);
    // By name, x and y go through the getters and read 0 when empty, while the inherited _x and _y
    // fields show the null itself.
    c.property("x", &PxActionAnalog::get_x);
    c.property("y", &PxActionAnalog::get_y);
    c.method("check", &PxActionAnalog::check);
    c.method("update", &PxActionAnalog::update);
    c.method("destroy", &PxActionAnalog::destroy);
    c.method("add", &PxActionAnalog::add);
    c.method("addGamepad", [](PxActionAnalog& self, int32_t inputID, int32_t trigger, D axis, D gamepadID) {
        return self.addGamepad(inputID, trigger, argOr(axis, ANY), argOr(gamepadID, PxInputDeviceID::FIRST_ACTIVE));
    });
    c.method("addMouseMotion", [](PxActionAnalog& self, int32_t trigger, D axis, D pixelsPerUnit, D deadZone,
                                  bool invertY, bool invertX) {
        // The type of each fallback decides the conversion: 10 asks for an int, 0.1 for a double.
        // The numbers repeat the defaults in the header, so a change there has to be made here as
        // well.
        return self.addMouseMotion(trigger, argOr(axis, ANY), argOr(pixelsPerUnit, 10), argOr(deadZone, 0.1), invertY,
                                   invertX);
    });
    c.method("addMousePosition", [](PxActionAnalog& self, int32_t trigger, D axis) {
        return self.addMousePosition(trigger, argOr(axis, ANY));
    });
    c.method("addMouseClickAndDragMotion", [](PxActionAnalog& self, int32_t buttonID, int32_t trigger, D axis,
                                              D pixelsPerUnit, D deadZone, bool invertY, bool invertX) {
        return self.addMouseClickAndDragMotion(buttonID, trigger, argOr(axis, ANY), argOr(pixelsPerUnit, 10),
                                               argOr(deadZone, 0.1), invertY, invertX);
    });
    c.method("toString", &PxActionAnalog::toString);
}
