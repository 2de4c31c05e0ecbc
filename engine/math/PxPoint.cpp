/*
 * Implements a mutable 2D point that is recycled through one shared pool, and a variant that calls
 * back when its coordinates change. get and weak take a point out of the pool and put returns it;
 * a weak point is meant for a single use, because many methods that take a point argument release
 * it once they have read it. Changes to x and y go through set_x and set_y, which PxCallbackPoint
 * defines anew to run its callbacks. The describe functions expose both types by name, with null
 * checks that the C++ methods leave to their callers.
 */
#include "engine/math/PxPoint.h"
#include "engine/math/NullArgument.h"

#include "engine/math/PxMath.h"
#include "engine/math/PxRect.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/PxStringUtil.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <numbers>
#include <cmath>

PxPool<PxPoint>& PxPoint::get_pool() { return *poolHandle(); }

// The pool is built on first use, so it is ready even for code that runs during static
// initialization. It is held by shared pointer because describe also hands it out by name.
const std::shared_ptr<PxPool<PxPoint>>& PxPoint::poolHandle() {
    static const auto pool = std::make_shared<PxPool<PxPoint>>();
    return pool;
}

// A recycled point still carries its old coordinates, so both are overwritten. _inPool must be
// cleared here, or a later put would return at once and the point would never be reused.
PxPointPtr PxPoint::get(double x, double y) {
    PxPointPtr p = get_pool().get();
    p->set(x, y);
    p->_inPool = false;
    return p;
}

// The caller should not keep the result after passing it to a method that calls putWeak, since it
// may then be handed out again with other coordinates.
PxPointPtr PxPoint::weak(double x, double y) {
    PxPointPtr p = get(x, y);
    p->_weak = true;
    return p;
}

// While a PxCallbackPoint is being built, this base constructor still uses PxPoint's own setters,
// so the starting coordinates trigger no callback.
PxPoint::PxPoint(double px, double py) { PxPoint::set(px, py); }

// Gives null instead of throwing when no shared pointer owns the point, for example one on the
// stack. put relies on that.
PxPointPtr PxPoint::self() {
    return std::static_pointer_cast<PxPoint>(weak_from_this().lock());
}

PxPoint& PxPoint::set(double px, double py) {
    set_x(px);
    set_y(py);
    return *this;
}

double PxPoint::set_x(double value) { return x = value; }
double PxPoint::set_y(double value) { return y = value; }

void PxPoint::put() {
    // Stops a second put from storing the same point twice, which would let the pool give it to
    // two callers at once.
    if (_inPool) return;
    // A point that no shared owner holds cannot be handed out again, so it stays outside.
    PxPointPtr me = self();
    if (!me) return;
    // Both flags are settled before the point enters the pool. Clearing _weak matters for reuse:
    // otherwise a point from a plain get could still be released by the first method that reads
    // it.
    _inPool = true;
    _weak = false;
    get_pool().putUnsafe(me);
}

void PxPoint::putWeak() {
    if (_weak) put();
}

PxPoint& PxPoint::add(double px, double py) {
    set_x(px + x);
    set_y(py + y);
    return *this;
}

// Despite the names, this is the version that releases a weak argument; addPointWeak only reads
// it. The release comes last, after both coordinates have been used. point must not be null.
PxPoint& PxPoint::addPoint(const PxPointPtr& point) {
    addPointWeak(point);
    point->putWeak();
    return *this;
}

PxPoint& PxPoint::addPointWeak(const PxPointPtr& point) {
    set_x(point->x + x);
    set_y(point->y + y);
    return *this;
}

PxPoint& PxPoint::subtract(double px, double py) {
    set_x(x - px);
    set_y(y - py);
    return *this;
}

// Pairs with subtractPointWeak in the same way: this one releases a weak argument after reading
// it, the other leaves it with the caller.
PxPoint& PxPoint::subtractPoint(const PxPointPtr& point) {
    subtractPointWeak(point);
    point->putWeak();
    return *this;
}

PxPoint& PxPoint::subtractPointWeak(const PxPointPtr& point) {
    set_x(x - point->x);
    set_y(y - point->y);
    return *this;
}

PxPoint& PxPoint::scale(double k) {
    set_x(k * x);
    set_y(k * y);
    return *this;
}

// Releases a weak source after the copy, so the source should not be read again by the caller.
PxPoint& PxPoint::copyFrom(const PxPointPtr& point) {
    set_x(point->x);
    set_y(point->y);
    point->putWeak();
    return *this;
}

// Without a target the copy goes into a point taken from the pool, which the caller then has to
// put back. A target that is passed in is filled and returned, never released.
PxPointPtr PxPoint::copyTo(PxPointPtr point) const {
    if (!point) point = get();
    point->set_x(x);
    point->set_y(y);
    return point;
}

// Changes p and leaves this point alone; subtractFromFlash likewise takes this point away from p.
platform::Point& PxPoint::addToFlash(platform::Point& p) const {
    p.x = x + p.x;
    p.y = y + p.y;
    return p;
}

platform::Point& PxPoint::subtractFromFlash(platform::Point& p) const {
    p.x = p.x - x;
    p.y = p.y - y;
    return p;
}

PxPoint& PxPoint::copyFromFlash(const platform::Point& p) {
    set_x(p.x);
    set_y(p.y);
    return *this;
}

platform::Point& PxPoint::copyToFlash(platform::Point& p) const {
    p.x = x;
    p.y = y;
    return p;
}

platform::Point PxPoint::copyToFlash() const { return platform::Point(x, y); }

PxPoint& PxPoint::floor() {
    set_x(rt::toInt(std::floor(x)));
    set_y(rt::toInt(std::floor(y)));
    return *this;
}

PxPoint& PxPoint::ceil() {
    set_x(rt::toInt(std::ceil(x)));
    set_y(rt::toInt(std::ceil(y)));
    return *this;
}

// Halves go up rather than away from zero: 2.5 becomes 3, but -2.5 becomes floor(-2.0) = -2, where
// std::round would give -3.
PxPoint& PxPoint::round() {
    set_x(rt::toInt(std::floor(x + 0.5)));
    set_y(rt::toInt(std::floor(y + 0.5)));
    return *this;
}

// Takes a corner and a size, not two corners, and counts points on the edges as inside.
bool PxPoint::inCoords(double xMin, double yMin, double width, double height) const {
    return PxMath::pointInCoordinates(x, y, xMin, yMin, width, height);
}

bool PxPoint::inRect(const PxRect& rect) const { return PxMath::pointInPxRect(x, y, rect); }

double PxPoint::distanceTo(const PxPointPtr& point) const {
    // The differences are taken before putWeak, after which the other point's coordinates can no
    // longer be relied on.
    double dx = x - point->x;
    double dy = y - point->y;
    point->putWeak();
    return std::sqrt(dx * dx + dy * dy);
}

// Gives degrees in (-180, 180] with 0 pointing up and positive angles clockwise on a y-down
// screen: right is 90, down is 180, left is -90. PxAngle instead has 0 pointing right. Two points
// in the same place give 0, the same as straight up.
double PxPoint::angleBetween(const PxPointPtr& point) const {
    double dx = point->x - x;
    double dy = point->y - y;
    double result = 0;
    // Excluding the zero offset also keeps the divisors below from being zero: dx + ay and ay - dx
    // are both positive in their own branch.
    if (!(dx == 0 && dy == 0)) {
        const double c1 = std::numbers::pi * 0.25;
        const double c2 = c1 * 3;
        double ay = std::abs(dy);
        // Approximates the arctangent with a ratio, exact at multiples of 45 degrees and a few
        // degrees off between them. For dx = 10 and dy = 5 it gives 45 - 45 * 5 / 15 = 30, where
        // the true angle is about 26.6.
        double a = dx >= 0 ? c1 - c1 * (dx - ay) / (dx + ay) : c2 - c1 * (ay + dx) / (ay - dx);
        if (dy < 0) a = -a;
        double degrees = a * (180 / std::numbers::pi);
        // Moves zero from right to up and keeps the result in range. Straight left is 180 here and
        // becomes 180 - 270 = -90, while straight up is -90 and becomes 0.
        result = degrees > 90 ? degrees - 270 : degrees + 90;
    }
    point->putWeak();
    return result;
}

PxPoint& PxPoint::rotate(const PxPointPtr& pivot, double degrees) {
    double radians = (std::numbers::pi / 180) * degrees;
    // The sine and cosine are the fast approximations, so repeated turns can slowly change the
    // distance to the pivot.
    double sin = PxMath::fastSin(radians);
    double cos = PxMath::fastCos(radians);
    // Both offsets are saved before set_x changes x, because the new y needs the old x as well.
    // With y downward, 90 degrees takes (1, 0) around (0, 0) to about (0, 1).
    double dx = x - pivot->x;
    double dy = y - pivot->y;
    set_x(cos * dx - sin * dy + pivot->x);
    set_y(cos * dy + sin * dx + pivot->y);
    pivot->putWeak();
    return *this;
}

PxPoint& PxPoint::transform(const platform::Matrix& m) {
    // Both results are computed before set stores either one, so the new y is still based on the
    // old x.
    return set(x * m.a + y * m.c + m.tx, x * m.b + y * m.d + m.ty);
}

bool PxPoint::equals(const PxPointPtr& point) const {
    // Each axis is compared with the default tolerance of 1e-7, so tiny rounding differences still
    // count as equal.
    bool result = PxMath::equal(x, point->x) && PxMath::equal(y, point->y);
    point->putWeak();
    return result;
}

// Returns an independent copy from the pool, not this point, and the caller has to put it back.
PxPointPtr PxPoint::toVector() const { return get(x, y); }

std::string PxPoint::toString() const {
    return PxStringUtil::getDebugString({LabelValuePair::weak("x", x), LabelValuePair::weak("y", y)});
}

// ---- PxCallbackPoint ----

PxCallbackPoint::PxCallbackPoint(Callback setXCallback, Callback setYCallback,
                                 Callback setXYCallback)
    : _setXCallback(std::move(setXCallback)),
      _setYCallback(std::move(setYCallback)),
      _setXYCallback(std::move(setXYCallback)) {
    // A lone x callback also serves y and the pair. The fallback works in this direction only: a y
    // or xy callback given without an x callback fills no other slot.
    if (_setXCallback) {
        if (!_setYCallback) _setYCallback = _setXCallback;
        if (!_setXYCallback) _setXYCallback = _setXCallback;
    }
}

// The pair callback runs last, when both new coordinates are in place.
PxPoint& PxCallbackPoint::set(double px, double py) {
    PxPoint::set(px, py);
    if (_setXYCallback) _setXYCallback(*this);
    return *this;
}

// The field is written first so the callback can read the new value. The callback runs even when
// the value has not changed, and the return value is what was passed in, whatever the callback
// does to x.
double PxCallbackPoint::set_x(double value) {
    x = value;
    if (_setXCallback) _setXCallback(*this);
    return value;
}

double PxCallbackPoint::set_y(double value) {
    y = value;
    if (_setYCallback) _setYCallback(*this);
    return value;
}

// Drops the callbacks together with anything they captured. The point keeps its coordinates and
// can still be set, but silently.
void PxCallbackPoint::destroy() {
    _setXCallback = nullptr;
    _setYCallback = nullptr;
    _setXYCallback = nullptr;
}

// ---- by name ----

namespace {


// An empty function becomes a null callback, so the setters' checks skip it. The function receives
// the point as a shared pointer, which is null when nothing owns the point.
PxCallbackPoint::Callback toCallback(const rt::Function& f) {
    if (!f) return nullptr;
    return [f](PxPoint& p) { f(p.self()); };
}

// Builds a new wrapper on every read, so the value read back is not the function object that was
// stored, though calling it reaches the same callback.
rt::Function fromCallback(const PxCallbackPoint::Callback& cb) {
    if (!cb) return rt::Function();
    return rt::func([cb](const PxPointPtr& p) {
        if (p) cb(*p);
    });
}

}  // namespace

RT_REGISTER_CLASS(PxPoint)

void PxPoint::describe(rt::ClassBuilder<PxPoint>& c) {
    c.name("engine.math.PxPoint").parent<rt::Object>();
    c.constructor<double, double>({"x", "y"}, {0.0, 0.0});
    // Writes by name go through set_x and set_y instead of the bare fields.
    c.property("x", &PxPoint::x, &PxPoint::set_x);
    c.property("y", &PxPoint::y, &PxPoint::set_y);
    c.field("_weak", &PxPoint::_weak);
    c.field<bool>("_inPool", static_cast<bool PxPoint::*>(&PxPoint::_inPool));

    // pool, _pool and get_pool all give the same shared pool.
    c.staticProperty("pool", [] { return std::static_pointer_cast<PxPoolBase>(poolHandle()); });
    c.staticProperty("_pool", [] { return std::static_pointer_cast<PxPoolBase>(poolHandle()); });
    c.staticFunction("get_pool", [] { return std::static_pointer_cast<PxPoolBase>(poolHandle()); });
    c.staticFunction("get", [](double x, double y) { return PxPoint::get(x, y); });
    c.staticFunction("weak", [](double x, double y) { return PxPoint::weak(x, y); });

    // Returning self gives callers by name a shared pointer to chain on, in place of the C++
    // reference.
    c.method("set", [](PxPoint& p, double x, double y) { return p.set(x, y).self(); });
    c.method("set_x", [](PxPoint& p, double v) { return p.set_x(v); });
    c.method("set_y", [](PxPoint& p, double v) { return p.set_y(v); });
    c.method("put", [](PxPoint& p) { p.put(); });
    c.method("putWeak", [](PxPoint& p) { p.putWeak(); });
    c.method("destroy", [](PxPoint& p) { p.destroy(); });
    c.method("add", [](PxPoint& p, double x, double y) { return p.add(x, y).self(); });
    // addPoint dereferences its argument without a check, so requireArgument comes first here and
    // in the other wrappers that take a point to read.
    c.method("addPoint", [](PxPoint& p, PxPointPtr o) { return p.addPoint(requireArgument(o, "point")).self(); });
    c.method("addPointWeak", [](PxPoint& p, PxPointPtr o) { return p.addPointWeak(requireArgument(o, "point")).self(); });
    c.method("subtract", [](PxPoint& p, double x, double y) { return p.subtract(x, y).self(); });
    c.method("subtractPoint", [](PxPoint& p, PxPointPtr o) { return p.subtractPoint(requireArgument(o, "point")).self(); });
    c.method("subtractPointWeak", [](PxPoint& p, PxPointPtr o) { return p.subtractPointWeak(requireArgument(o, "point")).self(); });
    c.method("scale", [](PxPoint& p, double k) { return p.scale(k).self(); });
    c.method("copyFrom", [](PxPoint& p, PxPointPtr o) { return p.copyFrom(requireArgument(o, "point")).self(); });
    // No null check on purpose: copyTo answers null by taking a point from the pool.
    c.method("copyTo", [](PxPoint& p, PxPointPtr o) { return p.copyTo(o); });
    c.method("floor", [](PxPoint& p) { return p.floor().self(); });
    c.method("ceil", [](PxPoint& p) { return p.ceil().self(); });
    c.method("round", [](PxPoint& p) { return p.round().self(); });
    c.method("inCoords", [](PxPoint& p, double x, double y, double w, double h) { return p.inCoords(x, y, w, h); });
    c.method("inRect", [](PxPoint& p, PxRectPtr r) { return p.inRect(*requireArgument(r, "rect")); });
    c.method("distanceTo", [](PxPoint& p, PxPointPtr o) { return p.distanceTo(requireArgument(o, "point")); });
    c.method("angleBetween", [](PxPoint& p, PxPointPtr o) { return p.angleBetween(requireArgument(o, "point")); });
    c.method("rotate", [](PxPoint& p, PxPointPtr pivot, double degrees) {
        return p.rotate(requireArgument(pivot, "pivot"), degrees).self();
    });
    c.method("equals", [](PxPoint& p, PxPointPtr o) { return p.equals(requireArgument(o, "point")); });
    c.method("toVector", [](PxPoint& p) { return p.toVector(); });
    c.method("toString", [](PxPoint& p) { return p.toString(); });
}

rt::Function PxCallbackPoint::xCallbackValue() const { return fromCallback(_setXCallback); }
rt::Function PxCallbackPoint::yCallbackValue() const { return fromCallback(_setYCallback); }
rt::Function PxCallbackPoint::xyCallbackValue() const { return fromCallback(_setXYCallback); }
// Replaces this one slot only. The constructor's fallback to the x callback is not repeated, so
// clearing one callback later leaves it empty.
void PxCallbackPoint::setXCallbackValue(rt::Function f) { _setXCallback = toCallback(f); }
void PxCallbackPoint::setYCallbackValue(rt::Function f) { _setYCallback = toCallback(f); }
void PxCallbackPoint::setXYCallbackValue(rt::Function f) { _setXYCallback = toCallback(f); }

RT_REGISTER_CLASS(PxCallbackPoint)

void PxCallbackPoint::describe(rt::ClassBuilder<PxCallbackPoint>& c) {
    c.name("engine.math.PxCallbackPoint").parent<PxPoint>();
    c.factory({"setXCallback", "setYCallback", "setXYCallback"},
              [](std::span<const rt::Dynamic> args) {
                  // A missing argument or one that is not a function counts as empty, which lets
                  // the constructor's fallback fill the y and pair slots from the x callback.
                  auto arg = [&](size_t i) {
                      return i < args.size() && args[i].isFunction() ? args[i].asFunction()
                                                                     : rt::Function();
                  };
                  return std::make_shared<PxCallbackPoint>(toCallback(arg(0)), toCallback(arg(1)),
                                                           toCallback(arg(2)));
              });
    c.property("_setXCallback", &PxCallbackPoint::xCallbackValue, &PxCallbackPoint::setXCallbackValue);
    c.property("_setYCallback", &PxCallbackPoint::yCallbackValue, &PxCallbackPoint::setYCallbackValue);
    c.property("_setXYCallback", &PxCallbackPoint::xyCallbackValue,
               &PxCallbackPoint::setXYCallbackValue);
}
