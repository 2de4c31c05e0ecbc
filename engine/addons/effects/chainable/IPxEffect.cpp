/*
 * Exposes the effect interface by name; its pure virtual methods rule out direct creation, and
 * apply is not exposed.
 */
#include "engine/addons/effects/chainable/IPxEffect.h"

RT_REGISTER_CLASS(IPxEffect)

void IPxEffect::describe(rt::ClassBuilder<IPxEffect>& c) {
    c.name("engine.addons.effects.chainable.IPxEffect").parent<rt::Object>();
    c.field("active", &IPxEffect::active);
    c.field("offset", &IPxEffect::offset);
    c.method("update", &IPxEffect::update);
    c.method("destroy", &IPxEffect::destroy);
}
