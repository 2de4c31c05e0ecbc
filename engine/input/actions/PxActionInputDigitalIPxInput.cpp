/*
 * Answers check straight from the queries of a shared IPxInput object, with no button state of its
 * own. destroy lets go of that object, after which check fails. The reflection part builds the
 * input from dynamic values and hands the watched object back.
 */
#include "engine/input/actions/PxActionInputDigitalIPxInput.h"

#include "engine/input/PxInputStatus.h"

// The base gets inputID 0, which check does not read.
PxActionInputDigitalIPxInput::PxActionInputDigitalIPxInput(std::shared_ptr<IPxInput> input, int32_t trigger)
    : PxActionInputDigital(PxInputDevice::IPXINPUT_OBJECT, 0, trigger), input(std::move(input)) {}

void PxActionInputDigitalIPxInput::destroy() {
    PxActionInputDigital::destroy();
    // Only this reference is dropped; the watched object is not destroyed, as others may still
    // hold it.
    input = nullptr;
}

bool PxActionInputDigitalIPxInput::check(PxAction*) {
    // Checked after its destroy (by name) it simply never passes.
    if (!input) return false;
    switch (trigger) {
        case PxInputStatus::JUST_PRESSED: return input->get_justPressed();
        // The held and released triggers include their edge frames, whatever get_pressed answers
        // in those frames.
        case PxInputStatus::PRESSED: return input->get_pressed() || input->get_justPressed();
        case PxInputStatus::RELEASED: return !input->get_pressed() || input->get_justReleased();
        case PxInputStatus::JUST_RELEASED: return input->get_justReleased();
        default: return false;
    }
}

namespace {

std::shared_ptr<IPxInput> watchedFrom(const rt::Dynamic& value) {
    // A value that is no object, or an object that is no IPxInput, gives null and so an input that
    // does not pass.
    return value.isObject() ? std::dynamic_pointer_cast<IPxInput>(value.asObject()) : nullptr;
}

}  // namespace

rt::Dynamic PxActionInputDigitalIPxInput::get_input() const {
    return rt::Dynamic(std::dynamic_pointer_cast<rt::Object>(input));
}

RT_REGISTER_CLASS(PxActionInputDigitalIPxInput)

void PxActionInputDigitalIPxInput::describe(rt::ClassBuilder<PxActionInputDigitalIPxInput>& c) {
    c.name("engine.input.actions.PxActionInputDigitalIPxInput").parent<PxActionInputDigital>();
    c.factory({"input", "trigger"}, [](std::span<const rt::Dynamic> args) {
        int32_t trigger = 0;
        // A trigger left out stays 0, but one that does not convert throws. The message counts
        // from one, so args[1] is argument 2.
        if (args.size() > 1 && !rt::Convert<int32_t>::from(args[1], trigger))
            throw rt::conversionError("Invalid argument 2", "Int", args[1]);
        return std::make_shared<PxActionInputDigitalIPxInput>(watchedFrom(args.empty() ? rt::Dynamic() : args[0]),
                                                              trigger);
    });
    c.property("input", &PxActionInputDigitalIPxInput::get_input);
    c.method("destroy", &PxActionInputDigitalIPxInput::destroy);
}
