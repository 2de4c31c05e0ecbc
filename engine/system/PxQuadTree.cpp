/*
 * Sorts objects into a tree of rectangles, then tests for overlap only objects that share a node.
 * The calls run in a fixed order: recycle or construct a root, load it, execute, destroy. load
 * goes through add and placeObject, which put the current object and its edges in class-wide
 * variables that addObject reads as it descends, making quadrants when first needed. An object
 * listed in a node is also listed in the children of that node: addToList hands it to existing
 * ones, and reset copies the parent's lists into new ones. destroy puts trees on the cache that
 * recycle draws from.
 */
#include "engine/system/PxQuadTree.h"

#include "engine/PxObject.h"
#include "engine/group/PxTypedGroupBase.h"
#include "engine/util/PxDestroyUtil.h"
#include "runtime/Num.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Read only when a root is reset, so a change takes effect with the next root. A larger number
// gives smaller nodes and a deeper tree.
int32_t PxQuadTree::divisions = 6;
int32_t PxQuadTree::_min = 0;
int32_t PxQuadTree::_list = PxQuadTree::A_LIST;
bool PxQuadTree::_useBothLists = false;
PxQuadTree::ObjectPtr PxQuadTree::_object;
double PxQuadTree::_objectLeftEdge = 0;
double PxQuadTree::_objectTopEdge = 0;
double PxQuadTree::_objectRightEdge = 0;
double PxQuadTree::_objectBottomEdge = 0;
PxQuadTree::ProcessCallback PxQuadTree::_processingCallback;
PxQuadTree::NotifyCallback PxQuadTree::_notifyCallback;
PxLinkedListPtr PxQuadTree::_iterator;
double PxQuadTree::_objectHullX = 0;
double PxQuadTree::_objectHullY = 0;
double PxQuadTree::_objectHullWidth = 0;
double PxQuadTree::_objectHullHeight = 0;
double PxQuadTree::_checkObjectHullX = 0;
double PxQuadTree::_checkObjectHullY = 0;
double PxQuadTree::_checkObjectHullWidth = 0;
double PxQuadTree::_checkObjectHullHeight = 0;
PxQuadTreePtr PxQuadTree::_cachedTreesHead;
int32_t PxQuadTree::_NUM_CACHED_QUAD_TREES = 0;

namespace {

struct Hull {
    double x, y, width, height;
};

// The box covering an object where it is now and where it was at the start of the frame.
Hull sweptBox(const PxObject& o) {
    // An object 16 wide that moved from x 0 to 10 gets x 0 and width 26, so a fast object also
    // meets what it passed on the way.
    const double w = o.get_width();
    const double h = o.get_height();
    return {std::min(o.x, o.last->x), std::min(o.y, o.last->y), w + std::abs(o.x - o.last->x),
            h + std::abs(o.y - o.last->y)};
}

}  // namespace

PxQuadTreePtr PxQuadTree::recycle(double x, double y, double width, double height, PxQuadTree* parent) {
    if (_cachedTreesHead) {
        PxQuadTreePtr tree = _cachedTreesHead;
        _cachedTreesHead = tree->next;
        tree->next = nullptr;
        --_NUM_CACHED_QUAD_TREES;
        tree->reset(x, y, width, height, parent);
        return tree;
    }
    return std::make_shared<PxQuadTree>(x, y, width, height, parent);
}

void PxQuadTree::clearCache() {
    while (_cachedTreesHead) {
        PxQuadTreePtr tree = std::move(_cachedTreesHead);
        _cachedTreesHead = std::move(tree->next);
    }
    _NUM_CACHED_QUAD_TREES = 0;
}

PxQuadTree::PxQuadTree(double px, double py, double pwidth, double pheight, PxQuadTree* parent)
    : PxRect(px, py, pwidth, pheight) {
    reset(px, py, pwidth, pheight, parent);
}

void PxQuadTree::append(int32_t list, const ObjectPtr& object) {
    // A list has at least one node from reset on, and an empty list is a head that holds no
    // object. The first object therefore fills the head, and only later ones take a new node.
    PxLinkedListPtr& tail = list == A_LIST ? _tailA : _tailB;
    if (tail->object) {
        PxLinkedListPtr node = PxLinkedList::recycle();
        tail->next = node;
        tail = std::move(node);
    }
    tail->object = object;
}

void PxQuadTree::reset(double px, double py, double pwidth, double pheight, PxQuadTree* parent) {
    set(px, py, pwidth, pheight);
    exists = true;
    _headA = _tailA = PxLinkedList::recycle();
    _headB = _tailB = PxLinkedList::recycle();
    if (parent) {
        // Objects listed in a node that has split cover all of it, so they cover this quadrant
        // too. A blank head means an empty list, with nothing to copy.
        if (parent->_headA->object)
            for (PxLinkedList* n = parent->_headA.get(); n; n = n->next.get()) append(A_LIST, n->object);
        if (parent->_headB->object)
            for (PxLinkedList* n = parent->_headB.get(); n; n = n->next.get()) append(B_LIST, n->object);
    } else {
        // At least one division and one pixel: smaller limits have no finite depth.
        const int32_t d = std::max(1, divisions);
        // A 640 by 480 root with 6 divisions gives floor(1120 / 12) = 93. Its quadrants are then
        // 320 by 240, 160 by 120 and finally 80 by 60, which no longer split. Children use the
        // value their root computed.
        const double size = std::floor((pwidth + pheight) / (2.0 * d));
        _min = size >= INT32_MAX ? INT32_MAX : std::max(1, rt::toInt(size));
    }
    // One side above the limit is enough to split. Infinite sides are refused, since halving them
    // would never reach the limit.
    _canSubdivide = (pwidth > _min || pheight > _min) && std::isfinite(pwidth) && std::isfinite(pheight);
    _northWestTree = _northEastTree = _southEastTree = _southWestTree = nullptr;
    _leftEdge = px;
    _rightEdge = px + pwidth;
    _halfWidth = pwidth * 0.5;
    _midpointX = _leftEdge + _halfWidth;
    _topEdge = py;
    _bottomEdge = py + pheight;
    _halfHeight = pheight * 0.5;
    _midpointY = _topEdge + _halfHeight;
}

void PxQuadTree::load(const PxBasicPtr& objectOrGroup1, const PxBasicPtr& objectOrGroup2,
                      NotifyCallback notifyCallback, ProcessCallback processCallback) {
    add(objectOrGroup1, A_LIST);
    if (objectOrGroup2) {
        add(objectOrGroup2, B_LIST);
        _useBothLists = true;
    } else {
        _useBothLists = false;
    }
    _notifyCallback = std::move(notifyCallback);
    _processingCallback = std::move(processCallback);
}

void PxQuadTree::add(const PxBasicPtr& objectOrGroup, int32_t list) {
    _list = list;
    PxTypedGroupBasePtr group = PxTypedGroupBase::resolveGroup(objectOrGroup);
    if (!group) {
        placeObject(objectOrGroup);
        return;
    }
    const int32_t count = group->slotCount();
    for (int32_t i = 0; i < count; ++i) {
        PxBasicPtr member = group->memberAt(i);
        if (!member || !member->exists) continue;
        if (PxTypedGroupBase::resolveGroup(member))
            add(member, list);
        else
            placeObject(member);
    }
}

// Only positioned objects take part; any other kind has no box to place.
void PxQuadTree::placeObject(const PxBasicPtr& basic) {
    ObjectPtr object = std::dynamic_pointer_cast<PxObject>(basic);
    if (!object || !object->exists || object->allowCollisions == 0) return;
    // Kept class-wide so that the descent through addObject and addToChild needs no arguments; the
    // values must not change until addObject returns.
    _object = std::move(object);
    _objectLeftEdge = _object->x;
    _objectTopEdge = _object->y;
    _objectRightEdge = _object->x + _object->get_width();
    _objectBottomEdge = _object->y + _object->get_height();
    addObject();
}

void PxQuadTree::addToChild(PxQuadTreePtr& child, double cx, double cy) {
    if (!child) child = recycle(cx, cy, _halfWidth, _halfHeight, this);
    child->addObject();
}

void PxQuadTree::addObject() {
    const double ol = _objectLeftEdge, ot = _objectTopEdge, orr = _objectRightEdge, ob = _objectBottomEdge;
    // An object covering the whole node would land in all four quadrants, so it is listed here and
    // the descent ends.
    if (!_canSubdivide || (_leftEdge >= ol && _rightEdge <= orr && _topEdge >= ot && _bottomEdge <= ob)) {
        addToList();
        return;
    }
    // A box strictly inside one quadrant goes down that way alone. In a 640 by 480 root, a box
    // from 10 to 26 on both axes takes the north-west quadrant three times and is listed in an 80
    // by 60 node.
    if (ol > _leftEdge && orr < _midpointX) {
        if (ot > _topEdge && ob < _midpointY) {
            addToChild(_northWestTree, _leftEdge, _topEdge);
            return;
        }
        if (ot > _midpointY && ob < _bottomEdge) {
            addToChild(_southWestTree, _leftEdge, _midpointY);
            return;
        }
    }
    if (ol > _midpointX && orr < _rightEdge) {
        if (ot > _topEdge && ob < _midpointY) {
            addToChild(_northEastTree, _midpointX, _topEdge);
            return;
        }
        if (ot > _midpointY && ob < _bottomEdge) {
            addToChild(_southEastTree, _midpointX, _midpointY);
            return;
        }
    }
    // A box across a midline goes into each quadrant it overlaps: one from x 310 to 330 and y 10
    // to 26 in the same root enters both northern ones. A box wholly outside the node matches none
    // and is left out.
    if (orr > _leftEdge && ol < _midpointX && ob > _topEdge && ot < _midpointY)
        addToChild(_northWestTree, _leftEdge, _topEdge);
    if (orr > _midpointX && ol < _rightEdge && ob > _topEdge && ot < _midpointY)
        addToChild(_northEastTree, _midpointX, _topEdge);
    if (orr > _midpointX && ol < _rightEdge && ob > _midpointY && ot < _bottomEdge)
        addToChild(_southEastTree, _midpointX, _midpointY);
    if (orr > _leftEdge && ol < _midpointX && ob > _midpointY && ot < _bottomEdge)
        addToChild(_southWestTree, _leftEdge, _midpointY);
}

void PxQuadTree::addToList() {
    append(_list == A_LIST ? A_LIST : B_LIST, _object);
    if (!_canSubdivide) return;
    for (PxQuadTree* child : {_northWestTree.get(), _northEastTree.get(), _southEastTree.get(),
                              _southWestTree.get()})
        if (child) child->addToList();
}

bool PxQuadTree::execute() {
    bool result = false;
    if (_headA->object) {
        for (PxLinkedList* node = _headA.get(); node; node = node->next.get()) {
            _object = node->object;
            // Within one list an object is compared only with those after it, so 1, 2, 3 gives
            // 1-2, 1-3 and 2-3. With two lists, each object of A starts again at the head of B.
            _iterator = _useBothLists ? _headB : node->next;
            // Checked again here because a callback may have changed an object since it was
            // placed.
            if (_object && _object->exists && _object->allowCollisions > 0 && _iterator &&
                _iterator->object && overlapNode())
                result = true;
        }
    }
    // The remaining children are walked even after a hit, since the callbacks have to run for
    // their pairs too. Two objects that share several nodes can reach the callbacks more than
    // once.
    for (PxQuadTree* child : {_northWestTree.get(), _northEastTree.get(), _southEastTree.get(),
                              _southWestTree.get()})
        if (child && child->execute()) result = true;
    return result;
}

bool PxQuadTree::overlapNode() {
    // The local pointers hold both objects alive through the callbacks. This hull is computed
    // once, so a callback that moves the object does not change it for the partners still to come.
    const ObjectPtr object = _object;
    const Hull hull = sweptBox(*object);
    _objectHullX = hull.x;
    _objectHullY = hull.y;
    _objectHullWidth = hull.width;
    _objectHullHeight = hull.height;
    bool result = false;
    for (; _iterator; _iterator = _iterator->next) {
        const ObjectPtr checked = _iterator->object;
        // The same object can stand in both lists when the two sides share it.
        if (!checked || checked == object || !checked->exists || checked->allowCollisions <= 0) continue;
        const Hull other = sweptBox(*checked);
        _checkObjectHullX = other.x;
        _checkObjectHullY = other.y;
        _checkObjectHullWidth = other.width;
        _checkObjectHullHeight = other.height;
        // The comparisons are strict: boxes that only touch, such as 0 to 16 and 16 to 32, do not
        // overlap.
        if (_objectHullX + _objectHullWidth > _checkObjectHullX &&
            _objectHullX < _checkObjectHullX + _checkObjectHullWidth &&
            _objectHullY + _objectHullHeight > _checkObjectHullY &&
            _objectHullY < _checkObjectHullY + _checkObjectHullHeight) {
            // Without a process callback each overlapping pair counts; when the callback returns
            // false, the pair is neither reported nor counted.
            if (!_processingCallback || _processingCallback(object, checked)) {
                result = true;
                if (_notifyCallback) _notifyCallback(object, checked);
            }
        }
    }
    return result;
}

void PxQuadTree::destroy() {
    _headA = PxDestroyUtil::destroy(_headA);
    _headB = PxDestroyUtil::destroy(_headB);
    _tailA = PxDestroyUtil::destroy(_tailA);
    _tailB = PxDestroyUtil::destroy(_tailB);
    _northWestTree = PxDestroyUtil::destroy(_northWestTree);
    _northEastTree = PxDestroyUtil::destroy(_northEastTree);
    _southWestTree = PxDestroyUtil::destroy(_southWestTree);
    _southEastTree = PxDestroyUtil::destroy(_southEastTree);
    _object = nullptr;
    // The callbacks belong to the class, so destroying one tree clears them for all. Destroy only
    // after execute has returned.
    _processingCallback = nullptr;
    _notifyCallback = nullptr;
    exists = false;
    // Pushes this tree on top of the cache. shared_from_this needs a tree owned by a shared_ptr,
    // and destroying twice in a row would link the tree to itself.
    next = _cachedTreesHead;
    _cachedTreesHead = std::static_pointer_cast<PxQuadTree>(shared_from_this());
    ++_NUM_CACHED_QUAD_TREES;
}

RT_REGISTER_CLASS(PxQuadTree)

void PxQuadTree::describe(rt::ClassBuilder<PxQuadTree>& c) {
    c.name("engine.system.PxQuadTree").parent<PxRect>();
    c.factory({"x", "y", "width", "height", "parent"}, [](std::span<const rt::Dynamic> args) {
        // Missing numbers count as 0. The parent is only read during construction and not kept, so
        // a raw pointer is enough.
        auto num = [&](size_t i) { return i < args.size() ? args[i].toNumber() : 0.0; };
        PxQuadTreePtr parent = args.size() > 4 ? args[4].asObject<PxQuadTree>() : nullptr;
        return std::make_shared<PxQuadTree>(num(0), num(1), num(2), num(3), parent.get());
    });
    c.field("exists", &PxQuadTree::exists);
    c.field("_canSubdivide", &PxQuadTree::_canSubdivide);
    c.field("_headA", &PxQuadTree::_headA);
    c.field("_tailA", &PxQuadTree::_tailA);
    c.field("_headB", &PxQuadTree::_headB);
    c.field("_tailB", &PxQuadTree::_tailB);
    c.field("_northWestTree", &PxQuadTree::_northWestTree);
    c.field("_northEastTree", &PxQuadTree::_northEastTree);
    c.field("_southEastTree", &PxQuadTree::_southEastTree);
    c.field("_southWestTree", &PxQuadTree::_southWestTree);
    c.field("_leftEdge", &PxQuadTree::_leftEdge);
    c.field("_rightEdge", &PxQuadTree::_rightEdge);
    c.field("_topEdge", &PxQuadTree::_topEdge);
    c.field("_bottomEdge", &PxQuadTree::_bottomEdge);
    c.field("_halfWidth", &PxQuadTree::_halfWidth);
    c.field("_halfHeight", &PxQuadTree::_halfHeight);
    c.field("_midpointX", &PxQuadTree::_midpointX);
    c.field("_midpointY", &PxQuadTree::_midpointY);
    c.field("next", &PxQuadTree::next);
    c.staticField("divisions", &PxQuadTree::divisions);
    c.staticField("_min", &PxQuadTree::_min);
    c.staticField("_list", &PxQuadTree::_list);
    c.staticField("_useBothLists", &PxQuadTree::_useBothLists);
    c.staticField("_cachedTreesHead", &PxQuadTree::_cachedTreesHead);
    c.staticField("_NUM_CACHED_QUAD_TREES", &PxQuadTree::_NUM_CACHED_QUAD_TREES);
    c.staticFunction("recycle", [](double x, double y, double w, double h, PxQuadTreePtr parent) {
        return PxQuadTree::recycle(x, y, w, h, parent.get());
    });
    c.staticFunction("clearCache", [] { PxQuadTree::clearCache(); });
    c.method("reset", [](PxQuadTree& t, double x, double y, double w, double h, PxQuadTreePtr parent) {
        t.reset(x, y, w, h, parent.get());
    });
    c.method("add", [](PxQuadTree& t, PxBasicPtr o, int32_t list) { t.add(o, list); });
    c.method("execute", [](PxQuadTree& t) { return t.execute(); });
    c.method("destroy", [](PxQuadTree& t) { t.destroy(); });
}
