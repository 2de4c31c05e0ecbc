/*
 * Holds children as shared pointers in draw order and keeps their raw parent pointers in step with
 * that list. Adding and removing send events in the middle of the change, and listeners may alter
 * the tree, so those methods look at the list or the parent again before they go on. Bounds and
 * hit tests run down the children, using each child's contentToParent() to carry the matrix or the
 * point across.
 */
#include "platform/display/DisplayObjectContainer.h"

#include "platform/display/Stage.h"

#include <algorithm>

namespace platform {

DisplayObjectContainer::DisplayObjectContainer() = default;

// Children may outlive the container through other references, so their raw parent pointers are
// cleared; no events are sent.
DisplayObjectContainer::~DisplayObjectContainer() {
    for (auto& c : children_) c->setParentInternal(nullptr);
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child) {
    if (!child) throw ArgumentError("Parameter child must be non-null.");
    int index = numChildren();
    // The move frees the child's own slot: with three children, re-adding one asks for index 2,
    // the top.
    if (child->parent() == this) --index;
    return addChildAt(std::move(child), index);
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
    if (!child) throw ArgumentError("Parameter child must be non-null.");
    if (child.get() == this) throw ArgumentError("An object cannot be added as a child of itself.");
    // A cycle would make every walk along the parents endless.
    if (child->isContainer() && static_cast<DisplayObjectContainer*>(child.get())->contains(this))
        throw ArgumentError("An object cannot be added as a child to one of it's children (or children's children, etc.).");
    if (child->parent() == this) {
        if (index < 0 || index >= numChildren()) throw RangeError("The supplied index is out of bounds.");
        setChildIndex(child.get(), index);
        return child;
    }
    if (index < 0 || index > numChildren()) throw RangeError("The supplied index is out of bounds.");
    if (DisplayObjectContainer* old = child->parent()) {
        old->removeChild(child.get());
        // Listeners of the removal may have shortened this list.
        index = std::min(index, numChildren());
    }
    // List and parent are set before ADDED goes out so that the event bubbles through the new
    // ancestors. The parent is checked again afterwards because a listener may have moved the
    // child.
    children_.insert(children_.begin() + index, child);
    child->setParentInternal(this);
    Event added(Event::ADDED, true);
    child->dispatchEvent(added);
    if (stage() && child->parent() == this) child->setStageInternal(stage());
    return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObject* child) {
    const int i = getChildIndex(child);
    if (i < 0) return nullptr;
    return removeChildAt(i);
}

// REMOVED is sent while the child is still listed and linked, so it bubbles through the old
// ancestors; the stage events of the branch follow, and the unlinking comes last. The local shared
// pointer keeps the child alive for the return.
DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) throw RangeError("The supplied index is out of bounds.");
    DisplayObjectPtr child = children_[static_cast<std::size_t>(index)];
    Event removed(Event::REMOVED, true);
    child->dispatchEvent(removed);
    if (child->stage()) child->setStageInternal(nullptr);
    // A listener may have moved it already.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
        child->setParentInternal(nullptr);
    }
    return child;
}

void DisplayObjectContainer::removeChildren(int beginIndex, int endIndex) {
    if (children_.empty()) return;
    endIndex = std::min(endIndex, numChildren() - 1);
    if (beginIndex < 0 || beginIndex > endIndex) throw RangeError("The supplied index is out of bounds.");
    // Going from the top down keeps the lower indices valid: with five children, removeChildren(1)
    // takes 4, 3, 2, 1. The bound is tested again as listeners may remove children too.
    for (int i = endIndex; i >= beginIndex; --i)
        if (i < numChildren()) removeChildAt(i);
}

// Out of range gives null here, while removeChildAt() and setChildIndex() throw.
DisplayObject* DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[static_cast<std::size_t>(index)].get();
}

DisplayObjectPtr DisplayObjectContainer::getChildPtrAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

DisplayObject* DisplayObjectContainer::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name() == name) return c.get();
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

void DisplayObjectContainer::setChildIndex(const DisplayObject* child, int index) {
    const int from = getChildIndex(child);
    if (from < 0) throw ArgumentError("The supplied DisplayObject must be a child of the caller.");
    if (index < 0 || index >= numChildren()) throw RangeError("The supplied index is out of bounds.");
    if (from == index) return;
    // The index is the child's final position: A moved to 2 in A B C D gives B C A D.
    DisplayObjectPtr c = children_[static_cast<std::size_t>(from)];
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, std::move(c));
}

void DisplayObjectContainer::swapChildren(const DisplayObject* a, const DisplayObject* b) {
    const int ia = getChildIndex(a), ib = getChildIndex(b);
    if (ia < 0 || ib < 0) throw ArgumentError("The supplied DisplayObject must be a child of the caller.");
    std::swap(children_[static_cast<std::size_t>(ia)], children_[static_cast<std::size_t>(ib)]);
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
    if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren())
        throw RangeError("The supplied index is out of bounds.");
    std::swap(children_[static_cast<std::size_t>(a)], children_[static_cast<std::size_t>(b)]);
}

bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
    for (const DisplayObject* o = obj; o; o = o->parent())
        if (o == this) return true;
    return false;
}

// The matrix m leads from this container's content space to the target space. A child with a
// scrollRect adds that rectangle instead of its content, and hidden children count as well.
void DisplayObjectContainer::accumulateBounds(const Matrix& m, Rectangle& r, bool& any) const {
    DisplayObject::accumulateBounds(m, r, any);
    for (auto& c : children_) {
        if (c->scrollRect()) {
            const Rectangle& s = *c->scrollRect();
            Matrix cm = c->contentToParent();
            cm.concat(m);
            cornerBounds({s.x, s.y, s.width, s.height}, cm, r, any);
        } else {
            Matrix cm = c->contentToParent();
            cm.concat(m);
            c->accumulateBounds(cm, r, any);
        }
    }
}

bool DisplayObjectContainer::hitContent(double lx, double ly, bool shapeFlag) const {
    if (DisplayObject::hitContent(lx, ly, shapeFlag)) return true;
    for (auto& c : children_) {
        if (!c->visible()) continue;
        Matrix inv = c->contentToParent();
        inv.invert();
        const Point p = inv.transformPoint({lx, ly});
        if (c->scrollRect()) {
            const Rectangle& s = *c->scrollRect();
            if (!(p.x >= s.x && p.y >= s.y && p.x < s.x + s.width && p.y < s.y + s.height)) continue;
        }
        if (c->hitContent(p.x, p.y, shapeFlag)) return true;
    }
    return false;
}

DisplayObject* DisplayObjectContainer::hitTestForPointer(double sx, double sy) {
    if (!visible()) return nullptr;
    if (scrollRect()) {
        const Point l = globalToLocal({sx, sy});
        const Rectangle& s = *scrollRect();
        if (!(l.x >= s.x && l.y >= s.y && l.x < s.x + s.width && l.y < s.y + s.height)) return nullptr;
    }
    // Children go from front to back and the first hit ends the search here, even when nobody
    // takes it. The null then returned lets the container above go on with the siblings behind
    // this one.
    for (int i = numChildren() - 1; i >= 0; --i) {
        DisplayObject* c = children_[static_cast<std::size_t>(i)].get();
        DisplayObject* hit = c->hitTestForPointer(sx, sy);
        if (!hit) continue;
        // A hit on a child that takes no pointer events lands on the nearest container that does.
        if (!mouseChildren_) return receivesPointer() ? this : nullptr;
        for (DisplayObject* o = hit; o && o != this; o = o->parent())
            if (o->receivesPointer()) return o;
        return receivesPointer() ? this : nullptr;
    }
    const Point l = globalToLocal({sx, sy});
    // The base version is called by name, as the override would test the children a second time.
    if (DisplayObject::hitContent(l.x, l.y, false)) return receivesPointer() ? this : nullptr;
    return nullptr;
}

} // namespace platform
