#pragma once
// One tracked button: platform events press and release it at once, the game loop advances it
// once per update step, so the "just" states are seen in exactly one step. A tap whose press and
// release both fall between two steps would never be seen pressed; the event-driven
// pressEvent/releaseEvent hold such a release back until a step has seen the press.

#include "engine/input/IPxInput.h"
#include "engine/input/PxInputStatus.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxInput : public rt::Object, public IPxInput {
    RT_CLASS(PxInput)

public:
    explicit PxInput(int32_t ID = 0) : ID(ID) {}

    // Direct changes; they drop any held-back events.
    void press();
    void release();
    // Changes from the platform's button events: a release waits until a step has seen its
    // press; a press shows at once (key listeners read it as just pressed at their event).
    void pressEvent();
    void releaseEvent();
    virtual void update();
    void reset();
    bool hasState(int32_t state) const;

    bool get_justReleased() const override { return current == PxInputStatus::JUST_RELEASED; }
    bool get_released() const override {
        return current == PxInputStatus::RELEASED || current == PxInputStatus::JUST_RELEASED;
    }
    bool get_pressed() const override {
        return current == PxInputStatus::PRESSED || current == PxInputStatus::JUST_PRESSED;
    }
    bool get_justPressed() const override { return current == PxInputStatus::JUST_PRESSED; }

    int32_t ID = 0;
    int32_t current = PxInputStatus::RELEASED;
    int32_t last = PxInputStatus::RELEASED;

private:
    void applyPress();
    void applyRelease();
    // Whether the button is down once a held-back release has had its step.
    bool downOnceSeen() const;

    // Releases held back until a step saw their press: 0 or 1, since a new press lets a held
    // one go first (the bound is a leftover of a deeper queue; nothing reaches it).
    static constexpr int32_t MAX_WAITING = 8;
    int32_t _waiting = 0;
    // An event changed the state since the last step.
    bool _unseen = false;
};

using PxInputPtr = std::shared_ptr<PxInput>;
