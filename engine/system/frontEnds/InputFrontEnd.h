#pragma once
// PxG.inputs: the registered input managers in order, and the game loop's calls forwarded to
// each of them (update every step, reset on a state switch, focus changes).

#include "engine/input/IPxInputManager.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>
#include <vector>

namespace platform { class EventDispatcher; }

class InputFrontEnd : public rt::Object {
    RT_CLASS(InputFrontEnd)

public:
    InputFrontEnd() = default;

    // Registers the manager unless one of the same simple class name is already there; the
    // argument comes back either way.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> manager) {
        addManager(manager);
        return manager;
    }
    // Swaps oldManager for newManager in place; null (and no change) when oldManager is absent.
    template <class T>
    std::shared_ptr<T> replace(const IPxInputManagerPtr& oldManager, std::shared_ptr<T> newManager) {
        return replaceManager(oldManager, newManager) ? newManager : nullptr;
    }

    void update();
    void reset();
    void onStateSwitch();
    void onFocus();
    void onFocusLost();
    void destroy();

    // The stage the managers listen on: the running application's, or null without one.
    static std::shared_ptr<platform::EventDispatcher> stage();

    // The simple class name that decides whether two managers count as the same kind.
    static std::string managerName(const IPxInputManager& manager);

    // The list as values, for access by name.
    rt::Array listValue() const;

    std::vector<IPxInputManagerPtr> list;
    bool resetOnStateSwitch = true;

private:
    bool addManager(const IPxInputManagerPtr& manager);
    bool replaceManager(const IPxInputManagerPtr& oldManager, const IPxInputManagerPtr& newManager);
};

using InputFrontEndPtr = std::shared_ptr<InputFrontEnd>;
