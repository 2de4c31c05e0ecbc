#pragma once
// Moves an object along a straight line.

#include "engine/tweens/motion/Motion.h"

class LinearMotion : public Motion {
    RT_CLASS(LinearMotion)

public:
    explicit LinearMotion(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);

    LinearMotion* setMotion(double fromX, double fromY, double toX, double toY, double durationOrSpeed,
                            bool useDuration = true);
    void update(double elapsed) override;
    double get_distance() const;

    double _fromX = 0;
    double _fromY = 0;
    double _moveX = 0;
    double _moveY = 0;
    // The length, cached on first use; -1 until then.
    mutable double _distance = -1;
};
