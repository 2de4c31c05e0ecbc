#pragma once
// A 2D point or vector with double coordinates; a plain value type.

namespace platform {

struct Point {
    double x = 0.0;
    double y = 0.0;

    Point() = default;
    Point(double px, double py) : x(px), y(py) {}

    // Distance from (0,0).
    double length() const;

    Point add(const Point& v) const { return {x + v.x, y + v.y}; }
    Point subtract(const Point& v) const { return {x - v.x, y - v.y}; }
    Point clone() const { return *this; }
    bool equals(const Point& p) const { return x == p.x && y == p.y; }

    void offset(double dx, double dy) { x += dx; y += dy; }
    void setTo(double px, double py) { x = px; y = py; }
    void copyFrom(const Point& p) { *this = p; }

    // Scales the vector to the given length; a zero vector stays zero.
    void normalize(double thickness);

    static double distance(const Point& a, const Point& b);
    // f = 1 gives a, f = 0 gives b; values outside [0, 1] extrapolate.
    static Point interpolate(const Point& a, const Point& b, double f);
    // A point at the given length and angle (radians) from the origin.
    static Point polar(double len, double angle);

    bool operator==(const Point& p) const { return equals(p); }
};

} // namespace platform
