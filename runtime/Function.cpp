/*
 * Holds the non-template helpers for argument access, argument errors and closures over raw
 * argument spans.
 */
#include "runtime/Function.h"

namespace rt {

namespace detail {
const Dynamic& argAt(std::span<const Dynamic> args, std::size_t i) {
    // Static, so the returned reference outlives the call.
    static const Dynamic none;
    return i < args.size() ? args[i] : none;
}

[[noreturn]] void throwArgumentError(std::size_t i, std::string (*expected)(), const Dynamic& got) {
    // Counts from one: index 0 reads "Invalid argument 1".
    throw conversionError("Invalid argument " + std::to_string(i + 1), expected(), got);
}
}  // namespace detail

Function dynamicFunction(std::function<Dynamic(std::span<const Dynamic>)> fn, int arity) {
    auto impl = std::make_shared<detail::DynamicClosure>();
    impl->fn = std::move(fn);
    // The closure's own address is its identity, so only copies sharing this impl compare equal.
    impl->identity.code = impl.get();
    impl->arity = arity;
    return Function(std::move(impl));
}

}  // namespace rt
