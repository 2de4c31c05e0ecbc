/*
 * Implements attribute lookup on a wrapped XML node and registers the wrapper's name and lookup
 * for use by name.
 */
#include "engine/addons/ui/XmlAccess.h"

RT_REGISTER_CLASS(XmlAccess)

std::optional<std::string> XmlAccess::get(const std::string& attribute) const {
    // A null or non-element node gives nullopt, so callers needn't test the node first.
    return node && node.isElement() ? node.get(attribute) : std::nullopt;
}

void XmlAccess::describe(rt::ClassBuilder<XmlAccess>& c) {
    c.name("engine.addons.ui.XmlAccess").parent<rt::Object>();
    c.property("name", &XmlAccess::get_name);
    c.method("get", &XmlAccess::get);
}
