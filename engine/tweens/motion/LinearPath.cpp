/*
 * Carries an object along a polyline at a pace set by the tween's progress. addPoint collects
 * points and running lengths, updatePath turns the lengths into marks between 0 and 1, and
 * setMotion does that before it sets the duration and starts. Each update moves a segment index
 * along the marks and interpolates between the two points around it. destroy hands the points back
 * to the pool.
 */
#include "engine/tweens/motion/LinearPath.h"

#include "engine/PxObject.h"
#include "engine/tweens/PxTweenManager.h"
#include "engine/tweens/motion/PathPoints.h"
#include "runtime/Error.h"

#include <algorithm>
#include <cmath>

LinearPath::LinearPath(rt::Record options, const PxTweenManagerPtr& manager) : Motion(std::move(options), manager) {}

std::shared_ptr<LinearPath> LinearPath::build(const PxTweenManagerPtr& manager, const std::shared_ptr<PxObject>& object,
                                              const std::vector<PxPointPtr>& points, double durationOrSpeed,
                                              bool useDuration, rt::Record options) {
    return PathPoints::build<LinearPath>(manager, object, points, durationOrSpeed, useDuration, std::move(options));
}

LinearPath* LinearPath::addPoint(double px, double py) {
    if (_last) {
        // The first point adds no length and uses the 0 that _pointD starts with. Points (0, 0),
        // (3, 4), (3, 10) give lengths 0, 5, 11.
        distance += std::hypot(px - _last->x, py - _last->y);
        if (_pointD.size() <= points.size()) _pointD.resize(points.size() + 1, 0);
        _pointD[points.size()] = distance;
    }
    _last = PxPoint::get(px, py);
    points.push_back(_last);
    return this;
}

PxPointPtr LinearPath::getPoint(int32_t index) const { return PathPoints::at(points, index); }

LinearPath* LinearPath::setMotion(double durationOrSpeed, bool useDuration) {
    // Must come first: it refuses a path that is too short and so leaves the duration and the
    // running state untouched.
    updatePath();
    duration = useDuration ? durationOrSpeed : durationFromSpeed(distance, durationOrSpeed);
    start();
    return this;
}

LinearPath* LinearPath::start() {
    // A backward run begins at the last point and walks down, a forward run at the first.
    _index = backward ? static_cast<int32_t>(points.size()) - 1 : 0;
    PxTween::start();
    return this;
}

void LinearPath::updatePath() {
    if (points.size() < 2) throw rt::Error("A LinearPath must have at least 2 points to operate.");
    // Equal sizes mean no point was added since the marks were made. One new point changes the
    // total, so all marks are computed again: lengths 0, 5, 11 give 0, 5/11, 1.
    if (_pointD.size() == _pointT.size()) return;
    _pointT.resize(_pointD.size());
    // A route of length 0 has every point in one place; all its marks are 0.
    for (std::size_t i = 0; i < _pointD.size(); ++i) _pointT[i] = distance > 0 ? _pointD[i] / distance : 0;
}

void LinearPath::update(double elapsed) {
    Motion::update(elapsed);
    // Points added after the set-up have no marks yet and do not count until the next one.
    const int32_t n = static_cast<int32_t>(std::min(points.size(), _pointT.size()));
    // Before the first set-up there is a single mark and so no segment to move along.
    if (n < 2) return;
    const double t = scale;
    double a = 0, b = 0;
    if (!backward) {
        if (_index < n - 1) {
            // With marks 0, 5/11, 1 and t = 0.8 the index moves from 0 to 1. A t above the last
            // mark steps back to the last segment, so _index + 1 stays in range and the position
            // runs on past the end point.
            while (t > _pointT[_index + 1]) {
                if (++_index == n - 1) {
                    --_index;
                    break;
                }
            }
        }
        // A forward segment needs a point after the index, so an index left on the last point is
        // pulled back by one.
        _index = std::clamp(_index, 0, n - 2);
        a = _pointT[_index];
        b = _pointT[_index + 1];
        _prevPoint = points[_index];
        _nextPoint = points[_index + 1];
    } else {
        if (_index > 0) {
            while (t < _pointT[_index - 1]) {
                if (--_index == 0) {
                    ++_index;
                    break;
                }
            }
        }
        // A backward segment runs from the index to the point before it, so the index may not be
        // 0.
        _index = std::clamp(_index, 1, n - 1);
        a = _pointT[_index];
        b = _pointT[_index - 1];
        _prevPoint = points[_index];
        _nextPoint = points[_index - 1];
    }
    // A segment of length 0 has no progress of its own.
    const double d = b != a ? (t - a) / (b - a) : 0;
    // For points (0, 0), (3, 4), (3, 10) and t = 0.8, d is 3.8 / 6 and y is 4 + 3.8 = 7.8, which
    // is 8.8 of the 11 units along the route.
    x = _prevPoint->x + (_nextPoint->x - _prevPoint->x) * d;
    y = _prevPoint->y + (_nextPoint->y - _prevPoint->y) * d;
    // Places the object at the new point within the same update, after the base call placed it at
    // the old one.
    postUpdate();
}

void LinearPath::destroy() {
    Motion::destroy();
    PathPoints::release(points, {&_last, &_prevPoint, &_nextPoint});
}

RT_REGISTER_CLASS(LinearPath)

void LinearPath::describe(rt::ClassBuilder<LinearPath>& c) {
    c.name("engine.tweens.motion.LinearPath").parent<Motion>();
    c.field("distance", &LinearPath::distance);
    auto self = [](LinearPath& p) { return std::static_pointer_cast<LinearPath>(p.shared_from_this()); };
    c.method("addPoint", [self](LinearPath& p, double x, double y) { return self(*p.addPoint(x, y)); });
    c.method("getPoint", [](LinearPath& p, int32_t i) { return p.getPoint(i); });
    c.method("setMotion", [self](LinearPath& p, double d, std::optional<bool> use) {
        return self(*p.setMotion(d, use.value_or(true)));
    });
    c.method("updatePath", [](LinearPath& p) { p.updatePath(); });
}
