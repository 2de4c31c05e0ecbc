/*
 * Composes and inverts affine matrices in place. Rotation goes through concat, and the box
 * builders chain the basic operations, whose order decides the result.
 */
#include "platform/geom/Matrix.h"

#include <cmath>

namespace platform {

void Matrix::rotate(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    Matrix r(cs, sn, -sn, cs, 0, 0);
    concat(r);
}

void Matrix::concat(const Matrix& m) {
    // All results are computed before any field is written, so m may be this same matrix.
    double na = a * m.a + b * m.c;
    double nb = a * m.b + b * m.d;
    double nc = c * m.a + d * m.c;
    double nd = c * m.b + d * m.d;
    double ntx = tx * m.a + ty * m.c + m.tx;
    double nty = tx * m.b + ty * m.d + m.ty;
    setTo(na, nb, nc, nd, ntx, nty);
}

bool Matrix::invert() {
    double det = determinant();
    if (det == 0.0 || !std::isfinite(det)) {
        setTo(0, 0, 0, 0, -tx, -ty);
        return false;
    }
    double na = d / det, nb = -b / det, nc = -c / det, nd = a / det;
    // Uses the already inverted linear part, so that the old translation maps back to the origin.
    double ntx = -(na * tx + nc * ty);
    double nty = -(nb * tx + nd * ty);
    setTo(na, nb, nc, nd, ntx, nty);
    return true;
}

void Matrix::createBox(double sx, double sy, double rotation, double dx, double dy) {
    identity();
    rotate(rotation);
    scale(sx, sy);
    translate(dx, dy);
}

void Matrix::createGradientBox(double width, double height, double rotation, double dx, double dy) {
    // The square is centred on the origin, hence the half-size shift: width 819.2 scales by 0.5,
    // and -819.2 lands on -409.6 + 409.6 + dx = dx.
    createBox(width / kGradientSquare, height / kGradientSquare, rotation, dx + width / 2.0,
              dy + height / 2.0);
}

} // namespace platform
