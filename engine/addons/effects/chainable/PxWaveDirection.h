#pragma once
// A wave effect shifts rows sideways (HORIZONTAL) or columns up and down (VERTICAL).

enum class PxWaveDirection { HORIZONTAL, VERTICAL };
