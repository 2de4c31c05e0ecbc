#pragma once
// The closed face of the toolkit's drop-down menu: a box the size of one row, the selected
// entry's label, and a square button with a down-mark at the right end whose hit area spans the
// whole row. In a namespace: the game's editors have a header of the same name.

#include "engine/addons/ui/PxUIGroup.h"
#include "engine/addons/ui/PxUISpriteButton.h"
#include "engine/addons/ui/PxUIText.h"

#include <cstdint>
#include <memory>

namespace pxui {

class PxUIDropDownHeader : public PxUIGroup {
    RT_CLASS(PxUIDropDownHeader)

public:
    // Parts not given get the toolkit's box, an empty black text and the down-mark button.
    explicit PxUIDropDownHeader(int32_t width = 120, PxSpritePtr background = nullptr,
                                std::shared_ptr<PxUIText> text = nullptr, PxUISpriteButtonPtr button = nullptr);
    void destroy() override;

    PxSpritePtr background;
    std::shared_ptr<PxUIText> text;
    PxUISpriteButtonPtr button;

private:
    bool _destroyed = false;
};

using PxUIDropDownHeaderPtr = std::shared_ptr<PxUIDropDownHeader>;

}  // namespace pxui
