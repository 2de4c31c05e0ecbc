/*
 * Does 2D vector arithmetic directly on pooled points and publishes the same operations by name to
 * the runtime's reflection. Callers pass the vector first. In-place operations write to it, while
 * the others fill a target point or take a fresh one from the pool. An operation that takes
 * ownership-style handles reads their coordinates first and calls putWeak last, and its Weak twin
 * does the same arithmetic on plain references and releases nothing. Line crossings all go through
 * one ratio helper, which shares static scratch points with the bounce code, so those calls must
 * not be nested or run on several threads at once. The registration block at the end checks for
 * null before forwarding to the C++ methods.
 */
#include "engine/math/PxVector.h"

#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <numbers>
#include <cmath>
#include <limits>

namespace {
// Marks "no crossing" in both ratios and result coordinates. NaN compares unequal to itself, so it
// has to be tested with std::isnan or isValid, not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Signed: positive when w is clockwise from u with y pointing down, near 0 when they are parallel.
// For u = (1, 0) and w = (0, 1) it gives 1.
double cross(double ux, double uy, double wx, double wy) { return ux * wy - uy * wx; }

// A given target is reused and overwritten; only a null one costs a point from the pool.
PxPointPtr orNew(PxPointPtr target) { return target ? target : PxPoint::get(); }

// Both lines' directions are usable: not parallel and neither too short.
bool degenerate(const PxPoint& v, const PxPoint& dir) {
    // Returns true when the lines can't be intersected: the cross product is nearly 0, or either
    // direction is shorter than about 1e-7. The cross product limit is absolute, so two very short
    // directions can count as parallel even at a clear angle.
    return std::abs(cross(v.x, v.y, dir.x, dir.y)) < PxVector::EPSILON_SQUARED ||
           PxVector::get_lengthSquared(v) < PxVector::EPSILON_SQUARED ||
           PxVector::get_lengthSquared(dir) < PxVector::EPSILON_SQUARED;
}

// Parameter t at which a + t*v meets b + s*dir.
double lineRatio(const PxPoint& v, const PxPoint& a, const PxPoint& b, const PxPoint& dir) {
    // Guards the division below, whose denominator is the cross product that degenerate has just
    // tested.
    if (degenerate(v, dir)) return kNaN;
    // Overwrites _vector1, so v, a and dir must not be that scratch point.
    PxPoint& w = PxVector::_vector1();
    w.set(b.x, b.y);
    w.subtract(a.x, a.y);
    // Crossing both sides of a + t*v = b + s*dir with dir removes s and leaves t. With a = (0, 0),
    // v = (4, 0), b = (1, -1) and dir = (0, 2), w is (1, -1) and t = -2 / -8 = 0.25, so the lines
    // meet at (1, 0).
    return (dir.x * w.y - dir.y * w.x) / (dir.x * v.y - dir.y * v.x);
}

// Call this only after the last read of the three points, since a released weak point may be
// handed out again by the pool. None of the handles may be null.
void release(const PxPointPtr& a, const PxPointPtr& b, const PxPointPtr& c) {
    a->putWeak();
    b->putWeak();
    c->putWeak();
}
}  // namespace

// One shared instance, built on first use. The line ratio, the bounded intersection, the
// normalizing dot product and the friction bounce all overwrite it, so no value in it survives a
// call to one of them.
PxPoint& PxVector::_vector1() {
    static PxPoint v;
    return v;
}
PxPoint& PxVector::_vector2() {
    static PxPoint v;
    return v;
}
PxPoint& PxVector::_vector3() {
    static PxPoint v;
    return v;
}

// Allocates directly and bypasses the pool, unlike get and weak.
PxPointPtr PxVector::_new(double x, double y) { return std::make_shared<PxPoint>(x, y); }

PxPointPtr PxVector::clone(const PxPoint& v, PxPointPtr target) {
    target = orNew(std::move(target));
    target->set(v.x, v.y);
    return target;
}

PxPoint& PxVector::zero(PxPoint& v) {
    v.set_y(0);
    v.set_x(0);
    return v;
}

// The coordinates are copied before putWeak, because other must not be read once it may be back in
// the pool.
PxPoint& PxVector::copyFrom(PxPoint& v, const PxPointPtr& other) {
    v.set(other->x, other->y);
    other->putWeak();
    return v;
}

PxPoint& PxVector::copyFromFlash(PxPoint& v, const platform::Point& p) { return v.set(p.x, p.y); }

// The x part of the unit vector, which is the cosine of the angle: (3, 4) gives 3 / 5 = 0.6. The
// zero test avoids dividing by a length of 0.
double PxVector::get_dx(const PxPoint& v) { return isZero(v) ? 0 : v.x / get_length(v); }
double PxVector::get_dy(const PxPoint& v) { return isZero(v) ? 0 : v.y / get_length(v); }
double PxVector::get_length(const PxPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Keeps the direction and replaces the length by going through the angle. A negative length turns
// the vector round. A zero vector has no direction and stays unchanged, yet the requested length
// is still returned.
double PxVector::set_length(PxPoint& v, double length) {
    if (!isZero(v)) {
        double a = std::atan2(v.y, v.x);
        v.set_x(std::cos(a) * length);
        v.set_y(std::sin(a) * length);
    }
    return length;
}

// The result lies between -pi and pi. A vector that isZero accepts reports 0 instead of an angle
// made of rounding noise.
double PxVector::get_radians(const PxPoint& v) { return isZero(v) ? 0 : std::atan2(v.y, v.x); }

double PxVector::set_radians(PxPoint& v, double radians) {
    // The length must be taken before set_x, which would otherwise change it. A vector of length 0
    // stays at 0, so the angle is not remembered.
    double m = get_length(v);
    v.set_x(std::cos(radians) * m);
    v.set_y(std::sin(radians) * m);
    return radians;
}

double PxVector::get_degrees(const PxPoint& v) { return get_radians(v) * (180 / std::numbers::pi); }

// Returns the degrees passed in, not the radians that set_radians returns.
double PxVector::set_degrees(PxPoint& v, double degrees) {
    set_radians(v, degrees * (std::numbers::pi / 180));
    return degrees;
}

PxPoint& PxVector::add(PxPoint& v, double x, double y) {
    v.set_x(v.x + x);
    v.set_y(v.y + y);
    return v;
}

PxPoint& PxVector::subtract(PxPoint& v, double x, double y) {
    v.set_x(v.x - x);
    v.set_y(v.y - y);
    return v;
}

PxPoint& PxVector::negate(PxPoint& v) {
    v.set_x(v.x * -1);
    v.set_y(v.y * -1);
    return v;
}

PxPoint& PxVector::transform(PxPoint& v, const platform::Matrix& m) {
    // Both results are computed before either is stored, since ny still needs the old x. The
    // translation tx, ty is included, so v is treated as a position rather than a pure direction.
    double nx = v.x * m.a + v.y * m.c + m.tx;
    double ny = v.x * m.b + v.y * m.d + m.ty;
    v.set_x(nx);
    v.set_y(ny);
    return v;
}

PxPoint& PxVector::normalize(PxPoint& v) {
    // A zero vector is returned as it is, because 1 / length would be infinite or huge. Callers
    // can't assume that the result has length 1.
    if (isZero(v)) return v;
    return v.scale(1 / get_length(v));
}

PxPoint& PxVector::truncate(PxPoint& v, double max) {
    double length = get_length(v);
    // Shorter vectors are set to the length they already have, so they can change by rounding. (3,
    // 4) has length 5, and with max 2 it becomes about (1.2, 1.6).
    set_length(v, length > max ? max : length);
    return v;
}

PxPoint& PxVector::rotateByRadians(PxPoint& v, double radians) {
    double c = std::cos(radians);
    double s = std::sin(radians);
    // The old x and y are both needed for each result, hence the temporaries. A positive angle
    // turns clockwise with y down: (1, 0) by a quarter turn becomes about (0, 1).
    double nx = v.x * c - v.y * s;
    double ny = v.x * s + v.y * c;
    v.set_x(nx);
    v.set_y(ny);
    return v;
}

PxPoint& PxVector::rotateByDegrees(PxPoint& v, double degrees) {
    return rotateByRadians(v, degrees * (std::numbers::pi / 180));
}

// The same rotation as rotateByRadians for callers that already hold the sine and cosine. The two
// must belong to one angle, otherwise the vector is scaled as well as turned.
PxPoint& PxVector::rotateWithTrig(PxPoint& v, double sin, double cos) {
    double nx = v.x * cos - v.y * sin;
    double ny = v.y * cos + v.x * sin;
    v.set_x(nx);
    v.set_y(ny);
    return v;
}

PxPoint& PxVector::setPolarRadians(PxPoint& v, double length, double radians) {
    v.set_x(std::cos(radians) * length);
    v.set_y(std::sin(radians) * length);
    return v;
}

PxPoint& PxVector::setPolarDegrees(PxPoint& v, double length, double degrees) {
    return setPolarRadians(v, length, degrees * (std::numbers::pi / 180));
}

PxPoint& PxVector::bounce(PxPoint& v, const PxPointPtr& normal, double bounceCoeff) {
    // Taking away the part along the normal once stops it, and bounceCoeff times more sends it
    // back. For v = (3, 4), normal (0, -1) and a coefficient of 1, the dot product is -4 and k is
    // -8, giving (3, -4); a coefficient of 0 gives (3, 0). The normal must have length 1, as k is
    // not divided by its length.
    double k = (normal->x * v.x + normal->y * v.y) * (bounceCoeff + 1);
    v.set_x(v.x - normal->x * k);
    v.set_y(v.y - k * normal->y);
    normal->putWeak();
    return v;
}

PxPoint& PxVector::bounceWithFriction(PxPoint& v, const PxPointPtr& normal, double bounceCoeff,
                                      double friction) {
    // All three scratch points are used at once, so neither v nor the normal may be one of them.
    PxPoint& along = _vector1();
    PxPoint& against = _vector2();
    PxPoint& surface = _vector3();
    // The normal turned by a quarter gives the surface direction. v is then split into a part
    // along the surface and a part along the normal, which is exact only for a normal of length 1.
    surface.set(-normal->y, normal->x);
    double p = v.x * surface.x + v.y * surface.y;
    along.set(surface.x * p, surface.y * p);
    double q = v.x * normal->x + v.y * normal->y;
    against.set(normal->x * q, normal->y * q);
    // friction is the share of the surface speed that is kept: 1 keeps it all, and the default 0
    // removes it. With v = (3, 4), normal (0, -1) and bounceCoeff 1, friction 1 gives (3, -4) as
    // bounce does, while 0 gives (0, -4).
    v.set_x(-against.x * bounceCoeff + along.x * friction);
    v.set_y(-against.y * bounceCoeff + along.y * friction);
    normal->putWeak();
    return v;
}

// v is copied into a fresh point and left untouched. The handle goes on to addPoint, and there is
// no putWeak call here.
PxPointPtr PxVector::addNew(const PxPoint& v, const PxPointPtr& other) {
    PxPointPtr r = PxPoint::get(v.x, v.y);
    r->addPoint(other);
    return r;
}

PxPointPtr PxVector::subtractNew(const PxPoint& v, const PxPointPtr& other) {
    PxPointPtr r = PxPoint::get(v.x, v.y);
    r->subtractPoint(other);
    return r;
}

PxPointPtr PxVector::scaleNew(const PxPoint& v, double k) {
    PxPointPtr r = PxPoint::get(v.x, v.y);
    r->scale(k);
    return r;
}

PxPointPtr PxVector::negateNew(const PxPoint& v) { return PxPoint::get(-v.x, -v.y); }

// A quarter turn clockwise with y down, keeping the length: (1, 0) gives (0, 1). leftNormal gives
// the opposite vector.
PxPointPtr PxVector::rightNormal(const PxPoint& v, PxPointPtr target) {
    target = orNew(std::move(target));
    target->set(-v.y, v.x);
    return target;
}

PxPointPtr PxVector::leftNormal(const PxPoint& v, PxPointPtr target) {
    target = orNew(std::move(target));
    target->set(v.y, -v.x);
    return target;
}

PxPointPtr PxVector::projectTo(const PxPoint& v, const PxPointPtr& onto, PxPointPtr target) {
    double p = onto->x * v.x + onto->y * v.y;
    // Dividing by the squared length lets onto have any length except 0, for which the result is
    // NaN. For v = (3, 4) and onto = (2, 0), p = 6 and q = 4, so x = 2 * 6 / 4 = 3 and the result
    // is (3, 0).
    double q = onto->x * onto->x + onto->y * onto->y;
    target = orNew(std::move(target));
    target->set(onto->x * p / q, onto->y * p / q);
    onto->putWeak();
    return target;
}

PxPointPtr PxVector::projectToNormalized(const PxPoint& v, const PxPointPtr& onto,
                                         PxPointPtr target) {
    PxPointPtr r = projectToNormalizedWeak(v, *onto, std::move(target));
    onto->putWeak();
    return r;
}

PxPointPtr PxVector::projectToNormalizedWeak(const PxPoint& v, const PxPoint& onto,
                                             PxPointPtr target) {
    // Skips the division that projectTo makes, so onto must already have length 1; otherwise the
    // result is off by the square of its length.
    double p = onto.x * v.x + onto.y * v.y;
    target = orNew(std::move(target));
    target->set(onto.x * p, onto.y * p);
    return target;
}

PxPointPtr PxVector::findIntersection(const PxPoint& v, const PxPointPtr& a, const PxPointPtr& b,
                                      const PxPointPtr& dir, PxPointPtr target) {
    // t is not limited here, so the crossing may lie before a or beyond a + v.
    double t = lineRatio(v, *a, *b, *dir);
    target = orNew(std::move(target));
    if (std::isnan(t))
        target->set(kNaN, kNaN);
    else
        target->set(v.x * t + a->x, v.y * t + a->y);
    // Released last because a is still read for the result. The target was also obtained while the
    // inputs were held, so a fresh one can't be one of the released points.
    release(a, b, dir);
    return target;
}

PxPointPtr PxVector::findIntersectionInBounds(const PxPoint& v, const PxPointPtr& a,
                                              const PxPointPtr& b, const PxPointPtr& dir,
                                              PxPointPtr target) {
    target = orNew(std::move(target));
    double t = lineRatio(v, *a, *b, *dir);
    double s = kNaN;
    // The test is repeated because s has its own division, with the same cross product apart from
    // its sign.
    if (!degenerate(v, *dir)) {
        // Reuses the scratch point of lineRatio, which is fine only because t has already been
        // computed.
        PxPoint& w = _vector1();
        w.set(a->x, a->y);
        w.subtract(b->x, b->y);
        // The position along the second segment, found like t with the roles swapped. For a = (0,
        // 0), v = (4, 0), b = (1, -1) and dir = (0, 2), w is (-1, 1) and s = 4 / 8 = 0.5.
        s = (v.x * w.y - v.y * w.x) / (v.x * dir->y - v.y * dir->x);
    }
    // Leaving out 0 but accepting 1 means that a crossing at the joint of two chained segments
    // counts for the one ending there, not for the one starting there.
    if (!std::isnan(t) && !std::isnan(s) && t > 0 && t <= 1 && s > 0 && s <= 1)
        target->set(v.x * t + a->x, v.y * t + a->y);
    else
        target->set(kNaN, kNaN);
    release(a, b, dir);
    return target;
}

double PxVector::dotProduct(const PxPoint& v, const PxPointPtr& other) {
    double r = dotProductWeak(v, *other);
    other->putWeak();
    return r;
}

double PxVector::dotProductWeak(const PxPoint& v, const PxPoint& other) {
    return v.y * other.y + v.x * other.x;
}

double PxVector::dotProdWithNormalizing(const PxPoint& v, const PxPointPtr& other) {
    // v must not be _vector1, which is overwritten here. The copy leaves other unchanged and
    // allows its release before the arithmetic.
    PxPoint& unit = _vector1();
    unit.set(other->x, other->y);
    other->putWeak();
    // Only other is normalized, so the result is the signed length of v along it. For v = (3, 4)
    // and other = (2, 0) it is 3. A zero other stays zero and gives about 0.
    normalize(unit);
    return dotProductWeak(v, unit);
}

double PxVector::crossProductLength(const PxPoint& v, const PxPointPtr& other) {
    double r = crossProductLengthWeak(v, *other);
    other->putWeak();
    return r;
}

// The value is signed despite the name: (1, 0) with (0, 1) gives 1, and swapping them gives -1.
double PxVector::crossProductLengthWeak(const PxPoint& v, const PxPoint& other) {
    return v.x * other.y - v.y * other.x;
}

double PxVector::perpProduct(const PxPoint& v, const PxPointPtr& other) {
    double r = perpProductWeak(v, *other);
    other->putWeak();
    return r;
}

// The cross product with its sign reversed, so (1, 0) with (0, 1) gives -1.
double PxVector::perpProductWeak(const PxPoint& v, const PxPoint& other) {
    return v.y * other.x - v.x * other.y;
}

// Gives the unbounded position along v: 0 is at a, 1 at a + v, and NaN means that the lines can't
// be intersected.
double PxVector::ratio(const PxPoint& v, const PxPointPtr& a, const PxPointPtr& b,
                       const PxPointPtr& dir) {
    double t = lineRatio(v, *a, *b, *dir);
    release(a, b, dir);
    return t;
}

double PxVector::ratioWeak(const PxPoint& v, const PxPoint& a, const PxPoint& b,
                           const PxPoint& dir) {
    return lineRatio(v, a, b, dir);
}

double PxVector::radiansBetween(const PxPoint& v, const PxPointPtr& other) {
    // The angle is unsigned, from 0 to pi, so it doesn't tell which side other is on. Both vectors
    // need a length, as 0 / 0 gives NaN. (1, 0) and (0, 2) give acos(0 / 2), a quarter turn.
    double r = std::acos((v.x * other->x + v.y * other->y) / (get_length(*other) * get_length(v)));
    other->putWeak();
    return r;
}

double PxVector::degreesBetween(const PxPoint& v, const PxPointPtr& other) {
    return radiansBetween(v, other) * (180 / std::numbers::pi);
}

double PxVector::dist(const PxPoint& v, const PxPointPtr& other) {
    // distSquared already releases other, so it must not be read after this call.
    return std::sqrt(distSquared(v, other));
}

double PxVector::distSquared(const PxPoint& v, const PxPointPtr& other) {
    double dy = other->y - v.y;
    double dx = other->x - v.x;
    other->putWeak();
    return dy * dy + dx * dx;
}

int32_t PxVector::sign(const PxPoint& v, const PxPointPtr& a, const PxPointPtr& b) {
    // The cross product of a - v and b - v. With v at the origin, a = (1, 0) and b = (0, 1) it is
    // 1.
    double s = (b->y - v.y) * (a->x - v.x) - (a->y - v.y) * (b->x - v.x);
    a->putWeak();
    b->putWeak();
    // Only an exact 0 counts as on the line, with no tolerance. The test also prevents 0 / 0
    // below.
    if (s == 0) return 0;
    // s / |s| is 1 or -1, and rounding through floor gives a whole number: 1.5 becomes 1 and -0.5
    // becomes -1.
    return rt::toInt(std::floor(s / std::abs(s) + 0.5));
}

bool PxVector::isZero(const PxPoint& v) {
    // Each axis is tested separately, so this is a small square around the origin rather than a
    // limit on the length.
    return std::abs(v.x) < EPSILON && std::abs(v.y) < EPSILON;
}

bool PxVector::isNormalized(const PxPoint& v) {
    // Compares the squared length with 1 and so needs no square root. The tolerance is very tight,
    // about 1e-14.
    return std::abs(v.x * v.x + v.y * v.y - 1) < EPSILON_SQUARED;
}

bool PxVector::isParallel(const PxPoint& v, const PxPointPtr& other) {
    bool r = isParallelWeak(v, *other);
    other->putWeak();
    return r;
}

bool PxVector::isParallelWeak(const PxPoint& v, const PxPoint& other) {
    // Opposite directions count as parallel too, and so does a zero vector with any finite one.
    // The tolerance is absolute and doesn't grow with the lengths.
    return std::abs(v.x * other.y - v.y * other.x) < EPSILON_SQUARED;
}

bool PxVector::isPerpendicular(const PxPoint& v, const PxPointPtr& other) {
    // The dot product is 0 at a right angle, but also when either vector is zero.
    bool r = std::abs(v.x * other->x + v.y * other->y) < EPSILON_SQUARED;
    other->putWeak();
    return r;
}

// Tells a real crossing from the NaN pair that the intersection methods return when there is none.
bool PxVector::isValid(const PxPoint& v) {
    return !std::isnan(v.x) && !std::isnan(v.y) && std::isfinite(v.x) && std::isfinite(v.y);
}

// ---- by name ----

namespace {
// Turns a null handle into an rt::Error before it is dereferenced.
PxPoint& vec(const PxPointPtr& p) {
    if (!p) throw rt::Error("Null argument: vector");
    return *p;
}
// Makes the same check but keeps the handle, which the releasing operations need in order to call
// putWeak.
const PxPointPtr& arg(const PxPointPtr& p) {
    vec(p);
    return p;
}
}  // namespace

RT_REGISTER_CLASS(PxVector)

void PxVector::describe(rt::ClassBuilder<PxVector>& c) {
    using P = PxPointPtr;
    c.name("engine.math.PxVector").parent<rt::Object>();
    c.constant("EPSILON", EPSILON);
    c.constant("EPSILON_SQUARED", EPSILON_SQUARED);
    // Vectors have no pool of their own; both the property and the getter hand out the pool of
    // PxPoint.
    c.staticProperty("pool", [] { return std::static_pointer_cast<PxPoolBase>(PxPoint::poolHandle()); });
    c.staticFunction("get_pool", [] { return std::static_pointer_cast<PxPoolBase>(PxPoint::poolHandle()); });
    c.staticFunction("get", [](double x, double y) { return get(x, y); });
    c.staticFunction("weak", [](double x, double y) { return weak(x, y); });
    c.staticFunction("_new", [](double x, double y) { return _new(x, y); });
    c.staticFunction("clone", [](P v, P t) { return clone(vec(v), t); });
    // In-place operations return the handle v rather than the C++ reference, so a caller by name
    // gets back the same shared point.
    c.staticFunction("set", [](P v, double x, double y) { set(vec(v), x, y); return v; });
    c.staticFunction("zero", [](P v) { zero(vec(v)); return v; });
    c.staticFunction("copyFrom", [](P v, P o) { copyFrom(vec(v), arg(o)); return v; });

    c.staticFunction("get_x", [](P v) { return get_x(vec(v)); });
    c.staticFunction("get_y", [](P v) { return get_y(vec(v)); });
    c.staticFunction("set_x", [](P v, double x) { return set_x(vec(v), x); });
    c.staticFunction("set_y", [](P v, double y) { return set_y(vec(v), y); });
    c.staticFunction("get_dx", [](P v) { return get_dx(vec(v)); });
    c.staticFunction("get_dy", [](P v) { return get_dy(vec(v)); });
    c.staticFunction("get_length", [](P v) { return get_length(vec(v)); });
    c.staticFunction("set_length", [](P v, double l) { return set_length(vec(v), l); });
    c.staticFunction("get_lengthSquared", [](P v) { return get_lengthSquared(vec(v)); });
    c.staticFunction("get_radians", [](P v) { return get_radians(vec(v)); });
    c.staticFunction("set_radians", [](P v, double r) { return set_radians(vec(v), r); });
    c.staticFunction("get_degrees", [](P v) { return get_degrees(vec(v)); });
    c.staticFunction("set_degrees", [](P v, double d) { return set_degrees(vec(v), d); });
    c.staticFunction("get_rx", [](P v) { return get_rx(vec(v)); });
    c.staticFunction("get_ry", [](P v) { return get_ry(vec(v)); });
    c.staticFunction("get_lx", [](P v) { return get_lx(vec(v)); });
    c.staticFunction("get_ly", [](P v) { return get_ly(vec(v)); });

    c.staticFunction("add", [](P v, double x, double y) { add(vec(v), x, y); return v; });
    c.staticFunction("addPoint", [](P v, P o) { addPoint(vec(v), arg(o)); return v; });
    c.staticFunction("subtract", [](P v, double x, double y) { subtract(vec(v), x, y); return v; });
    c.staticFunction("subtractPoint", [](P v, P o) { subtractPoint(vec(v), arg(o)); return v; });
    c.staticFunction("scale", [](P v, double k) { scale(vec(v), k); return v; });
    c.staticFunction("negate", [](P v) { negate(vec(v)); return v; });
    c.staticFunction("floor", [](P v) { floor(vec(v)); return v; });
    c.staticFunction("ceil", [](P v) { ceil(vec(v)); return v; });
    c.staticFunction("round", [](P v) { round(vec(v)); return v; });
    c.staticFunction("rotate", [](P v, P pivot, double d) { rotate(vec(v), arg(pivot), d); return v; });
    c.staticFunction("normalize", [](P v) { normalize(vec(v)); return v; });
    c.staticFunction("truncate", [](P v, double max) { truncate(vec(v), max); return v; });
    c.staticFunction("rotateByRadians", [](P v, double r) { rotateByRadians(vec(v), r); return v; });
    c.staticFunction("rotateByDegrees", [](P v, double d) { rotateByDegrees(vec(v), d); return v; });
    c.staticFunction("rotateWithTrig", [](P v, double s, double co) { rotateWithTrig(vec(v), s, co); return v; });
    c.staticFunction("setPolarRadians", [](P v, double l, double r) { setPolarRadians(vec(v), l, r); return v; });
    c.staticFunction("setPolarDegrees", [](P v, double l, double d) { setPolarDegrees(vec(v), l, d); return v; });
    // The C++ default arguments don't carry over to a lambda, so they are repeated here and must
    // be kept in step with the header: 1 for the coefficient and 0 for friction.
    c.staticFunction("bounce", [](P v, P n, std::optional<double> k) {
        bounce(vec(v), arg(n), k.value_or(1));
        return v;
    });
    c.staticFunction("bounceWithFriction", [](P v, P n, std::optional<double> k, std::optional<double> f) {
        bounceWithFriction(vec(v), arg(n), k.value_or(1), f.value_or(0));
        return v;
    });

    c.staticFunction("addNew", [](P v, P o) { return addNew(vec(v), arg(o)); });
    c.staticFunction("subtractNew", [](P v, P o) { return subtractNew(vec(v), arg(o)); });
    c.staticFunction("scaleNew", [](P v, double k) { return scaleNew(vec(v), k); });
    c.staticFunction("negateNew", [](P v) { return negateNew(vec(v)); });
    // The target is passed without a null check on purpose, since null asks for a new pooled
    // point. The same holds for the other calls with a final t.
    c.staticFunction("rightNormal", [](P v, P t) { return rightNormal(vec(v), t); });
    c.staticFunction("leftNormal", [](P v, P t) { return leftNormal(vec(v), t); });
    c.staticFunction("projectTo", [](P v, P o, P t) { return projectTo(vec(v), arg(o), t); });
    c.staticFunction("projectToNormalized", [](P v, P o, P t) { return projectToNormalized(vec(v), arg(o), t); });
    // The Weak forms take plain references, so vec is used for both points and no handle is
    // released.
    c.staticFunction("projectToNormalizedWeak", [](P v, P o, P t) { return projectToNormalizedWeak(vec(v), vec(o), t); });
    c.staticFunction("findIntersection", [](P v, P a, P b, P d, P t) {
        return findIntersection(vec(v), arg(a), arg(b), arg(d), t);
    });
    c.staticFunction("findIntersectionInBounds", [](P v, P a, P b, P d, P t) {
        return findIntersectionInBounds(vec(v), arg(a), arg(b), arg(d), t);
    });

    c.staticFunction("dotProduct", [](P v, P o) { return dotProduct(vec(v), arg(o)); });
    c.staticFunction("dotProductWeak", [](P v, P o) { return dotProductWeak(vec(v), vec(o)); });
    c.staticFunction("dotProdWithNormalizing", [](P v, P o) { return dotProdWithNormalizing(vec(v), arg(o)); });
    c.staticFunction("crossProductLength", [](P v, P o) { return crossProductLength(vec(v), arg(o)); });
    c.staticFunction("crossProductLengthWeak", [](P v, P o) { return crossProductLengthWeak(vec(v), vec(o)); });
    c.staticFunction("perpProduct", [](P v, P o) { return perpProduct(vec(v), arg(o)); });
    c.staticFunction("perpProductWeak", [](P v, P o) { return perpProductWeak(vec(v), vec(o)); });
    c.staticFunction("ratio", [](P v, P a, P b, P d) { return ratio(vec(v), arg(a), arg(b), arg(d)); });
    c.staticFunction("ratioWeak", [](P v, P a, P b, P d) { return ratioWeak(vec(v), vec(a), vec(b), vec(d)); });
    c.staticFunction("radiansBetween", [](P v, P o) { return radiansBetween(vec(v), arg(o)); });
    c.staticFunction("degreesBetween", [](P v, P o) { return degreesBetween(vec(v), arg(o)); });
    c.staticFunction("dist", [](P v, P o) { return dist(vec(v), arg(o)); });
    c.staticFunction("distSquared", [](P v, P o) { return distSquared(vec(v), arg(o)); });
    c.staticFunction("sign", [](P v, P a, P b) { return sign(vec(v), arg(a), arg(b)); });

    c.staticFunction("isZero", [](P v) { return isZero(vec(v)); });
    c.staticFunction("isNormalized", [](P v) { return isNormalized(vec(v)); });
    c.staticFunction("isParallel", [](P v, P o) { return isParallel(vec(v), arg(o)); });
    c.staticFunction("isParallelWeak", [](P v, P o) { return isParallelWeak(vec(v), vec(o)); });
    c.staticFunction("isPerpendicular", [](P v, P o) { return isPerpendicular(vec(v), arg(o)); });
    c.staticFunction("isValid", [](P v) { return isValid(vec(v)); });
}
