#pragma once
// PS Vita: no stick clicks or triggers; its vertical stick axes point the other way.

#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

class PSVitaMapping : public PxGamepadMapping {
    RT_CLASS(PSVitaMapping)

public:
    explicit PSVitaMapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    void initValues() override;
    int32_t getID(int32_t rawID) override;
    int32_t getRawID(int32_t ID) override;
    bool isAxisFlipped(int32_t axisID) override;
    std::optional<std::string> getInputLabel(int32_t ID) override;
};
