#pragma once
// The raw button test every gamepad list shares, and the by-name view of a list's gamepad.
// Include only from .cpp files that also see the complete PxGamepad.

#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadButton.h"

#include <cstdint>
#include <memory>

// False for a raw ID outside the buttons (negative included) or an empty entry.
inline bool gamepadRawTest(const PxGamepad* gamepad, int32_t rawID, int32_t status) {
    if (gamepad == nullptr) return false;
    const auto& buttons = gamepad->buttons;
    if (static_cast<uint32_t>(rawID) >= buttons.size()) return false;
    const auto& button = buttons[static_cast<std::size_t>(rawID)];
    return button && button->hasState(status);
}

inline std::shared_ptr<PxGamepad> gamepadShared(PxGamepad* gamepad) {
    if (gamepad == nullptr) return nullptr;
    return std::dynamic_pointer_cast<PxGamepad>(gamepad->weak_from_this().lock());
}
