#pragma once
// A widget with a text label.

#include <memory>

class PxUIText;

class ILabeled {
public:
    virtual ~ILabeled() = default;
    virtual std::shared_ptr<PxUIText> getLabel() const = 0;
};
