#pragma once
// A stack of free objects of one type, so that per-frame code can reuse objects instead of
// allocating them. get() hands out the most recently freed object or builds a new one.

#include "engine/util/IPxPool.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

// What every pool shows by name, whatever its element type ("engine.util.PxPool").
class PxPoolBase : public rt::Object, public IPxPool {
    RT_CLASS(PxPoolBase)

public:
    int32_t get_length() const { return _count; }
    int32_t length() const { return _count; }

    // By-name faces of the typed operations; values of another type are ignored.
    virtual rt::Dynamic getValue() = 0;
    virtual void putValue(const rt::Dynamic& obj) = 0;
    virtual void putUnsafeValue(const rt::Dynamic& obj) = 0;
    virtual rt::Array clearValue() = 0;
    virtual rt::Array slotsValue() const = 0;
    virtual void setSlotsValue(rt::Array slots) = 0;
    virtual const rt::ClassInfo* elementClass() const = 0;
    // Kept within the storage, so a write by name cannot point past it.
    int32_t set_count(int32_t count);
    int32_t get_count() const { return _count; }

    int32_t _count = 0;

protected:
    virtual size_t storageSize() const = 0;
};

template <class T>
class PxPool : public PxPoolBase {
public:
    using Ptr = std::shared_ptr<T>;
    // Builds a T with no arguments; stands for the element class.
    using Factory = Ptr (*)();

    explicit PxPool(Factory factory = &makeDefault) : _class(factory) {}

    Ptr get() {
        ++_out;
        if (_count == 0) return _class();
        --_count;
        const Ptr& obj = _pool[static_cast<size_t>(_count)];
        return obj ? obj : _class();
    }

    // Searching put: an object already free in the pool is left alone.
    void put(const Ptr& obj) {
        if (!obj) return;
        for (size_t i = 0; i < _pool.size(); ++i) {
            if (_pool[i] == obj) {
                if (static_cast<int32_t>(i) < _count) return;
                break;
            }
        }
        putUnsafe(obj);
    }

    // No search: callers keep their own in-pool flag.
    void putUnsafe(const Ptr& obj) {
        if (!obj) return;
        obj->destroy();
        if (_out > 0) --_out;
        store(obj);
    }

    // Storage for every object get() handed out to come back without growing it: a state that
    // will destroy many pooled objects mid-play makes the room while it loads.
    void reserveReturns() { _pool.reserve(static_cast<size_t>(_count) + static_cast<size_t>(_out)); }

    void preAllocate(int32_t numObjects) override {
        for (int32_t i = 0; i < numObjects; ++i) store(_class());
    }

    // Hands back the old storage (free objects and stale tail); destroys nothing.
    std::vector<Ptr> clearAndTake() {
        std::vector<Ptr> old;
        old.swap(_pool);
        _count = 0;
        return old;
    }
    void clear() override { clearAndTake(); }

    // Storage slots; exposed for reflection and tests.
    const std::vector<Ptr>& slots() const { return _pool; }

    rt::Dynamic getValue() override { return toValue(get()); }
    void putValue(const rt::Dynamic& obj) override { put(fromValue(obj)); }
    void putUnsafeValue(const rt::Dynamic& obj) override { putUnsafe(fromValue(obj)); }
    rt::Array clearValue() override { return toArray(clearAndTake()); }
    rt::Array slotsValue() const override { return toArray(_pool); }
    void setSlotsValue(rt::Array slots) override {
        _pool.clear();
        if (slots)
            for (const rt::Dynamic& d : *slots) _pool.push_back(fromValue(d));
        set_count(_count);
    }
    const rt::ClassInfo* elementClass() const override {
        if constexpr (std::is_base_of_v<rt::Object, T>)
            return rt::classOf<T>();
        else
            return nullptr;
    }

    std::vector<Ptr> _pool;
    Factory _class;
    // Handed out by get() and not put back since (objects made elsewhere count as none).
    int64_t _out = 0;

protected:
    size_t storageSize() const override { return _pool.size(); }

private:
    static Ptr makeDefault() { return std::make_shared<T>(); }

    void store(const Ptr& obj) {
        size_t slot = static_cast<size_t>(_count);
        if (slot < _pool.size())
            _pool[slot] = obj;
        else
            _pool.push_back(obj);
        ++_count;
    }

    static rt::Dynamic toValue(const Ptr& obj) {
        if constexpr (std::is_base_of_v<rt::Object, T>)
            return rt::Dynamic(obj);
        else
            return rt::Dynamic();
    }
    static Ptr fromValue(const rt::Dynamic& d) {
        if constexpr (std::is_base_of_v<rt::Object, T>)
            return d.isObject() ? d.asObject<T>() : nullptr;
        else
            return nullptr;
    }
    static rt::Array toArray(const std::vector<Ptr>& items) {
        auto array = std::make_shared<rt::ArrayData>();
        array->reserve(items.size());
        for (const Ptr& p : items) array->push_back(toValue(p));
        return array;
    }
};
