/*
 * Keeps the start, both control points and the end as plain fields that setMotion fills and update
 * reads afresh, so a change made during a run bends the curve from the next update on.
 */
#pragma once
// Moves an object along a cubic curve with two control points.

#include "engine/tweens/motion/Motion.h"

class CubicMotion : public Motion {
    RT_CLASS(CubicMotion)

public:
    explicit CubicMotion(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);

    CubicMotion* setMotion(double fromX, double fromY, double aX, double aY, double bX, double bY, double toX,
                           double toY, double duration);
    void update(double elapsed) override;

    double _fromX = 0;
    double _fromY = 0;
    double _toX = 0;
    double _toY = 0;
    double _aX = 0;
    double _aY = 0;
    double _bX = 0;
    double _bY = 0;
};
