#pragma once
// A widget that reacts to the pointer and can be told to ignore it for a while (while a
// drop-down menu of the same container is open).

class IPxUIClickable {
public:
    virtual ~IPxUIClickable() = default;
    virtual bool get_skipButtonUpdate() const = 0;
    virtual bool set_skipButtonUpdate(bool value) = 0;
    // True for a drop-down menu: holding the focus, it makes the other clickable widgets of its
    // container skip their pointer updates until it lets the focus go.
    virtual bool get_isDropDownMenu() const { return false; }
};
