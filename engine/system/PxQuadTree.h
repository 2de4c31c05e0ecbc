#pragma once
// The broad phase of the world-wide overlap test: a tree over the world bounds whose nodes split
// into quadrants on demand, down to a minimum size that follows the division count. Objects of
// side A (and side B) are placed in every node their box overlaps; the walk then compares, in
// each node, side A with side B (or side A with itself) by swept boxes. Trees and their list
// nodes come from caches and go back after each test. One test at a time: the working values
// are class-wide.

#include "engine/PxBasic.h"
#include "engine/math/PxRect.h"
#include "engine/system/PxLinkedList.h"

#include <cstdint>
#include <functional>
#include <memory>

class PxObject;
class PxQuadTree;
using PxQuadTreePtr = std::shared_ptr<PxQuadTree>;

class PxQuadTree : public PxRect {
    RT_CLASS(PxQuadTree)

public:
    using ObjectPtr = std::shared_ptr<PxObject>;
    using NotifyCallback = std::function<void(const ObjectPtr&, const ObjectPtr&)>;
    using ProcessCallback = std::function<bool(const ObjectPtr&, const ObjectPtr&)>;

    static constexpr int32_t A_LIST = 0;
    static constexpr int32_t B_LIST = 1;

    static int32_t divisions;
    static int32_t _min;
    static int32_t _list;
    static bool _useBothLists;
    static ObjectPtr _object;
    static double _objectLeftEdge, _objectTopEdge, _objectRightEdge, _objectBottomEdge;
    static ProcessCallback _processingCallback;
    static NotifyCallback _notifyCallback;
    static PxLinkedListPtr _iterator;
    static double _objectHullX, _objectHullY, _objectHullWidth, _objectHullHeight;
    static double _checkObjectHullX, _checkObjectHullY, _checkObjectHullWidth, _checkObjectHullHeight;
    static PxQuadTreePtr _cachedTreesHead;
    static int32_t _NUM_CACHED_QUAD_TREES;

    static PxQuadTreePtr recycle(double x, double y, double width, double height,
                                 PxQuadTree* parent = nullptr);
    static void clearCache();

    PxQuadTree(double x, double y, double width, double height, PxQuadTree* parent = nullptr);

    void reset(double x, double y, double width, double height, PxQuadTree* parent = nullptr);
    void load(const PxBasicPtr& objectOrGroup1, const PxBasicPtr& objectOrGroup2 = nullptr,
              NotifyCallback notifyCallback = {}, ProcessCallback processCallback = {});
    void add(const PxBasicPtr& objectOrGroup, int32_t list);
    void addObject();
    void addToList();
    bool execute();
    bool overlapNode();
    void destroy() override;

    bool exists = true;
    bool _canSubdivide = false;
    PxLinkedListPtr _headA, _tailA, _headB, _tailB;
    PxQuadTreePtr _northWestTree, _northEastTree, _southEastTree, _southWestTree;
    double _leftEdge = 0, _rightEdge = 0, _topEdge = 0, _bottomEdge = 0;
    double _halfWidth = 0, _halfHeight = 0;
    double _midpointX = 0, _midpointY = 0;
    PxQuadTreePtr next;

private:
    void placeObject(const PxBasicPtr& basic);
    void addToChild(PxQuadTreePtr& child, double x, double y);
    void append(int32_t list, const ObjectPtr& object);
};
