#pragma once
// A horizontal or vertical line of a length and thickness in a tint colour, drawn by scaling a
// 2 x 2 white image.

#include "engine/addons/ui/LineAxis.h"
#include "engine/addons/ui/PxUISprite.h"

class PxUILine : public PxUISprite {
    RT_CLASS(PxUILine)

public:
    PxUILine(int32_t x, int32_t y, LineAxis axis, double length, double thickness, int32_t color);

    void refresh();
    void resize(double width, double height) override;
    LineAxis set_axis(LineAxis value);
    double set_length(double value);
    double set_thickness(double value);

    LineAxis axis = LineAxis::HORIZONTAL;
    double length = 10;
    double thickness = 1;
};
