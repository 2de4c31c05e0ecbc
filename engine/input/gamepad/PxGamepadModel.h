#pragma once
// Which kind of controller a gamepad is; it picks the mapping between raw and logical inputs.

enum class PxGamepadModel {
    LOGITECH,
    OUYA,
    PS4,
    PSVITA,
    XINPUT,
    MAYFLASH_WII_REMOTE,
    WII_REMOTE,
    MFI,
    SWITCH_PRO,
    SWITCH_JOYCON_LEFT,
    SWITCH_JOYCON_RIGHT,
    UNKNOWN
};
