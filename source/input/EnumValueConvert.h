#pragma once
// By-name conversion of a C++ value type that stands for an enum with arguments: the type gives
// toValue() and a static fromValue() (none for a value of another enum).

#include "runtime/Convert.h"
#include "runtime/Dynamic.h"

#include <string>

template <class T>
struct EnumValueConvert {
    static bool from(const rt::Dynamic& d, T& out) {
        auto v = T::fromValue(d);
        if (v) out = *v;
        return v.has_value();
    }
    static rt::Dynamic to(const T& v) { return rt::Dynamic(v.toValue()); }
};
