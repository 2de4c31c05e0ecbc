#pragma once
// The engine's axis-aligned rectangle, pooled like points: get()/weak() and put(). Width and
// height may be zero or negative; nothing normalises them.

#include "engine/math/PxPoint.h"
#include "engine/math/PxWhole.h"
#include "platform/geom/Rectangle.h"

#include <cmath>

class PxRect : public rt::Object, public IPxPooled {
    RT_CLASS(PxRect)

public:
    static PxPool<PxRect>& get_pool();
    static const std::shared_ptr<PxPool<PxRect>>& poolHandle();
    static PxRectPtr get(double x = 0, double y = 0, double width = 0, double height = 0);
    static PxRectPtr weak(double x = 0, double y = 0, double width = 0, double height = 0);

    explicit PxRect(double x = 0, double y = 0, double width = 0, double height = 0)
        : x(x), y(y), width(width), height(height) {}
    PxRect(const PxRect&) = delete;
    PxRect& operator=(const PxRect&) = delete;

    double get_left() const { return x; }
    double get_right() const { return x + width; }
    double get_top() const { return y; }
    double get_bottom() const { return y + height; }
    bool get_isEmpty() const { return width == 0 || height == 0; }
    double set_left(double value);
    double set_right(double value);
    double set_top(double value);
    double set_bottom(double value);

    PxRect& set(double x = 0, double y = 0, double width = 0, double height = 0);
    PxRect& setSize(double width = 0, double height = 0);
    PxRect& setPosition(double x = 0, double y = 0);
    PxRect& offset(double dx = 0, double dy = 0);
    PxRect& copyFrom(const PxRectPtr& rect);
    // Releases the destination when it is weak.
    PxRectPtr copyTo(const PxRectPtr& rect) const;
    PxRect& copyFromFlash(const platform::Rectangle& r);
    platform::Rectangle& copyToFlash(platform::Rectangle& r) const;
    platform::Rectangle copyToFlash() const;

    PxRect& union_(const PxRectPtr& rect);
    PxRect& unionWithPoint(const PxPointPtr& point);
    PxRect& fromTwoPoints(const PxPointPtr& point1, const PxPointPtr& point2);
    // An empty intersection leaves result untouched.
    PxRectPtr intersection(const PxRectPtr& rect, PxRectPtr result = nullptr) const;
    bool overlaps(const PxRectPtr& rect) const;
    bool containsPoint(const PxPointPtr& point) const;
    // Bounds of this rectangle turned clockwise by degrees about origin (an offset from the
    // top-left corner). newRect may be this rectangle itself.
    // The bounds of this rectangle turned by degrees about (x + ox, y + oy), into out (may be this).
    PxRect& rotatedBoundsInto(double degrees, double ox, double oy, PxRect& out) const;
    // The angle within one revolution, [0, 360) (a tiny negative one rounds up to 360), as the
    // bounds pick their corner by it; NaN stays NaN.
    static double turnWithinRevolution(double degrees) {
        // Within one revolution already (the usual case) the reduction would change nothing.
        if (degrees >= 0 && degrees < 360) return degrees;
        double turn;
        if (std::abs(degrees) < 4.0e15) {
            // The same value fmod gives, without the library call: below 2^52 the floored
            // quotient is at most one off and every difference here is exact.
            const double m = std::abs(degrees);
            double r = m - PxWhole::floor(m / 360) * 360;
            if (r < 0) r += 360;
            else if (r >= 360) r -= 360;
            turn = degrees < 0 ? -r : r;
        } else {
            turn = std::fmod(degrees, 360.0);
        }
        return turn < 0 ? turn + 360 : turn;
    }
    // The same with the angle's sine and cosine given, for callers that keep them per angle.
    PxRect& rotatedBoundsInto(double degrees, double sin, double cos, double ox, double oy, PxRect& out) const;
    // The bounds of r turned by turn (within one revolution, as turnWithinRevolution gives)
    // about (r.x + ox, r.y + oy), from the turn's sine and cosine.
    static platform::Rectangle rotatedBounds(const platform::Rectangle& r, double turn, double sin, double cos,
                                             double ox, double oy) {
        if (turn == 0) return r;
        const double left = -ox, top = -oy, right = r.width - ox, bottom = r.height - oy;
        double nx, ny;
        if (turn < 90) {
            nx = r.x + ox + cos * left - sin * bottom;
            ny = r.y + oy + sin * left + cos * top;
        } else if (turn < 180) {
            nx = r.x + ox + cos * right - sin * bottom;
            ny = r.y + oy + sin * left + cos * bottom;
        } else if (turn < 270) {
            nx = r.x + ox + cos * right - sin * top;
            ny = r.y + oy + sin * right + cos * bottom;
        } else {
            nx = r.x + ox + cos * left - sin * top;
            ny = r.y + oy + sin * right + cos * top;
        }
        return {nx, ny, std::abs(r.height * sin) + std::abs(r.width * cos),
                std::abs(r.height * cos) + std::abs(r.width * sin)};
    }
    PxRectPtr getRotatedBounds(double degrees, PxPointPtr origin = nullptr,
                               PxRectPtr newRect = nullptr) const;
    bool equals(const PxRectPtr& rect) const;

    PxRect& floor();
    PxRect& ceil();
    PxRect& round();

    void put() override;
    void putWeak();
    void destroy() override {}
    std::string toString() const override;

    PxRectPtr self();
    PxRectPtr self() const;

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool _weak = false;
};
