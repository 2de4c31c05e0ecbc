#pragma once
// Arguments of a create-by-name factory: the i-th one converted, or the fallback when it is
// missing, null or of another kind (a by-name caller may leave trailing parameters out).

#include "runtime/Convert.h"
#include "runtime/Dynamic.h"

#include <cstddef>
#include <span>

namespace PxFactoryArgs {

template <class T>
T argOr(std::span<const rt::Dynamic> args, std::size_t i, T fallback) {
    T out{};
    if (i < args.size() && !args[i].isNull() && rt::Convert<T>::from(args[i], out)) return out;
    return fallback;
}

}  // namespace PxFactoryArgs
