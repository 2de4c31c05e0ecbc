/*
 * Answers, for each named logical input, a yes-or-no test on the list's gamepad, and publishes the
 * answers by name. Each getter hands one PxGamepadInputID constant to the inherited checkMapped
 * and returns its result unchanged, so the test itself is shared and the getters differ only in
 * the constant. describe() then registers each getter twice, as a property and as a get_ method,
 * and supplies a factory for building a list by name. A new input needs a declaration, a getter
 * and both registrations; without the registrations C++ code can use it but scripts cannot find it
 * by name.
 */
#include "engine/input/gamepad/lists/PxGamepadButtonList.h"

#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/lists/PxGamepadRawTest.h"

// The constants are logical IDs, the kind a mapping's getRawID takes, not raw button numbers. The
// printed label may differ from the name: LogitechMapping labels ID::A as "2", so get_A concerns
// the button marked 2 on such a pad.
bool PxGamepadButtonList::get_A() const { return checkMapped(PxGamepadInputID::A); }
bool PxGamepadButtonList::get_B() const { return checkMapped(PxGamepadInputID::B); }
bool PxGamepadButtonList::get_X() const { return checkMapped(PxGamepadInputID::X); }
bool PxGamepadButtonList::get_Y() const { return checkMapped(PxGamepadInputID::Y); }
// Names follow the logical input rather than the pad's own term; kMFiTable, for instance, pairs
// LEFT_SHOULDER with the pad's LB.
bool PxGamepadButtonList::get_LEFT_SHOULDER() const { return checkMapped(PxGamepadInputID::LEFT_SHOULDER); }
bool PxGamepadButtonList::get_RIGHT_SHOULDER() const { return checkMapped(PxGamepadInputID::RIGHT_SHOULDER); }
bool PxGamepadButtonList::get_BACK() const { return checkMapped(PxGamepadInputID::BACK); }
bool PxGamepadButtonList::get_START() const { return checkMapped(PxGamepadInputID::START); }
// Pressing the stick in has its own ID, separate from the whole-stick and stick-direction IDs used
// further down.
bool PxGamepadButtonList::get_LEFT_STICK_CLICK() const { return checkMapped(PxGamepadInputID::LEFT_STICK_CLICK); }
bool PxGamepadButtonList::get_RIGHT_STICK_CLICK() const { return checkMapped(PxGamepadInputID::RIGHT_STICK_CLICK); }
bool PxGamepadButtonList::get_GUIDE() const { return checkMapped(PxGamepadInputID::GUIDE); }
// The four directions are tested independently and nothing here makes them exclusive, so a caller
// that wants a single direction must settle a diagonal itself.
bool PxGamepadButtonList::get_DPAD_UP() const { return checkMapped(PxGamepadInputID::DPAD_UP); }
bool PxGamepadButtonList::get_DPAD_DOWN() const { return checkMapped(PxGamepadInputID::DPAD_DOWN); }
bool PxGamepadButtonList::get_DPAD_LEFT() const { return checkMapped(PxGamepadInputID::DPAD_LEFT); }
bool PxGamepadButtonList::get_DPAD_RIGHT() const { return checkMapped(PxGamepadInputID::DPAD_RIGHT); }
// LEFT_TRIGGER_BUTTON and LEFT_TRIGGER are different IDs and are not interchangeable: kMFiTable
// has a row for LEFT_TRIGGER but none for LEFT_TRIGGER_BUTTON.
bool PxGamepadButtonList::get_LEFT_TRIGGER_BUTTON() const { return checkMapped(PxGamepadInputID::LEFT_TRIGGER_BUTTON); }
bool PxGamepadButtonList::get_RIGHT_TRIGGER_BUTTON() const { return checkMapped(PxGamepadInputID::RIGHT_TRIGGER_BUTTON); }
// A bool here, while the property of the same name on PxGamepadAnalogValueList gives the trigger's
// axis value as a double.
bool PxGamepadButtonList::get_LEFT_TRIGGER() const { return checkMapped(PxGamepadInputID::LEFT_TRIGGER); }
bool PxGamepadButtonList::get_RIGHT_TRIGGER() const { return checkMapped(PxGamepadInputID::RIGHT_TRIGGER); }
// Takes the ID of the stick as a whole. For its position, PxGamepadAnalogValueList passes the same
// constant to getXAxis and getYAxis.
bool PxGamepadButtonList::get_LEFT_ANALOG_STICK() const { return checkMapped(PxGamepadInputID::LEFT_ANALOG_STICK); }
bool PxGamepadButtonList::get_RIGHT_ANALOG_STICK() const { return checkMapped(PxGamepadInputID::RIGHT_ANALOG_STICK); }
// A separate ID from the four DPAD_ directions; this getter does not combine their results.
bool PxGamepadButtonList::get_DPAD() const { return checkMapped(PxGamepadInputID::DPAD); }
// The IDs are those PxGamepadMotionValueList reads as axes, but this getter itself does not
// consult the mapping's supportsMotion flag before the test.
bool PxGamepadButtonList::get_TILT_PITCH() const { return checkMapped(PxGamepadInputID::TILT_PITCH); }
bool PxGamepadButtonList::get_TILT_ROLL() const { return checkMapped(PxGamepadInputID::TILT_ROLL); }
// The POINTER_ prefix matters on this list, because plain X and Y are the face buttons;
// PxGamepadPointerValueList uses X and Y for the pointer axes.
bool PxGamepadButtonList::get_POINTER_X() const { return checkMapped(PxGamepadInputID::POINTER_X); }
bool PxGamepadButtonList::get_POINTER_Y() const { return checkMapped(PxGamepadInputID::POINTER_Y); }
// Whether these IDs lead to a raw number depends on the mapping; kMFiTable, for one, has no row
// for them.
bool PxGamepadButtonList::get_EXTRA_0() const { return checkMapped(PxGamepadInputID::EXTRA_0); }
bool PxGamepadButtonList::get_EXTRA_1() const { return checkMapped(PxGamepadInputID::EXTRA_1); }
bool PxGamepadButtonList::get_EXTRA_2() const { return checkMapped(PxGamepadInputID::EXTRA_2); }
bool PxGamepadButtonList::get_EXTRA_3() const { return checkMapped(PxGamepadInputID::EXTRA_3); }
// Stick directions treated as buttons. MFiMapping has no table rows for them and passes such IDs
// on to stickDirectionRaw along with the pad's two stick definitions.
bool PxGamepadButtonList::get_LEFT_STICK_DIGITAL_UP() const { return checkMapped(PxGamepadInputID::LEFT_STICK_DIGITAL_UP); }
bool PxGamepadButtonList::get_LEFT_STICK_DIGITAL_RIGHT() const { return checkMapped(PxGamepadInputID::LEFT_STICK_DIGITAL_RIGHT); }
bool PxGamepadButtonList::get_LEFT_STICK_DIGITAL_DOWN() const { return checkMapped(PxGamepadInputID::LEFT_STICK_DIGITAL_DOWN); }
bool PxGamepadButtonList::get_LEFT_STICK_DIGITAL_LEFT() const { return checkMapped(PxGamepadInputID::LEFT_STICK_DIGITAL_LEFT); }
bool PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_UP() const { return checkMapped(PxGamepadInputID::RIGHT_STICK_DIGITAL_UP); }
bool PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_RIGHT() const { return checkMapped(PxGamepadInputID::RIGHT_STICK_DIGITAL_RIGHT); }
bool PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_DOWN() const { return checkMapped(PxGamepadInputID::RIGHT_STICK_DIGITAL_DOWN); }
bool PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_LEFT() const { return checkMapped(PxGamepadInputID::RIGHT_STICK_DIGITAL_LEFT); }

RT_REGISTER_CLASS(PxGamepadButtonList)

void PxGamepadButtonList::describe(rt::ClassBuilder<PxGamepadButtonList>& c) {
    // The parent is PxBaseGamepadList, not rt::Object as for the value lists. The dotted string is
    // the class's reflected name, so changing it breaks lookups that use the old one.
    c.name("engine.input.gamepad.lists.PxGamepadButtonList").parent<PxBaseGamepadList>();
    // Arguments are positional, status first and gamepad second, and both may be left out.
    c.factory({"status", "gamepad"}, [](std::span<const rt::Dynamic> args) {
        int32_t status = 0;
        std::shared_ptr<PxGamepad> pad;
        // The size checks guard the span reads: with one argument only the status is read and pad
        // stays null, and with none the status also stays 0.
        if (!args.empty()) rt::Convert<int32_t>::from(args[0], status);
        if (args.size() > 1) rt::Convert<std::shared_ptr<PxGamepad>>::from(args[1], pad);
        // The constructor gets null and set_gamepad makes the link afterwards. Passing pad.get()
        // to the constructor instead would skip the step that takes the shared pointer.
        auto list = std::make_shared<PxGamepadButtonList>(status, nullptr);
        list->set_gamepad(pad);
        return list;
    });
    // No setter is given, so the property is read-only. The getters share one signature, so a
    // wrong pairing such as "B" with get_A would still compile and simply answer for the wrong
    // input; check the name against the pointer when editing.
    c.property("A", &PxGamepadButtonList::get_A);
    c.method("get_A", &PxGamepadButtonList::get_A);
    c.property("B", &PxGamepadButtonList::get_B);
    c.method("get_B", &PxGamepadButtonList::get_B);
    c.property("X", &PxGamepadButtonList::get_X);
    c.method("get_X", &PxGamepadButtonList::get_X);
    c.property("Y", &PxGamepadButtonList::get_Y);
    c.method("get_Y", &PxGamepadButtonList::get_Y);
    c.property("LEFT_SHOULDER", &PxGamepadButtonList::get_LEFT_SHOULDER);
    c.method("get_LEFT_SHOULDER", &PxGamepadButtonList::get_LEFT_SHOULDER);
    c.property("RIGHT_SHOULDER", &PxGamepadButtonList::get_RIGHT_SHOULDER);
    c.method("get_RIGHT_SHOULDER", &PxGamepadButtonList::get_RIGHT_SHOULDER);
    c.property("BACK", &PxGamepadButtonList::get_BACK);
    c.method("get_BACK", &PxGamepadButtonList::get_BACK);
    c.property("START", &PxGamepadButtonList::get_START);
    c.method("get_START", &PxGamepadButtonList::get_START);
    c.property("LEFT_STICK_CLICK", &PxGamepadButtonList::get_LEFT_STICK_CLICK);
    c.method("get_LEFT_STICK_CLICK", &PxGamepadButtonList::get_LEFT_STICK_CLICK);
    c.property("RIGHT_STICK_CLICK", &PxGamepadButtonList::get_RIGHT_STICK_CLICK);
    c.method("get_RIGHT_STICK_CLICK", &PxGamepadButtonList::get_RIGHT_STICK_CLICK);
    c.property("GUIDE", &PxGamepadButtonList::get_GUIDE);
    c.method("get_GUIDE", &PxGamepadButtonList::get_GUIDE);
    c.property("DPAD_UP", &PxGamepadButtonList::get_DPAD_UP);
    c.method("get_DPAD_UP", &PxGamepadButtonList::get_DPAD_UP);
    c.property("DPAD_DOWN", &PxGamepadButtonList::get_DPAD_DOWN);
    c.method("get_DPAD_DOWN", &PxGamepadButtonList::get_DPAD_DOWN);
    c.property("DPAD_LEFT", &PxGamepadButtonList::get_DPAD_LEFT);
    c.method("get_DPAD_LEFT", &PxGamepadButtonList::get_DPAD_LEFT);
    c.property("DPAD_RIGHT", &PxGamepadButtonList::get_DPAD_RIGHT);
    c.method("get_DPAD_RIGHT", &PxGamepadButtonList::get_DPAD_RIGHT);
    // The _BUTTON suffix is part of the published name; dropping it would make these entries
    // collide with the LEFT_TRIGGER and RIGHT_TRIGGER ones below.
    c.property("LEFT_TRIGGER_BUTTON", &PxGamepadButtonList::get_LEFT_TRIGGER_BUTTON);
    c.method("get_LEFT_TRIGGER_BUTTON", &PxGamepadButtonList::get_LEFT_TRIGGER_BUTTON);
    c.property("RIGHT_TRIGGER_BUTTON", &PxGamepadButtonList::get_RIGHT_TRIGGER_BUTTON);
    c.method("get_RIGHT_TRIGGER_BUTTON", &PxGamepadButtonList::get_RIGHT_TRIGGER_BUTTON);
    c.property("LEFT_TRIGGER", &PxGamepadButtonList::get_LEFT_TRIGGER);
    c.method("get_LEFT_TRIGGER", &PxGamepadButtonList::get_LEFT_TRIGGER);
    c.property("RIGHT_TRIGGER", &PxGamepadButtonList::get_RIGHT_TRIGGER);
    c.method("get_RIGHT_TRIGGER", &PxGamepadButtonList::get_RIGHT_TRIGGER);
    c.property("LEFT_ANALOG_STICK", &PxGamepadButtonList::get_LEFT_ANALOG_STICK);
    c.method("get_LEFT_ANALOG_STICK", &PxGamepadButtonList::get_LEFT_ANALOG_STICK);
    c.property("RIGHT_ANALOG_STICK", &PxGamepadButtonList::get_RIGHT_ANALOG_STICK);
    c.method("get_RIGHT_ANALOG_STICK", &PxGamepadButtonList::get_RIGHT_ANALOG_STICK);
    c.property("DPAD", &PxGamepadButtonList::get_DPAD);
    c.method("get_DPAD", &PxGamepadButtonList::get_DPAD);
    c.property("TILT_PITCH", &PxGamepadButtonList::get_TILT_PITCH);
    c.method("get_TILT_PITCH", &PxGamepadButtonList::get_TILT_PITCH);
    c.property("TILT_ROLL", &PxGamepadButtonList::get_TILT_ROLL);
    c.method("get_TILT_ROLL", &PxGamepadButtonList::get_TILT_ROLL);
    c.property("POINTER_X", &PxGamepadButtonList::get_POINTER_X);
    c.method("get_POINTER_X", &PxGamepadButtonList::get_POINTER_X);
    c.property("POINTER_Y", &PxGamepadButtonList::get_POINTER_Y);
    c.method("get_POINTER_Y", &PxGamepadButtonList::get_POINTER_Y);
    c.property("EXTRA_0", &PxGamepadButtonList::get_EXTRA_0);
    c.method("get_EXTRA_0", &PxGamepadButtonList::get_EXTRA_0);
    c.property("EXTRA_1", &PxGamepadButtonList::get_EXTRA_1);
    c.method("get_EXTRA_1", &PxGamepadButtonList::get_EXTRA_1);
    c.property("EXTRA_2", &PxGamepadButtonList::get_EXTRA_2);
    c.method("get_EXTRA_2", &PxGamepadButtonList::get_EXTRA_2);
    c.property("EXTRA_3", &PxGamepadButtonList::get_EXTRA_3);
    c.method("get_EXTRA_3", &PxGamepadButtonList::get_EXTRA_3);
    // The order here is up, right, down, left, whereas the DPAD entries run up, down, left, right,
    // so copying one block onto the other by position would mispair names and getters.
    c.property("LEFT_STICK_DIGITAL_UP", &PxGamepadButtonList::get_LEFT_STICK_DIGITAL_UP);
    c.method("get_LEFT_STICK_DIGITAL_UP", &PxGamepadButtonList::get_LEFT_STICK_DIGITAL_UP);
    c.property("LEFT_STICK_DIGITAL_RIGHT", &PxGamepadButtonList::get_LEFT_STICK_DIGITAL_RIGHT);
    c.method("get_LEFT_STICK_DIGITAL_RIGHT", &PxGamepadButtonList::get_LEFT_STICK_DIGITAL_RIGHT);
    c.property("LEFT_STICK_DIGITAL_DOWN", &PxGamepadButtonList::get_LEFT_STICK_DIGITAL_DOWN);
    c.method("get_LEFT_STICK_DIGITAL_DOWN", &PxGamepadButtonList::get_LEFT_STICK_DIGITAL_DOWN);
    c.property("LEFT_STICK_DIGITAL_LEFT", &PxGamepadButtonList::get_LEFT_STICK_DIGITAL_LEFT);
    c.method("get_LEFT_STICK_DIGITAL_LEFT", &PxGamepadButtonList::get_LEFT_STICK_DIGITAL_LEFT);
    c.property("RIGHT_STICK_DIGITAL_UP", &PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_UP);
    c.method("get_RIGHT_STICK_DIGITAL_UP", &PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_UP);
    c.property("RIGHT_STICK_DIGITAL_RIGHT", &PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_RIGHT);
    c.method("get_RIGHT_STICK_DIGITAL_RIGHT", &PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_RIGHT);
    c.property("RIGHT_STICK_DIGITAL_DOWN", &PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_DOWN);
    c.method("get_RIGHT_STICK_DIGITAL_DOWN", &PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_DOWN);
    c.property("RIGHT_STICK_DIGITAL_LEFT", &PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_LEFT);
    c.method("get_RIGHT_STICK_DIGITAL_LEFT", &PxGamepadButtonList::get_RIGHT_STICK_DIGITAL_LEFT);
}
