/*
 * Serves the point lists of the path tweens with wrapped reads and a common release.
 */
#include "engine/tweens/motion/PathPoints.h"

#include "runtime/Error.h"

PxPointPtr PathPoints::at(const std::vector<PxPointPtr>& points, int32_t index) {
    if (points.empty()) throw rt::Error("No points have been added to the path yet.");
    // The remainder keeps the sign of the index: with 4 points, 6 reads point 2, -1 stays negative
    // and gives null, and -4 gives point 0.
    const int32_t i = index % static_cast<int32_t>(points.size());
    return i < 0 ? nullptr : points[static_cast<std::size_t>(i)];
}

void PathPoints::release(std::vector<PxPointPtr>& points, std::initializer_list<PxPointPtr*> cursors) {
    for (const PxPointPtr& p : points)
        if (p) p->put();
    points.clear();
    for (PxPointPtr* p : cursors) {
        if (*p) (*p)->put();
        *p = nullptr;
    }
}
