#pragma once
// How a gamepad cuts a stick axis with its dead zone: each axis on its own, or by the length of
// the stick's two-axis vector.

enum class PxGamepadDeadZoneMode { INDEPENDENT_AXES, CIRCULAR };
