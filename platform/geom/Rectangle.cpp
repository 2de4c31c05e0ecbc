/*
 * Implements the containment, overlap and bounding operations on rectangles. Overlap tests rest on
 * intersection(), and zero or negative sizes count as empty.
 */
#include "platform/geom/Rectangle.h"

#include <algorithm>

namespace platform {

bool Rectangle::contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
}

bool Rectangle::containsRect(const Rectangle& r) const {
    if (isEmpty()) return false;
    // An empty r sitting on the right or bottom edge is therefore outside, though a non-empty r
    // may touch those edges.
    if (r.isEmpty()) return contains(r.x, r.y);
    return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
}

bool Rectangle::intersects(const Rectangle& r) const {
    return !intersection(r).isEmpty();
}

Rectangle Rectangle::intersection(const Rectangle& r) const {
    double l = std::max(x, r.x);
    double t = std::max(y, r.y);
    double rr = std::min(right(), r.right());
    double b = std::min(bottom(), r.bottom());
    // Rectangles that merely touch end here: spans 0..10 and 10..20 give l = rr = 10.
    if (!(rr > l) || !(b > t)) return {};
    return {l, t, rr - l, b - t};
}

Rectangle Rectangle::unionWith(const Rectangle& r) const {
    // Otherwise an empty rectangle at (0, 0) would stretch the box to the origin.
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    double l = std::min(x, r.x);
    double t = std::min(y, r.y);
    double rr = std::max(right(), r.right());
    double b = std::max(bottom(), r.bottom());
    return {l, t, rr - l, b - t};
}

// Negative amounts shrink the rectangle and can make its size negative.
void Rectangle::inflate(double dx, double dy) {
    x -= dx;
    width += 2.0 * dx;
    y -= dy;
    height += 2.0 * dy;
}

} // namespace platform
