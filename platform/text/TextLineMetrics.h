#pragma once
// Measurements of one laid-out line of a text field, in field pixels. x is where the line starts,
// gutter and alignment included; height = ascent + descent + leading.

namespace platform {

struct TextLineMetrics {
    double x = 0.0;
    double width = 0.0;
    double height = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    double leading = 0.0;

    TextLineMetrics() = default;
    TextLineMetrics(double x_, double width_, double height_, double ascent_, double descent_, double leading_)
        : x(x_), width(width_), height(height_), ascent(ascent_), descent(descent_), leading(leading_) {}
};

} // namespace platform
