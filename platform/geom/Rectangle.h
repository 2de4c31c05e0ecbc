#pragma once
// An axis-aligned rectangle (x, y, width, height) with double fields; a plain value type.
// The left and top edges are inside, the right and bottom edges outside (contains, intersects).

#include "platform/geom/Point.h"

namespace platform {

struct Rectangle {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    Rectangle() = default;
    Rectangle(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}

    double left() const { return x; }
    double right() const { return x + width; }
    double top() const { return y; }
    double bottom() const { return y + height; }
    Point topLeft() const { return {x, y}; }
    Point bottomRight() const { return {x + width, y + height}; }
    Point size() const { return {width, height}; }

    // Edge setters move one edge and keep the opposite edge in place.
    void setLeft(double v) { width -= v - x; x = v; }
    void setRight(double v) { width = v - x; }
    void setTop(double v) { height -= v - y; y = v; }
    void setBottom(double v) { height = v - y; }
    void setTopLeft(const Point& p) { setLeft(p.x); setTop(p.y); }
    void setBottomRight(const Point& p) { setRight(p.x); setBottom(p.y); }
    void setSize(const Point& p) { width = p.x; height = p.y; }

    bool isEmpty() const { return !(width > 0.0) || !(height > 0.0); }
    void setEmpty() { x = y = width = height = 0.0; }

    bool contains(double px, double py) const;
    bool containsPoint(const Point& p) const { return contains(p.x, p.y); }
    // True when r lies wholly inside; an empty r is inside when its corner lies inside.
    bool containsRect(const Rectangle& r) const;
    bool intersects(const Rectangle& r) const;
    // The overlap, or an all-zero rectangle when there is none.
    Rectangle intersection(const Rectangle& r) const;
    // The bounding box of both; an empty operand is ignored.
    Rectangle unionWith(const Rectangle& r) const;

    void inflate(double dx, double dy);
    void inflatePoint(const Point& p) { inflate(p.x, p.y); }
    void offset(double dx, double dy) { x += dx; y += dy; }
    void offsetPoint(const Point& p) { offset(p.x, p.y); }
    void setTo(double px, double py, double w, double h) { x = px; y = py; width = w; height = h; }
    void copyFrom(const Rectangle& r) { *this = r; }
    Rectangle clone() const { return *this; }
    bool equals(const Rectangle& r) const {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
    bool operator==(const Rectangle& r) const { return equals(r); }
};

} // namespace platform
