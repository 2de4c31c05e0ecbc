// The scripts of the script-host fuzz target (LuaHostFuzzTargets.h): the input as text when its
// first byte is odd, else statements picked from fragments that call the callback library with
// awkward values, define hooks, loop without end, allocate without end, recurse, raise errors and
// write fields by name (every class and field a script can reach, from the reflection registry,
// given values of every kind).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Reflect.h"

namespace fuzz::luahost {

// Reads the input byte by byte; zeros once it runs out.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool done() const { return at >= size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
    template <size_t N>
    const char* pick(const char* const (&items)[N]) {
        return items[next() % N];
    }
};

inline const char* const kCallbacks[] = {
    "addAnimationByIndices", "addAnimationByPrefix", "addCharacterToList", "addHealth", "addLuaScript",
    "addLuaSprite", "addLuaText", "cameraFade", "cameraFlash", "cameraSetTarget", "cameraShake", "cancelTimer",
    "cancelTween", "changePresence", "characterDance", "characterPlayAnim", "close", "debugPrint", "doTweenColor",
    "doTweenX", "doTweenAlpha", "doTweenZoom", "noteTweenX", "getCharacter", "getColorFromHex", "getHealth",
    "getMouseX", "getObjectOrder", "getPixelColor", "getProperty", "getPropertyFromClass", "getPropertyFromGroup",
    "getRandomBool", "getRandomFloat", "getRandomInt", "getSongPosition", "getSoundTime", "getTextFont",
    "getTextSize", "getTextString", "getTextWidth", "isColliding", "keyJustPressed", "keyPressed",
    "luaSpriteMakeGraphic", "makeAnimatedLuaSprite", "makeGraphic", "makeLuaSprite", "makeLuaText",
    "mouseClicked", "objectPlayAnimation", "precacheImage", "precacheSound", "removeFromGroup",
    "removeLuaSprite", "removeLuaText", "runTimer", "scaleObject", "screenCenter", "setBlendMode",
    "setGraphicSize", "setHealth", "setObjectCamera", "setObjectOrder", "setProperty", "setPropertyFromClass",
    "setPropertyFromGroup", "setScrollFactor", "setTextBorder", "setTextColor", "setTextFont", "setTextSize",
    "setTextString", "setTextWidth", "soundFadeIn", "startCountdown", "stopSound", "triggerEvent",
    "updateHitbox",
};

inline const char* const kValues[] = {
    "nil", "true", "false", "0", "-1", "1", "2147483647", "-2147483648", "1e308", "-1e308", "0/0", "math.huge",
    "0.5", "''", "'a'", "'boyfriend'", "'dad'", "'gf'", "'camHUD'", "'tag'", "'0xff00ff'", "'../../x'",
    "'PxG'", "'engine.PxG'", "'timeScale'", "'updateFramerate'", "'maxElapsed'", "'Paths'", "'x.y.z'",
    "string.rep('x', 4096)", "{}", "{1, 2, 3}", "{a = {b = {}}}", "function() end", "print", "_G",
    "setmetatable({}, {__tostring = function(s) return tostring(s) end})",
};

inline const char* const kHooks[] = {"onCreate", "onUpdate", "onBeatHit", "onStepHit", "onEvent", "onPause"};

inline const char* const kStatements[] = {
    "while true do end",
    "local x = 0 while true do x = x + 1 end",
    "for i = 1, 1e9 do end",
    "local t = {} for i = 1, 1e8 do t[i] = string.rep('x', 1024) .. i end",
    "local s = 'x' while true do s = s .. s end",
    "local _ = string.rep('x', 2^30)",
    "local function f(n) return f(n + 1) + 1 end f(1)",
    "error('boom')",
    "error({})",
    "pcall(function() while true do end end)",
    "coroutine.wrap(function() while true do end end)()",
    "setmetatable(_G, {__index = function(t, k) error('no ' .. tostring(k)) end})",
    "setmetatable(_G, {__newindex = function() while true do end end})",
    "print(setmetatable({}, {__tostring = function(s) return tostring(s) end}))",
    "local t = setmetatable({}, {__index = function(t, k) return t[k .. 'x'] end}) local _ = t.a",
    "collectgarbage('stop')",
    "luaDebugMode = true",
    "return",
};

// A class and the path below it a script can write by name: each registered class's writable
// statics, and the writable fields of the class a static holds ("save.data" of engine.PxG).
// Sorted, so an input names the same field whatever order the classes registered in.
struct FieldPath {
    std::string cls;
    std::string path;
    bool operator<(const FieldPath& o) const { return cls != o.cls ? cls < o.cls : path < o.path; }
};

inline const std::vector<FieldPath>& fieldPaths() {
    static const std::vector<FieldPath> paths = [] {
        std::vector<FieldPath> out;
        for (const rt::ClassInfo* c : rt::registeredClasses())
            for (const std::string& name : c->staticFields()) {
                const rt::StaticInfo* s = c->findStatic(name);
                if (!s || s->kind == rt::StaticInfo::Kind::Function) continue;
                if (s->setFn) out.push_back({c->name(), name});
                const rt::ClassInfo* held = rt::findClassBySimpleName(s->typeName());
                if (!held) continue;
                for (const std::string& field : held->instanceFields()) {
                    const rt::MemberInfo* m = held->findMember(field);
                    if (m && m->kind != rt::MemberInfo::Kind::Method && m->setFn) out.push_back({c->name(), name + "." + field});
                }
            }
        std::sort(out.begin(), out.end());
        return out;
    }();
    return paths;
}

inline const FieldPath& pickField(Bytes& in) {
    const std::vector<FieldPath>& paths = fieldPaths();
    const size_t at = (size_t(in.next()) << 8 | in.next()) % paths.size();
    return paths[at];
}

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "'";
}

// A write by name of a value of any kind: a plain one, one the script catches, or the value of
// another field read by name. Always six bytes, so the statements after it stay where they were.
inline void fieldWrite(Bytes& in, std::string& out) {
    const uint8_t how = in.next() % 3;
    const FieldPath& target = pickField(in);
    const char* value = in.pick(kValues);
    const FieldPath& source = pickField(in);
    if (how == 1) out += "pcall(setPropertyFromClass, ";
    else out += "setPropertyFromClass(";
    out += quoted(target.cls) + ", " + quoted(target.path) + ", ";
    if (how == 2) out += "getPropertyFromClass(" + quoted(source.cls) + ", " + quoted(source.path) + ")";
    else out += value;
    out += ")";
}

// One statement: a fragment, a callback call, a write by name, or a hook definition holding more
// statements.
inline void statement(Bytes& in, std::string& out, int depth) {
    const uint8_t kind = in.next() % 10;
    if (kind >= 8) {
        fieldWrite(in, out);
    } else if (kind == 0) {
        out += in.pick(kStatements);
    } else if (kind == 1 && depth < 2) {
        out += "function ";
        out += in.pick(kHooks);
        out += "(...)\n";
        const int n = in.next() % 4;
        for (int i = 0; i < n; ++i) statement(in, out, depth + 1);
        out += " return ";
        out += in.pick(kValues);
        out += "\nend";
    } else {
        if (kind == 2) out += "pcall(";
        out += in.pick(kCallbacks);
        out += kind == 2 ? ", " : "(";
        const int n = in.next() % 7;
        for (int i = 0; i < n; ++i) {
            if (i) out += ", ";
            out += in.pick(kValues);
        }
        out += ")";
    }
    out += "\n";
}

inline std::string script(const uint8_t* data, size_t size) {
    if (size > 0 && (data[0] & 1)) return std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    Bytes in{data, size, size > 0 ? 1u : 0u};
    std::string out;
    for (int i = 0; i < 24 && !in.done(); ++i) statement(in, out, 0);
    return out;
}

}  // namespace fuzz::luahost
