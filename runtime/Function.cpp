#include "runtime/Function.h"

namespace rt {

Function dynamicFunction(std::function<Dynamic(std::span<const Dynamic>)> fn, int arity) {
    auto impl = std::make_shared<detail::DynamicClosure>();
    impl->fn = std::move(fn);
    impl->identity.code = impl.get();
    impl->arity = arity;
    return Function(std::move(impl));
}

}  // namespace rt
