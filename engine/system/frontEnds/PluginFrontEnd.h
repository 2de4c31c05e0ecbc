#pragma once
// PxG.plugins: the global plugins, objects updated every step and drawn every frame whatever
// the state is. It starts with the global timer manager and the global tween manager, so
// timers and tweens run across states. At most one plugin per simple class name is listed.

#include "engine/PxBasic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>
#include <vector>

class PluginFrontEnd : public rt::Object {
    RT_CLASS(PluginFrontEnd)

public:
    // Makes the global timer and tween managers, hooks them to the state-switch signal of the
    // facade (when it exists) and lists them.
    PluginFrontEnd();

    // Refused (and returned unlisted) when a listed plugin has the same simple class name.
    PxBasicPtr add(const PxBasicPtr& plugin);
    template <class T>
    std::shared_ptr<T> add(const std::shared_ptr<T>& plugin) {
        add(PxBasicPtr(plugin));
        return plugin;
    }
    // The first plugin of the class or a subclass; null when there is none.
    PxBasicPtr get(const rt::ClassInfo* objectClass) const;
    template <class T>
    std::shared_ptr<T> get() const {
        for (const PxBasicPtr& p : list)
            if (auto typed = std::dynamic_pointer_cast<T>(p)) return typed;
        return nullptr;
    }
    // Takes out the last entry that is this plugin; returns the plugin either way.
    PxBasicPtr remove(const PxBasicPtr& plugin);
    bool removeType(const rt::ClassInfo* objectClass);
    void update(double elapsed);
    void draw();

    // The name that decides whether two plugins count as the same kind.
    static std::string simpleClassName(const PxBasic& plugin);

    std::vector<PxBasicPtr> list;
};

using PluginFrontEndPtr = std::shared_ptr<PluginFrontEnd>;
