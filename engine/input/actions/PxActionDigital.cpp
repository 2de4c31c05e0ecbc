/*
 * Turns keys, mouse buttons, the wheel and button-like objects into inputs of one on/off action
 * and runs a callback when it triggers. Each function for a kind of input builds the matching
 * object and passes it to add, which stores it in the base list and returns the action for
 * chaining. Evaluation stays in PxAction::check; the override here only adds the callback. The
 * inherited update reaches that override, so it can run the callback as well.
 */
#include "engine/input/actions/PxActionDigital.h"

#include "engine/input/actions/PxActionInputDigitalIPxInput.h"
#include "engine/input/actions/PxActionInputDigitalKeyboard.h"
#include "engine/input/actions/PxActionInputDigitalMouse.h"
#include "engine/input/actions/PxActionInputDigitalMouseWheel.h"
#include "runtime/Function.h"

PxActionDigital::PxActionDigital(std::string name, rt::Function callback)
    : PxAction(PxInputType::DIGITAL, std::move(name)), callback(std::move(callback)) {}

std::shared_ptr<PxActionDigital> PxActionDigital::self() {
    return std::static_pointer_cast<PxActionDigital>(shared_from_this());
}

// The cached answer counts too: two checks in one tick run the inputs once but call a triggered
// callback twice.
bool PxActionDigital::check() {
    const bool result = PxAction::check();
    if (result && callback) {
        // A copy: the callback may clear or replace the field while it runs.
        const rt::Function f = callback;
        f(rt::Dynamic(shared_from_this()));
    }
    return result;
}

// Emptying the callback first keeps it from running while the inputs are being destroyed.
void PxActionDigital::destroy() {
    callback = {};
    PxAction::destroy();
}

// A null or already listed input is skipped without a sign; the action comes back either way.
std::shared_ptr<PxActionDigital> PxActionDigital::add(const PxActionInputDigitalPtr& input) {
    addGenericInput(input);
    return self();
}

// Each call creates a separate input, so adding the same key and trigger twice lists it twice.
std::shared_ptr<PxActionDigital> PxActionDigital::addKey(int32_t key, int32_t trigger) {
    return add(std::make_shared<PxActionInputDigitalKeyboard>(key, trigger));
}

std::shared_ptr<PxActionDigital> PxActionDigital::addMouse(int32_t buttonID, int32_t trigger) {
    return add(std::make_shared<PxActionInputDigitalMouse>(buttonID, trigger));
}

std::shared_ptr<PxActionDigital> PxActionDigital::addMouseWheel(bool positive, int32_t trigger) {
    return add(std::make_shared<PxActionInputDigitalMouseWheel>(positive, trigger));
}

std::shared_ptr<PxActionDigital> PxActionDigital::addInput(const std::shared_ptr<IPxInput>& input, int32_t trigger) {
    return add(std::make_shared<PxActionInputDigitalIPxInput>(input, trigger));
}

namespace {

// Gives null, without throwing, for a value that is no object or whose object does not implement
// IPxInput.
std::shared_ptr<IPxInput> watched(const rt::Dynamic& value) {
    return value.isObject() ? std::dynamic_pointer_cast<IPxInput>(value.asObject()) : nullptr;
}

// Only null takes the fallback; a value that does not convert to an integer throws.
int32_t intOr(const rt::Dynamic& value, int32_t fallback) {
    int32_t out = fallback;
    if (!value.isNull() && !rt::Convert<int32_t>::from(value, out))
        throw rt::conversionError("Invalid argument", "Int", value);
    return out;
}

}  // namespace

RT_REGISTER_CLASS(PxActionDigital)

void PxActionDigital::describe(rt::ClassBuilder<PxActionDigital>& c) {
    c.name("engine.input.actions.PxActionDigital").parent<PxAction>();
    c.constructor<std::string, rt::Function>({"name", "callback"}, {std::string(), rt::Dynamic()});
    c.field("callback", &PxActionDigital::callback);
    c.method("check", &PxActionDigital::check);
    c.method("destroy", &PxActionDigital::destroy);
    c.method("add", &PxActionDigital::add);
    c.method("addKey", &PxActionDigital::addKey);
    c.method("addMouse", &PxActionDigital::addMouse);
    c.method("addMouseWheel", &PxActionDigital::addMouseWheel);
    c.method("addInput", [](PxActionDigital& self, const rt::Dynamic& input, int32_t trigger) {
        return self.addInput(watched(input), trigger);
    });
    // The device may be null by name and then becomes FIRST_ACTIVE, the default in the header.
    c.method("addGamepad", [](PxActionDigital& self, int32_t inputID, int32_t trigger, const rt::Dynamic& gamepadID) {
        return self.addGamepad(inputID, trigger, intOr(gamepadID, PxInputDeviceID::FIRST_ACTIVE));
    });
}
