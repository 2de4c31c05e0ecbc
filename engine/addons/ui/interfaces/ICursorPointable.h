#pragma once
// Marks a widget the keyboard and gamepad cursor may point at.

class ICursorPointable {
public:
    virtual ~ICursorPointable() = default;
};
