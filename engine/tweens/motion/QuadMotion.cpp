/*
 * Moves an object along a quadratic Bézier curve and measures its length when a speed is given
 * instead of a duration. setMotion resets the cached length, stores the points and starts the
 * tween; update evaluates the curve at the tween's progress.
 */
#include "engine/tweens/motion/QuadMotion.h"

#include <cmath>

namespace {

// Closed form of the arc length; it divides by the curvature term, so a straight or degenerate
// curve falls back to summing short chords.
double quadLength(double x0, double y0, double x1, double y1, double x2, double y2) {
    const double ax = x0 - 2 * x1 + x2, ay = y0 - 2 * y1 + y2;
    const double bx = 2 * x1 - 2 * x0, by = 2 * y1 - 2 * y0;
    // With P'(t) = b + 2at, the squared speed is A t^2 + B t + C, and the length is the integral
    // of its root from 0 to 1.
    const double A = 4 * (ax * ax + ay * ay);
    const double B = 4 * (ax * bx + ay * by);
    const double C = bx * bx + by * by;
    if (A > 1e-12) {
        const double S = 2 * std::sqrt(A + B + C);
        const double r = std::sqrt(A);
        const double R = 2 * A * r;
        const double c = 2 * std::sqrt(C);
        const double q = B / r;
        // For (0, 0), (1, 1), (2, 0): A = 16, B = -16, C = 8, and the length is about 2.296.
        const double length = (R * S + r * B * (S - c) + (4 * C * A - B * B) * std::log((2 * r + q + S) / (q + c))) / (4 * R);
        // A curve that doubles back on its own line can make q + c zero, and the logarithm then
        // spoils the result; such a curve goes on to the chords.
        if (std::isfinite(length)) return length;
    }
    double length = 0, px = x0, py = y0;
    constexpr int kSteps = 256;
    for (int i = 1; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps, u = 1 - t;
        const double qx = x0 * u * u + 2 * x1 * u * t + x2 * t * t;
        const double qy = y0 * u * u + 2 * y1 * u * t + y2 * t * t;
        length += std::hypot(qx - px, qy - py);
        px = qx;
        py = qy;
    }
    return length;
}

}  // namespace

QuadMotion::QuadMotion(rt::Record options, const PxTweenManagerPtr& manager) : Motion(std::move(options), manager) {}

QuadMotion* QuadMotion::setMotion(double fromX, double fromY, double controlX, double controlY, double toX, double toY,
                                  double durationOrSpeed, bool useDuration) {
    // Must precede get_distance(), which would otherwise return the length of the former curve.
    _distance = -1;
    x = _fromX = fromX;
    y = _fromY = fromY;
    _controlX = controlX;
    _controlY = controlY;
    _toX = toX;
    _toY = toY;
    duration = useDuration ? durationOrSpeed : durationFromSpeed(get_distance(), durationOrSpeed);
    start();
    return this;
}

void QuadMotion::update(double elapsed) {
    Motion::update(elapsed);
    const double t = scale, u = 1 - t;
    // The weights u*u, 2ut and t*t add up to 1. At t = 0.5 they are 0.25, 0.5, 0.25, so from 0
    // through 10 back to 0 gives 5.
    x = _fromX * u * u + 2 * _controlX * u * t + _toX * t * t;
    y = _fromY * u * u + 2 * _controlY * u * t + _toY * t * t;
    if (finished) postUpdate();
}

double QuadMotion::get_distance() const {
    if (_distance >= 0) return _distance;
    // During setMotion x and y equal the start, so the speed form stores the whole curve. A first
    // call during a run measures from the x and y of that moment, and the result stays until the
    // next setMotion.
    return _distance = quadLength(x, y, _controlX, _controlY, _toX, _toY);
}

RT_REGISTER_CLASS(QuadMotion)

void QuadMotion::describe(rt::ClassBuilder<QuadMotion>& c) {
    c.name("engine.tweens.motion.QuadMotion").parent<Motion>();
    c.property("distance", &QuadMotion::get_distance);
    c.method("setMotion", [](QuadMotion& m, double fx, double fy, double cx, double cy, double tx, double ty, double d,
                             std::optional<bool> use) {
        m.setMotion(fx, fy, cx, cy, tx, ty, d, use.value_or(true));
        return std::static_pointer_cast<QuadMotion>(m.shared_from_this());
    });
}
