/*
 * Recycles label and value pairs through one shared pool. weak() takes a pair and create()
 * overwrites both fields, so nothing from an earlier use shows through. After put() the pair
 * belongs to the pool and the caller must stop using it.
 */
#include "engine/util/LabelValuePair.h"

RT_REGISTER_CLASS(LabelValuePair)

namespace {

// Built on the first call, so it does not depend on the initialization order of other statics. The
// shared handle lets describe() expose the same pool.
const std::shared_ptr<PxPool<LabelValuePair>>& poolHandle() {
    static const auto pool = std::make_shared<PxPool<LabelValuePair>>();
    return pool;
}

}  // namespace

void LabelValuePair::describe(rt::ClassBuilder<LabelValuePair>& c) {
    c.name("engine.util.LabelValuePair").parent<rt::Object>();
    c.constructor<>();
    c.field("label", &LabelValuePair::label);
    c.field("value", &LabelValuePair::value);
    c.method("create", [](LabelValuePair& p, std::string label, rt::Dynamic value) {
        p.create(std::move(label), std::move(value));
        // Returns the pair itself as a shared pointer, where the C++ form returns a reference.
        return std::static_pointer_cast<LabelValuePair>(p.shared_from_this());
    });
    c.method("put", &LabelValuePair::put);
    c.method("destroy", &LabelValuePair::destroy);
    c.staticFunction("weak", [](std::string label, rt::Dynamic value) { return weak(std::move(label), std::move(value)); });
    c.staticProperty("_pool", [] { return std::static_pointer_cast<PxPoolBase>(poolHandle()); });
}

PxPool<LabelValuePair>& LabelValuePair::_pool() { return *poolHandle(); }

LabelValuePairPtr LabelValuePair::weak(std::string label, rt::Dynamic value) {
    LabelValuePairPtr pair = _pool().get();
    pair->create(std::move(label), std::move(value));
    return pair;
}

LabelValuePair& LabelValuePair::create(std::string newLabel, rt::Dynamic newValue) {
    label = std::move(newLabel);
    value = std::move(newValue);
    return *this;
}

void LabelValuePair::put() {
    // Only a pair held by a shared_ptr can join the pool.
    if (weak_from_this().expired()) {
        destroy();
        return;
    }
    _pool().put(std::static_pointer_cast<LabelValuePair>(shared_from_this()));
}

void LabelValuePair::destroy() {
    label.clear();
    value = rt::Dynamic();
}
