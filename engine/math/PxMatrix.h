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
        const double a1 = a * cos - b * sin;
        b = b * cos + a * sin;
        a = a1;
        const double c1 = c * cos - d * sin;
        d = d * cos + c * sin;
        c = c1;
        const double tx1 = tx * cos - ty * sin;
        ty = ty * cos + tx * sin;
        tx = tx1;
        return *this;
    }
    PxMatrix& rotateBy180();
    PxMatrix& rotateByPositive90();
    PxMatrix& rotateByNegative90();
    double transformX(double px, double py) const { return px * a + py * c + tx; }
    double transformY(double px, double py) const { return px * b + py * d + ty; }
};
