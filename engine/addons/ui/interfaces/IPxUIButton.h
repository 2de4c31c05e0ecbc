#pragma once
// What the tooltip manager reads of a toolkit button: where the pointer stands relative to it.

class IPxUIButton {
public:
    virtual ~IPxUIButton() = default;
    virtual bool get_justMousedOver() const = 0;
    virtual bool get_mouseIsOver() const = 0;
    virtual bool get_mouseIsOut() const = 0;
    virtual bool get_justMousedOut() const = 0;
};
