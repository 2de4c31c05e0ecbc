/*
 * Adds three independent input switches to a display object; the mouse switch also answers
 * receivesPointer(), while the others are only stored and returned here.
 */
#pragma once
// A display object that can receive pointer events and keyboard focus.

#include "platform/display/DisplayObject.h"

namespace platform {

class InteractiveObject : public DisplayObject {
public:
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    bool doubleClickEnabled() const { return doubleClickEnabled_; }
    void setDoubleClickEnabled(bool v) { doubleClickEnabled_ = v; }
    bool tabEnabled() const { return tabEnabled_; }
    void setTabEnabled(bool v) { tabEnabled_ = v; }
    bool receivesPointer() const override { return mouseEnabled_; }

private:
    // A new object takes the pointer by default, but double clicks and tabbing must be switched
    // on.
    bool mouseEnabled_ = true;
    bool doubleClickEnabled_ = false;
    bool tabEnabled_ = false;
};

} // namespace platform
