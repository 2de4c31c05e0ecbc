#pragma once
// A single right Joy-Con held sideways, used as a small controller of its own.

#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

class SwitchJoyconRightMapping : public PxGamepadMapping {
    RT_CLASS(SwitchJoyconRightMapping)

public:
    explicit SwitchJoyconRightMapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    void initValues() override;
    int32_t getID(int32_t rawID) override;
    int32_t getRawID(int32_t ID) override;
    std::optional<std::string> getInputLabel(int32_t ID) override;
};
