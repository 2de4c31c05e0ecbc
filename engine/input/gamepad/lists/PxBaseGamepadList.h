#pragma once
// A gamepad's button queries for one input status: by logical ID, by raw ID, and summaries over
// every button. Holds no state of its own; each read asks the gamepad anew.

#include "engine/input/gamepad/lists/PxGamepadListLink.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxGamepad;

class PxBaseGamepadList : public rt::Object, public PxGamepadListLink {
    RT_CLASS(PxBaseGamepadList)

public:
    // The gamepad owns its lists, so it hands itself in as a plain back-reference.
    PxBaseGamepadList(int32_t status, PxGamepad* gamepad) : PxGamepadListLink(gamepad), status(status) {}

    bool check(int32_t inputID) const;
    bool checkRaw(int32_t rawID) const;

    bool get_ANY() const;
    bool get_ALL() const;
    bool get_NONE() const;


    int32_t status = 0;

protected:
    bool checkMapped(int32_t inputID) const;

};
