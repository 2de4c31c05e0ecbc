/*
 * Moves an object along joined quadratic curves stored in one flat list, where curve k uses points
 * 2k, 2k + 1 and 2k + 2 and shares its end with the next curve. addPoint only marks the
 * measurements as stale; setMotion has updatePath redo them before the duration and the start
 * index are taken from them. Each update finds the curve that holds the current progress, turns
 * that progress into a local one and evaluates the curve. destroy gives the points back to the
 * pool.
 */
#include "engine/tweens/motion/QuadPath.h"

#include "engine/PxObject.h"
#include "engine/tweens/PxTweenManager.h"
#include "engine/tweens/motion/PathPoints.h"
#include "runtime/Error.h"

#include <algorithm>
#include <cmath>

namespace {

// |P'(t)| of the curve is sqrt(A t^2 + B t + C); Simpson's rule over it, for the curves the
// closed form cannot take (a cusp, or floating-point trouble near a straight line).
double integrateSpeed(double A, double B, double C) {
    constexpr int kIntervals = 1024;
    // Rounding can push the sum slightly below 0 where the speed vanishes; without the bound the
    // root would be NaN and spoil the whole sum.
    const auto speed = [&](double t) { return std::sqrt(std::max(A * t * t + B * t + C, 0.0)); };
    double sum = speed(0) + speed(1);
    // Simpson's weights run 1, 4, 2, 4, ..., 4, 1, which needs an even number of intervals.
    for (int i = 1; i < kIntervals; ++i) sum += speed(static_cast<double>(i) / kIntervals) * (i % 2 ? 4 : 2);
    return sum / (3.0 * kIntervals);
}

} // namespace

QuadPath::QuadPath(rt::Record options, const PxTweenManagerPtr& manager) : Motion(std::move(options), manager) {}

std::shared_ptr<QuadPath> QuadPath::build(const PxTweenManagerPtr& manager, const std::shared_ptr<PxObject>& object,
                                          const std::vector<PxPointPtr>& points, double durationOrSpeed,
                                          bool useDuration, rt::Record options) {
    return PathPoints::build<QuadPath>(manager, object, points, durationOrSpeed, useDuration, std::move(options));
}

QuadPath* QuadPath::addPoint(double px, double py) {
    _updateCurve = true;
    _points.push_back(PxPoint::get(px, py));
    return this;
}

PxPointPtr QuadPath::getPoint(int32_t index) const { return PathPoints::at(_points, index); }

QuadPath* QuadPath::setMotion(double durationOrSpeed, bool useDuration) {
    // Refreshes _distance for the speed form and _numSegs for start(), so it has to run before
    // both.
    updatePath();
    duration = useDuration ? durationOrSpeed : durationFromSpeed(_distance, durationOrSpeed);
    start();
    return this;
}

QuadPath* QuadPath::start() {
    // _numSegs comes from the last updatePath(). Before any set-up a backward start leaves -1
    // here, which update() clamps once there are curves.
    _index = backward ? _numSegs - 1 : 0;
    PxTween::start();
    return this;
}

double QuadPath::getCurveLength(const PxPoint& p0, const PxPoint& p1, const PxPoint& p2) const {
    const double ax = p0.x - 2 * p1.x + p2.x, ay = p0.y - 2 * p1.y + p2.y;
    const double bx = 2 * p1.x - 2 * p0.x, by = 2 * p1.y - 2 * p0.y;
    const double A = 4 * (ax * ax + ay * ay);
    const double B = 4 * (ax * bx + ay * by);
    const double C = bx * bx + by * by;
    // A control point at the chord's midpoint makes a straight line run at constant speed.
    if (A == 0) return std::sqrt(C);
    const double S = 2 * std::sqrt(A + B + C);
    const double r = std::sqrt(A);
    const double R = 2 * A * r;
    const double c = 2 * std::sqrt(C);
    const double q = B / r;
    const double length = (R * S + r * B * (S - c) + (4 * C * A - B * B) * std::log((2 * r + q + S) / (q + c))) / (4 * R);
    // Rounding can also turn the closed form negative, which no length can be, so that case is
    // integrated numerically too.
    return std::isfinite(length) && length >= 0 ? length : integrateSpeed(A, B, C);
}

void QuadPath::updatePath() {
    const std::size_t n = _points.size();
    // Checked on each call, even when nothing is stale, and before any field changes. Five points
    // make two curves; four would leave a control point without an end.
    if (n < 3 || n % 2 == 0)
        throw rt::Error("A QuadPath must have at least 3 points to operate and number of points must be a odd.");
    if (!_updateCurve) return;
    _distance = 0;
    _updateCurve = false;
    _numSegs = static_cast<int32_t>((n - 1) / 2);
    const auto segs = static_cast<std::size_t>(_numSegs);
    _curveD.assign(segs, 0);
    for (std::size_t k = 0; k < segs; ++k) {
        _curveD[k] = getCurveLength(*_points[2 * k], *_points[2 * k + 1], *_points[2 * k + 2]);
        _distance += _curveD[k];
    }
    _curveT.assign(segs, 0);
    double s = 0;
    // Each entry first holds the progress at which its curve ends. Lengths 30 and 10 give 0.75 and
    // 1; the 0 inserted below shifts the list to 0, 0.75, 1, so that entry k marks the beginning
    // of curve k.
    for (std::size_t k = 0; k < segs; ++k) {
        s += _curveD[k];
        // A route of length 0 has every point in one place; its curves share the time evenly.
        _curveT[k] = _distance > 0 ? s / _distance : static_cast<double>(k + 1) / static_cast<double>(segs);
    }
    _curveT[segs - 1] = 1;
    _curveT.insert(_curveT.begin(), 0.0);
}

void QuadPath::update(double elapsed) {
    Motion::update(elapsed);
    // Only the curves of the last set-up count; points added since wait for the next one.
    const int32_t segs = _numSegs;
    // destroy() empties the point list but leaves the count and the marks, so the size of the list
    // is tested as well.
    if (segs < 1 || _curveT.size() != static_cast<std::size_t>(segs) + 1 ||
        _points.size() < static_cast<std::size_t>(2 * segs + 1))
        return;
    const double t = scale;
    // Keeps the index valid when the number of curves or the direction changed after start().
    int32_t i = std::clamp(_index, 0, segs - 1);
    double a = 0, b = 0;
    if (!backward) {
        while (i < segs - 1 && t > _curveT[i + 1]) ++i;
        // With marks 0, 0.75, 1 and t = 0.9, curve 1 is chosen and d becomes 0.15 / 0.25 = 0.6.
        a = _curveT[i];
        b = _curveT[i + 1];
        _a = _points[2 * i];
        _b = _points[2 * i + 1];
        _c = _points[2 * i + 2];
    } else {
        while (i > 0 && t < _curveT[i]) --i;
        // Both the marks and the end points swap places while the control point stays. At t = 0.9
        // with marks 0, 0.75, 1 this gives d = 0.4 from the far end, the same spot as 0.6
        // forwards.
        a = _curveT[i + 1];
        b = _curveT[i];
        _a = _points[2 * i + 2];
        _b = _points[2 * i + 1];
        _c = _points[2 * i];
    }
    _index = i;
    // A curve of length 0 has equal marks; it stays at its first point instead of dividing by 0.
    const double d = b != a ? (t - a) / (b - a) : 0, u = 1 - d;
    x = _a->x * u * u + _b->x * 2 * u * d + _c->x * d * d;
    y = _a->y * u * u + _b->y * 2 * u * d + _c->y * d * d;
    postUpdate();
}

void QuadPath::destroy() {
    Motion::destroy();
    PathPoints::release(_points, {&_a, &_b, &_c});
}

RT_REGISTER_CLASS(QuadPath)

void QuadPath::describe(rt::ClassBuilder<QuadPath>& c) {
    c.name("engine.tweens.motion.QuadPath").parent<Motion>();
    auto self = [](QuadPath& p) { return std::static_pointer_cast<QuadPath>(p.shared_from_this()); };
    c.method("addPoint", [self](QuadPath& p, double x, double y) { return self(*p.addPoint(x, y)); });
    c.method("getPoint", [](QuadPath& p, int32_t i) { return p.getPoint(i); });
    c.method("setMotion", [self](QuadPath& p, double d, std::optional<bool> use) {
        return self(*p.setMotion(d, use.value_or(true)));
    });
    c.method("updatePath", [](QuadPath& p) { p.updatePath(); });
}
