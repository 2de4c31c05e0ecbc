/*
 * Moves an object along a list of points by setting its velocity on each update. start or restart
 * picks the first node and direction from the mode; update then measures the distance to the
 * current node, lets advancePath snap and step when the node is within reach, and has
 * calculateVelocity steer towards the next one. Paths hold their object weakly and share one
 * scratch point for its position. onEnd marks the path finished and gives back the object's
 * immovable setting, while cancel also stops the object.
 */
#include "engine/util/PxPath.h"

#include "engine/PxObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

// One scratch point serves all paths, so its value holds only until the next
// computeReferencePoint, whichever path makes that call.
PxPoint& PxPath::_point() {
    static const PxPointPtr p = PxPoint::get(0, 0);
    return *p;
}

// Copies the list but shares its points: adding to the caller's list later doesn't affect the
// path, moving one of its points does.
PxPath::PxPath(const PxPointList& nodes)
    : _nodes(nodes ? std::make_shared<std::vector<PxPointPtr>>(*nodes) : std::make_shared<std::vector<PxPointPtr>>()) {}

// ---------------------------------------------------------------- set-up

PxPath* PxPath::start(const PxPointList& nodes, double speed, int32_t mode, bool autoRotate, bool nodesAsReference) {
    // A null list keeps the present nodes. By reference, the caller's later insertions and
    // removals act on the running path.
    if (nodes) _nodes = nodesAsReference ? nodes : std::make_shared<std::vector<PxPointPtr>>(*nodes);
    setProperties(speed, mode, autoRotate);
    if (count() > 0) restart();
    return this;
}

PxPath* PxPath::setProperties(double speed_, int32_t mode, bool autoRotate) {
    // The mode decides the direction of travel, so a negative speed counts as its positive value.
    speed = std::abs(speed_);
    _mode = mode;
    _autoRotate = autoRotate;
    return this;
}

PxPath* PxPath::restart() {
    finished = false;
    _firstUpdate = true;
    active = count() > 0;
    if (!active) return this;
    // Backward modes start at the last node and count down; the others, YOYO included, start at
    // node 0 and count up.
    if ((_mode & BACKWARD) || (_mode & LOOP_BACKWARD)) {
        nodeIndex = count() - 1;
        _inc = -1;
    } else {
        nodeIndex = 0;
        _inc = 1;
    }
    return this;
}

PxPath* PxPath::reset() {
    autoCenter = true;
    return this;
}

PxPath* PxPath::setNode(int32_t index) {
    // The path steps on from the given node, so it heads for the one after it. With 5 nodes, index
    // 9 becomes 4, and a plain forward path then ends at once.
    nodeIndex = index < 0 ? 0 : std::min(index, count() - 1);
    advancePath();
    return this;
}

PxPointList PxPath::set_nodes(PxPointList value) {
    if (value) _nodes = std::move(value);
    return _nodes;
}

// ---------------------------------------------------------------- following

void PxPath::computeReferencePoint(const PxObject& object) const {
    // With autoCenter the middle of the object follows the path: x 10 and width 20 give a
    // reference x of 20.
    PxPoint& p = _point();
    p.set(object.x, object.y);
    if (autoCenter) p.add(object.get_width() * 0.5, object.get_height() * 0.5);
}

void PxPath::update(double elapsed) {
    const std::shared_ptr<PxObject> object = _object.lock();
    if (!object) return;
    // The object is made immovable while it follows the path; its earlier setting is stored first
    // so that onEnd can restore it.
    if (_firstUpdate) {
        _wasObjectImmovable = object->immovable;
        object->set_immovable(true);
        _firstUpdate = false;
    }
    computeReferencePoint(*object);
    PxPointPtr node = nodeAt(nodeIndex);
    // The nodes may have been edited under a running path; with no node to head for, stop.
    if (!node) {
        cancel();
        return;
    }
    const PxPoint& p = _point();
    const double dx = node->x - p.x, dy = node->y - p.y;
    const bool horizontalOnly = (_mode & HORIZONTAL_ONLY) != 0;
    const bool verticalOnly = (_mode & VERTICAL_ONLY) != 0;
    const double distance = horizontalOnly ? std::abs(dx) : verticalOnly ? std::abs(dy) : std::sqrt(dx * dx + dy * dy);
    // speed * elapsed is the distance covered in this step. At speed 100 and 0.02 seconds that is
    // 2, so a node 1.5 away counts as reached; without this the object would overshoot and turn
    // back.
    if (distance < speed * elapsed) node = advancePath(true);
    // A completion callback may have destroyed the path.
    if (_object.expired() || speed == 0) return;
    if (!node) {
        cancel();
        return;
    }
    // Measured again because snapping may have moved the object, and a callback may have run
    // another path that overwrote the shared point.
    computeReferencePoint(*object);
    // An object already standing on its node must be stopped here: calculateVelocity would see no
    // smaller coordinate and send it off at -speed.
    if (std::abs(p.x - node->x) <= 0.0000001 && std::abs(p.y - node->y) <= 0.0000001)
        object->velocity->set(0, 0);
    else
        calculateVelocity(*object, *node, horizontalOnly, verticalOnly);
    if (_autoRotate) {
        object->angularVelocity = 0;
        object->angularAcceleration = 0;
        object->set_angle(angle);
    }
    // Comes after the velocity is set, so that the object doesn't drift on past the last node. If
    // the callback restarted the path, finished is false again and the movement goes on.
    if (finished) cancel();
}

// Angles count from straight up: 0 is up, 90 right, 180 down and -90 left. A path limited to one
// axis leaves the other axis of the velocity alone, so other movement can still drive it.
void PxPath::calculateVelocity(PxObject& object, const PxPoint& node, bool horizontalOnly, bool verticalOnly) {
    const PxPoint& p = _point();
    PxPoint& v = *object.velocity;
    if (horizontalOnly || p.y == node.y) {
        v.set_x(p.x < node.x ? speed : -speed);
        angle = v.x < 0 ? -90 : 90;
        if (!horizontalOnly) v.set_y(0);
    } else if (verticalOnly || p.x == node.x) {
        v.set_y(p.y < node.y ? speed : -speed);
        angle = v.y < 0 ? 0 : 180;
        if (!verticalOnly) v.set_x(0);
    } else {
        angle = p.angleBetween(PxPoint::weak(node.x, node.y));
        // Starts from a vector pointing up, which is angle 0, and turns it, so the length stays at
        // speed.
        v.set(0, -speed);
        v.rotate(PxPoint::weak(0, 0), angle);
    }
}

PxPointPtr PxPath::advancePath(bool snap) {
    const std::shared_ptr<PxObject> object = _object.lock();
    if (snap && object) {
        if (const PxPointPtr node = nodeAt(nodeIndex)) {
            // Reverses computeReferencePoint: node x 20 and width 20 put the object at x 10. An
            // axis that the mode excludes isn't snapped.
            if (!(_mode & VERTICAL_ONLY)) object->set_x(node->x - (autoCenter ? object->get_width() * 0.5 : 0));
            if (!(_mode & HORIZONTAL_ONLY)) object->set_y(node->y - (autoCenter ? object->get_height() * 0.5 : 0));
        }
    }
    nodeIndex += _inc;
    const int32_t n = count();
    bool completed = false;
    // The order of these tests settles combined bits: BACKWARD wins over the loops, and the loops
    // over YOYO.
    if (_mode & BACKWARD) {
        if (nodeIndex < 0) {
            nodeIndex = 0;
            onEnd();
            completed = true;
        }
    } else if (_mode & LOOP_FORWARD) {
        if (nodeIndex >= n) {
            nodeIndex = 0;
            completed = true;
        }
    } else if (_mode & LOOP_BACKWARD) {
        if (nodeIndex < 0) {
            nodeIndex = std::max(n - 1, 0);
            completed = true;
        }
    } else if (_mode & YOYO) {
        if (_inc > 0 && nodeIndex >= n) {
            // Turns to the neighbour of the end node, which has just been reached. With 3 nodes
            // the targets run 0, 1, 2, 1, 0, 1, and a list of one node stays at 0.
            nodeIndex = std::max(n - 2, 0);
            _inc = -_inc;
            completed = true;
        } else if (_inc < 0 && nodeIndex < 0) {
            nodeIndex = n < 2 ? std::max(n - 1, 0) : 1;
            _inc = -_inc;
            completed = true;
        }
    } else if (nodeIndex >= n) {
        nodeIndex = n - 1;
        onEnd();
        completed = true;
    }
    // Loops and YOYO report completion at each wrap or turn and keep running. One-way paths have
    // been through onEnd by now, so a callback may restart them.
    if (completed && onComplete) {
        // Keep the callback alive even when it clears its own field.
        const rt::Function keep = onComplete;
        // shared_from_this needs a path owned by a shared_ptr once onComplete is set.
        keep(rt::Dynamic(std::static_pointer_cast<PxPath>(shared_from_this())));
    }
    // Looked up after the callback, so a restart or an edited list is taken into account; null if
    // no node is left.
    return nodeAt(nodeIndex);
}

// Stops without calling onComplete. Nodes and index stay, so restart can run the path again.
PxPath* PxPath::cancel() {
    onEnd();
    if (const auto object = _object.lock()) object->velocity->set(0, 0);
    return this;
}

void PxPath::onEnd() {
    finished = true;
    active = false;
    if (_wasObjectImmovable) {
        if (const auto object = _object.lock()) object->set_immovable(*_wasObjectImmovable);
    }
    // Clearing the stored setting lets onEnd run twice, as it does when update calls cancel after
    // the last node, without undoing a later change to immovable.
    _wasObjectImmovable.reset();
}

// ---------------------------------------------------------------- nodes

int32_t PxPath::count() const { return _nodes ? static_cast<int32_t>(_nodes->size()) : 0; }

PxPointPtr PxPath::nodeAt(int32_t index) const {
    // Out-of-range indices give null, which also covers head and tail of an empty list.
    if (index < 0 || index >= count()) return nullptr;
    return (*_nodes)[static_cast<std::size_t>(index)];
}

void PxPath::insertNode(PxPointPtr node, int32_t index) {
    if (!_nodes) _nodes = std::make_shared<std::vector<PxPointPtr>>();
    // Only the upper end is clamped, so callers must keep negative indices out. nodeIndex isn't
    // adjusted: inserting at or before it changes which node a running path heads for.
    const auto at = static_cast<std::size_t>(std::min(index, count()));
    _nodes->insert(_nodes->begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
}

PxPath* PxPath::add(double x, double y) {
    insertNode(PxPoint::get(x, y), count());
    return this;
}

PxPath* PxPath::addAt(double x, double y, int32_t index) {
    if (index >= 0) insertNode(PxPoint::get(x, y), index);
    return this;
}

PxPath* PxPath::addPoint(const PxPointPtr& node, bool asReference) { return addPointAt(node, count(), asReference); }

PxPath* PxPath::addPointAt(const PxPointPtr& node, int32_t index, bool asReference) {
    if (!node || index < 0) return this;
    if (asReference) {
        insertNode(node, index);
    } else {
        // The coordinates are copied before putWeak, since a pooled point may be reused
        // afterwards.
        insertNode(PxPoint::get(node->x, node->y), index);
        node->putWeak();
    }
    return this;
}

PxPointPtr PxPath::remove(const PxPointPtr& node) {
    if (!_nodes || !node) return nullptr;
    // Looks for this very point, not for one with equal coordinates. The removed point goes to the
    // caller and isn't put back in the pool here.
    const auto it = std::find(_nodes->begin(), _nodes->end(), node);
    if (it == _nodes->end()) return nullptr;
    PxPointPtr removed = *it;
    _nodes->erase(it);
    return removed;
}

PxPointPtr PxPath::removeAt(int32_t index) {
    // A negative index names no node.
    if (count() == 0 || index < 0) return nullptr;
    // An index past the end removes the last node.
    const int32_t at = std::min(index, count() - 1);
    PxPointPtr removed = (*_nodes)[static_cast<std::size_t>(at)];
    _nodes->erase(_nodes->begin() + at);
    return removed;
}

PxPointPtr PxPath::head() const { return nodeAt(0); }

PxPointPtr PxPath::tail() const { return nodeAt(count() - 1); }

// Puts the nodes back and empties the list in place, so a list taken by reference is emptied for
// its other holders too. Dropping the object is what update checks after a callback.
void PxPath::destroy() {
    if (_nodes) {
        for (const PxPointPtr& node : *_nodes)
            if (node) node->put();
        _nodes->clear();
    }
    _nodes = nullptr;
    _object.reset();
    onComplete = {};
}

// ---------------------------------------------------------------- reflection

rt::Array PxPath::get_nodesArray() const {
    // Builds a new array on each read, so scripts must assign nodes again for additions or
    // removals to count.
    if (!_nodes) return nullptr;
    std::vector<rt::Dynamic> items;
    items.reserve(_nodes->size());
    for (const PxPointPtr& node : *_nodes) items.emplace_back(node);
    return rt::makeArray(std::move(items));
}

rt::Array PxPath::set_nodesArray(rt::Array value) {
    if (!value) return get_nodesArray();
    auto list = std::make_shared<std::vector<PxPointPtr>>();
    for (const rt::Dynamic& d : *value) {
        PxPointPtr p;
        // Values that aren't points are dropped, which shifts later indices: point, null, point
        // becomes two nodes.
        if (rt::Convert<PxPointPtr>::from(d, p) && p) list->push_back(std::move(p));
    }
    _nodes = std::move(list);
    return value;
}

RT_REGISTER_CLASS(PxPath)

void PxPath::describe(rt::ClassBuilder<PxPath>& c) {
    c.name("engine.util.PxPath").parent<rt::Object>();
    c.constructor<>();
    c.constant("FORWARD", FORWARD);
    c.constant("BACKWARD", BACKWARD);
    c.constant("LOOP_FORWARD", LOOP_FORWARD);
    c.constant("LOOP_BACKWARD", LOOP_BACKWARD);
    c.constant("YOYO", YOYO);
    c.constant("HORIZONTAL_ONLY", HORIZONTAL_ONLY);
    c.constant("VERTICAL_ONLY", VERTICAL_ONLY);
    c.property("nodes", &PxPath::get_nodesArray, &PxPath::set_nodesArray);
    c.field("speed", &PxPath::speed);
    c.field("angle", &PxPath::angle);
    c.field("autoCenter", &PxPath::autoCenter);
    c.field("active", &PxPath::active);
    c.field("onComplete", &PxPath::onComplete);
    c.field("nodeIndex", &PxPath::nodeIndex);
    c.field("finished", &PxPath::finished);
    c.property("object", &PxPath::get_object, &PxPath::set_object);
    // The C++ methods return raw pointers; this gives scripts the owning pointer, so calls can be
    // chained.
    auto self = [](PxPath& p) { return std::static_pointer_cast<PxPath>(p.shared_from_this()); };
    c.method("setProperties", [self](PxPath& p, std::optional<double> s, std::optional<int32_t> m, std::optional<bool> r) {
        // Omitted arguments take these defaults rather than the path's current values.
        p.setProperties(s.value_or(100), m.value_or(FORWARD), r.value_or(false));
        return self(p);
    });
    c.method("restart", [self](PxPath& p) { return self(*p.restart()); });
    c.method("reset", [self](PxPath& p) { return self(*p.reset()); });
    c.method("setNode", [self](PxPath& p, int32_t i) { return self(*p.setNode(i)); });
    c.method("advancePath", [](PxPath& p, std::optional<bool> snap) { return p.advancePath(snap.value_or(true)); });
    c.method("update", [](PxPath& p, double e) { p.update(e); });
    c.method("cancel", [self](PxPath& p) { return self(*p.cancel()); });
    c.method("onEnd", [](PxPath& p) { p.onEnd(); });
    c.method("add", [self](PxPath& p, double x, double y) { return self(*p.add(x, y)); });
    c.method("addAt", [self](PxPath& p, double x, double y, int32_t i) { return self(*p.addAt(x, y, i)); });
    c.method("addPoint", [self](PxPath& p, PxPointPtr n, std::optional<bool> r) {
        return self(*p.addPoint(n, r.value_or(false)));
    });
    c.method("addPointAt", [self](PxPath& p, PxPointPtr n, int32_t i, std::optional<bool> r) {
        return self(*p.addPointAt(n, i, r.value_or(false)));
    });
    c.method("remove", [](PxPath& p, PxPointPtr n) { return p.remove(n); });
    c.method("removeAt", [](PxPath& p, int32_t i) { return p.removeAt(i); });
    c.method("head", [](PxPath& p) { return p.head(); });
    c.method("tail", [](PxPath& p) { return p.tail(); });
    c.method("destroy", [](PxPath& p) { p.destroy(); });
}
