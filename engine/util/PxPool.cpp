/*
 * Exposes pools by name as one class whatever their element type, passing get, put and clear on to
 * the typed pool's virtual methods, and bounds the free count.
 */
#include "engine/util/PxPool.h"

#include <algorithm>

int32_t PxPoolBase::set_count(int32_t count) {
    // With 5 slots, 9 becomes 5 and -1 becomes 0. By name, write the slots before the count:
    // against empty storage any count becomes 0.
    _count = std::clamp(count, 0, static_cast<int32_t>(storageSize()));
    return _count;
}

RT_REGISTER_CLASS(PxPoolBase)

void PxPoolBase::describe(rt::ClassBuilder<PxPoolBase>& c) {
    c.name("engine.util.PxPool").parent<rt::Object>();
    c.property("_count", &PxPoolBase::get_count, &PxPoolBase::set_count);
    c.property("_pool", &PxPoolBase::slotsValue, &PxPoolBase::setSlotsValue);
    c.property("_class", &PxPoolBase::elementClass);
    c.property("length", &PxPoolBase::get_length);
    c.method("get", [](PxPoolBase& p) { return p.getValue(); });
    c.method("put", [](PxPoolBase& p, rt::Dynamic obj) { p.putValue(obj); });
    c.method("putUnsafe", [](PxPoolBase& p, rt::Dynamic obj) { p.putUnsafeValue(obj); });
    c.method("preAllocate", [](PxPoolBase& p, int32_t n) { p.preAllocate(n); });
    c.method("clear", [](PxPoolBase& p) { return p.clearValue(); });
    c.method("get_length", [](PxPoolBase& p) { return p.get_length(); });
}
