#pragma once
// Moves an object once around a circle, clockwise or anticlockwise on the screen.

#include "engine/tweens/motion/Motion.h"

class CircularMotion : public Motion {
    RT_CLASS(CircularMotion)

public:
    explicit CircularMotion(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);

    // The start angle is in degrees, counter-clockwise on the screen from the positive x axis.
    CircularMotion* setMotion(double centerX, double centerY, double radius, double angle, bool clockwise,
                              double durationOrSpeed, bool useDuration = true);
    void update(double elapsed) override;
    double get_circumference() const;

    double angle = 0;
    double _centerX = 0;
    double _centerY = 0;
    double _radius = 0;
    double _angleStart = 0;
    double _angleFinish = 0;
};
