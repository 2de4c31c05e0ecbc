/*
 * Implements the pooled rectangle: edge setters, unions, intersections, hit tests, rotated bounds
 * and whole-number rounding. A rectangle comes from get or weak and returns through put.
 * Operations that take a rectangle or point read what they need from it and only then call
 * putWeak, because an object back in the pool can be handed out again and overwritten. Position
 * and size are the only stored geometry, so the right and bottom edges are derived, and code that
 * moves an edge must adjust the size too. The last part registers the class for access by name.
 */
#include "engine/math/PxRect.h"
#include "engine/math/NullArgument.h"

#include "engine/math/PxMath.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/PxStringUtil.h"
#include "platform/geom/Rectangle.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <numbers>
#include <algorithm>
#include <cmath>

namespace {

// The runtime's min and max: NaN in either operand gives NaN.
double minOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : std::min(a, b); }
// std::max alone would return NaN or the other number depending on the order of the operands, so
// NaN is tested first.
double maxOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : std::max(a, b); }
}  // namespace

PxPool<PxRect>& PxRect::get_pool() { return *poolHandle(); }

// Built on first use, so it is ready even when other static initialisation asks for a rectangle.
// It is a shared pointer so that the by-name properties can hand the pool out.
const std::shared_ptr<PxPool<PxRect>>& PxRect::poolHandle() {
    static const auto pool = std::make_shared<PxPool<PxRect>>();
    return pool;
}

PxRectPtr PxRect::get(double x, double y, double width, double height) {
    PxRectPtr r = get_pool().get();
    // A recycled rectangle still holds its last values, so the four fields are overwritten. The
    // weak flag needs no reset because put has cleared it.
    r->set(x, y, width, height);
    r->_inPool = false;
    return r;
}

PxRectPtr PxRect::weak(double x, double y, double width, double height) {
    PxRectPtr r = get(x, y, width, height);
    r->_weak = true;
    return r;
}

// Null when no shared pointer owns this rectangle, as for one on the stack.
PxRectPtr PxRect::self() { return std::static_pointer_cast<PxRect>(weak_from_this().lock()); }
PxRectPtr PxRect::self() const {
    return std::const_pointer_cast<PxRect>(
        std::static_pointer_cast<const PxRect>(weak_from_this().lock()));
}

// Moves the left edge and keeps the right one in place. With x = 10 and width = 20, set_left(15)
// gives width 15 and x 15, so the right edge stays at 30. The width must change first, as it needs
// the old x.
double PxRect::set_left(double value) {
    width -= value - x;
    x = value;
    return value;
}

// Moves only the right edge. A value left of x gives a negative width, which is kept.
double PxRect::set_right(double value) {
    width = value - x;
    return value;
}

// Keeps the bottom edge in place, so the height changes while y still has its old value. With y =
// 10 and height = 20, set_top(4) gives height 26 and the bottom stays at 30.
double PxRect::set_top(double value) {
    height -= value - y;
    y = value;
    return value;
}

double PxRect::set_bottom(double value) {
    height = value - y;
    return value;
}

PxRect& PxRect::set(double px, double py, double w, double h) {
    x = px;
    y = py;
    width = w;
    height = h;
    return *this;
}

PxRect& PxRect::setSize(double w, double h) {
    width = w;
    height = h;
    return *this;
}

PxRect& PxRect::setPosition(double px, double py) {
    x = px;
    y = py;
    return *this;
}

PxRect& PxRect::offset(double dx, double dy) {
    x = dx + x;
    y = dy + y;
    return *this;
}

PxRect& PxRect::copyFrom(const PxRectPtr& rect) {
    set(rect->x, rect->y, rect->width, rect->height);
    rect->putWeak();
    return *this;
}

PxRectPtr PxRect::copyTo(const PxRectPtr& rect) const {
    rect->set(x, y, width, height);
    rect->putWeak();
    return rect;
}

PxRect& PxRect::copyFromFlash(const platform::Rectangle& r) {
    return set(r.x, r.y, r.width, r.height);
}

platform::Rectangle& PxRect::copyToFlash(platform::Rectangle& r) const {
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    return r;
}

platform::Rectangle PxRect::copyToFlash() const { return platform::Rectangle(x, y, width, height); }

// Grows this rectangle to the box around both: (0, 0, 10, 10) with (20, 5, 10, 10) becomes (0, 0,
// 30, 15). An empty rectangle still counts by its position, so starting from (0, 0, 0, 0) keeps
// the origin inside the result. A NaN coordinate in either one carries into the result.
PxRect& PxRect::union_(const PxRectPtr& rect) {
    double minX = minOf(x, rect->x);
    double minY = minOf(y, rect->y);
    double maxX = maxOf(x + width, rect->x + rect->width);
    double maxY = maxOf(y + height, rect->y + rect->height);
    rect->putWeak();
    return set(minX, minY, maxX - minX, maxY - minY);
}

// Treats the point as a rectangle without size: (0, 0, 10, 10) with the point (15, -5) becomes (0,
// -5, 15, 15).
PxRect& PxRect::unionWithPoint(const PxPointPtr& point) {
    double minX = minOf(x, point->x);
    double minY = minOf(y, point->y);
    double maxX = maxOf(x + width, point->x);
    double maxY = maxOf(y + height, point->y);
    point->putWeak();
    return set(minX, minY, maxX - minX, maxY - minY);
}

// The points can be any two opposite corners, in either order: (8, 2) and (3, 6) give (3, 2, 5,
// 4).
PxRect& PxRect::fromTwoPoints(const PxPointPtr& point1, const PxPointPtr& point2) {
    double minX = minOf(point1->x, point2->x);
    double minY = minOf(point1->y, point2->y);
    double maxX = maxOf(point1->x, point2->x);
    double maxY = maxOf(point1->y, point2->y);
    point1->putWeak();
    // Passing the same weak point twice is fine: the first release clears its weak flag, so this
    // one does nothing.
    point2->putWeak();
    return set(minX, minY, maxX - minX, maxY - minY);
}

PxRectPtr PxRect::intersection(const PxRectPtr& rect, PxRectPtr result) const {
    // A rectangle taken here is zero-sized, so the caller sees an empty one when nothing overlaps,
    // and it is the caller's to put back.
    if (!result) result = get();
    double x0 = rect->x > x ? rect->x : x;
    double x1 = rect->x + rect->width < x + width ? rect->x + rect->width : x + width;
    // Edges that merely touch count as empty. Each return path has to release rect, or a weak
    // argument would not get back to the pool.
    if (x0 >= x1) {
        rect->putWeak();
        return result;
    }
    double y0 = rect->y > y ? rect->y : y;
    double y1 = rect->y + rect->height < y + height ? rect->y + rect->height : y + height;
    if (y0 >= y1) {
        rect->putWeak();
        return result;
    }
    rect->putWeak();
    // For (0, 0, 10, 10) and (5, 5, 10, 10) this stores (5, 5, 5, 5). The edges are already in
    // locals, so result may be this rectangle.
    result->set(x0, y0, x1 - x0, y1 - y0);
    return result;
}

// The comparisons are strict, so (0, 0, 10, 10) and (10, 0, 5, 5) do not overlap. A zero-sized
// rectangle strictly inside another does, although intersection treats that pair as empty.
bool PxRect::overlaps(const PxRectPtr& rect) const {
    bool result = rect->x + rect->width > x && x + width > rect->x &&
                  rect->y + rect->height > y && y + height > rect->y;
    rect->putWeak();
    return result;
}

bool PxRect::containsPoint(const PxPointPtr& point) const {
    bool result = PxMath::pointInPxRect(point->x, point->y, *this);
    point->putWeak();
    return result;
}

PxRectPtr PxRect::getRotatedBounds(double degrees, PxPointPtr origin, PxRectPtr newRect) const {
    if (!origin) origin = PxPoint::weak(0, 0);
    if (!newRect) newRect = get();
    rotatedBoundsInto(degrees, origin->x, origin->y, *newRect);
    origin->putWeak();
    return newRect;
}

PxRect& PxRect::rotatedBoundsInto(double degrees, double ox, double oy, PxRect& out) const {
    // Reduced before the sine and cosine are taken, so that they belong to the same angle that
    // later selects the corner.
    degrees = turnWithinRevolution(degrees);
    const double radians = (std::numbers::pi / 180) * degrees;
    return rotatedBoundsInto(degrees, std::sin(radians), std::cos(radians), ox, oy, out);
}

PxRect& PxRect::rotatedBoundsInto(double degrees, double sin, double cos, double ox, double oy, PxRect& out) const {
    // The bounds are finished in a separate value before out is written, which lets out be this
    // rectangle. Turning (0, 0, 10, 4) by 90 degrees about its corner gives about (-4, 0, 4, 10).
    // Reducing the angle again leaves a reduced one alone, except that a 360 from rounding becomes
    // 0 and returns the rectangle unchanged.
    const platform::Rectangle b =
        rotatedBounds(platform::Rectangle(x, y, width, height), turnWithinRevolution(degrees), sin, cos, ox, oy);
    out.set(b.x, b.y, b.width, b.height);
    return out;
}

// Compares the stored fields, not the area covered: (10, 0, -10, 5) and (0, 0, 10, 5) span the
// same area but differ.
bool PxRect::equals(const PxRectPtr& rect) const {
    bool result = PxMath::equal(x, rect->x) && PxMath::equal(y, rect->y) &&
                  PxMath::equal(width, rect->width) && PxMath::equal(height, rect->height);
    rect->putWeak();
    return result;
}

// Position and size are rounded separately, so the right edge may not be the floor of the old one:
// x = 1.6 and width = 1.6 become 1 and 1, with the edge at 2 although it was at 3.2.
PxRect& PxRect::floor() {
    return set(rt::toInt(std::floor(x)), rt::toInt(std::floor(y)), rt::toInt(std::floor(width)),
               rt::toInt(std::floor(height)));
}

// The left and top edges move up to whole numbers too, so the result need not contain the old
// rectangle: x = 0.5 becomes 1.
PxRect& PxRect::ceil() {
    return set(rt::toInt(std::ceil(x)), rt::toInt(std::ceil(y)), rt::toInt(std::ceil(width)),
               rt::toInt(std::ceil(height)));
}

// Halves go towards positive infinity, so 2.5 becomes 3 and -2.5 becomes -2, where std::round
// would give -3.
PxRect& PxRect::round() {
    return set(rt::toInt(std::floor(x + 0.5)), rt::toInt(std::floor(y + 0.5)),
               rt::toInt(std::floor(width + 0.5)), rt::toInt(std::floor(height + 0.5)));
}

void PxRect::put() {
    // A second put returns here, so one rectangle cannot enter the pool twice and be handed to two
    // owners.
    if (_inPool) return;
    PxRectPtr me = self();
    // A rectangle that no shared pointer owns cannot be pooled and is left alone.
    if (!me) return;
    _inPool = true;
    // Cleared so that the next get does not hand out a rectangle that releases itself on first
    // use.
    _weak = false;
    get_pool().putUnsafe(me);
}

void PxRect::putWeak() {
    if (_weak && !_inPool) put();
}

std::string PxRect::toString() const {
    return PxStringUtil::getDebugString({LabelValuePair::weak("x", x), LabelValuePair::weak("y", y),
                                         LabelValuePair::weak("w", width),
                                         LabelValuePair::weak("h", height)});
}

// ---- by name ----

RT_REGISTER_CLASS(PxRect)

void PxRect::describe(rt::ClassBuilder<PxRect>& c) {
    c.name("engine.math.PxRect").parent<rt::Object>();
    c.constructor<double, double, double, double>({"x", "y", "width", "height"},
                                                  {0.0, 0.0, 0.0, 0.0});
    c.field("x", &PxRect::x);
    c.field("y", &PxRect::y);
    c.field("width", &PxRect::width);
    c.field("height", &PxRect::height);
    c.field("_weak", &PxRect::_weak);
    // The flag is inherited, so its member pointer has the base class's type and is cast to one of
    // PxRect.
    c.field<bool>("_inPool", static_cast<bool PxRect::*>(&PxRect::_inPool));
    c.property("left", &PxRect::get_left, &PxRect::set_left);
    c.property("right", &PxRect::get_right, &PxRect::set_right);
    c.property("top", &PxRect::get_top, &PxRect::set_top);
    c.property("bottom", &PxRect::get_bottom, &PxRect::set_bottom);
    c.property("isEmpty", &PxRect::get_isEmpty);

    c.staticProperty("pool", [] { return std::static_pointer_cast<PxPoolBase>(poolHandle()); });
    c.staticProperty("_pool", [] { return std::static_pointer_cast<PxPoolBase>(poolHandle()); });
    c.staticFunction("get_pool", [] { return std::static_pointer_cast<PxPoolBase>(poolHandle()); });
    c.staticFunction("get", [](double x, double y, double w, double h) { return PxRect::get(x, y, w, h); });
    c.staticFunction("weak", [](double x, double y, double w, double h) { return PxRect::weak(x, y, w, h); });

    c.method("get_left", [](PxRect& r) { return r.get_left(); });
    c.method("get_right", [](PxRect& r) { return r.get_right(); });
    c.method("get_top", [](PxRect& r) { return r.get_top(); });
    c.method("get_bottom", [](PxRect& r) { return r.get_bottom(); });
    c.method("get_isEmpty", [](PxRect& r) { return r.get_isEmpty(); });
    c.method("set_left", [](PxRect& r, double v) { return r.set_left(v); });
    c.method("set_right", [](PxRect& r, double v) { return r.set_right(v); });
    c.method("set_top", [](PxRect& r, double v) { return r.set_top(v); });
    c.method("set_bottom", [](PxRect& r, double v) { return r.set_bottom(v); });
    // The C++ method returns a reference; self turns it into the shared pointer, so a chained call
    // by name works on the same object.
    c.method("set", [](PxRect& r, double x, double y, double w, double h) { return r.set(x, y, w, h).self(); });
    c.method("setSize", [](PxRect& r, double w, double h) { return r.setSize(w, h).self(); });
    c.method("setPosition", [](PxRect& r, double x, double y) { return r.setPosition(x, y).self(); });
    c.method("offset", [](PxRect& r, double dx, double dy) { return r.offset(dx, dy).self(); });
    // The C++ methods dereference their argument without a test, so by-name calls pass it through
    // requireArgument first.
    c.method("copyFrom", [](PxRect& r, PxRectPtr o) { return r.copyFrom(requireArgument(o, "rect")).self(); });
    c.method("copyTo", [](PxRect& r, PxRectPtr o) { return r.copyTo(requireArgument(o, "rect")); });
    c.method("union", [](PxRect& r, PxRectPtr o) { return r.union_(requireArgument(o, "rect")).self(); });
    c.method("unionWithPoint", [](PxRect& r, PxPointPtr p) { return r.unionWithPoint(requireArgument(p, "point")).self(); });
    c.method("fromTwoPoints", [](PxRect& r, PxPointPtr a, PxPointPtr b) {
        return r.fromTwoPoints(requireArgument(a, "point1"), requireArgument(b, "point2")).self();
    });
    c.method("intersection", [](PxRect& r, PxRectPtr o, PxRectPtr result) {
        // result is passed on unchecked because null is a valid choice there: it asks for a
        // rectangle from the pool.
        return r.intersection(requireArgument(o, "rect"), result);
    });
    c.method("overlaps", [](PxRect& r, PxRectPtr o) { return r.overlaps(requireArgument(o, "rect")); });
    c.method("containsPoint", [](PxRect& r, PxPointPtr p) { return r.containsPoint(requireArgument(p, "point")); });
    c.method("getRotatedBounds", [](PxRect& r, double degrees, PxPointPtr origin, PxRectPtr out) {
        // Both pointers may be null, as getRotatedBounds supplies its own origin and target.
        return r.getRotatedBounds(degrees, origin, out);
    });
    c.method("equals", [](PxRect& r, PxRectPtr o) { return r.equals(requireArgument(o, "rect")); });
    c.method("floor", [](PxRect& r) { return r.floor().self(); });
    c.method("ceil", [](PxRect& r) { return r.ceil().self(); });
    c.method("round", [](PxRect& r) { return r.round().self(); });
    c.method("put", [](PxRect& r) { r.put(); });
    c.method("putWeak", [](PxRect& r) { r.putWeak(); });
    c.method("destroy", [](PxRect& r) { r.destroy(); });
    c.method("toString", [](PxRect& r) { return r.toString(); });
}
