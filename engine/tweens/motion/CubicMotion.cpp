/*
 * Steers a tween along a cubic Bézier curve. setMotion stores the four points and the duration,
 * then starts the tween. Each update lets the base advance the progress and place the object at
 * the last x and y before the next pair is computed.
 */
#include "engine/tweens/motion/CubicMotion.h"

CubicMotion::CubicMotion(rt::Record options, const PxTweenManagerPtr& manager) : Motion(std::move(options), manager) {}

CubicMotion* CubicMotion::setMotion(double fromX, double fromY, double aX, double aY, double bX, double bY, double toX,
                                    double toY, double motionDuration) {
    x = _fromX = fromX;
    y = _fromY = fromY;
    _aX = aX;
    _aY = aY;
    _bX = bX;
    _bY = bY;
    _toX = toX;
    _toY = toY;
    duration = motionDuration;
    start();
    return this;
}

void CubicMotion::update(double elapsed) {
    Motion::update(elapsed);
    const double t = scale;
    // The Bézier sum ordered by powers of t; it gives the start at 0 and the end at 1. From 0
    // through 0 and 10 to 10, t = 0.5 gives -2.5 + 7.5 + 0 + 0 = 5.
    x = t * t * t * (_toX + 3 * (_aX - _bX) - _fromX) + 3 * t * t * (_fromX - 2 * _aX + _bX) + 3 * t * (_aX - _fromX) + _fromX;
    y = t * t * t * (_toY + 3 * (_aY - _bY) - _fromY) + 3 * t * t * (_fromY - 2 * _aY + _bY) + 3 * t * (_aY - _fromY) + _fromY;
    // The base call placed the object at the previous point, so the last update places it once
    // more; otherwise it would stop one step short.
    if (finished) postUpdate();
}

RT_REGISTER_CLASS(CubicMotion)

void CubicMotion::describe(rt::ClassBuilder<CubicMotion>& c) {
    c.name("engine.tweens.motion.CubicMotion").parent<Motion>();
    c.method("setMotion", [](CubicMotion& m, double fx, double fy, double ax, double ay, double bx, double by, double tx,
                             double ty, double d) {
        m.setMotion(fx, fy, ax, ay, bx, by, tx, ty, d);
        return std::static_pointer_cast<CubicMotion>(m.shared_from_this());
    });
}
