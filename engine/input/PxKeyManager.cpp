/*
 * Tracks a set of keys by code. Keyboard events from the stage change the PxInput of a key, update
 * moves every key on by one step, and the query methods read the result. _keyListArray owns the
 * keys and _keyListMap points to the same objects by code, so the two must change together. Only
 * codes given to addKey are tracked. ANY and NONE are not looked up as keys by checkStatus or the
 * array checks; the four per-state lists answer them.
 */
#include "engine/input/PxKeyManager.h"

#include "engine/input/keyboard/PxKey.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/KeyboardEvent.h"

#include <algorithm>

namespace {

// Used for both adding and removing, so that destroy names the same method and object as the
// constructor did.
platform::EventListener keyListener(PxKeyManager* self, bool down) {
    using platform::EventListener;
    return down ? EventListener::method<PxKeyManager, &PxKeyManager::onKeyDown>(self)
                : EventListener::method<PxKeyManager, &PxKeyManager::onKeyUp>(self);
}

}  // namespace

// The table has MAX_CODE + 1 slots so that MAX_CODE itself is a valid index.
PxKeyManager::PxKeyManager(const KeyListFactory& createKeyList,
                           const std::shared_ptr<platform::EventDispatcher>& stage)
    : _keyListMap(static_cast<std::size_t>(PxKey::MAX_CODE) + 1, nullptr), _stage(stage) {
    if (stage) {
        stage->addEventListener(platform::KeyboardEvent::KEY_DOWN, keyListener(this, true).whileAlive(_alive));
        stage->addEventListener(platform::KeyboardEvent::KEY_UP, keyListener(this, false).whileAlive(_alive));
    }
    // Without a factory the four lists stay empty, and ANY and NONE are then answered false for
    // every state.
    if (createKeyList) {
        pressed = createKeyList(PxInputStatus::PRESSED, this);
        released = createKeyList(PxInputStatus::RELEASED, this);
        justPressed = createKeyList(PxInputStatus::JUST_PRESSED, this);
        justReleased = createKeyList(PxInputStatus::JUST_RELEASED, this);
    }
}

PxKeyManager::~PxKeyManager() {
    // The lists may be held elsewhere; they must not reach back into a dead manager.
    for (auto* list : {pressed.get(), released.get(), justPressed.get(), justReleased.get()})
        if (list) list->keyManager = nullptr;
}

void PxKeyManager::addKey(int32_t code) {
    // A code outside the table is ignored, and so is one already tracked: a second PxInput would
    // take over the map slot and leave the first in the array with no events reaching it.
    if (code < 0 || static_cast<std::size_t>(code) >= _keyListMap.size() || _keyListMap[code]) return;
    auto input = std::make_shared<PxInput>(code);
    _keyListArray.push_back(input);
    _keyListMap[code] = input.get();
}

// An untracked code gives false. ANY and NONE get no special treatment here, unlike in
// checkStatus.
bool PxKeyManager::checkStatusUnsafe(int32_t code, int32_t state) const {
    const PxInput* input = find(code);
    return input && input->hasState(state);
}

// ANY and NONE answered by the list of the state; false for a state without a list.
bool PxKeyManager::listAnswer(int32_t code, int32_t state, bool& answer) const {
    if (code != PxKey::ANY && code != PxKey::NONE) return false;
    const PxKeyList* list = nullptr;
    switch (state) {
        case PxInputStatus::PRESSED: list = pressed.get(); break;
        case PxInputStatus::JUST_PRESSED: list = justPressed.get(); break;
        case PxInputStatus::RELEASED: list = released.get(); break;
        case PxInputStatus::JUST_RELEASED: list = justReleased.get(); break;
        default: break;
    }
    // The return value says only that the code was ANY or NONE; the result is in answer. With
    // state 7 no list is chosen, so answer is false while the return is still true, and callers do
    // not go on to a key lookup.
    answer = list && (code == PxKey::ANY ? list->get_ANY() : list->get_NONE());
    return true;
}

bool PxKeyManager::checkStatus(int32_t code, int32_t state) const {
    bool answer = false;
    if (listAnswer(code, state, answer)) return answer;
    return find(code) && checkStatusUnsafe(code, state);
}

// Stops at the first match; a null or empty list gives false. With codes 65 and 66 and only 66
// down, PRESSED fails on 65 and succeeds on 66. A false answer for ANY or NONE does not end the
// search.
bool PxKeyManager::checkKeyArrayState(const std::vector<int32_t>* codes, int32_t state) const {
    if (!codes) return false;
    for (int32_t code : *codes) {
        bool answer = false;
        if (listAnswer(code, state, answer)) {
            if (answer) return true;
        } else if (find(code) && checkStatusUnsafe(code, state)) {
            return true;
        }
    }
    return false;
}

bool PxKeyManager::anyPressed(const std::vector<int32_t>* codes) const {
    return checkKeyArrayState(codes, PxInputStatus::PRESSED);
}
bool PxKeyManager::anyJustPressed(const std::vector<int32_t>* codes) const {
    return checkKeyArrayState(codes, PxInputStatus::JUST_PRESSED);
}
bool PxKeyManager::anyJustReleased(const std::vector<int32_t>* codes) const {
    return checkKeyArrayState(codes, PxInputStatus::JUST_RELEASED);
}

// First means first added, not first pressed: with 65 added before 32 and both down, this gives
// 65. With no key down it gives -1.
int32_t PxKeyManager::firstPressed() const {
    for (const auto& input : _keyListArray)
        if (input && input->get_pressed()) return input->ID;
    return -1;
}
int32_t PxKeyManager::firstJustPressed() const {
    for (const auto& input : _keyListArray)
        if (input && input->get_justPressed()) return input->ID;
    return -1;
}
int32_t PxKeyManager::firstJustReleased() const {
    for (const auto& input : _keyListArray)
        if (input && input->get_justReleased()) return input->ID;
    return -1;
}

// Keys that were just pressed count as down too. The result shares the live PxInput objects, so
// their states go on changing after the call.
std::vector<PxInputPtr> PxKeyManager::getIsDown() const {
    std::vector<PxInputPtr> down;
    for (const auto& input : _keyListArray)
        if (input && input->get_pressed()) down.push_back(input);
    return down;
}

PxInputPtr PxKeyManager::getKey(int32_t code) const {
    const PxInput* input = find(code);
    if (!input) return nullptr;
    // The map holds bare pointers, so the owning pointer has to be found by a scan of the array.
    for (const auto& candidate : _keyListArray)
        if (candidate.get() == input) return candidate;
    return nullptr;
}

// Must run once per step. A JUST_PRESSED set by an event stays through the first update after it
// and becomes PRESSED in the second, so an extra call would cut the state short.
void PxKeyManager::update() {
    for (const auto& input : _keyListArray)
        if (input) input->update();
}

void PxKeyManager::reset() {
    // This calls release, not PxInput::reset, so a key that was down reads as just released
    // afterwards, while one already up becomes RELEASED. Any held-back release is dropped.
    for (const auto& input : _keyListArray)
        if (input) input->release();
}

void PxKeyManager::destroy() {
    // The stage is held weakly; if it is already gone there is nothing to detach from.
    if (auto stage = _stage.lock()) {
        stage->removeEventListener(platform::KeyboardEvent::KEY_DOWN, keyListener(this, true));
        stage->removeEventListener(platform::KeyboardEvent::KEY_UP, keyListener(this, false));
    }
    _stage.reset();
    _keyListArray.clear();
    // Clearing the array can free the inputs, so the bare pointers in the map must go as well. The
    // map keeps its size, and lookups then find no key.
    std::fill(_keyListMap.begin(), _keyListMap.end(), nullptr);
}

void PxKeyManager::onKeyUp(platform::Event& event) { onKey(event, false); }
void PxKeyManager::onKeyDown(platform::Event& event) { onKey(event, true); }

void PxKeyManager::onKey(platform::Event& event, bool down) {
    auto* keyEvent = dynamic_cast<platform::KeyboardEvent*>(&event);
    if (!keyEvent) return;
    const int32_t code = resolveKeyCode(*keyEvent);
    // Runs even when the manager is disabled, so listed keys are still stopped then. Only the
    // state change depends on enabled: a key-up that arrives while disabled is not recorded.
    handlePreventDefaultKeys(code, *keyEvent);
    if (enabled) updateKeyStates(code, down);
}

void PxKeyManager::handlePreventDefaultKeys(int32_t code, platform::KeyboardEvent& event) {
    const PxInput* input = find(code);
    // A code in preventDefaultKeys has no effect until addKey has made it a tracked key.
    if (!input) return;
    if (std::find(preventDefaultKeys.begin(), preventDefaultKeys.end(), input->ID) != preventDefaultKeys.end()) {
        event.stopImmediatePropagation();
        event.stopPropagation();
    }
}

int32_t PxKeyManager::resolveKeyCode(const platform::KeyboardEvent& event) { return event.keyCode; }

void PxKeyManager::updateKeyStates(int32_t code, bool down) {
    PxInput* input = find(code);
    if (!input) return;
    // The event forms are used instead of press and release so that a tap falling wholly between
    // two steps is still seen as pressed by one step.
    if (down) input->pressEvent();
    else input->releaseEvent();
}

bool PxKeyManager::inKeyArray(const std::vector<int32_t>* codes, const platform::KeyboardEvent& event) {
    if (!codes) return false;
    const int32_t code = resolveKeyCode(event);
    // ANY in the list matches every key event, whether or not its code is tracked.
    return std::any_of(codes->begin(), codes->end(), [code](int32_t c) { return c == code || c == PxKey::ANY; });
}

RT_REGISTER_CLASS(PxKeyManager)

void PxKeyManager::describe(rt::ClassBuilder<PxKeyManager>& c) {
    c.name("engine.input.PxKeyManager").parent<rt::Object>();
    c.field("enabled", &PxKeyManager::enabled);
    c.field("preventDefaultKeys", &PxKeyManager::preventDefaultKeys);
    c.readOnlyField("pressed", &PxKeyManager::pressed);
    c.readOnlyField("justPressed", &PxKeyManager::justPressed);
    c.readOnlyField("released", &PxKeyManager::released);
    c.readOnlyField("justReleased", &PxKeyManager::justReleased);
    c.method("checkStatus", &PxKeyManager::checkStatus);
    c.method("checkStatusUnsafe", &PxKeyManager::checkStatusUnsafe);
    // A list left out by a by-name caller becomes a null pointer, which checkKeyArrayState answers
    // with false.
    c.method("anyPressed", [](PxKeyManager& self, std::optional<std::vector<int32_t>> codes) {
        return self.anyPressed(codes ? &*codes : nullptr);
    });
    c.method("anyJustPressed", [](PxKeyManager& self, std::optional<std::vector<int32_t>> codes) {
        return self.anyJustPressed(codes ? &*codes : nullptr);
    });
    c.method("anyJustReleased", [](PxKeyManager& self, std::optional<std::vector<int32_t>> codes) {
        return self.anyJustReleased(codes ? &*codes : nullptr);
    });
    c.method("firstPressed", &PxKeyManager::firstPressed);
    c.method("firstJustPressed", &PxKeyManager::firstJustPressed);
    c.method("firstJustReleased", &PxKeyManager::firstJustReleased);
    c.method("getIsDown", &PxKeyManager::getIsDown);
    c.method("getKey", &PxKeyManager::getKey);
    c.method("update", &PxKeyManager::update);
    c.method("reset", &PxKeyManager::reset);
    c.method("onFocus", &PxKeyManager::onFocus);
    c.method("onFocusLost", &PxKeyManager::onFocusLost);
    c.method("destroy", &PxKeyManager::destroy);
}
