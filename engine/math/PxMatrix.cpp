/*
 * Turns an affine matrix by quarter and half turns without any trigonometry, and registers the
 * type by name. A turn is applied after the existing transform and moves tx and ty too, so it goes
 * around the origin of the target space. The turns work in place and return the matrix, which
 * describe hands on as a shared pointer so that calls by name can be chained.
 */
#include "engine/math/PxMatrix.h"

PxMatrix& PxMatrix::rotateBy180() {
    setTo(-a, -b, -c, -d, -tx, -ty);
    return *this;
}

// Equals rotateWithTrig with cosine 0 and sine 1. On the identity it sends (1, 0) to (0, 1), and a
// translation of (10, 0) becomes (0, 10).
PxMatrix& PxMatrix::rotateByPositive90() {
    setTo(-b, a, -d, c, -ty, tx);
    return *this;
}

// Cosine 0 and sine -1, the exact inverse of rotateByPositive90.
PxMatrix& PxMatrix::rotateByNegative90() {
    setTo(b, -a, d, -c, ty, -tx);
    return *this;
}

RT_REGISTER_CLASS(PxMatrix)

void PxMatrix::describe(rt::ClassBuilder<PxMatrix>& c) {
    c.name("engine.math.PxMatrix").parent<rt::Object>();
    c.constructor<double, double, double, double, double, double>(
        {"a", "b", "c", "d", "tx", "ty"}, {1.0, 0.0, 0.0, 1.0, 0.0, 0.0});
    // The fields belong to platform::Matrix, so their member pointers are cast to the PxMatrix
    // type the builder works with.
    c.field<double>("a", static_cast<double PxMatrix::*>(&PxMatrix::a));
    c.field<double>("b", static_cast<double PxMatrix::*>(&PxMatrix::b));
    c.field<double>("c", static_cast<double PxMatrix::*>(&PxMatrix::c));
    c.field<double>("d", static_cast<double PxMatrix::*>(&PxMatrix::d));
    c.field<double>("tx", static_cast<double PxMatrix::*>(&PxMatrix::tx));
    c.field<double>("ty", static_cast<double PxMatrix::*>(&PxMatrix::ty));
    // shared_from_this throws when no shared pointer owns the matrix.
    auto self = [](PxMatrix& m) { return std::static_pointer_cast<PxMatrix>(m.shared_from_this()); };
    c.method("rotateWithTrig", [self](PxMatrix& m, double cos, double sin) { return self(m.rotateWithTrig(cos, sin)); });
    c.method("rotateBy180", [self](PxMatrix& m) { return self(m.rotateBy180()); });
    c.method("rotateByPositive90", [self](PxMatrix& m) { return self(m.rotateByPositive90()); });
    c.method("rotateByNegative90", [self](PxMatrix& m) { return self(m.rotateByNegative90()); });
    c.method("transformX", [](PxMatrix& m, double px, double py) { return m.transformX(px, py); });
    c.method("transformY", [](PxMatrix& m, double px, double py) { return m.transformY(px, py); });
    // The platform matrix's own operations.
    c.method("identity", [](PxMatrix& m) { m.identity(); });
    c.method("setTo", [](PxMatrix& m, double a, double b, double cc, double d, double tx, double ty) {
        m.setTo(a, b, cc, d, tx, ty);
    });
    c.method("translate", [](PxMatrix& m, double dx, double dy) { m.translate(dx, dy); });
    c.method("scale", [](PxMatrix& m, double sx, double sy) { m.scale(sx, sy); });
    c.method("rotate", [](PxMatrix& m, double radians) { m.rotate(radians); });
    c.method("invert", [](PxMatrix& m) { m.invert(); });
}
