// Object paths: properties by dotted path, group and array elements, class statics and the
// drawing order of the root's members.
#include "source/scripting/LuaCallbacks.h"

#include "engine/group/PxTypedGroupBase.h"
#include "runtime/Reflect.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "runtime/Num.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Note.h"
#include "source/scripting/ModchartSprite.h"
#include "source/scripting/ScriptSandbox.h"

#include <algorithm>
#include <cmath>

namespace lualib {

namespace {

// Reads each part in turn below the object; null once a step gives null.
rt::Dynamic walk(rt::Dynamic object, std::span<const std::string> parts) {
    for (const std::string& part : parts) {
        if (object.isNull()) break;
        object = object.field(part);
    }
    return object;
}

// The start of a path of two or more parts: a script sprite, a script text, else the root's
// property of that name.
rt::Dynamic pathStart(const std::string& first) {
    if (auto sprite = taggedSprite(first)) return rt::Dynamic(sprite);
    if (rt::Dynamic text = taggedText(first); !text.isNull()) return text;
    return pathRoot().field(first);
}

std::shared_ptr<PxTypedGroupBase> asGroup(const rt::Dynamic& v) {
    return v.isObject() ? v.asObject<PxTypedGroupBase>() : nullptr;
}

// A whole number given as the field of an element: it indexes the element.
std::optional<int32_t> indexField(const rt::Dynamic& field) {
    if (field.isInt()) return field.asInt();
    if (field.isFloat() && rt::isInt32(field.asFloat())) return static_cast<int32_t>(field.asFloat());
    return std::nullopt;
}

std::string fieldText(const rt::Dynamic& field) { return field.isString() ? field.asString() : field.toString(); }

// The object named for the drawing order: a script sprite or text, else an engine object held
// by the root's property of that name.
std::shared_ptr<PxBasic> orderedObject(const std::string& name, bool& tagged) {
    tagged = true;
    if (auto sprite = taggedSprite(name)) return sprite;
    if (rt::Dynamic text = taggedText(name); text.isObject())
        if (auto basic = text.asObject<PxBasic>()) return basic;
    tagged = false;
    const rt::Dynamic v = pathRoot().field(name);
    return v.isObject() ? v.asObject<PxBasic>() : nullptr;
}

bool wasAdded(const PxBasicPtr& object) {
    return rt::Dynamic(object).field("wasAdded").isTruthy();
}

// The declared kind of the field (a member of an object, a static of a class); "" for anything else.
std::string declaredKind(const rt::Dynamic& target, std::string_view name) {
    if (target.isObject()) {
        const auto object = target.asObject();
        const rt::ClassInfo* c = object ? object->classInfo() : nullptr;
        const rt::MemberInfo* m = c ? c->findMember(name) : nullptr;
        return m ? m->typeName() : std::string();
    }
    if (target.isClass()) {
        const rt::StaticInfo* s = target.asClass()->findStatic(name);
        return s ? s->typeName() : std::string();
    }
    return {};
}

// Says on the script's log that its write was refused.
void refusedWrite(ScriptLog* log, const std::string& what) {
    const std::string line = "Script " + (log ? log->script() : std::string("?")) + ": " + what;
    if (log) log->write(line);
    else RT_TRACE(line);
}

// "<what> takes <lo> to <hi>; <value> is not written", on the script's log.
void refusedRange(ScriptLog* log, const std::string& what, double lo, double hi, const rt::Dynamic& value) {
    refusedWrite(log, what + " takes " + rt::floatToText(lo) + " to " + rt::floatToText(hi) + "; " + value.toString() +
                          " is not written");
}

// A note's hitHealth and missHealth take at most the whole health bar either way: past it the
// first miss ends the song, and an infinity leaves the health where no hit brings it back.
bool noteHealthRefused(ScriptLog* log, std::string_view path, const rt::Dynamic& target, std::string_view name,
                       const rt::Dynamic& value) {
    if (name != "hitHealth" && name != "missHealth") return false;
    if (!target.isObject() || !std::dynamic_pointer_cast<Note>(target.asObject())) return false;
    if (std::fabs(value.toNumber()) <= Note::kMaxHealthChange) return false;
    refusedRange(log, std::string(path), -Note::kMaxHealthChange, Note::kMaxHealthChange, value);
    return true;
}

// Writes the field unless the value is a number a whole-number field cannot hold (NaN, an
// infinity, past the 32-bit range), which would wrap on the way in, or a note's health change
// past its bound: that is refused, with a trace naming the script and the path, and the field
// keeps its value.
void writeField(ScriptLog* log, std::string_view path, const rt::Dynamic& target, std::string_view name,
                const rt::Dynamic& value) {
    if (noteHealthRefused(log, path, target, name, value)) return;
    if (value.isFloat()) {
        const double v = std::trunc(value.asFloat());
        if (!(v >= -2147483648.0 && v <= 2147483647.0) && declaredKind(target, name) == "Int") {
            refusedWrite(log, std::string(path) + " holds whole numbers from -2147483648 to 2147483647; " +
                                  rt::floatToText(value.asFloat()) + " is not written");
            return;
        }
    }
    target.setField(name, value);
}

// A setting the options pages keep within a range takes only a number within it, so that a
// script cannot leave one in the save the game could not start with (a frame rate of -1).
bool settingRefused(ScriptLog* log, const rt::ClassInfo* cls, std::span<const std::string> parts, const rt::Dynamic& value) {
    if (cls != rt::findClass("ClientPrefs")) return false;
    const bool modifier = parts.size() == 2 && parts[0] == "gameplaySettings";
    if (parts.size() != 1 && !modifier) return false;
    const std::string& name = parts.back();
    const auto range = ClientPrefs::rangeOf(name);
    if (!range || (value.isNumber() && ClientPrefs::inRange(name, value.toNumber()))) return false;
    refusedRange(log, "ClientPrefs." + (modifier ? "gameplaySettings." + name : name), range->lo, range->hi, value);
    return true;
}

}  // namespace

std::vector<std::string> splitPath(std::string_view path) { return rt::str::split(path, "."); }

rt::Dynamic getProperty(std::string_view path) {
    const std::vector<std::string> parts = splitPath(path);
    if (parts.size() == 1) return pathRoot().field(parts[0]);
    return walk(pathStart(parts[0]), std::span(parts).subspan(1));
}

void setProperty(std::string_view path, const rt::Dynamic& value, ScriptLog* log) {
    const std::vector<std::string> parts = splitPath(path);
    if (parts.size() == 1) {
        writeField(log, path, pathRoot(), parts[0], value);
        return;
    }
    const rt::Dynamic target = walk(pathStart(parts[0]), std::span(parts).subspan(1, parts.size() - 2));
    writeField(log, path, target, parts.back(), value);
}

rt::Dynamic getGroupStuff(const rt::Dynamic& object, std::string_view path) {
    const std::vector<std::string> parts = splitPath(path);
    return walk(object, parts);
}

void setGroupStuff(const rt::Dynamic& object, std::string_view path, const rt::Dynamic& value, ScriptLog* log) {
    const std::vector<std::string> parts = splitPath(path);
    writeField(log, path, walk(object, std::span(parts).first(parts.size() - 1)), parts.back(), value);
}

rt::Dynamic elementAt(const rt::Dynamic& container, int32_t index) {
    if (auto group = asGroup(container)) return rt::Dynamic(group->memberAt(index));
    if (container.isArray() && index >= 0) return container.at(static_cast<std::size_t>(index));
    return {};
}

rt::Dynamic getPropertyFromGroup(KelvorLua* host, const std::string& property, int32_t index,
                                 const rt::Dynamic& field, const rt::Dynamic& root) {
    const rt::Dynamic container = root.field(property);
    const rt::Dynamic element = elementAt(container, index);
    if (asGroup(container)) return element.isNull() ? element : getGroupStuff(element, fieldText(field));
    if (element.isNull()) {
        trace(host, "Object #" + rt::intToText(index) + " from group: " + property + " doesn't exist!");
        return {};
    }
    if (const auto i = indexField(field)) return elementAt(element, *i);
    return getGroupStuff(element, fieldText(field));
}

void setPropertyFromGroup(const std::string& property, int32_t index, const rt::Dynamic& field,
                          const rt::Dynamic& value, const rt::Dynamic& root, ScriptLog* log) {
    const rt::Dynamic container = root.field(property);
    const rt::Dynamic element = elementAt(container, index);
    if (element.isNull()) return;
    if (!asGroup(container)) {
        if (const auto i = indexField(field)) {
            // Only slots the array has: a script index never grows or reaches past it.
            if (element.isArray() && *i >= 0 && static_cast<std::size_t>(*i) < element.asArray()->size())
                element.setAt(static_cast<std::size_t>(*i), value);
            return;
        }
    }
    setGroupStuff(element, fieldText(field), value, log);
}

void removeFromGroup(const std::string& property, int32_t index, bool keepAlive, const rt::Dynamic& root) {
    const rt::Dynamic container = root.field(property);
    if (auto group = asGroup(container)) {
        const PxBasicPtr member = group->memberAt(index);
        if (!member) return;
        if (!keepAlive) member->kill();
        group->remove(member, true);
        if (!keepAlive) member->destroy();
        return;
    }
    const rt::Dynamic element = elementAt(container, index);
    if (container.isArray()) {
        if (index < 0 || static_cast<std::size_t>(index) >= container.asArray()->size()) return;
        rt::ArrayData& items = *container.asArray();
        const auto it = std::find(items.begin(), items.end(), element);
        if (it != items.end()) items.erase(it);
    }
}

rt::Dynamic getPropertyFromClass(const std::string& className, std::string_view path) {
    const rt::ClassInfo* cls = rt::findClass(className);
    if (!cls) return {};
    const std::vector<std::string> parts = splitPath(path);
    return walk(rt::Dynamic(cls), parts);
}

void setPropertyFromClass(const std::string& className, std::string_view path, const rt::Dynamic& value, ScriptLog* log) {
    const rt::ClassInfo* cls = rt::findClass(className);
    if (!cls) return;
    const std::vector<std::string> parts = splitPath(path);
    if (settingRefused(log, cls, parts, value)) return;
    writeField(log, path, walk(rt::Dynamic(cls), std::span(parts).first(parts.size() - 1)), parts.back(), value);
}

int32_t getObjectOrder(KelvorLua* host, const std::string& name) {
    bool tagged = false;
    const PxBasicPtr object = orderedObject(name, tagged);
    if (!object) {
        trace(host, "Object " + name + " doesn't exist!");
        return -1;
    }
    const auto root = asGroup(pathRoot());
    if (!root) return -1;
    for (int32_t i = 0; i < root->slotCount(); ++i)
        if (root->memberAt(i) == object) return i;
    return -1;
}

void setObjectOrder(KelvorLua* host, const std::string& name, int32_t position) {
    bool tagged = false;
    const PxBasicPtr object = orderedObject(name, tagged);
    if (!object) {
        trace(host, "Object " + name + " doesn't exist!");
        return;
    }
    const auto root = asGroup(pathRoot());
    // A negative position is refused before the object leaves its place.
    if (!root || position < 0) return;
    if (!tagged || wasAdded(object)) root->remove(object, true);
    root->insert(position, object);
}

}  // namespace lualib
