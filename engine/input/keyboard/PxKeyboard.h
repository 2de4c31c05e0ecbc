#pragma once
// The keyboard: a key manager over the 93 keys of PxKey, with the correction of key codes that
// the native platform reports differently (keyed by character code and key code).

#include "engine/input/PxKeyManager.h"
#include "engine/system/replay/CodeValuePair.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform { class EventDispatcher; }

class PxKeyboard : public PxKeyManager {
    RT_CLASS(PxKeyboard)

public:
    // With no stage given, listens on the running application's stage (when there is one).
    PxKeyboard();
    explicit PxKeyboard(const std::shared_ptr<platform::EventDispatcher>& stage);

    int32_t resolveKeyCode(const platform::KeyboardEvent& event) override;
    // The corrected code of a (character code, key code) pair; none when the pair is not listed.
    std::optional<int32_t> correction(int32_t charCode, int32_t keyCode) const;

    // Replay: one pair (code, state) per key that is down, in key order; none when no key is.
    std::optional<std::vector<CodeValuePairPtr>> record() const;
    // Sets each listed key's current state (its last state stays); pairs for untracked codes
    // are skipped.
    void playback(const std::vector<CodeValuePairPtr>& records);

private:
    // Key: character code in the high half, key code in the low half.
    std::unordered_map<int64_t, int32_t> _nativeCorrection;
};

using PxKeyboardPtr = std::shared_ptr<PxKeyboard>;
