#pragma once
// What the layout and the cursor read of a check box: the cursor points at its box, while its
// tooltip and label style go to the button that spans box and label and takes the clicks.

#include <memory>

class PxSprite;

class ICheckBox {
public:
    virtual ~ICheckBox() = default;
    virtual std::shared_ptr<PxSprite> get_box() const = 0;
    virtual std::shared_ptr<PxSprite> get_button() const = 0;
};
