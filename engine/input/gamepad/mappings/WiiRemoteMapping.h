#pragma once
// Wii remote with three layouts chosen by its attachment: the remote alone, with a nunchuk, or
// with a classic controller. The same raw number means a different control in each.

#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

class WiiRemoteMapping : public PxGamepadMapping {
    RT_CLASS(WiiRemoteMapping)

public:
    explicit WiiRemoteMapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    void initValues() override;
    int32_t getID(int32_t rawID) override;
    int32_t getRawID(int32_t ID) override;
    bool isAxisFlipped(int32_t axisID) override;
    bool isAxisForMotion(int32_t axisID) override;
    PxGamepadAttachment set_attachment(PxGamepadAttachment attachment) override;
    std::optional<std::string> getInputLabel(int32_t ID) override;

    int32_t getIDClassicController(int32_t rawID);
    int32_t getIDNunchuk(int32_t rawID);
    int32_t getIDDefault(int32_t rawID);
    int32_t getRawClassicController(int32_t ID);
    int32_t getRawNunchuk(int32_t ID);
    int32_t getRawDefault(int32_t ID);

    // Layout labels shared with the Mayflash adapter; null where no rule applies.
    static std::optional<std::string> getWiiInputLabel(int32_t ID, PxGamepadAttachment attachment);
    static std::optional<std::string> getLabelClassicController(int32_t ID);
    static std::optional<std::string> getLabelNunchuk(int32_t ID);
    static std::optional<std::string> getLabelDefault(int32_t ID);
};
