// The engine's check for a null object argument: "Null argument: <what>".
#pragma once

#include <memory>
#include <string>

#include "runtime/Error.h"

template <class T>
const std::shared_ptr<T>& requireArgument(const std::shared_ptr<T>& p, const char* what) {
    if (!p) throw rt::Error(std::string("Null argument: ") + what);
    return p;
}
