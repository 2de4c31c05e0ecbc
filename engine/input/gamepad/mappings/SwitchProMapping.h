#pragma once
// Switch Pro controller (or two Joy-Cons together); logical A is the button printed B.

#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

class SwitchProMapping : public PxGamepadMapping {
    RT_CLASS(SwitchProMapping)

public:
    explicit SwitchProMapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    void initValues() override;
    int32_t getID(int32_t rawID) override;
    int32_t getRawID(int32_t ID) override;
    std::optional<std::string> getInputLabel(int32_t ID) override;
};
