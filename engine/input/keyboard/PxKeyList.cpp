/*
 * Answers key state questions by passing the list's fixed status to the key manager, either for
 * one code or across every tracked key.
 */
#include "engine/input/keyboard/PxKeyList.h"

#include "engine/input/PxKeyManager.h"

bool PxBaseKeyList::check(int32_t code) const {
    return keyManager && keyManager->checkStatusUnsafe(code, status);
}

// Asks whether some key is in this list's status, which need not mean held down. Empty slots in
// the array are skipped.
bool PxBaseKeyList::get_ANY() const {
    if (!keyManager) return false;
    for (const auto& input : keyManager->_keyListArray)
        if (input && keyManager->checkStatusUnsafe(input->ID, status)) return true;
    return false;
}

// The exact opposite of get_ANY, also without a manager: that case gives false there and true
// here.
bool PxBaseKeyList::get_NONE() const {
    if (!keyManager) return true;
    for (const auto& input : keyManager->_keyListArray)
        if (input && keyManager->checkStatusUnsafe(input->ID, status)) return false;
    return true;
}

RT_REGISTER_CLASS(PxBaseKeyList)

void PxBaseKeyList::describe(rt::ClassBuilder<PxBaseKeyList>& c) {
    c.name("engine.input.keyboard.PxBaseKeyList").parent<rt::Object>();
    c.field("status", &PxBaseKeyList::status);
    c.property("ANY", &PxBaseKeyList::get_ANY);
    c.property("NONE", &PxBaseKeyList::get_NONE);
    c.method("check", &PxBaseKeyList::check);
}

RT_REGISTER_CLASS(PxKeyList)

void PxKeyList::describe(rt::ClassBuilder<PxKeyList>& c) {
    c.name("engine.input.keyboard.PxKeyList").parent<PxBaseKeyList>();
#define PX_KEY_PROPERTY(name, code) c.property(#name, &PxKeyList::get_##name);
    PX_KEY_LIST(PX_KEY_PROPERTY)
#undef PX_KEY_PROPERTY
}
