/*
 * Groups three views of a pad's analog controls: current values, axes that have just moved and
 * axes that have just been released. Each view keeps its own link to the same pad.
 */
#include "engine/input/gamepad/lists/PxGamepadAnalogList.h"

#include "engine/input/PxInputStatus.h"
#include "engine/input/gamepad/lists/PxGamepadAnalogStateList.h"
#include "engine/input/gamepad/lists/PxGamepadAnalogValueList.h"
#include "engine/input/gamepad/lists/PxGamepadRawTest.h"

// Motion is expressed through button statuses: justMoved and justReleased are the same list type,
// built with JUST_PRESSED and JUST_RELEASED.
PxGamepadAnalogList::PxGamepadAnalogList(PxGamepad* gamepad)
    : value(std::make_shared<PxGamepadAnalogValueList>(gamepad)),
      justMoved(std::make_shared<PxGamepadAnalogStateList>(PxInputStatus::JUST_PRESSED, gamepad)),
      justReleased(std::make_shared<PxGamepadAnalogStateList>(PxInputStatus::JUST_RELEASED, gamepad)) {}

RT_REGISTER_CLASS(PxGamepadAnalogList)

void PxGamepadAnalogList::describe(rt::ClassBuilder<PxGamepadAnalogList>& c) {
    c.name("engine.input.gamepad.lists.PxGamepadAnalogList").parent<rt::Object>();
    c.factory({"gamepad"}, [](std::span<const rt::Dynamic> args) {
        std::shared_ptr<PxGamepad> pad;
        if (!args.empty()) rt::Convert<std::shared_ptr<PxGamepad>>::from(args[0], pad);
        // The list starts without a pad, then all three views are linked one by one; leaving one
        // out would make it answer as if no pad were present.
        auto list = std::make_shared<PxGamepadAnalogList>(nullptr);
        list->value->set_gamepad(pad);
        list->justMoved->set_gamepad(pad);
        list->justReleased->set_gamepad(pad);
        return list;
    });
    c.field("value", &PxGamepadAnalogList::value);
    c.field("justMoved", &PxGamepadAnalogList::justMoved);
    c.field("justReleased", &PxGamepadAnalogList::justReleased);
}
