#pragma once
// The point-list chores LinearPath and QuadPath share: building a started path from pooled
// points, indexed reads and giving the points back to the pool.

#include "engine/math/PxPoint.h"
#include "engine/tweens/PxTween.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class PxObject;

class PathPoints {
public:
    // Creates a path, adds the points, takes the object and starts it: the path's updatePath
    // checks the point count before the object is touched, so a refused path leaves the object
    // as it was. Weak points given in are put back.
    template <class Path>
    static std::shared_ptr<Path> build(const PxTweenManagerPtr& manager, const std::shared_ptr<PxObject>& object,
                                       const std::vector<PxPointPtr>& points, double durationOrSpeed,
                                       bool useDuration, rt::Record options) {
        auto path = std::make_shared<Path>(std::move(options), manager);
        for (const PxPointPtr& p : points) {
            if (!p) continue;
            path->addPoint(p->x, p->y);
            p->putWeak();
        }
        path->updatePath();
        path->setObject(object);
        path->setMotion(durationOrSpeed, useDuration);
        return path;
    }

    // Raises an error on an empty list; the index wraps, a negative one gives null.
    static PxPointPtr at(const std::vector<PxPointPtr>& points, int32_t index);

    // Pooled points may be handed out again, so a destroyed path keeps no reference to them.
    static void release(std::vector<PxPointPtr>& points, std::initializer_list<PxPointPtr*> cursors);
};
