#pragma once
// Wii remote behind a Mayflash adapter: the remote's three layouts under the adapter's numbers,
// pointer axes with the nunchuk and no tilt.

#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

class MayflashWiiRemoteMapping : public PxGamepadMapping {
    RT_CLASS(MayflashWiiRemoteMapping)

public:
    explicit MayflashWiiRemoteMapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    void initValues() override;
    int32_t getID(int32_t rawID) override;
    int32_t getRawID(int32_t ID) override;
    PxGamepadAttachment set_attachment(PxGamepadAttachment attachment) override;
    std::optional<std::string> getInputLabel(int32_t ID) override;

    int32_t getIDClassicController(int32_t rawID);
    int32_t getIDNunchuk(int32_t rawID);
    int32_t getIDDefault(int32_t rawID);
    int32_t getRawClassicController(int32_t ID);
    int32_t getRawNunchuk(int32_t ID);
    int32_t getRawDefault(int32_t ID);
};
