// Function values with identity, and typed wrappers that turn C++ callables into them.
//   rt::func(lambda)                 a closure; equal only to copies of itself
//   rt::staticFunction(&f)           a free/static function; equal for the same f
//   rt::method(sharedPtr, &T::m)     a method bound to an object (held weakly); equal for the
//                                    same method on the same object, even when bound anew
//   rt::methodRaw(T*, &T::m)         the same for an object whose lifetime the caller keeps
//   rt::dynamicFunction(fn, arity)   a closure over (std::span<const Dynamic>) -> Dynamic
// Arguments convert through rt::Convert (runtime/Convert.h); missing ones are null.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "runtime/Convert.h"
#include "runtime/Dynamic.h"

namespace rt {

// What makes two functions "the same function": the code (function, method or closure) and the
// object it is bound to.
struct FunctionIdentity {
    const void* code = nullptr;
    const void* self = nullptr;
    uint64_t extra[2] = {0, 0};
    bool operator==(const FunctionIdentity&) const = default;
};

struct FunctionImpl {
    virtual ~FunctionImpl() = default;
    virtual Dynamic call(std::span<const Dynamic> args) const = 0;
    FunctionIdentity identity;
    int arity = -1;
};

namespace detail {

// Argument i of a call, or null when the caller gave fewer.
const Dynamic& argAt(std::span<const Dynamic> args, std::size_t i);

// The error of an argument that does not convert (out of line: every call site shares it).
[[noreturn]] void throwArgumentError(std::size_t i, std::string (*expected)(), const Dynamic& got);

template <class T>
T convertValue(const Dynamic& d, std::size_t i) {
    T out{};
    if (!Convert<T>::from(d, out)) throwArgumentError(i, &Convert<T>::name, d);
    return out;
}

// Calls f with each argument taken by pick(i) and converted, and wraps its result.
template <class R, class... A, class F, class Pick, std::size_t... I>
Dynamic applyConverted(F&& f, Pick&& pick, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        std::forward<F>(f)(convertValue<std::decay_t<A>>(pick(I), I)...);
        return Dynamic();
    } else {
        return Convert<std::decay_t<R>>::to(std::forward<F>(f)(convertValue<std::decay_t<A>>(pick(I), I)...));
    }
}

template <class F>
struct CallableTraits : CallableTraits<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) const> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct CallableTraits<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) const noexcept> : CallableTraits<R (C::*)(A...) const> {};
template <class C, class R, class... A>
struct CallableTraits<R (C::*)(A...) noexcept> : CallableTraits<R (C::*)(A...)> {};
template <class R, class... A>
struct CallableTraits<R (*)(A...) noexcept> : CallableTraits<R (*)(A...)> {};

template <class R, class Tuple>
struct Invoker;
template <class R, class... A>
struct Invoker<R, std::tuple<A...>> {
    static constexpr int arity = sizeof...(A);
    // Missing arguments are null.
    template <class F>
    static Dynamic run(F&& f, std::span<const Dynamic> args) {
        return runPicked(std::forward<F>(f), [args](std::size_t i) -> const Dynamic& { return argAt(args, i); });
    }
    // Argument i is pick(i) (a default where the caller gave none, for example).
    template <class F, class Pick>
    static Dynamic runPicked(F&& f, Pick&& pick) {
        return applyConverted<R, A...>(std::forward<F>(f), std::forward<Pick>(pick), std::index_sequence_for<A...>{});
    }
};

template <class F>
struct TypedClosure final : FunctionImpl {
    F fn;
    explicit TypedClosure(F f) : fn(std::move(f)) {}
    Dynamic call(std::span<const Dynamic> args) const override {
        using Tr = CallableTraits<F>;
        return Invoker<typename Tr::Result, typename Tr::Args>::run(fn, args);
    }
};

struct DynamicClosure final : FunctionImpl {
    std::function<Dynamic(std::span<const Dynamic>)> fn;
    Dynamic call(std::span<const Dynamic> args) const override { return fn(args); }
};

// Member-function pointers are not comparable across types; their bytes plus the pointer type
// identify a method.
template <class M>
void methodKey(M m, FunctionIdentity& id) {
    static_assert(sizeof(M) <= sizeof(id.extra));
    std::memcpy(id.extra, &m, sizeof(M));
    // type_info objects may be duplicated across shared libraries; their hash is not.
    id.code = reinterpret_cast<const void*>(static_cast<uintptr_t>(typeid(M).hash_code()));
}

// The address of the whole object, so a method bound through a base pointer still matches.
template <class T>
const void* objectAddress(const T* p) {
    if constexpr (std::is_polymorphic_v<T>)
        return p ? dynamic_cast<const void*>(p) : nullptr;
    else
        return static_cast<const void*>(p);
}

template <class T, class M>
struct MethodTraits;
template <class T, class C, class R, class... A>
struct MethodTraits<T, R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class T, class C, class R, class... A>
struct MethodTraits<T, R (C::*)(A...) const> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class T, class C, class R, class... A>
struct MethodTraits<T, R (C::*)(A...) noexcept> : MethodTraits<T, R (C::*)(A...)> {};
template <class T, class C, class R, class... A>
struct MethodTraits<T, R (C::*)(A...) const noexcept> : MethodTraits<T, R (C::*)(A...) const> {};

template <class T, class M>
struct BoundMethod final : FunctionImpl {
    std::weak_ptr<T> weak;
    T* raw = nullptr;  // used when weak is empty
    M m;
    Dynamic call(std::span<const Dynamic> args) const override {
        using Tr = MethodTraits<T, M>;
        std::shared_ptr<T> keep;
        T* self = raw;
        if (!raw) {
            keep = weak.lock();
            if (!keep)
                return Dynamic();  // the object is gone: nothing to call
            self = keep.get();
        }
        auto f = [self, this](auto&&... a) -> decltype(auto) { return (self->*m)(std::forward<decltype(a)>(a)...); };
        return Invoker<typename Tr::Result, typename Tr::Args>::run(f, args);
    }
};

}  // namespace detail

template <class F>
Function func(F f) {
    auto impl = std::make_shared<detail::TypedClosure<std::decay_t<F>>>(std::move(f));
    impl->identity.code = impl.get();
    using Tr = detail::CallableTraits<std::decay_t<F>>;
    impl->arity = std::tuple_size_v<typename Tr::Args>;
    return Function(std::move(impl));
}

Function dynamicFunction(std::function<Dynamic(std::span<const Dynamic>)> fn, int arity = -1);

template <class R, class... A>
Function staticFunction(R (*f)(A...) noexcept) {
    return staticFunction(reinterpret_cast<R (*)(A...)>(f));
}
template <class R, class... A>
Function staticFunction(R (*f)(A...)) {
    auto impl = std::make_shared<detail::TypedClosure<R (*)(A...)>>(f);
    impl->identity.code = reinterpret_cast<const void*>(f);
    impl->arity = sizeof...(A);
    return Function(std::move(impl));
}

template <class T, class M>
    requires std::is_member_function_pointer_v<M>
Function method(const std::shared_ptr<T>& self, M m) {
    auto impl = std::make_shared<detail::BoundMethod<T, M>>();
    impl->weak = self;
    impl->m = m;
    detail::methodKey(m, impl->identity);
    impl->identity.self = detail::objectAddress(self.get());
    impl->arity = std::tuple_size_v<typename detail::MethodTraits<T, M>::Args>;
    return Function(std::move(impl));
}

template <class T, class M>
    requires std::is_member_function_pointer_v<M>
Function methodRaw(T* self, M m) {
    auto impl = std::make_shared<detail::BoundMethod<T, M>>();
    impl->raw = self;
    impl->m = m;
    detail::methodKey(m, impl->identity);
    impl->identity.self = detail::objectAddress(self);
    impl->arity = std::tuple_size_v<typename detail::MethodTraits<T, M>::Args>;
    return Function(std::move(impl));
}

}  // namespace rt
