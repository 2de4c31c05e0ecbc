#pragma once
// The base of the tweens that move an object along a shape: the shape computes `x`, `y`; the
// object is placed there one update later and kept immovable while the motion runs.

#include "engine/tweens/PxTween.h"

#include <memory>

class PxObject;

class Motion : public PxTween {
    RT_CLASS(Motion)

public:
    explicit Motion(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);

    Motion* setObject(const std::shared_ptr<PxObject>& object);
    void postUpdate();
    void update(double elapsed) override;
    void onEnd() override;
    bool isTweenOf(const rt::Dynamic& object, const rt::Dynamic& field) const override;
    void destroy() override;
    std::shared_ptr<PxObject> get_object() const { return _object.lock(); }

    double x = 0;
    double y = 0;
    std::weak_ptr<PxObject> _object;
    bool _wasObjectImmovable = false;

protected:
    // A speed form's duration; a speed that is no positive number gives a motion that never runs.
    static double durationFromSpeed(double length, double speed);
};
