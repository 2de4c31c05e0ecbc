#pragma once
// Logitech pads, whose buttons carry numbers. The platform hands every pad over in the common
// layout, so they translate with the XInput numbers and keep only their own labels.

#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

class LogitechMapping : public PxGamepadMapping {
    RT_CLASS(LogitechMapping)

public:
    explicit LogitechMapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    void initValues() override;
    int32_t getID(int32_t rawID) override;
    int32_t getRawID(int32_t ID) override;
    std::optional<std::string> getInputLabel(int32_t ID) override;
};
