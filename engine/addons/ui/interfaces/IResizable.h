#pragma once
// A widget the layout can fit to a size.

class IResizable {
public:
    virtual ~IResizable() = default;
    virtual double get_width() const = 0;
    virtual double get_height() const = 0;
    virtual void resize(double width, double height) = 0;
};
