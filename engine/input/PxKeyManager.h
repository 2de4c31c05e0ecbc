#pragma once
// The state of every tracked key: one PxInput per key code, changed by the stage's key events
// (a tap within one step is still seen pressed for a step) and advanced once per update step. Answers whether a key, any key or no key is in a
// state, and which key was first to be in one.

#include "engine/input/IPxInputManager.h"
#include "engine/input/PxInput.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Event;
class EventDispatcher;
class KeyboardEvent;
}

class PxKeyManager : public rt::Object, public IPxInputManager {
    RT_CLASS(PxKeyManager)

public:
    using KeyListFactory = std::function<PxKeyListPtr(int32_t status, PxKeyManager* manager)>;

    // Listens on the stage for "keyDown" and "keyUp" (none when stage is null). Made early, so
    // it handles every key event before the listeners screens add later.
    PxKeyManager(const KeyListFactory& createKeyList, const std::shared_ptr<platform::EventDispatcher>& stage);
    ~PxKeyManager() override;

    bool checkStatus(int32_t code, int32_t state) const;
    // Meant for tracked codes; any other code answers false.
    bool checkStatusUnsafe(int32_t code, int32_t state) const;
    bool anyPressed(const std::vector<int32_t>* codes) const;
    bool anyJustPressed(const std::vector<int32_t>* codes) const;
    bool anyJustReleased(const std::vector<int32_t>* codes) const;
    int32_t firstPressed() const;
    int32_t firstJustPressed() const;
    int32_t firstJustReleased() const;
    std::vector<PxInputPtr> getIsDown() const;
    PxInputPtr getKey(int32_t code) const;

    void update() override;
    void reset() override;
    void onFocus() override {}
    void onFocusLost() override { reset(); }
    // Drops the keys and detaches the stage listeners.
    void destroy() override;

    bool checkKeyArrayState(const std::vector<int32_t>* codes, int32_t state) const;
    virtual void onKeyUp(platform::Event& event);
    virtual void onKeyDown(platform::Event& event);
    void handlePreventDefaultKeys(int32_t code, platform::KeyboardEvent& event);
    virtual int32_t resolveKeyCode(const platform::KeyboardEvent& event);
    void updateKeyStates(int32_t code, bool down);
    bool inKeyArray(const std::vector<int32_t>* codes, const platform::KeyboardEvent& event);

    bool enabled = true;
    std::vector<int32_t> preventDefaultKeys;
    PxKeyListPtr pressed;
    PxKeyListPtr justPressed;
    PxKeyListPtr released;
    PxKeyListPtr justReleased;
    // Every tracked key once, in the fixed order of every walk.
    std::vector<PxInputPtr> _keyListArray;

protected:
    // Adds a key input under its code (0 .. PxKey::MAX_CODE).
    void addKey(int32_t code);
    // The input of a code; null for untracked and out-of-range codes.
    PxInput* find(int32_t code) const {
        return code >= 0 && static_cast<std::size_t>(code) < _keyListMap.size() ? _keyListMap[code] : nullptr;
    }

private:
    void onKey(platform::Event& event, bool down);
    bool listAnswer(int32_t code, int32_t state, bool& answer) const;

    // Indexed by key code: a bounded table, so no platform code reaches outside it.
    std::vector<PxInput*> _keyListMap;
    std::weak_ptr<platform::EventDispatcher> _stage;
    // Tied to the stage listeners: once the manager is gone they are skipped.
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};

using PxKeyManagerPtr = std::shared_ptr<PxKeyManager>;
