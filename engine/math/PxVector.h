#pragma once
// Vector operations over points: a vector IS a PxPoint, so points and vectors share the point
// pool and convert for free. Each operation takes the vector it works on first; it is never
// released. Vector arguments are released when weak, except by the operations named ...Weak.

#include "engine/math/PxPoint.h"
#include "runtime/Reflect.h"

#include <cstdint>

namespace platform { struct Point; struct Matrix; }

class PxVector : public rt::Object {
    RT_CLASS(PxVector)

public:
    static constexpr double EPSILON = 1e-7;
    static constexpr double EPSILON_SQUARED = EPSILON * EPSILON;

    PxVector() = delete;

    // Scratch space of the line and bounce operations (not reentrant); outside the pool.
    static PxPoint& _vector1();
    static PxPoint& _vector2();
    static PxPoint& _vector3();
    static PxPool<PxPoint>& get_pool() { return PxPoint::get_pool(); }

    static PxPointPtr get(double x = 0, double y = 0) { return PxPoint::get(x, y); }
    static PxPointPtr weak(double x = 0, double y = 0) { return PxPoint::weak(x, y); }
    static PxPointPtr _new(double x = 0, double y = 0);
    static PxPointPtr clone(const PxPoint& v, PxPointPtr target = nullptr);
    static PxPoint& set(PxPoint& v, double x = 0, double y = 0) { return v.set(x, y); }
    static PxPoint& zero(PxPoint& v);
    static PxPoint& copyFrom(PxPoint& v, const PxPointPtr& other);
    static PxPoint& copyFromFlash(PxPoint& v, const platform::Point& p);

    // Properties.
    static double get_x(const PxPoint& v) { return v.x; }
    static double get_y(const PxPoint& v) { return v.y; }
    static double set_x(PxPoint& v, double value) { return v.set_x(value); }
    static double set_y(PxPoint& v, double value) { return v.set_y(value); }
    static double get_dx(const PxPoint& v);
    static double get_dy(const PxPoint& v);
    static double get_length(const PxPoint& v);
    static double set_length(PxPoint& v, double length);
    static double get_lengthSquared(const PxPoint& v) { return v.x * v.x + v.y * v.y; }
    static double get_radians(const PxPoint& v);
    static double set_radians(PxPoint& v, double radians);
    static double get_degrees(const PxPoint& v);
    static double set_degrees(PxPoint& v, double degrees);
    static double get_rx(const PxPoint& v) { return -v.y; }
    static double get_ry(const PxPoint& v) { return v.x; }
    static double get_lx(const PxPoint& v) { return v.y; }
    static double get_ly(const PxPoint& v) { return -v.x; }

    // In place; each returns v.
    static PxPoint& add(PxPoint& v, double x = 0, double y = 0);
    static PxPoint& addPoint(PxPoint& v, const PxPointPtr& point) { return v.addPoint(point); }
    static PxPoint& subtract(PxPoint& v, double x = 0, double y = 0);
    static PxPoint& subtractPoint(PxPoint& v, const PxPointPtr& point) { return v.subtractPoint(point); }
    static PxPoint& scale(PxPoint& v, double k) { return v.scale(k); }
    static PxPoint& negate(PxPoint& v);
    static PxPoint& floor(PxPoint& v) { return v.floor(); }
    static PxPoint& ceil(PxPoint& v) { return v.ceil(); }
    static PxPoint& round(PxPoint& v) { return v.round(); }
    static PxPoint& rotate(PxPoint& v, const PxPointPtr& pivot, double degrees) { return v.rotate(pivot, degrees); }
    static PxPoint& transform(PxPoint& v, const platform::Matrix& m);
    static PxPoint& normalize(PxPoint& v);
    static PxPoint& truncate(PxPoint& v, double max);
    static PxPoint& rotateByRadians(PxPoint& v, double radians);
    static PxPoint& rotateByDegrees(PxPoint& v, double degrees);
    // Sine first (the reverse of PxMatrix::rotateWithTrig).
    static PxPoint& rotateWithTrig(PxPoint& v, double sin, double cos);
    static PxPoint& setPolarRadians(PxPoint& v, double length, double radians);
    static PxPoint& setPolarDegrees(PxPoint& v, double length, double degrees);
    static PxPoint& bounce(PxPoint& v, const PxPointPtr& normal, double bounceCoeff = 1);
    static PxPoint& bounceWithFriction(PxPoint& v, const PxPointPtr& normal,
                                       double bounceCoeff = 1, double friction = 0);

    // Results in target, or in a new pooled point when none is given.
    static PxPointPtr addNew(const PxPoint& v, const PxPointPtr& other);
    static PxPointPtr subtractNew(const PxPoint& v, const PxPointPtr& other);
    static PxPointPtr scaleNew(const PxPoint& v, double k);
    static PxPointPtr negateNew(const PxPoint& v);
    static PxPointPtr rightNormal(const PxPoint& v, PxPointPtr target = nullptr);
    static PxPointPtr leftNormal(const PxPoint& v, PxPointPtr target = nullptr);
    static PxPointPtr projectTo(const PxPoint& v, const PxPointPtr& onto, PxPointPtr target = nullptr);
    static PxPointPtr projectToNormalized(const PxPoint& v, const PxPointPtr& onto,
                                          PxPointPtr target = nullptr);
    static PxPointPtr projectToNormalizedWeak(const PxPoint& v, const PxPoint& onto,
                                              PxPointPtr target = nullptr);
    // Where the line a + t*v meets the line b + s*dir; (NaN, NaN) for parallel lines.
    static PxPointPtr findIntersection(const PxPoint& v, const PxPointPtr& a, const PxPointPtr& b,
                                       const PxPointPtr& dir, PxPointPtr target = nullptr);
    // The same for the segments a..a+v and b..b+dir; start points do not count, end points do.
    static PxPointPtr findIntersectionInBounds(const PxPoint& v, const PxPointPtr& a,
                                               const PxPointPtr& b, const PxPointPtr& dir,
                                               PxPointPtr target = nullptr);

    static double dotProduct(const PxPoint& v, const PxPointPtr& other);
    static double dotProductWeak(const PxPoint& v, const PxPoint& other);
    static double dotProdWithNormalizing(const PxPoint& v, const PxPointPtr& other);
    static double crossProductLength(const PxPoint& v, const PxPointPtr& other);
    static double crossProductLengthWeak(const PxPoint& v, const PxPoint& other);
    static double perpProduct(const PxPoint& v, const PxPointPtr& other);
    static double perpProductWeak(const PxPoint& v, const PxPoint& other);
    static double ratio(const PxPoint& v, const PxPointPtr& a, const PxPointPtr& b,
                        const PxPointPtr& dir);
    static double ratioWeak(const PxPoint& v, const PxPoint& a, const PxPoint& b,
                            const PxPoint& dir);
    static double radiansBetween(const PxPoint& v, const PxPointPtr& other);
    static double degreesBetween(const PxPoint& v, const PxPointPtr& other);
    static double dist(const PxPoint& v, const PxPointPtr& other);
    static double distSquared(const PxPoint& v, const PxPointPtr& other);
    // 1 when b lies clockwise from a as seen from v (screen y down), -1 the other way, 0 on a line.
    static int32_t sign(const PxPoint& v, const PxPointPtr& a, const PxPointPtr& b);

    static bool isZero(const PxPoint& v);
    static bool isNormalized(const PxPoint& v);
    static bool isParallel(const PxPoint& v, const PxPointPtr& other);
    static bool isParallelWeak(const PxPoint& v, const PxPoint& other);
    static bool isPerpendicular(const PxPoint& v, const PxPointPtr& other);
    static bool isValid(const PxPoint& v);
};
