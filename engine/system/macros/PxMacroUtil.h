#pragma once
// Reachable by name only; it holds nothing and does nothing.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

class PxMacroUtil : public rt::Object {
    RT_CLASS(PxMacroUtil)
};
