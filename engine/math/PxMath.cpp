/*
 * Backs the engine's number helpers with stateless functions, then builds the sprite, mouse and
 * touch tests on top of them. The distance calls share one route: squaredFromOrigin measures from
 * a sprite's origin point to a pair of coordinates, and the result goes either to truncatedLength
 * for a whole-number distance or to within for a comparison. requireMouse, requireTouch and
 * consume check their source first and throw when it is null. describe publishes the functions by
 * name and fills in some defaults that a call by name leaves out.
 */
#include "engine/math/PxMath.h"
#include "engine/math/NullArgument.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/touch/PxTouch.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "platform/geom/Rectangle.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <cmath>
#include <string>
#include <utility>

// Shifts the wanted digits left of the point, rounds with floor(x + 0.5) and shifts back: 1.25 at
// precision 1 becomes 12.5, then 13, then 1.3. Halves go up, so -2.5 at precision 0 gives -2. A
// negative precision skips the loop and rounds to a whole number.
double PxMath::roundDecimal(double value, int32_t precision) {
    double m = 1;
    for (int32_t i = 0; i < precision; ++i) m *= 10;
    return std::floor(m * value + 0.5) / m;
}

// max is applied last and so wins when the limits cross: bound(5, 10, 3) is raised to 10 and then
// cut to 3. An absent limit leaves that side open.
double PxMath::bound(double value, std::optional<double> min, std::optional<double> max) {
    if (min && value < *min) value = *min;
    if (max && value > *max) value = *max;
    return value;
}

// Both limits count as inside. NaN fails against a limit that is present, whereas bound returns it
// unchanged.
bool PxMath::inBounds(double value, std::optional<double> min, std::optional<double> max) {
    return (!min || value >= *min) && (!max || value <= *max);
}

// Tests the lowest bit rather than a remainder, which keeps negative odd numbers odd: -3 & 1 is 1,
// while -3 % 2 is -1.
bool PxMath::isOdd(double n) { return (rt::toInt(n) & 1) != 0; }
bool PxMath::isEven(double n) { return (rt::toInt(n) & 1) == 0; }

// NaN on either side compares as 0, because neither test holds.
int32_t PxMath::numericComparison(double num1, double num2) {
    if (num2 > num1) return -1;
    if (num1 > num2) return 1;
    return 0;
}

bool PxMath::pointInCoordinates(double pointX, double pointY, double rectX, double rectY,
                                double rectWidth, double rectHeight) {
    // The four edges are inclusive, so two rectangles that touch both claim a point on their
    // shared edge. A negative width or height contains no point.
    return pointX >= rectX && pointX <= rectX + rectWidth && pointY >= rectY &&
           pointY <= rectY + rectHeight;
}

bool PxMath::pointInRectangle(double pointX, double pointY, const platform::Rectangle& rect) {
    return pointInCoordinates(pointX, pointY, rect.x, rect.y, rect.width, rect.height);
}

bool PxMath::pointInPxRect(double pointX, double pointY, const PxRect& rect) {
    return pointInCoordinates(pointX, pointY, rect.x, rect.y, rect.width, rect.height);
}

int32_t PxMath::maxAdd(int32_t value, int32_t amount, int32_t max, int32_t min) {
    int32_t s = rt::addInt(value, amount);
    if (s > max) return max;
    if (s <= min) return min;
    return s;
}

int32_t PxMath::wrap(int32_t value, int32_t min, int32_t max) {
    // Both ends belong to the cycle, hence the + 1: 0 to 4 holds 5 values.
    int32_t range = rt::addInt(rt::subInt(max, min), 1);
    if (value < min) {
        // Lifts a value below min by whole ranges, so that the offset passed to modInt is not
        // negative. For -7 in 0 to 4, steps is 7 / 5 + 1 = 2.4, cut to 2, so the value becomes -7
        // + 10 = 3.
        double steps = (static_cast<double>(rt::subInt(min, value)) / range) + 1;
        value = rt::addInt(value, rt::mulInt(range, rt::toInt(steps)));
    }
    return rt::addInt(min, rt::modInt(rt::subInt(value, min), range));
}

double PxMath::remapToRange(double value, double start1, double stop1, double start2,
                            double stop2) {
    // Extrapolates outside the source range instead of clamping: 15 from 0..10 to 100..200 gives
    // 10 * 15 + 100 = 250. start1 and stop1 must differ, since their difference is the divisor.
    return ((stop2 - start2) / (stop1 - start1)) * (value - start1) + start2;
}

double PxMath::vectorLength(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

int32_t PxMath::getDecimals(double n) {
    std::string text = rt::floatToText(n);
    size_t dot = text.find('.');
    if (dot == std::string::npos) return 0;
    size_t end = text.find('.', dot + 1);
    if (end == std::string::npos) end = text.size();
    // For the text "3.25" the dot is at 1 and the length is 4, giving 4 - 1 - 1 = 2 decimals.
    return static_cast<int32_t>(end - dot - 1);
}

bool PxMath::equal(double valueA, double valueB, double diff) {
    // A difference of exactly diff still counts as equal. Two infinities of the same sign subtract
    // to NaN and so compare as unequal.
    return std::abs(valueA - valueB) <= diff;
}

namespace {

// Folds n (in half-turns) into [-1, 1], then evaluates the sine polynomial.
double sinHalfTurns(double n) {
    // & ~1 clears the lowest bit so that only whole periods, an even number of half-turns, are
    // removed: 2.5 has ceiling 3, which becomes 2 and leaves 0.5, while 1.5 has ceiling 2 and
    // leaves -0.5. Removing an odd number would flip the sign of the sine.
    if (n > 1)
        n -= rt::toInt(std::ceil(n)) & ~1;
    else if (n < -1)
        n += rt::toInt(std::ceil(-n)) & ~1;
    // The polynomial meets the sine at the quarter and half turn: n = 0.5 gives 0.5 * 2.0 = 1 and
    // n = 1 gives 0. The form below mirrors it for negative n, so -0.5 gives -1.
    if (n > 0) return n * (((3.6 * n - 7.2) * n + 0.5) * n + 3.1);
    return n * (3.1 - ((3.6 * n + 7.2) * n + 0.5) * n);
}

}  // namespace

// 0.3183098862 is 1 / pi, which turns radians into the half-turns the helper expects.
double PxMath::fastSin(double n) { return sinHalfTurns(n * 0.3183098862); }

// Cosine is the sine a quarter turn ahead: an angle of 0 becomes 0.5 half-turns, where the
// polynomial gives 1.
double PxMath::fastCos(double n) { return sinHalfTurns((n + 1.570796327) * 0.3183098862); }

double PxMath::sinh(double n) { return (std::exp(n) - std::exp(-n)) * 0.5; }

int32_t PxMath::absInt(int32_t n) { return rt::absInt(n); }

// ---- objects and pointers ----

namespace {

// The distance callers run this before they touch the sprite, so a missing mouse is reported first
// when both are absent.
const PxMouse& requireMouse() {
    if (!PxG::mouse) throw rt::Error("The mouse does not exist yet.");
    return *PxG::mouse;
}

const PxTouch& requireTouch(const std::shared_ptr<PxTouch>& touch) {
    if (!touch) throw rt::Error("Null argument: touch");
    return *touch;
}

// The squared length from the sprite's origin point to (x, y).
double squaredFromOrigin(const std::shared_ptr<PxSprite>& sprite, double x, double y) {
    const PxSprite& s = (*requireArgument(sprite, "sprite"));
    // A sprite without an origin is measured from its plain x and y. At (10, 20) with origin (5,
    // 5), the target (18, 29) gives dx = -3 and dy = -4, so 25.
    const double ox = s.origin ? s.origin->x : 0, oy = s.origin ? s.origin->y : 0;
    const double dx = s.x + ox - x, dy = s.y + oy - y;
    return dx * dx + dy * dy;
}

int32_t truncatedLength(double squared) { return rt::toInt(std::sqrt(squared)); }

bool within(double squared, double distance, bool includeEqual) {
    // Squaring spares a square root but drops the sign, so a distance of -5 tests like 5. A
    // squared length of 25 against distance 5 passes only with includeEqual.
    const double limit = distance * distance;
    return includeEqual ? squared <= limit : squared < limit;
}

double originX(const std::shared_ptr<PxSprite>& s) { return (*requireArgument(s, "sprite")).x + (s->origin ? s->origin->x : 0); }
double originY(const std::shared_ptr<PxSprite>& s) { return (*requireArgument(s, "sprite")).y + (s->origin ? s->origin->y : 0); }

// Reads a target's coordinates, then releases it when weak.
std::pair<double, double> consume(const std::shared_ptr<PxPoint>& target) {
    if (!target) throw rt::Error("Null argument: target");
    // The copy has to come before putWeak: once back in the pool, the point can be handed out
    // again and overwritten.
    const std::pair<double, double> at{target->x, target->y};
    target->putWeak();
    return at;
}

}  // namespace

bool PxMath::mouseInPxRect(bool useWorldCoords, const std::shared_ptr<PxRect>& rect) {
    // This test has to stay ahead of requireMouse, which throws when no mouse exists.
    if (!rect) return true;
    const PxMouse& mouse = requireMouse();
    return useWorldCoords ? pointInPxRect(mouse.x, mouse.y, *rect) : pointInPxRect(mouse.screenX, mouse.screenY, *rect);
}

int32_t PxMath::distanceBetween(const std::shared_ptr<PxSprite>& spriteA, const std::shared_ptr<PxSprite>& spriteB) {
    // spriteB is reduced to its origin point here and spriteA inside squaredFromOrigin, so both
    // ends include their origins.
    return truncatedLength(squaredFromOrigin(spriteA, originX(spriteB), originY(spriteB)));
}

bool PxMath::isDistanceWithin(const std::shared_ptr<PxSprite>& spriteA, const std::shared_ptr<PxSprite>& spriteB,
                              double distance, bool includeEqual) {
    return within(squaredFromOrigin(spriteA, originX(spriteB), originY(spriteB)), distance, includeEqual);
}

int32_t PxMath::distanceToPoint(const std::shared_ptr<PxSprite>& sprite, const std::shared_ptr<PxPoint>& target) {
    (*requireArgument(sprite, "sprite"));
    // The sprite is checked before consume can release the target. From here on only the copied tx
    // and ty are used, since a weak target may already be in the pool.
    const auto [tx, ty] = consume(target);
    return truncatedLength(squaredFromOrigin(sprite, tx, ty));
}

bool PxMath::isDistanceToPointWithin(const std::shared_ptr<PxSprite>& sprite, const std::shared_ptr<PxPoint>& target,
                                     double distance, bool includeEqual) {
    (*requireArgument(sprite, "sprite"));
    const auto [tx, ty] = consume(target);
    return within(squaredFromOrigin(sprite, tx, ty), distance, includeEqual);
}

int32_t PxMath::distanceToMouse(const std::shared_ptr<PxSprite>& sprite) {
    const PxMouse& mouse = requireMouse();
    return truncatedLength(squaredFromOrigin(sprite, mouse.screenX, mouse.screenY));
}

bool PxMath::isDistanceToMouseWithin(const std::shared_ptr<PxSprite>& sprite, double distance, bool includeEqual) {
    const PxMouse& mouse = requireMouse();
    return within(squaredFromOrigin(sprite, mouse.screenX, mouse.screenY), distance, includeEqual);
}

int32_t PxMath::distanceToTouch(const std::shared_ptr<PxSprite>& sprite, const std::shared_ptr<PxTouch>& touch) {
    const PxTouch& t = requireTouch(touch);
    return truncatedLength(squaredFromOrigin(sprite, t.screenX, t.screenY));
}

bool PxMath::isDistanceToTouchWithin(const std::shared_ptr<PxSprite>& sprite, const std::shared_ptr<PxTouch>& touch,
                                     double distance, bool includeEqual) {
    const PxTouch& t = requireTouch(touch);
    return within(squaredFromOrigin(sprite, t.screenX, t.screenY), distance, includeEqual);
}

RT_REGISTER_CLASS(PxMath)

void PxMath::describe(rt::ClassBuilder<PxMath>& c) {
    using Opt = std::optional<double>;
    c.name("engine.math.PxMath").parent<rt::Object>();
    // The smallest positive double, not the most negative one.
    c.constant("MIN_VALUE_FLOAT", MIN_VALUE_FLOAT);
    c.constant("MAX_VALUE_FLOAT", MAX_VALUE_FLOAT);
    // One above the lowest int32_t, so its negation still fits and equals MAX_VALUE_INT.
    c.constant("MIN_VALUE_INT", MIN_VALUE_INT);
    c.constant("MAX_VALUE_INT", MAX_VALUE_INT);
    c.constant("SQUARE_ROOT_OF_TWO", SQUARE_ROOT_OF_TWO);
    c.constant("EPSILON", EPSILON);
    c.staticFunction("roundDecimal", &PxMath::roundDecimal);
    c.staticFunction("bound", [](double v, Opt min, Opt max) { return bound(v, min, max); });
    c.staticFunction("lerp", &PxMath::lerp);
    c.staticFunction("inBounds", [](double v, Opt min, Opt max) { return inBounds(v, min, max); });
    c.staticFunction("isOdd", &PxMath::isOdd);
    c.staticFunction("isEven", &PxMath::isEven);
    c.staticFunction("numericComparison", &PxMath::numericComparison);
    c.staticFunction("pointInCoordinates", &PxMath::pointInCoordinates);
    // The C++ function takes a reference, so the pointer has to be checked before it is
    // dereferenced.
    c.staticFunction("pointInPxRect", [](double x, double y, std::shared_ptr<PxRect> r) {
        if (!r) throw rt::Error("Null argument: rect");
        return pointInPxRect(x, y, *r);
    });
    c.staticFunction("maxAdd", &PxMath::maxAdd);
    c.staticFunction("wrap", &PxMath::wrap);
    c.staticFunction("remapToRange", &PxMath::remapToRange);
    c.staticFunction("dotProduct", &PxMath::dotProduct);
    c.staticFunction("vectorLength", &PxMath::vectorLength);
    c.staticFunction("getDecimals", &PxMath::getDecimals);
    // A function pointer carries no default arguments, so this lambda supplies EPSILON for a
    // missing diff. The Within lambdas below do the same with false for includeEqual.
    c.staticFunction("equal", [](double a, double b, Opt diff) { return equal(a, b, diff.value_or(EPSILON)); });
    c.staticFunction("signOf", &PxMath::signOf);
    c.staticFunction("sameSign", &PxMath::sameSign);
    c.staticFunction("fastSin", &PxMath::fastSin);
    c.staticFunction("fastCos", &PxMath::fastCos);
    c.staticFunction("sinh", &PxMath::sinh);
    c.staticFunction("maxInt", &PxMath::maxInt);
    c.staticFunction("minInt", &PxMath::minInt);
    c.staticFunction("absInt", &PxMath::absInt);
    using B = std::optional<bool>;
    c.staticFunction("mouseInPxRect", &PxMath::mouseInPxRect);
    c.staticFunction("distanceBetween", &PxMath::distanceBetween);
    c.staticFunction("isDistanceWithin", [](std::shared_ptr<PxSprite> a, std::shared_ptr<PxSprite> b, double d, B eq) {
        return isDistanceWithin(a, b, d, eq.value_or(false));
    });
    c.staticFunction("distanceToPoint", &PxMath::distanceToPoint);
    c.staticFunction("isDistanceToPointWithin", [](std::shared_ptr<PxSprite> s, std::shared_ptr<PxPoint> p, double d, B eq) {
        return isDistanceToPointWithin(s, p, d, eq.value_or(false));
    });
    c.staticFunction("distanceToMouse", &PxMath::distanceToMouse);
    c.staticFunction("isDistanceToMouseWithin", [](std::shared_ptr<PxSprite> s, double d, B eq) {
        return isDistanceToMouseWithin(s, d, eq.value_or(false));
    });
    c.staticFunction("distanceToTouch", &PxMath::distanceToTouch);
    c.staticFunction("isDistanceToTouchWithin", [](std::shared_ptr<PxSprite> s, std::shared_ptr<PxTouch> t, double d, B eq) {
        return isDistanceToTouchWithin(s, t, d, eq.value_or(false));
    });
}
