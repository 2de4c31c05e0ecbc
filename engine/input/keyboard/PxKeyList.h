#pragma once
// Key lists: a key name read as a state test. PxG.keys.justPressed.SPACE is the SPACE property
// of the manager's JUST_PRESSED list, one lookup in the manager by a constant code.

#include "engine/input/keyboard/PxKey.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxKeyManager;

// The state a list tests and the manager it asks; answers ANY and NONE.
class PxBaseKeyList : public rt::Object {
    RT_CLASS(PxBaseKeyList)

public:
    PxBaseKeyList(int32_t status, PxKeyManager* keyManager) : status(status), keyManager(keyManager) {}

    bool check(int32_t code) const;
    bool get_ANY() const;
    bool get_NONE() const;

    int32_t status = 0;
    // The manager owns its lists; a list never outlives it.
    PxKeyManager* keyManager = nullptr;
};

// One read-only property per key name.
class PxKeyList : public PxBaseKeyList {
    RT_CLASS(PxKeyList)

public:
    PxKeyList(int32_t status, PxKeyManager* keyManager) : PxBaseKeyList(status, keyManager) {}

#define PX_KEY_GETTER(name, code) bool get_##name() const { return check(code); }
    PX_KEY_LIST(PX_KEY_GETTER)
#undef PX_KEY_GETTER
};

using PxKeyListPtr = std::shared_ptr<PxKeyList>;
