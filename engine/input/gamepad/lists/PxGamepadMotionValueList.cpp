/*
 * Reads a gamepad's tilt axes, but only while its current mapping reports motion support.
 * get_TILT_PITCH and get_TILT_ROLL go through getAxis, which asks get_isSupported before touching
 * the gamepad, and describe() publishes these methods by name.
 */
#include "engine/input/gamepad/lists/PxGamepadMotionValueList.h"

#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/lists/PxGamepadRawTest.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

// The flag is read on every access: a model change replaces the mapping.
bool PxGamepadMotionValueList::get_isSupported() const {
    PxGamepad* g = pad();
    // The tests run left to right, so the flag is reached only through a non-null gamepad with a
    // mapping; lacking either counts as unsupported.
    return g != nullptr && g->mapping && g->mapping->supportsMotion;
}

// get_isSupported() has just found pad() non-null, which is why the second call is dereferenced
// untested. The check applies to whatever ID is passed, not just tilt.
double PxGamepadMotionValueList::getAxis(int32_t id) const { return get_isSupported() ? pad()->getAxis(id) : 0.0; }

double PxGamepadMotionValueList::get_TILT_PITCH() const { return getAxis(PxGamepadInputID::TILT_PITCH); }
double PxGamepadMotionValueList::get_TILT_ROLL() const { return getAxis(PxGamepadInputID::TILT_ROLL); }

RT_REGISTER_CLASS(PxGamepadMotionValueList)

void PxGamepadMotionValueList::describe(rt::ClassBuilder<PxGamepadMotionValueList>& c) {
    c.name("engine.input.gamepad.lists.PxGamepadMotionValueList").parent<rt::Object>();
    c.factory({"gamepad"}, [](std::span<const rt::Dynamic> args) {
        std::shared_ptr<PxGamepad> pad;
        if (!args.empty()) rt::Convert<std::shared_ptr<PxGamepad>>::from(args[0], pad);
        auto list = std::make_shared<PxGamepadMotionValueList>(nullptr);
        list->set_gamepad(pad);
        return list;
    });
    c.property("gamepad", &PxGamepadMotionValueList::get_gamepad, &PxGamepadMotionValueList::set_gamepad);
    c.method("getAxis", &PxGamepadMotionValueList::getAxis);
    c.property("isSupported", &PxGamepadMotionValueList::get_isSupported);
    c.property("TILT_PITCH", &PxGamepadMotionValueList::get_TILT_PITCH);
    c.property("TILT_ROLL", &PxGamepadMotionValueList::get_TILT_ROLL);
    c.method("get_isSupported", &PxGamepadMotionValueList::get_isSupported);
    c.method("get_TILT_PITCH", &PxGamepadMotionValueList::get_TILT_PITCH);
    c.method("get_TILT_ROLL", &PxGamepadMotionValueList::get_TILT_ROLL);
}
