/*
 * Answers button questions about one gamepad for the input status stored in the list. Logical IDs
 * pass through the pad's mapping to become raw IDs, and the raw test then compares the control
 * with that status; the summaries run the same test over the pad's own buttons. The pad is fetched
 * anew on every query and may be absent, so each path has an answer for that case.
 */
#include "engine/input/gamepad/lists/PxBaseGamepadList.h"

#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadButton.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/lists/PxGamepadRawTest.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

bool PxBaseGamepadList::checkRaw(int32_t rawID) const { return gamepadRawTest(pad(), rawID, status); }

// Without a pad or a mapping there is no raw ID to test, so the answer is false.
bool PxBaseGamepadList::checkMapped(int32_t inputID) const {
    PxGamepad* g = pad();
    if (g == nullptr || !g->mapping) return false;
    return gamepadRawTest(g, g->mapping->getRawID(inputID), status);
}

// ANY and NONE are not real controls and must be caught before the mapping lookup. With no pad
// even NONE gives false here, whereas get_NONE gives true.
bool PxBaseGamepadList::check(int32_t inputID) const {
    PxGamepad* g = pad();
    if (g == nullptr) return false;
    if (inputID == PxGamepadInputID::ANY) return g->anyButton(status);
    if (inputID == PxGamepadInputID::NONE) return !g->anyButton(status);
    return checkMapped(inputID);
}

bool PxBaseGamepadList::get_ANY() const {
    PxGamepad* g = pad();
    if (g == nullptr) return false;
    // Slots in the button list may be null and are skipped, here and in the two summaries below.
    for (const auto& button : g->buttons)
        if (button && gamepadRawTest(g, button->ID, status)) return true;
    return false;
}

// Stops at the first button that fails the test. With no pad, or no buttons, nothing can fail and
// the result is true, so true does not prove that a button exists.
bool PxBaseGamepadList::get_ALL() const {
    PxGamepad* g = pad();
    if (g == nullptr) return true;
    for (const auto& button : g->buttons)
        if (button && !gamepadRawTest(g, button->ID, status)) return false;
    return true;
}

bool PxBaseGamepadList::get_NONE() const {
    PxGamepad* g = pad();
    if (g == nullptr) return true;
    for (const auto& button : g->buttons)
        if (button && gamepadRawTest(g, button->ID, status)) return false;
    return true;
}

RT_REGISTER_CLASS(PxBaseGamepadList)

void PxBaseGamepadList::describe(rt::ClassBuilder<PxBaseGamepadList>& c) {
    c.name("engine.input.gamepad.lists.PxBaseGamepadList").parent<rt::Object>();
    // Missing arguments leave status 0 and no pad. The constructor takes a plain pointer, so the
    // shared pointer is attached afterwards through set_gamepad.
    c.factory({"status", "gamepad"}, [](std::span<const rt::Dynamic> args) {
        int32_t status = 0;
        std::shared_ptr<PxGamepad> pad;
        if (!args.empty()) rt::Convert<int32_t>::from(args[0], status);
        if (args.size() > 1) rt::Convert<std::shared_ptr<PxGamepad>>::from(args[1], pad);
        auto list = std::make_shared<PxBaseGamepadList>(status, nullptr);
        list->set_gamepad(pad);
        return list;
    });
    c.field("status", &PxBaseGamepadList::status);
    c.property("gamepad", &PxBaseGamepadList::get_gamepad, &PxBaseGamepadList::set_gamepad);
    c.property("ANY", &PxBaseGamepadList::get_ANY);
    c.property("ALL", &PxBaseGamepadList::get_ALL);
    c.property("NONE", &PxBaseGamepadList::get_NONE);
    c.method("get_ANY", &PxBaseGamepadList::get_ANY);
    c.method("get_ALL", &PxBaseGamepadList::get_ALL);
    c.method("get_NONE", &PxBaseGamepadList::get_NONE);
    c.method("check", &PxBaseGamepadList::check);
    c.method("checkRaw", &PxBaseGamepadList::checkRaw);
}
