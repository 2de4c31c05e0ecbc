#pragma once
// Moves an object along a chain of quadratic curves: a start point, then for each curve a
// control point and an end point. Each curve takes a share of the duration in proportion to
// its length.

#include "engine/math/PxPoint.h"
#include "engine/tweens/motion/Motion.h"

#include <cstdint>
#include <memory>
#include <vector>

class QuadPath : public Motion {
    RT_CLASS(QuadPath)

public:
    explicit QuadPath(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);

    // As LinearPath::build: the point count is checked before the object is touched.
    static std::shared_ptr<QuadPath> build(const PxTweenManagerPtr& manager, const std::shared_ptr<PxObject>& object,
                                           const std::vector<PxPointPtr>& points, double durationOrSpeed = 1,
                                           bool useDuration = true, rt::Record options = nullptr);

    QuadPath* addPoint(double x = 0, double y = 0);
    // Raises an error on an empty path; a negative index gives null.
    PxPointPtr getPoint(int32_t index = 0) const;
    QuadPath* setMotion(double durationOrSpeed, bool useDuration = true);
    QuadPath* start() override;
    void update(double elapsed) override;
    // Raises an error unless the point count is odd and at least 3; computes the curve lengths
    // and progress marks when points were added since the last set-up.
    void updatePath();
    double getCurveLength(const PxPoint& start, const PxPoint& control, const PxPoint& end) const;
    void destroy() override;

    std::vector<PxPointPtr> _points;
    double _distance = 0;
    int32_t _index = 0;
    int32_t _numSegs = 0;
    bool _updateCurve = true;
    // Progress at which curve k begins; the last entry is 1.
    std::vector<double> _curveT;
    std::vector<double> _curveD;
    PxPointPtr _a;
    PxPointPtr _b;
    PxPointPtr _c;
};
