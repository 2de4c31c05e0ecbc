#pragma once
// The common twin-stick layout; controllers of unknown model get it too.

#include "engine/input/gamepad/mappings/PxGamepadMapping.h"

#include <span>

class XInputMapping : public PxGamepadMapping {
    RT_CLASS(XInputMapping)

public:
    explicit XInputMapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    void initValues() override;
    int32_t getID(int32_t rawID) override;
    int32_t getRawID(int32_t ID) override;

    // Logical to raw pairs of the common layout (axes 0-5, buttons 6-20) every pad arrives in.
    static std::span<const RawPair> commonLayout();
};
