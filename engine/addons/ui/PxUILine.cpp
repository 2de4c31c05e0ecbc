/*
 * Draws a line by stretching one small white image, tinted with the line's colour. Axis, length
 * and thickness are the only state, and each setter stores its value and calls refresh, which
 * turns the three into a scale and then updates the hitbox.
 */
#include "engine/addons/ui/PxUILine.h"

RT_REGISTER_CLASS(PxUILine)

PxUILine::PxUILine(int32_t x, int32_t y, LineAxis axisValue, double lengthValue, double thicknessValue,
                   int32_t color)
    : PxUISprite(x, y) {
    makeGraphic(2, 2, static_cast<int32_t>(0xFFFFFFFFu));
    set_color(color);
    set_axis(axisValue);
    set_length(lengthValue);
    set_thickness(thicknessValue);
}

void PxUILine::refresh() {
    // The image is 2 pixels wide and high, so half the wanted size is the scale: length 10 gives
    // 5, and 5 times 2 is 10.
    if (axis == LineAxis::HORIZONTAL)
        scale->set(length * 0.5, thickness * 0.5);
    else
        scale->set(thickness * 0.5, length * 0.5);
    updateHitbox();
}

void PxUILine::resize(double width, double height) {
    // Width and height are matched to the axis: resize(4, 100) on a vertical line gives length 100
    // and thickness 4.
    const bool horizontal = axis == LineAxis::HORIZONTAL;
    set_length(horizontal ? width : height);
    set_thickness(horizontal ? height : width);
}

LineAxis PxUILine::set_axis(LineAxis value) {
    axis = value;
    refresh();
    return axis;
}

double PxUILine::set_length(double value) {
    length = value;
    refresh();
    return length;
}

double PxUILine::set_thickness(double value) {
    thickness = value;
    refresh();
    return thickness;
}

void PxUILine::describe(rt::ClassBuilder<PxUILine>& c) {
    c.name("engine.addons.ui.PxUILine").parent<PxUISprite>();
    c.constructor<int32_t, int32_t, LineAxis, double, double, int32_t>(
        {"x", "y", "axis", "length", "thickness", "color"});
    c.property("axis", &PxUILine::axis, &PxUILine::set_axis);
    c.property("length", &PxUILine::length, &PxUILine::set_length);
    c.property("thickness", &PxUILine::thickness, &PxUILine::set_thickness);
    c.method("refresh", &PxUILine::refresh);
    c.method("set_axis", &PxUILine::set_axis);
    c.method("set_length", &PxUILine::set_length);
    c.method("set_thickness", &PxUILine::set_thickness);
}
