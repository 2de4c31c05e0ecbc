// Raw layout of the platform's fake pads (and of the XInput model): axes 0-5, buttons 6-20.
#pragma once

namespace fakepad {
inline constexpr int kLeftX = 0, kLeftY = 1, kRightX = 2, kRightY = 3, kLeftTrigger = 4, kA = 6;
}  // namespace fakepad
