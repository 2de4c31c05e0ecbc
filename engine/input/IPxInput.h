#pragma once
// The read side of one tracked button: keys, mouse buttons, touches and gamepad buttons.

class IPxInput {
public:
    virtual ~IPxInput() = default;
    virtual bool get_justReleased() const = 0;
    virtual bool get_released() const = 0;
    virtual bool get_pressed() const = 0;
    virtual bool get_justPressed() const = 0;
};
