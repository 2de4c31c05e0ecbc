// Object paths: properties by dotted path, group and array elements, class statics and the
// drawing order of the root's members.
#include "source/scripting/LuaCallbacks.h"

#include "engine/PxCamera.h"
#include "engine/animation/PxAnimation.h"
#include "engine/group/PxTypedGroupBase.h"
#include "engine/math/PxPoint.h"
#include "engine/text/PxText.h"
#include "runtime/Reflect.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "runtime/Num.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Note.h"
#include "source/play/PlayState.h"
#include "source/scripting/ModchartSprite.h"
#include "source/scripting/ScriptSandbox.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// Says on the script's log that its write was refused; with a key, once per script and key.
void refusedWrite(ScriptLog* log, const std::string& what, std::string_view onceKey = {}) {
    std::string line = "Script " + (log ? log->script() : std::string("?")) + ": " + what;
    if (!log) RT_TRACE(line);
    else if (onceKey.empty()) log->write(std::move(line));
    else log->writeOnce(onceKey, std::move(line));
}

// "<what> takes <lo> to <hi>; <value> is not written", on the script's log.
void refusedRange(ScriptLog* log, const std::string& what, double lo, double hi, const rt::Dynamic& value) {
    refusedWrite(log, what + " takes " + rt::floatToText(lo) + " to " + rt::floatToText(hi) + "; " + value.toString() +
                          " is not written");
}

// The parts before `end` joined again, after `start` when given: the object a path reached.
std::string pathTo(const std::string& start, std::span<const std::string> parts, std::size_t end) {
    std::string reached = start;
    for (std::size_t i = 0; i < end; ++i) reached += (reached.empty() ? "" : ".") + parts[i];
    return reached;
}

// Walks `parts` below `object` (reached by `start`, "" for a path's root) to the object a write
// goes to. A part that gives nothing is said once per script and path, naming what is missing:
// the write would otherwise vanish without a word. Null then.
rt::Dynamic walkForWrite(ScriptLog* log, std::string_view path, const std::string& start, rt::Dynamic object,
                         std::span<const std::string> parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        rt::Dynamic next = object.field(parts[i]);
        if (next.isNull()) {
            const std::string reached = pathTo(start, parts, i);
            refusedWrite(log,
                         std::string(path) + " is not written: " +
                             (object.hasField(parts[i]) ? pathTo(start, parts, i + 1) + " is null"
                                                        : reached + " has no field \"" + parts[i] + "\""),
                         path);
            return next;
        }
        object = std::move(next);
    }
    return object;
}

// The bounds of a number a script writes where the game draws or scores by it. Past them a
// camera shows nothing until the song restarts, a rating is saved as a score no song can reach,
// a note's health change ends the song at the first miss.
struct NumberBounds {
    double lo, hi;
    // Any value is read as a number (a text or nil as NaN) and refused here, not left to the
    // field's own rule: a note's health change has always been refused so.
    bool anyValue = false;
};

// Number fields whose own setter refuses a number it cannot take, with a line saying what it takes.
bool checksItsOwnNumbers(const rt::Dynamic& target, std::string_view name) {
    if (target.isClass())
        return target.asClass() == rt::findClass("Conductor") && (name == "bpm" || name == "crochet" || name == "stepCrochet");
    return name == "frameRate" && target.isObject() && dynamic_cast<PxAnimation*>(target.asObject().get());
}

// A field of numbers: declared as a fractional number, or a loosely typed one (a record's, a
// Dynamic member's) that holds a number now. Whole-number fields have a rule of their own.
bool isNumberField(const rt::Dynamic& target, std::string_view name) {
    const std::string kind = declaredKind(target, name);
    if (kind == "Float" || kind == "Null<Float>") return true;
    if (kind != "Dynamic" && !target.isRecord()) return false;
    return target.field(name).isNumber();
}

// Every finite number: what a number field takes that has no bounds of its own. A NaN or an
// infinity read back by the game (the song position, a speed, an event's time) stops what it drives.
constexpr NumberBounds kFinite{-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};

// The bounds of the field; none for other fields.
std::optional<NumberBounds> numberBounds(const rt::Dynamic& target, std::string_view name) {
    if (!target.isObject()) return std::nullopt;
    rt::Object* object = target.asObject().get();
    if (dynamic_cast<PxCamera*>(object)) {
        if (name == "zoom") return NumberBounds{-kMaxZoom, kMaxZoom};
        if (name == "alpha") return NumberBounds{-kMaxCameraAlpha, kMaxCameraAlpha};
        if (name == "angle") return NumberBounds{-kMaxPosition, kMaxPosition};
        return std::nullopt;
    }
    // A camera's scroll is reached by name only through the points the game camera scrolls to:
    // camFollow, and camFollowPos, which follows it.
    if (const PlayState* play = PlayState::instance; play && (name == "x" || name == "y") &&
        ((play->camFollow && object == play->camFollow.get()) || (play->camFollowPos && object == play->camFollowPos.get())))
        return NumberBounds{-kMaxPosition, kMaxPosition};
    if (dynamic_cast<PlayState*>(object)) {
        if (name == "ratingPercent") return NumberBounds{0, 1};
        if (name == "totalNotesHit") return NumberBounds{-2147483648.0, 2147483647.0};
        if (name == "defaultCamZoom") return NumberBounds{-kMaxZoom, kMaxZoom};
        return std::nullopt;
    }
    if ((name == "hitHealth" || name == "missHealth") && dynamic_cast<Note*>(object))
        return NumberBounds{-Note::kMaxHealthChange, Note::kMaxHealthChange, true};
    return std::nullopt;
}

// The number a write of the value would leave in the field: a text is parsed where the field
// takes loosely typed writes; none for another value the field's own rule refuses.
std::optional<double> writtenNumber(const rt::Dynamic& target, std::string_view name, const rt::Dynamic& value) {
    if (value.isNumber()) return value.toNumber();
    if (!value.isString()) return std::nullopt;
    const rt::ClassInfo* cls = rt::getClass(target);
    const rt::MemberInfo* member = cls ? cls->findMember(name) : nullptr;
    if (member && member->loose) return rt::parseFloat(value.asString());
    return std::nullopt;
}

// The fields whose text the game lays out and draws: a text sprite's text, and the rating name
// and label the score line shows.
bool isShownText(const rt::Dynamic& target, std::string_view name) {
    if (!target.isObject()) return false;
    rt::Object* object = target.asObject().get();
    if (name == "text") return dynamic_cast<PxText*>(object) != nullptr;
    return (name == "ratingName" || name == "ratingFC") && dynamic_cast<PlayState*>(object) != nullptr;
}

// Writes the field unless the value is a number a whole-number field cannot hold (NaN, an
// infinity, past the 32-bit range), which would wrap on the way in, or a number past the bounds
// of its field (numberBounds): that is refused, with a trace naming the script and the path, and
// the field keeps its value. A text the game shows is cut as a script's own texts are.
void writeField(ScriptLog* log, std::string_view path, const rt::Dynamic& target, std::string_view name,
                const rt::Dynamic& value) {
    if (value.isString() && value.asString().size() > ScriptSandbox::kMaxText && isShownText(target, name)) {
        target.setField(name, rt::Dynamic(*shownText(log, path, value.asString())));
        return;
    }
    if (numberRefused(log, path, target, name, value)) return;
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

bool numberRefused(ScriptLog* log, std::string_view what, const rt::Dynamic& target, std::string_view name,
                   const rt::Dynamic& value) {
    std::optional<NumberBounds> bounds = numberBounds(target, name);
    std::optional<double> number = writtenNumber(target, name, value);
    if (!bounds) {
        if (!number || std::isfinite(*number) || !isNumberField(target, name) || checksItsOwnNumbers(target, name))
            return false;
        bounds = kFinite;
    }
    if (!number && bounds->anyValue) number = value.toNumber();
    if (!number || (*number >= bounds->lo && *number <= bounds->hi)) return false;
    refusedRange(log, std::string(what), bounds->lo, bounds->hi, value);
    return true;
}

std::optional<std::string> shownText(ScriptLog* log, std::string_view what, std::optional<std::string> text) {
    if (!text) return text;
    std::string note = ScriptSandbox::cutText(log ? log->script() : std::string("?"), *text);
    if (note.empty()) return text;
    note += " (" + std::string(what) + "; later cuts there are not said again)";
    if (log) log->writeOnce(what, std::move(note));
    else RT_TRACE(note);
    return text;
}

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
    const rt::Dynamic root = pathRoot();
    if (root.isNull()) return;
    const rt::Dynamic start = pathStart(parts[0]);
    if (start.isNull()) {
        std::string missing = root.hasField(parts[0])
                                  ? parts[0] + " is null"
                                  : "\"" + parts[0] + "\" names no script sprite, script text or field of the " +
                                        (isDead() ? "game-over screen" : "play state");
        if (rt::findClass(parts[0]))
            missing += " (" + parts[0] + " is a class: setPropertyFromClass writes its fields)";
        refusedWrite(log, std::string(path) + " is not written: " + missing, path);
        return;
    }
    const rt::Dynamic target = walkForWrite(log, path, parts[0], start, std::span(parts).subspan(1, parts.size() - 2));
    if (!target.isNull()) writeField(log, path, target, parts.back(), value);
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
    const std::string what = className + "." + std::string(path);
    if (!cls) {
        refusedWrite(log, what + " is not written: no class is named \"" + className + "\"", what);
        return;
    }
    const std::vector<std::string> parts = splitPath(path);
    if (settingRefused(log, cls, parts, value)) return;
    const rt::Dynamic target = walkForWrite(log, what, className, rt::Dynamic(cls), std::span(parts).first(parts.size() - 1));
    if (!target.isNull()) writeField(log, path, target, parts.back(), value);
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
