#pragma once
// What the layout reads of a check box: its tooltip and cursor target is its box button, not
// the whole group with its label.

#include <memory>

class PxSprite;

class ICheckBox {
public:
    virtual ~ICheckBox() = default;
    virtual std::shared_ptr<PxSprite> get_boxButton() const = 0;
};
