#pragma once
// An accessory plugged into a controller (the Wii remote layouts depend on it).

enum class PxGamepadAttachment { WII_NUNCHUCK, WII_CLASSIC_CONTROLLER, NONE };
