/*
 * Implements the vector maths of Point: lengths, distances, blending and conversion from polar
 * form.
 */
#include "platform/geom/Point.h"

#include <cmath>

namespace platform {

double Point::length() const { return std::sqrt(x * x + y * y); }

void Point::normalize(double thickness) {
    double len = length();
    // Avoids dividing by zero and leaves vectors of non-finite length unchanged.
    if (len == 0.0 || !std::isfinite(len)) return;
    // Scaling (3, 4) to 10 gives k = 2 and (6, 8); a negative thickness reverses the direction.
    double k = thickness / len;
    x *= k;
    y *= k;
}

double Point::distance(const Point& a, const Point& b) {
    double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

Point Point::interpolate(const Point& a, const Point& b, double f) {
    return {b.x + (a.x - b.x) * f, b.y + (a.y - b.y) * f};
}

Point Point::polar(double len, double angle) {
    return {len * std::cos(angle), len * std::sin(angle)};
}

} // namespace platform
