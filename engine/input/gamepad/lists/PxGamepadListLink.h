#pragma once
// A gamepad list's back-reference to its gamepad. The gamepad owns its lists and hands itself in
// as a plain pointer; a write by name is held weakly so a script cannot leave a list pointing at
// a dead gamepad.

#include <memory>

class PxGamepad;

class PxGamepadListLink {
public:
    explicit PxGamepadListLink(PxGamepad* gamepad) : gamepad(gamepad) {}

    std::shared_ptr<PxGamepad> get_gamepad() const;
    void set_gamepad(std::shared_ptr<PxGamepad> value);

    PxGamepad* gamepad = nullptr;

protected:
    // The gamepad to read, or null once a gamepad written by name is gone.
    PxGamepad* pad() const { return heldByName_ && heldGamepad_.expired() ? nullptr : gamepad; }

private:
    std::weak_ptr<PxGamepad> heldGamepad_;
    bool heldByName_ = false;
};
