// Short names of the input states, for tables of key and button frames.
#pragma once

#include <cstdint>

#include "engine/input/PxInputStatus.h"

namespace testsupport::status {
inline constexpr int32_t JR = PxInputStatus::JUST_RELEASED;
inline constexpr int32_t R = PxInputStatus::RELEASED;
inline constexpr int32_t P = PxInputStatus::PRESSED;
inline constexpr int32_t JP = PxInputStatus::JUST_PRESSED;
}  // namespace testsupport::status
