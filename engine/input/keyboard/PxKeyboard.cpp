/*
 * Sets up the tracked keys, corrects key codes that arrive under other numbers, and records and
 * replays key states. The constructor fills both the key list and the correction table, and
 * resolveKeyCode consults the table for an event's code. Recording and playback work on the
 * current state of the same key objects.
 */
#include "engine/input/keyboard/PxKeyboard.h"

#include "engine/system/frontEnds/InputFrontEnd.h"
#include "platform/events/KeyboardEvent.h"

namespace {

// The key code goes through uint32_t so that a negative one cannot spread its sign bits over the
// character half. The pair (48, 224) becomes 48 * 2^32 + 224.
int64_t pairKey(int32_t charCode, int32_t keyCode) {
    return (static_cast<int64_t>(charCode) << 32) | static_cast<uint32_t>(keyCode);
}

PxKeyListPtr makeKeyList(int32_t status, PxKeyManager* manager) {
    return std::make_shared<PxKeyList>(status, manager);
}

}  // namespace

PxKeyboard::PxKeyboard() : PxKeyboard(InputFrontEnd::stage()) {}

PxKeyboard::PxKeyboard(const std::shared_ptr<platform::EventDispatcher>& stage) : PxKeyManager(&makeKeyList, stage) {
    // ANY is a query and not a key, so it gets no key object.
    for (const auto& [name, code] : PxKey::nameToCode())
        if (code != PxKey::ANY && code != PxKey::NONE) addKey(code);

    auto put = [this](int32_t charCode, int32_t keyCode, int32_t readAs) {
        _nativeCorrection[pairKey(charCode, keyCode)] = readAs;
    };
    put(0, 64, PxKey::INSERT);
    put(0, 65, PxKey::END);
    put(0, 67, PxKey::PAGEDOWN);
    // Without a character, key code 69 counts as no key at all instead of as E, whose code is also
    // 69.
    put(0, 69, PxKey::NONE);
    put(0, 73, PxKey::PAGEUP);
    put(0, 266, PxKey::DELETE);
    put(123, 222, PxKey::LBRACKET);
    put(125, 187, PxKey::RBRACKET);
    put(126, 233, PxKey::GRAVEACCENT);
    // Runs from (0, 80) as F1 to (0, 90) as F11.
    for (int32_t n = 0; n <= 10; ++n) put(0, 80 + n, PxKey::F1 + n);
    put(48, 224, PxKey::ZERO);
    put(49, 38, PxKey::ONE);
    put(50, 233, PxKey::TWO);
    put(51, 34, PxKey::THREE);
    put(52, 222, PxKey::FOUR);
    put(53, 40, PxKey::FIVE);
    put(54, 189, PxKey::SIX);
    put(55, 232, PxKey::SEVEN);
    put(56, 95, PxKey::EIGHT);
    put(57, 231, PxKey::NINE);
    // The character tells these from the function and editing keys above: (53, 69) is NUMPADFIVE,
    // while (0, 69) is NONE.
    for (int32_t n = 0; n <= 9; ++n) put(48 + n, 64 + n, PxKey::NUMPADZERO + n);
    put(43, 75, PxKey::NUMPADPLUS);
    put(45, 77, PxKey::NUMPADMINUS);
    put(47, 79, PxKey::SLASH);
    put(46, 78, PxKey::NUMPADPERIOD);
    put(42, 74, PxKey::NUMPADMULTIPLY);
}

std::optional<int32_t> PxKeyboard::correction(int32_t charCode, int32_t keyCode) const {
    auto it = _nativeCorrection.find(pairKey(charCode, keyCode));
    if (it == _nativeCorrection.end()) return std::nullopt;
    return it->second;
}

// A pair corrected to NONE still holds a value, so it yields -1 and does not fall back to the
// event's key code.
int32_t PxKeyboard::resolveKeyCode(const platform::KeyboardEvent& event) {
    return correction(event.charCode, event.keyCode).value_or(event.keyCode);
}

std::optional<std::vector<CodeValuePairPtr>> PxKeyboard::record() const {
    std::optional<std::vector<CodeValuePairPtr>> data;
    for (const PxInputPtr& input : _keyListArray) {
        if (!input || !input->get_pressed()) continue;
        // The list is created at the first pressed key, so a result is never an empty list.
        if (!data) data.emplace();
        data->push_back(std::make_shared<CodeValuePair>(input->ID, input->current));
    }
    return data;
}

void PxKeyboard::playback(const std::vector<CodeValuePairPtr>& records) {
    for (const CodeValuePairPtr& pair : records) {
        if (!pair) continue;
        if (PxInput* input = find(pair->code)) input->current = pair->value;
    }
}

RT_REGISTER_CLASS(PxKeyboard)

void PxKeyboard::describe(rt::ClassBuilder<PxKeyboard>& c) {
    c.name("engine.input.keyboard.PxKeyboard").parent<PxKeyManager>();
    c.factory({}, [](std::span<const rt::Dynamic>) { return std::make_shared<PxKeyboard>(); });
    c.method("record", &PxKeyboard::record);
    // Scripts may pass the result of record straight back, including the null it gives when no key
    // is down.
    c.method("playback", [](PxKeyboard& self, std::optional<std::vector<CodeValuePairPtr>> records) {
        if (records) self.playback(*records);
    });
}
