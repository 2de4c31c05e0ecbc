#pragma once
// The engine's 2D affine matrix: the platform matrix plus quarter turns, a rotation from a
// ready cosine and sine, and single-coordinate transforms.

#include "platform/geom/Matrix.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

class PxMatrix : public platform::Matrix, public rt::Object {
    RT_CLASS(PxMatrix)

public:
    explicit PxMatrix(double a = 1, double b = 0, double c = 0, double d = 1, double tx = 0,
                      double ty = 0)
        : platform::Matrix(a, b, c, d, tx, ty) {}

    // Cosine first. Inline: every turned sprite runs it every frame.
    PxMatrix& rotateWithTrig(double cos, double sin) {
        rotateWithTrig(*this, cos, sin);
        return *this;
    }
    // The same on a plain matrix, which a caller can keep in registers.
    static void rotateWithTrig(platform::Matrix& m, double cos, double sin) {
        m.setTo(m.a * cos - m.b * sin, m.b * cos + m.a * sin, m.c * cos - m.d * sin, m.d * cos + m.c * sin,
                m.tx * cos - m.ty * sin, m.ty * cos + m.tx * sin);
    }
    PxMatrix& rotateBy180();
    PxMatrix& rotateByPositive90();
    PxMatrix& rotateByNegative90();
    double transformX(double px, double py) const { return px * a + py * c + tx; }
    double transformY(double px, double py) const { return px * b + py * d + ty; }
};
