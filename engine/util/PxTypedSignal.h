#pragma once
// The typed face of signals: PxTypedSignal<void(int, double)> wraps the signal class for that
// many arguments. Listeners are function values; C++ callers can add a method of a shared
// object, or a callable (kept as a closure, returned so that it can be removed later).
// Copies of a PxTypedSignal share one signal.
//
//   PxTypedSignal<void(int)> hit;
//   hit.add(sprite, &Sprite::onHit);     // removable with hit.remove(sprite, &Sprite::onHit)
//   rt::Function f = hit.add([](int n) { ... });
//   hit.dispatch(3);

#include "engine/util/PxSignal.h"
#include "runtime/Convert.h"
#include "runtime/Function.h"

#include <concepts>
#include <memory>
#include <type_traits>

namespace px_detail {
template <int N> struct SignalFor;
template <> struct SignalFor<0> { using type = PxSignal0; };
template <> struct SignalFor<1> { using type = PxSignal1; };
template <> struct SignalFor<2> { using type = PxSignal2; };
template <> struct SignalFor<3> { using type = PxSignal3; };
template <> struct SignalFor<4> { using type = PxSignal4; };
}  // namespace px_detail

template <class Signature>
class PxTypedSignal;

template <class... A>
class PxTypedSignal<void(A...)> {
    static_assert(sizeof...(A) <= 4, "signals carry at most four arguments");

public:
    using Signal = typename px_detail::SignalFor<sizeof...(A)>::type;

    PxTypedSignal() : signal_(std::make_shared<Signal>()) {}
    // Wraps an existing signal (of the same argument count).
    explicit PxTypedSignal(std::shared_ptr<Signal> signal) : signal_(std::move(signal)) {}

    void add(const rt::Function& listener) { signal_->add(listener); }
    void addOnce(const rt::Function& listener) { signal_->addOnce(listener); }
    void remove(const rt::Function& listener) { signal_->remove(listener); }
    bool has(const rt::Function& listener) const { return signal_->has(listener); }
    void removeAll() { signal_->removeAll(); }
    void destroy() { signal_->destroy(); }

    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void add(const std::shared_ptr<T>& object, M m) { add(rt::method(object, m)); }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void addOnce(const std::shared_ptr<T>& object, M m) { addOnce(rt::method(object, m)); }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void remove(const std::shared_ptr<T>& object, M m) { remove(rt::method(object, m)); }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    bool has(const std::shared_ptr<T>& object, M m) const { return has(rt::method(object, m)); }

    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, rt::Function> && std::invocable<F&, A...>)
    rt::Function add(F&& f) {
        rt::Function fn = rt::func(std::forward<F>(f));
        add(fn);
        return fn;
    }
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, rt::Function> && std::invocable<F&, A...>)
    rt::Function addOnce(F&& f) {
        rt::Function fn = rt::func(std::forward<F>(f));
        addOnce(fn);
        return fn;
    }

    void dispatch(const A&... args) {
        const rt::Dynamic list[sizeof...(A) + 1] = {rt::Convert<std::decay_t<A>>::to(args)...,
                                                    rt::Dynamic()};
        signal_->dispatchWith(std::span<const rt::Dynamic>(list, sizeof...(A)));
    }
    // The wrapped signal's dispatch as a function value.
    rt::Function get_dispatch() const { return signal_->get_dispatch(); }

    const std::shared_ptr<Signal>& signal() const { return signal_; }

private:
    std::shared_ptr<Signal> signal_;
};
