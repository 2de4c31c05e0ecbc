#pragma once
// A single left Joy-Con held sideways, used as a small controller of its own.

#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

class SwitchJoyconLeftMapping : public PxGamepadMapping {
    RT_CLASS(SwitchJoyconLeftMapping)

public:
    explicit SwitchJoyconLeftMapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    void initValues() override;
    int32_t getID(int32_t rawID) override;
    int32_t getRawID(int32_t ID) override;
    std::optional<std::string> getInputLabel(int32_t ID) override;
};
