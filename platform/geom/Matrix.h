#pragma once
// A 2D affine matrix: a point maps to (a*x + c*y + tx, b*x + d*y + ty). A plain value type.
// translate/scale/rotate/concat apply their transform AFTER the current one.

#include "platform/geom/Point.h"

namespace platform {

struct Matrix {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;

    Matrix() = default;
    Matrix(double a_, double b_, double c_, double d_, double tx_ = 0.0, double ty_ = 0.0)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    void identity() { *this = Matrix(); }
    void setTo(double a_, double b_, double c_, double d_, double tx_, double ty_) {
        a = a_; b = b_; c = c_; d = d_; tx = tx_; ty = ty_;
    }
    void copyFrom(const Matrix& m) { *this = m; }
    Matrix clone() const { return *this; }

    void translate(double dx, double dy) { tx += dx; ty += dy; }
    void scale(double sx, double sy) {
        a *= sx; c *= sx; tx *= sx;
        b *= sy; d *= sy; ty *= sy;
    }
    void rotate(double radians);
    // this = this followed by m.
    void concat(const Matrix& m);
    // Inverts in place. A singular (or non-finite) matrix cannot be inverted: it becomes a
    // zero-scale matrix at the negated translation and false is returned.
    bool invert();
    double determinant() const { return a * d - b * c; }

    // identity, rotate, scale, translate, in that order.
    void createBox(double sx, double sy, double rotation = 0.0, double dx = 0.0, double dy = 0.0);
    // Maps the gradient square (-819.2 .. 819.2 on both axes) onto a width x height box at (dx, dy).
    void createGradientBox(double width, double height, double rotation = 0.0, double dx = 0.0,
                           double dy = 0.0);

    Point transformPoint(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }

    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    // Only a translation (no scale, rotation or skew).
    bool isTranslation() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    bool equals(const Matrix& m) const {
        return a == m.a && b == m.b && c == m.c && d == m.d && tx == m.tx && ty == m.ty;
    }
    bool operator==(const Matrix& m) const { return equals(m); }
};

// The side of the square a gradient is defined on before its matrix maps it.
inline constexpr double kGradientSquare = 1638.4;

} // namespace platform
