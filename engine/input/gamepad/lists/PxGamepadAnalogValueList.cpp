/*
 * Reads a gamepad's stick, trigger and pointer axes as doubles and exposes them by name. The named
 * getters feed a PxGamepadInputID constant to getXAxis, getYAxis or getAxis, which fetch the
 * gamepad through pad() on each call and forward to the PxGamepad method of the same name. Nothing
 * is cached here, and when pad() gives null the reading is 0.0.
 */
#include "engine/input/gamepad/lists/PxGamepadAnalogValueList.h"

#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/lists/PxGamepadRawTest.h"

// pad() is called once and kept in g, so the null test and the read use the same pointer. A result
// of 0.0 can mean a resting axis or no gamepad.
double PxGamepadAnalogValueList::getXAxis(int32_t id) const {
    PxGamepad* g = pad();
    return g ? g->getXAxis(id) : 0.0;
}

double PxGamepadAnalogValueList::getYAxis(int32_t id) const {
    PxGamepad* g = pad();
    return g ? g->getYAxis(id) : 0.0;
}

double PxGamepadAnalogValueList::getAxis(int32_t id) const {
    PxGamepad* g = pad();
    return g ? g->getAxis(id) : 0.0;
}

double PxGamepadAnalogValueList::get_LEFT_STICK_X() const { return getXAxis(PxGamepadInputID::LEFT_ANALOG_STICK); }
double PxGamepadAnalogValueList::get_LEFT_STICK_Y() const { return getYAxis(PxGamepadInputID::LEFT_ANALOG_STICK); }
double PxGamepadAnalogValueList::get_RIGHT_STICK_X() const { return getXAxis(PxGamepadInputID::RIGHT_ANALOG_STICK); }
double PxGamepadAnalogValueList::get_RIGHT_STICK_Y() const { return getYAxis(PxGamepadInputID::RIGHT_ANALOG_STICK); }
double PxGamepadAnalogValueList::get_LEFT_TRIGGER() const { return getAxis(PxGamepadInputID::LEFT_TRIGGER); }
double PxGamepadAnalogValueList::get_RIGHT_TRIGGER() const { return getAxis(PxGamepadInputID::RIGHT_TRIGGER); }
double PxGamepadAnalogValueList::get_POINTER_X() const { return getAxis(PxGamepadInputID::POINTER_X); }
double PxGamepadAnalogValueList::get_POINTER_Y() const { return getAxis(PxGamepadInputID::POINTER_Y); }

RT_REGISTER_CLASS(PxGamepadAnalogValueList)

void PxGamepadAnalogValueList::describe(rt::ClassBuilder<PxGamepadAnalogValueList>& c) {
    c.name("engine.input.gamepad.lists.PxGamepadAnalogValueList").parent<rt::Object>();
    c.factory({"gamepad"}, [](std::span<const rt::Dynamic> args) {
        std::shared_ptr<PxGamepad> pad;
        if (!args.empty()) rt::Convert<std::shared_ptr<PxGamepad>>::from(args[0], pad);
        // Starting from null and linking through set_gamepad makes the reference weak; with no
        // argument pad stays null and the axes read 0.0.
        auto list = std::make_shared<PxGamepadAnalogValueList>(nullptr);
        list->set_gamepad(pad);
        return list;
    });
    c.property("gamepad", &PxGamepadAnalogValueList::get_gamepad, &PxGamepadAnalogValueList::set_gamepad);
    c.method("getXAxis", &PxGamepadAnalogValueList::getXAxis);
    c.method("getYAxis", &PxGamepadAnalogValueList::getYAxis);
    c.method("getAxis", &PxGamepadAnalogValueList::getAxis);
// PX_VALUE(LEFT_TRIGGER), for example, yields the property LEFT_TRIGGER and the method
// get_LEFT_TRIGGER over one getter.
#define PX_VALUE(N)                                             \
    c.property(#N, &PxGamepadAnalogValueList::get_##N);         \
    c.method("get_" #N, &PxGamepadAnalogValueList::get_##N);
    PX_VALUE(LEFT_STICK_X)
    PX_VALUE(LEFT_STICK_Y)
    PX_VALUE(RIGHT_STICK_X)
    PX_VALUE(RIGHT_STICK_Y)
    PX_VALUE(LEFT_TRIGGER)
    PX_VALUE(RIGHT_TRIGGER)
    PX_VALUE(POINTER_X)
    PX_VALUE(POINTER_Y)
#undef PX_VALUE
}
