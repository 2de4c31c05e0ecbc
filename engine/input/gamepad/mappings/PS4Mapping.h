#pragma once
// PlayStation 4 controller: motion and touch pointer, PlayStation button names.

#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

class PS4Mapping : public PxGamepadMapping {
    RT_CLASS(PS4Mapping)

public:
    explicit PS4Mapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    void initValues() override;
    int32_t getID(int32_t rawID) override;
    int32_t getRawID(int32_t ID) override;
    std::optional<std::string> getInputLabel(int32_t ID) override;
};
