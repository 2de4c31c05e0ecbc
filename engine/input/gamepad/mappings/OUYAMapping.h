#pragma once
// OUYA controller: O, U, Y, A face buttons and a home button, no back or start.

#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

class OUYAMapping : public PxGamepadMapping {
    RT_CLASS(OUYAMapping)

public:
    explicit OUYAMapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    void initValues() override;
    int32_t getID(int32_t rawID) override;
    int32_t getRawID(int32_t ID) override;
    std::optional<std::string> getInputLabel(int32_t ID) override;
};
