#pragma once
// What the input front end asks of every manager of inputs (keyboard, mouse, touch, pads).

#include "engine/util/IPxDestroyable.h"

#include <memory>

class IPxInputManager : public IPxDestroyable {
public:
    ~IPxInputManager() override = default;
    virtual void reset() = 0;
    virtual void update() = 0;
    virtual void onFocus() = 0;
    virtual void onFocusLost() = 0;
};

using IPxInputManagerPtr = std::shared_ptr<IPxInputManager>;
