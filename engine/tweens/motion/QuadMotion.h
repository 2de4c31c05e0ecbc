#pragma once
// Moves an object along a quadratic curve with one control point.

#include "engine/tweens/motion/Motion.h"

class QuadMotion : public Motion {
    RT_CLASS(QuadMotion)

public:
    explicit QuadMotion(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);

    QuadMotion* setMotion(double fromX, double fromY, double controlX, double controlY, double toX, double toY,
                          double durationOrSpeed, bool useDuration = true);
    void update(double elapsed) override;
    // Length of the curve from the current point through the control point to the end.
    double get_distance() const;

    mutable double _distance = -1;
    double _fromX = 0;
    double _fromY = 0;
    double _toX = 0;
    double _toY = 0;
    double _controlX = 0;
    double _controlY = 0;
};
