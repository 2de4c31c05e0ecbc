/*
 * Keeps one list of watch entries of three kinds: object fields, named values and expressions. An
 * add searches for an entry of its own kind with the same key and appends only when there is none,
 * so entries stay in the order they were added. A remove erases by that same key, except
 * removeMouse, which goes by display name, and does nothing when no entry matches. Calls made by
 * name pass through wrappers that check which arguments are text.
 */
#include "engine/system/frontEnds/WatchFrontEnd.h"

#include "engine/PxG.h"
#include "engine/input/mouse/PxMouse.h"

#include <algorithm>

namespace {
constexpr const char* kWatchMouseX = "mouse x";
constexpr const char* kWatchMouseY = "mouse y";
}

// The key is the object plus the field, so a second add with another displayName leaves the first
// label in place.
void WatchFrontEnd::add(const rt::Dynamic& object, const std::string& field, const std::optional<std::string>& displayName) {
    for (const auto& e : entries_)
        if (e.kind == WatchEntry::Kind::Field && e.object == object && e.fieldName == field) return;
    entries_.push_back(WatchEntry::field(object, field, displayName));
}

void WatchFrontEnd::remove(const rt::Dynamic& object, const std::string& field) {
    std::erase_if(entries_, [&](const WatchEntry& e) {
        return e.kind == WatchEntry::Kind::Field && e.object == object && e.fieldName == field;
    });
}

// The value sits in the entry's object member and is replaced there, so the entry keeps its place
// in the list.
void WatchFrontEnd::addQuick(const std::string& name, const rt::Dynamic& value) {
    for (auto& e : entries_)
        if (e.kind == WatchEntry::Kind::Quick && e.displayName == name) {
            e.object = value;
            return;
        }
    entries_.push_back(WatchEntry::quick(name, value));
}

void WatchFrontEnd::removeQuick(const std::string& name) {
    std::erase_if(entries_, [&](const WatchEntry& e) { return e.kind == WatchEntry::Kind::Quick && e.displayName == name; });
}

// The expression text sits in fieldName and is the key; the display name plays no part in the
// search.
void WatchFrontEnd::addExpression(const std::string& expression, const std::optional<std::string>& displayName) {
    for (const auto& e : entries_)
        if (e.kind == WatchEntry::Kind::Expression && e.fieldName == expression) return;
    entries_.push_back(WatchEntry::expression(expression, displayName));
}

void WatchFrontEnd::removeExpression(const std::string& expression) {
    std::erase_if(entries_, [&](const WatchEntry& e) {
        return e.kind == WatchEntry::Kind::Expression && e.fieldName == expression;
    });
}

void WatchFrontEnd::addMouse() {
    if (!PxG::mouse) return;
    add(rt::Dynamic(PxG::mouse), "screenX", std::string(kWatchMouseX));
    add(rt::Dynamic(PxG::mouse), "screenY", std::string(kWatchMouseY));
}

// Goes by label rather than by object, so both entries are found even when PxG::mouse has since
// been emptied or replaced. Another field entry with one of these two labels is erased as well.
void WatchFrontEnd::removeMouse() {
    std::erase_if(entries_, [](const WatchEntry& e) {
        return e.kind == WatchEntry::Kind::Field && (e.displayName == kWatchMouseX || e.displayName == kWatchMouseY);
    });
}

RT_REGISTER_CLASS(WatchFrontEnd)

void WatchFrontEnd::describe(rt::ClassBuilder<WatchFrontEnd>& c) {
    c.name("engine.system.frontEnds.WatchFrontEnd").parent<rt::Object>();
    c.constructor<>();
    // By name the arguments are taken loosely: what is no text names nothing and is ignored.
    using D = rt::Dynamic;
    // What is no text becomes nullopt: as a field, name or expression it drops the call, as a
    // display name it only leaves the entry without one.
    const auto text = [](const D& v) { return v.isString() ? std::optional<std::string>(v.asString()) : std::nullopt; };
    c.method("add", [text](WatchFrontEnd& w, D object, D field, D name) {
        if (auto f = text(field)) w.add(object, *f, text(name));
    });
    c.method("remove", [text](WatchFrontEnd& w, D object, D field) {
        if (auto f = text(field)) w.remove(object, *f);
    });
    c.method("addQuick", [text](WatchFrontEnd& w, D name, D value) {
        if (auto n = text(name)) w.addQuick(*n, value);
    });
    c.method("removeQuick", [text](WatchFrontEnd& w, D name) {
        if (auto n = text(name)) w.removeQuick(*n);
    });
    c.method("addExpression", [text](WatchFrontEnd& w, D expression, D name) {
        if (auto e = text(expression)) w.addExpression(*e, text(name));
    });
    c.method("removeExpression", [text](WatchFrontEnd& w, D expression) {
        if (auto e = text(expression)) w.removeExpression(*e);
    });
    c.method("addMouse", &WatchFrontEnd::addMouse);
    c.method("removeMouse", &WatchFrontEnd::removeMouse);
}
