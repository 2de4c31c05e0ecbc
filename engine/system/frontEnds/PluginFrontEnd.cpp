/*
 * Owns the list of global plugins and runs their update and draw in list order. Construction
 * creates the static timer and tween managers, connects them to the state-switch signal and lists
 * them first, so they run ahead of plugins added later. Adding compares exact class names, while
 * lookup and removal by type use the runtime class tree and so also match subclasses.
 */
#include "engine/system/frontEnds/PluginFrontEnd.h"

#include "engine/PxG.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/PxTweenManager.h"
#include "engine/util/PxTimer.h"
#include "engine/util/PxTimerManager.h"

#include <typeinfo>

PluginFrontEnd::PluginFrontEnd() {
    // Both managers are static, so constructing another front end replaces them for the whole
    // program.
    PxTimer::globalManager = std::make_shared<PxTimerManager>();
    PxTween::globalManager = std::make_shared<PxTweenManager>();
    // PxG::signals must exist before this constructor runs for the hookup to happen; it is not
    // tried again here.
    if (PxG::signals) {
        PxTimer::globalManager->listenToStateSwitch(PxG::signals->preStateSwitch.signal());
        PxTween::globalManager->listenToStateSwitch(PxG::signals->preStateSwitch.signal());
    }
    add(PxTimer::globalManager);
    add(PxTween::globalManager);
}

std::string PluginFrontEnd::simpleClassName(const PxBasic& plugin) {
    // A subclass without its own registration must not pass for its registered base.
    const rt::ClassInfo* info = plugin.classInfo();
    // Comparing cppType with the dynamic type detects an unregistered subclass, which then goes by
    // its own typeid name.
    if (info && info->cppType() == std::type_index(typeid(plugin))) return info->simpleName();
    std::string name = typeid(plugin).name();
    return name;
}

// The argument comes back whether or not it was listed, so the result does not tell a caller if
// the plugin was accepted.
PxBasicPtr PluginFrontEnd::add(const PxBasicPtr& plugin) {
    if (!plugin) return plugin;
    const std::string name = simpleClassName(*plugin);
    for (const PxBasicPtr& listed : list)
        if (listed && simpleClassName(*listed) == name) return plugin;
    list.push_back(plugin);
    return plugin;
}

PxBasicPtr PluginFrontEnd::get(const rt::ClassInfo* objectClass) const {
    if (!objectClass) return nullptr;
    for (const PxBasicPtr& p : list) {
        const rt::ClassInfo* own = p ? p->classInfo() : nullptr;
        if (own && own->is(objectClass)) return p;
    }
    return nullptr;
}

PxBasicPtr PluginFrontEnd::remove(const PxBasicPtr& given) {
    const PxBasicPtr plugin = given;  // the argument may be the very entry erased below
    // The test happens before the decrement, so an unsigned index still reaches 0: with three
    // entries it visits 2, 1, 0 and stops.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == plugin) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    return plugin;
}

// Takes out every match, not just one. Walking backwards means an erase shifts only entries
// already visited.
bool PluginFrontEnd::removeType(const rt::ClassInfo* objectClass) {
    if (!objectClass) return false;
    bool removed = false;
    for (size_t i = list.size(); i-- > 0;) {
        const rt::ClassInfo* own = list[i] ? list[i]->classInfo() : nullptr;
        if (own && own->is(objectClass)) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    return removed;
}

void PluginFrontEnd::update(double elapsed) {
    // Index walk with the length read each time: a plugin added by another joins this pass.
    for (size_t i = 0; i < list.size(); ++i) {
        // The copied pointer keeps the plugin alive if its own update takes it off the list.
        PxBasicPtr p = list[i];
        if (p && p->exists && p->active) p->update(elapsed);
    }
}

// Drawing asks for visible instead of active, so a plugin that is no longer updated can still be
// drawn.
void PluginFrontEnd::draw() {
    for (size_t i = 0; i < list.size(); ++i) {
        PxBasicPtr p = list[i];
        if (p && p->exists && p->visible) p->draw();
    }
}

RT_REGISTER_CLASS(PluginFrontEnd)

void PluginFrontEnd::describe(rt::ClassBuilder<PluginFrontEnd>& c) {
    c.name("engine.system.frontEnds.PluginFrontEnd").parent<rt::Object>();
    c.constructor<>();
    c.field("list", &PluginFrontEnd::list);
    // Both by-name adds can share this lambda because the typed add also ends in the PxBasicPtr
    // overload.
    auto addByName = [](PluginFrontEnd& f, PxBasicPtr plugin) { return f.add(plugin); };
    c.method("add_engine_util_PxTimerManager", addByName);
    c.method("add_engine_tweens_PxTweenManager", addByName);
    // The lambda picks the overload that takes class info; the template get has no runtime class
    // argument.
    c.method("get", [](PluginFrontEnd& f, const rt::ClassInfo* cls) { return f.get(cls); });
    c.method("remove", [](PluginFrontEnd& f, PxBasicPtr plugin) { return f.remove(plugin); });
    c.method("removeType", [](PluginFrontEnd& f, const rt::ClassInfo* cls) { return f.removeType(cls); });
    c.method("update", [](PluginFrontEnd& f, double elapsed) { f.update(elapsed); });
    c.method("draw", [](PluginFrontEnd& f) { f.draw(); });
}
