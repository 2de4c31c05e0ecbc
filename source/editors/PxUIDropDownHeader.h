#pragma once
// The header of the game's drop-down list: a box showing the selected label, with the button that
// opens and closes the list at its right end (its hit box covers the whole header).

#include "engine/addons/ui/PxUIGroup.h"

#include <cstdint>
#include <memory>

class DropDownButton;
class PxUIText;

class PxUIDropDownHeader : public PxUIGroup {
    RT_CLASS(PxUIDropDownHeader)

public:
    explicit PxUIDropDownHeader(int32_t width = 120, PxSpritePtr background = nullptr,
                                std::shared_ptr<PxUIText> text = nullptr, std::shared_ptr<DropDownButton> button = nullptr);

    void destroy() override;

    PxSpritePtr background;
    std::shared_ptr<PxUIText> text;
    std::shared_ptr<DropDownButton> button;
};
