#pragma once
// One tracked button: platform events press and release it at once, the game loop advances it
// once per update step, so the "just" states are seen in exactly one step.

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

    void press();
    void release();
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
};

using PxInputPtr = std::shared_ptr<PxInput>;
