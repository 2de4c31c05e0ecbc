#pragma once
// Whether a stick also presses its digital direction buttons (BOTH, ONLY_DIGITAL) or not.

enum class PxAnalogToDigitalMode { BOTH, ONLY_DIGITAL, ONLY_ANALOG };
