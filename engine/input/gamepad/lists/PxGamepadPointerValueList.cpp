/*
 * Reads the pointer axes of a gamepad whose mapping supports a pointer. get_X and get_Y choose the
 * axis, getAxis applies the support check and forwards to the gamepad, and without support, a
 * mapping or a gamepad the result is 0.0.
 */
#include "engine/input/gamepad/lists/PxGamepadPointerValueList.h"

#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/lists/PxGamepadRawTest.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

// The flag is read on every access: a model change replaces the mapping.
bool PxGamepadPointerValueList::get_isSupported() const {
    PxGamepad* g = pad();
    return g != nullptr && g->mapping && g->mapping->supportsPointer;
}

double PxGamepadPointerValueList::getAxis(int32_t id) const { return get_isSupported() ? pad()->getAxis(id) : 0.0; }

// X and Y here are the POINTER_X and POINTER_Y axes, not the face buttons that PxGamepadButtonList
// calls X and Y.
double PxGamepadPointerValueList::get_X() const { return getAxis(PxGamepadInputID::POINTER_X); }
double PxGamepadPointerValueList::get_Y() const { return getAxis(PxGamepadInputID::POINTER_Y); }

RT_REGISTER_CLASS(PxGamepadPointerValueList)

void PxGamepadPointerValueList::describe(rt::ClassBuilder<PxGamepadPointerValueList>& c) {
    c.name("engine.input.gamepad.lists.PxGamepadPointerValueList").parent<rt::Object>();
    c.factory({"gamepad"}, [](std::span<const rt::Dynamic> args) {
        std::shared_ptr<PxGamepad> pad;
        // A call with no argument leaves pad null; the list is still created and reports
        // isSupported as false until a supporting gamepad is written to it.
        if (!args.empty()) rt::Convert<std::shared_ptr<PxGamepad>>::from(args[0], pad);
        auto list = std::make_shared<PxGamepadPointerValueList>(nullptr);
        list->set_gamepad(pad);
        return list;
    });
    c.property("gamepad", &PxGamepadPointerValueList::get_gamepad, &PxGamepadPointerValueList::set_gamepad);
    c.method("getAxis", &PxGamepadPointerValueList::getAxis);
    c.property("isSupported", &PxGamepadPointerValueList::get_isSupported);
    c.property("X", &PxGamepadPointerValueList::get_X);
    c.property("Y", &PxGamepadPointerValueList::get_Y);
    c.method("get_isSupported", &PxGamepadPointerValueList::get_isSupported);
    c.method("get_X", &PxGamepadPointerValueList::get_X);
    c.method("get_Y", &PxGamepadPointerValueList::get_Y);
}
