#pragma once
// Made-for-iPhone controllers: the XInput layout with a guide button.

#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

class MFiMapping : public PxGamepadMapping {
    RT_CLASS(MFiMapping)

public:
    explicit MFiMapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    void initValues() override;
    int32_t getID(int32_t rawID) override;
    int32_t getRawID(int32_t ID) override;
};
