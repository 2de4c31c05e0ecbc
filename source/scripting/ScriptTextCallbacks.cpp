/*
 * Lets scripts make, restyle, read and remove on-screen texts by tag. A text made here goes into
 * the play state's modchartTexts map and is not shown until addLuaText puts it in the group that
 * scriptTextRoot finds. The setters and getters look tags up through KelvorLua::getTextObject,
 * which also reaches texts of the play state, while adding and removing go through scriptTextUnder
 * and so touch script texts alone. The wasAdded flag ties the calls together: it tells whether a
 * text has to leave a group before it is destroyed.
 */
#include "source/scripting/ScriptTextCallbacks.h"

#include <algorithm>
#include <optional>

#include "engine/group/PxTypedGroupBase.h"
#include "llua/Lua_helper.h"
#include "platform/display/BitmapData.h"
#include "platform/system/FileSystem.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/scripting/KelvorLua.h"
#include "source/scripting/LuaCallbacks.h"
#include "source/scripting/ModchartText.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"

namespace {

using ScriptTextArg = std::optional<std::string>;

// An absent tag becomes the empty tag and is then looked up like any other.
std::string scriptTextTag(const ScriptTextArg& tag) { return tag.value_or(""); }

// Gives null when there is no map, the tag is unknown or its entry is not an object, so callers
// need a single check.
std::shared_ptr<ModchartText> scriptTextUnder(const std::string& tag) {
    const auto texts = KelvorLua::playStateMap("modchartTexts");
    if (!texts || !texts->exists(tag)) return nullptr;
    const rt::Dynamic entry = texts->get(tag);
    return entry.isObject() ? entry.asObject<ModchartText>() : nullptr;
}

// The bare pointer owns nothing: use it within the callback and do not store it. It is null when
// the current state is not a group.
PxTypedGroupBase* scriptTextRoot() {
    const rt::Dynamic root = KelvorLua::getInstance();
    return root.isObject() ? dynamic_cast<PxTypedGroupBase*>(root.asObject().get()) : nullptr;
}

// Sizes from scripts (font size, field width, border): nothing wider than the largest bitmap can
// be drawn, and a larger value only makes the text's layout and drawing work without end.
template <class T>
T scriptTextSide(T value) {
    constexpr double side = platform::BitmapData::kMaxSide;
    // NaN is the one value unequal to itself. It has no place in the clamp's order, so it becomes
    // 0 first.
    if (!(value == value)) return T(0);
    // A double holds every int32_t exactly, so a whole size within the bounds comes back
    // unchanged. Negative sizes are bounded too, not raised to 0.
    return T(std::clamp(double(value), -side, side));
}

// A script text's content: past kMaxScriptText bytes the rest is left out, with a trace naming
// the script and the callback (a text field lays out and indexes every line of its text).
std::string scriptTextContent(KelvorLua& host, std::string_view callback, const ScriptTextArg& content) {
    return lualib::shownText(&host.log(), callback, content.value_or("")).value_or("");
}

// Runs `apply` on the text the tag names (a script text, else a text of the play state).
template <class F>
void withScriptText(const ScriptTextArg& tag, F&& apply) {
    // A tag that names no text makes the setters do nothing, without an error to the script.
    if (auto text = KelvorLua::getTextObject(scriptTextTag(tag))) apply(*text);
}

}  // namespace

std::optional<std::string> ScriptTexts::fontPath(const std::string& name) {
    // The check comes before the name is joined to a folder, so the disk is not asked about a
    // refused name.
    if (!Paths::isSafeKey(name)) return std::nullopt;
    const std::string modFile = Paths::modFolders("fonts/" + name);
    if (platform::FileSystem::exists(modFile)) return modFile;
    // This path is returned without looking for the file, so a result does not prove that the font
    // exists.
    return "assets/fonts/" + name;
}

void ScriptTexts::reset(const std::string& tag) {
    const auto texts = KelvorLua::playStateMap("modchartTexts");
    if (!texts || !texts->exists(tag)) return;
    // An entry that is not an object gives null here, yet its tag is still removed below.
    if (auto text = scriptTextUnder(tag)) {
        text->kill();
        if (text->wasAdded) {
            // The group lets go of the text before destroy(), so it is not left holding a
            // destroyed member. The local shared pointer keeps the text alive through these steps.
            if (auto* state = dynamic_cast<PxTypedGroupBase*>(PlayState::instance)) state->remove(text, true);
        }
        text->destroy();
    }
    texts->remove(tag);
}

// Some of the callbacks capture the host by reference, so the host must outlive what is registered
// on it.
void registerScriptTextCallbacks(KelvorLua& host) {
    using llua::number;
    using llua::text;
    using llua::whole;
    using llua::words;
    host.addCallback("makeLuaText", {text(), words(), whole(), number(), number()},
                     [&host](ScriptTextArg tag, ScriptTextArg content, int32_t width, double x, double y) {
                         const auto texts = KelvorLua::playStateMap("modchartTexts");
                         if (!texts) return;
                         // Dots are dropped from the tag, so "score.left" is stored as
                         // "scoreleft".
                         const std::string key = rt::str::replace(scriptTextTag(tag), ".", "");
                         // The old text under this tag goes before a share is asked for. If the
                         // share is refused, no text is made and the tag stays free.
                         ScriptTexts::reset(key);
                         ScriptKeeps::Share kept = host.keeps().take(ScriptKeeps::Kind::Text, host.log(), "makeLuaText");
                         if (!kept) return;
                         auto made = std::make_shared<ModchartText>(x, y, scriptTextContent(host, "makeLuaText", content), scriptTextSide(width));
                         // The share moves into the text, so it lasts beyond this call.
                         made->kept = std::move(kept);
                         // Unlike shared_from_this(), this gives an empty pointer instead of
                         // throwing when no shared pointer holds the host.
                         made->owner = std::static_pointer_cast<KelvorLua>(host.weak_from_this().lock());
                         texts->set(key, rt::Dynamic(std::move(made)));
                     });
    host.addCallback("setTextString", {text(), words()}, [&host](ScriptTextArg tag, ScriptTextArg content) {
        withScriptText(tag, [&](PxText& t) {
            t.set_text(scriptTextContent(host, "setTextString", content));
            // The script that last set the content becomes the owner, even if another one made the
            // text. Texts of the play state fail the cast and only get the new content.
            if (auto* made = dynamic_cast<ModchartText*>(&t)) made->owner = std::static_pointer_cast<KelvorLua>(host.weak_from_this().lock());
        });
    });
    host.addCallback("setTextSize", {text(), whole()}, [](ScriptTextArg tag, int32_t size) {
        withScriptText(tag, [&](PxText& t) { t.set_size(scriptTextSide(size)); });
    });
    host.addCallback("setTextWidth", {text(), number()}, [](ScriptTextArg tag, double width) {
        withScriptText(tag, [&](PxText& t) { t.set_fieldWidth(scriptTextSide(width)); });
    });
    host.addCallback("setTextBorder", {text(), whole(), text()}, [](ScriptTextArg tag, int32_t size, ScriptTextArg colour) {
        withScriptText(tag, [&](PxText& t) {
            t.set_borderSize(scriptTextSide(size));
            t.set_borderColor(lualib::colorFromText(colour));
        });
    });
    host.addCallback("setTextColor", {text(), text()}, [](ScriptTextArg tag, ScriptTextArg colour) {
        withScriptText(tag, [&](PxText& t) { t.set_color(lualib::colorFromText(colour)); });
    });
    host.addCallback("setTextFont", {text(), text()}, [](ScriptTextArg tag, ScriptTextArg font) {
        // A name that leaves the fonts folders is not a font: the text keeps its own.
        if (auto path = ScriptTexts::fontPath(font.value_or("null")))
            withScriptText(tag, [&](PxText& t) { t.set_font(*path); });
    });
    host.addCallback("setTextItalic", {text(), llua::flag()}, [](ScriptTextArg tag, bool italic) {
        withScriptText(tag, [&](PxText& t) { t.set_italic(italic); });
    });
    host.addCallback("setTextAlignment", {text(), text("left")}, [](ScriptTextArg tag, ScriptTextArg alignment) {
        withScriptText(tag, [&](PxText& t) {
            // Left is set first and stays unless the wanted side is known: " Right " is trimmed
            // and lowered to "right", while "top" or an absent value leaves the text on the left.
            t.set_alignment(std::string("left"));
            const std::string wanted = rt::str::toLowerCase(rt::str::trim(alignment.value_or("")));
            if (wanted == "center" || wanted == "right") t.set_alignment(wanted);
        });
    });
    host.addCallback("getTextString", {text()}, [](ScriptTextArg tag) -> rt::Dynamic {
        auto t = KelvorLua::getTextObject(scriptTextTag(tag));
        return t ? rt::Dynamic(t->get_text()) : rt::Dynamic();
    });
    host.addCallback("getTextSize", {text()}, [](ScriptTextArg tag) -> int32_t {
        auto t = KelvorLua::getTextObject(scriptTextTag(tag));
        // -1 tells the script that the tag names no text; the string getters answer null for that,
        // and getTextWidth 0.
        return t ? t->get_size() : -1;
    });
    host.addCallback("getTextFont", {text()}, [](ScriptTextArg tag) -> rt::Dynamic {
        auto t = KelvorLua::getTextObject(scriptTextTag(tag));
        return t ? rt::Dynamic(t->get_font()) : rt::Dynamic();
    });
    host.addCallback("getTextWidth", {text()}, [](ScriptTextArg tag) -> double {
        auto t = KelvorLua::getTextObject(scriptTextTag(tag));
        return t ? t->get_fieldWidth() : 0.0;
    });
    host.addCallback("addLuaText", {text()}, [](ScriptTextArg tag) {
        auto t = scriptTextUnder(scriptTextTag(tag));
        if (!t || t->wasAdded) return;
        if (auto* root = scriptTextRoot()) {
            root->add(t);
            // Set only once a group has taken the text, so a call made without one can be repeated
            // later.
            t->wasAdded = true;
        }
    });
    host.addCallback("removeLuaText", {text(), llua::flag(true)}, [](ScriptTextArg tag, bool destroy) {
        const std::string key = scriptTextTag(tag);
        auto t = scriptTextUnder(key);
        if (!t) return;
        // Without the destroy flag the text only leaves its group and keeps its tag, so addLuaText
        // can show it again.
        if (destroy) t->kill();
        if (t->wasAdded) {
            if (auto* root = scriptTextRoot()) root->remove(t, true);
            t->wasAdded = false;
        }
        if (destroy) {
            t->destroy();
            if (auto texts = KelvorLua::playStateMap("modchartTexts")) texts->remove(key);
        }
    });
}
