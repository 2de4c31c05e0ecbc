#pragma once
// Whether a frame has pixels. The numbers are readable by name, so they stay fixed.

namespace PxFrameType {
inline constexpr int REGULAR = 0;
inline constexpr int EMPTY = 2;
}  // namespace PxFrameType
