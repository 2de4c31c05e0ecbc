#pragma once
// Class-wide numeric helpers: rounding, bounding, wrapping, remapping, tolerant equality and a
// fast polynomial sine and cosine for per-frame code.

#include <cstdint>
#include <memory>
#include <optional>

#include "runtime/Object.h"
#include "runtime/Reflect.h"

namespace platform { struct Rectangle; }
class PxPoint;
class PxRect;
class PxSprite;
class PxTouch;

class PxMath : public rt::Object {
    RT_CLASS(PxMath)

public:
    static constexpr double MIN_VALUE_FLOAT = 5e-324;
    static constexpr double MAX_VALUE_FLOAT = 1.79e+308;
    static constexpr int32_t MIN_VALUE_INT = -2147483647;
    static constexpr int32_t MAX_VALUE_INT = 2147483647;
    static constexpr double SQUARE_ROOT_OF_TWO = 1.41421356237;
    static constexpr double EPSILON = 1e-7;

    PxMath() = delete;

    static double roundDecimal(double value, int32_t precision);
    static double bound(double value, std::optional<double> min = std::nullopt,
                        std::optional<double> max = std::nullopt);
    static double lerp(double a, double b, double ratio) { return (b - a) * ratio + a; }
    static bool inBounds(double value, std::optional<double> min = std::nullopt,
                         std::optional<double> max = std::nullopt);
    static bool isOdd(double n);
    static bool isEven(double n);
    static int32_t numericComparison(double num1, double num2);
    static bool pointInCoordinates(double pointX, double pointY, double rectX, double rectY,
                                   double rectWidth, double rectHeight);
    static bool pointInRectangle(double pointX, double pointY, const platform::Rectangle& rect);
    static bool pointInPxRect(double pointX, double pointY, const PxRect& rect);
    static int32_t maxAdd(int32_t value, int32_t amount, int32_t max, int32_t min = 0);
    // Throws "Mod by 0 Error." when max == min - 1 (an empty range).
    static int32_t wrap(int32_t value, int32_t min, int32_t max);
    static double remapToRange(double value, double start1, double stop1, double start2,
                               double stop2);
    static double dotProduct(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }
    static double vectorLength(double dx, double dy);
    static int32_t getDecimals(double n);
    static bool equal(double valueA, double valueB, double diff = EPSILON);
    static int32_t signOf(double n) { return n < 0 ? -1 : 1; }
    static bool sameSign(double a, double b) { return signOf(a) == signOf(b); }
    static double fastSin(double n);
    static double fastCos(double n);
    static double sinh(double n);
    static int32_t maxInt(int32_t a, int32_t b) { return a < b ? b : a; }
    static int32_t minInt(int32_t a, int32_t b) { return b < a ? b : a; }
    static int32_t absInt(int32_t n);

    // ---- objects and pointers ----
    // Sprites are measured from their origin point (x + origin.x, y + origin.y); the mouse is
    // PxG::mouse and pointers count at their screen position. Plain distances are truncated,
    // the Within tests compare squared lengths. Weak target points go back to their pool.
    // A null rect is true without reading the mouse.
    static bool mouseInPxRect(bool useWorldCoords, const std::shared_ptr<PxRect>& rect);
    static int32_t distanceBetween(const std::shared_ptr<PxSprite>& spriteA, const std::shared_ptr<PxSprite>& spriteB);
    static bool isDistanceWithin(const std::shared_ptr<PxSprite>& spriteA, const std::shared_ptr<PxSprite>& spriteB,
                                 double distance, bool includeEqual = false);
    static int32_t distanceToPoint(const std::shared_ptr<PxSprite>& sprite, const std::shared_ptr<PxPoint>& target);
    static bool isDistanceToPointWithin(const std::shared_ptr<PxSprite>& sprite, const std::shared_ptr<PxPoint>& target,
                                        double distance, bool includeEqual = false);
    static int32_t distanceToMouse(const std::shared_ptr<PxSprite>& sprite);
    static bool isDistanceToMouseWithin(const std::shared_ptr<PxSprite>& sprite, double distance,
                                        bool includeEqual = false);
    static int32_t distanceToTouch(const std::shared_ptr<PxSprite>& sprite, const std::shared_ptr<PxTouch>& touch);
    static bool isDistanceToTouchWithin(const std::shared_ptr<PxSprite>& sprite, const std::shared_ptr<PxTouch>& touch,
                                        double distance, bool includeEqual = false);
};
