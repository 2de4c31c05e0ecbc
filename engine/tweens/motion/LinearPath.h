#pragma once
// Moves an object along straight segments through a list of points; each segment takes a share
// of the duration in proportion to its length.

#include "engine/math/PxPoint.h"
#include "engine/tweens/motion/Motion.h"

#include <cstdint>
#include <memory>
#include <vector>

class LinearPath : public Motion {
    RT_CLASS(LinearPath)

public:
    explicit LinearPath(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);

    // Creates a path, adds the points, takes the object and starts it: the point count is
    // checked before the object is touched, so a refused path leaves the object as it was.
    static std::shared_ptr<LinearPath> build(const PxTweenManagerPtr& manager, const std::shared_ptr<PxObject>& object,
                                             const std::vector<PxPointPtr>& points, double durationOrSpeed = 1,
                                             bool useDuration = true, rt::Record options = nullptr);

    LinearPath* addPoint(double x = 0, double y = 0);
    // Raises an error on an empty path; a negative index gives null.
    PxPointPtr getPoint(int32_t index = 0) const;
    LinearPath* setMotion(double durationOrSpeed, bool useDuration = true);
    LinearPath* start() override;
    void update(double elapsed) override;
    // Computes the progress marks when points were added since the last set-up.
    void updatePath();
    void destroy() override;

    // Total length of the route.
    double distance = 0;
    std::vector<PxPointPtr> points;
    // Length of the route from point 0 to point i.
    std::vector<double> _pointD{0};
    // Progress at which the route reaches point i.
    std::vector<double> _pointT{0};
    int32_t _index = 0;
    PxPointPtr _last;
    PxPointPtr _prevPoint;
    PxPointPtr _nextPoint;
};
