#pragma once
// A display object holding an ordered list of children; child order is draw order (index 0 at
// the bottom). Adding a child that has a parent moves it.

#include "platform/display/InteractiveObject.h"

#include <stdexcept>

namespace platform {

// Raised for an index outside the child list or a child that is not in it.
class RangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};
// Raised for adding an object to itself or to one of its descendants.
class ArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class DisplayObjectContainer : public InteractiveObject {
public:
    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    DisplayObjectPtr addChild(DisplayObjectPtr child);
    DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
    // A child that is not a direct child is left alone (null is returned).
    DisplayObjectPtr removeChild(const DisplayObject* child);
    DisplayObjectPtr removeChildAt(int index);
    void removeChildren(int beginIndex = 0, int endIndex = 0x7fffffff);
    DisplayObject* getChildAt(int index) const;
    DisplayObjectPtr getChildPtrAt(int index) const;
    DisplayObject* getChildByName(const std::string& name) const;
    // -1 when not a direct child.
    int getChildIndex(const DisplayObject* child) const;
    void setChildIndex(const DisplayObject* child, int index);
    void swapChildren(const DisplayObject* a, const DisplayObject* b);
    void swapChildrenAt(int a, int b);
    int numChildren() const { return static_cast<int>(children_.size()); }
    // True for this container itself and for any descendant.
    bool contains(const DisplayObject* obj) const;
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }

    bool isContainer() const override { return true; }
    DisplayObject* hitTestForPointer(double stageX, double stageY) override;
    bool hitContent(double lx, double ly, bool shapeFlag) const override;

protected:
    void accumulateBounds(const Matrix& m, Rectangle& r, bool& any) const override;

private:
    std::vector<DisplayObjectPtr> children_;
    bool mouseChildren_ = true;
};

using DisplayObjectContainerPtr = std::shared_ptr<DisplayObjectContainer>;

} // namespace platform
