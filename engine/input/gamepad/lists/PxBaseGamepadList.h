#pragma once
// A gamepad's button queries for one input status: by logical ID, by raw ID, and summaries over
// every button. Holds no state of its own; each read asks the gamepad anew.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepad;

class PxBaseGamepadList : public rt::Object {
    RT_CLASS(PxBaseGamepadList)

public:
    // The gamepad owns its lists, so it hands itself in as a plain back-reference.
    PxBaseGamepadList(int32_t status, PxGamepad* gamepad) : status(status), gamepad(gamepad) {}

    bool check(int32_t inputID) const;
    bool checkRaw(int32_t rawID) const;

    bool get_ANY() const;
    bool get_ALL() const;
    bool get_NONE() const;

    // By-name access to `gamepad`; a write by name is held weakly so a script cannot leave the
    // list pointing at a dead gamepad.
    std::shared_ptr<PxGamepad> get_gamepad() const;
    void set_gamepad(std::shared_ptr<PxGamepad> value);

    int32_t status = 0;
    PxGamepad* gamepad = nullptr;

protected:
    PxGamepad* pad() const { return heldByName_ && heldGamepad_.expired() ? nullptr : gamepad; }
    bool checkMapped(int32_t inputID) const;

private:
    std::weak_ptr<PxGamepad> heldGamepad_;
    bool heldByName_ = false;
};
