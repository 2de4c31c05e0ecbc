#pragma once
// A listener as a function value with identity: copies of one listener compare equal, two
// separately made closures do not, and a method bound to an object equals the same method bound
// again to the same object (so it can be removed with a freshly bound value).

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Event;

class EventListener {
public:
    using Fn = std::function<void(Event&)>;

    EventListener() = default;
    // A closure: a fresh identity.
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Event&> &&
                                                !std::is_same_v<std::decay_t<F>, EventListener>>>
    EventListener(F f) : fn_(std::make_shared<Fn>(std::move(f))), key_(nextKey()) {}

    // obj->method as a listener; its identity is (obj, method).
    template <class T, void (T::*M)(Event&)>
    static EventListener method(T* obj) {
        EventListener l;
        l.fn_ = std::make_shared<Fn>([obj](Event& e) { (obj->*M)(e); });
        l.owner_ = obj;
        l.key_ = reinterpret_cast<std::uintptr_t>(&methodTag<T, M>);
        return l;
    }
    // A listener with an explicit identity (owner, key), for callers with their own function types.
    static EventListener keyed(const void* owner, std::uintptr_t key, Fn fn) {
        EventListener l;
        l.fn_ = std::make_shared<Fn>(std::move(fn));
        l.owner_ = owner;
        l.key_ = key;
        return l;
    }

    // A listener whose identity comes from elsewhere (for example a runtime function value:
    // its code, bound object and extra words), so a value made again from the same function
    // removes it.
    static EventListener withIdentity(const void* code, const void* self, std::uint64_t extra0,
                                      std::uint64_t extra1, Fn fn) {
        EventListener l;
        l.fn_ = std::make_shared<Fn>(std::move(fn));
        l.owner_ = self;
        l.key_ = reinterpret_cast<std::uintptr_t>(code);
        l.extra_[0] = extra0;
        l.extra_[1] = extra1;
        l.foreign_ = true;
        return l;
    }

    // Ties the listener to an object's lifetime: once it is gone the listener is skipped and dropped.
    EventListener& whileAlive(std::weak_ptr<const void> life) {
        life_ = std::move(life);
        tied_ = true;
        return *this;
    }
    bool alive() const { return !tied_ || !life_.expired(); }

    void operator()(Event& e) const { if (fn_ && *fn_) (*fn_)(e); }
    explicit operator bool() const { return fn_ && *fn_; }
    bool operator==(const EventListener& o) const {
        return key_ == o.key_ && owner_ == o.owner_ && foreign_ == o.foreign_ && extra_[0] == o.extra_[0] &&
               extra_[1] == o.extra_[1];
    }

private:
    template <class T, void (T::*M)(Event&)>
    static inline const char methodTag = 0;
    static std::uintptr_t nextKey();

    std::shared_ptr<Fn> fn_;
    const void* owner_ = nullptr;
    std::uintptr_t key_ = 0;
    std::uint64_t extra_[2] = {0, 0};
    bool foreign_ = false;  // identities from withIdentity() never equal the other kinds
    std::weak_ptr<const void> life_;
    bool tied_ = false;
};

} // namespace platform
