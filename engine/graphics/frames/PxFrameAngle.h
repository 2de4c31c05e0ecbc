#pragma once
// How a frame's region is stored in its bitmap: upright, or turned a quarter either way when it
// was packed (the stored width and height are then those of the turned image).

namespace PxFrameAngle {
inline constexpr int ANGLE_0 = 0;
inline constexpr int ANGLE_90 = 90;
inline constexpr int ANGLE_NEG_90 = -90;
}  // namespace PxFrameAngle
