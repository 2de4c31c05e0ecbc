#pragma once
// A widget that carries a list of free parameters for the layout's event handling.

#include "runtime/Dynamic.h"

class IHasParams {
public:
    virtual ~IHasParams() = default;
    virtual rt::Array get_params() const = 0;
    virtual rt::Array set_params(rt::Array params) = 0;
};
