#pragma once
// One mouse button: a button state that also remembers where and when it was last pressed, and
// records a swipe in PxG.swipes for the step in which a release is seen.

#include "engine/input/PxInput.h"
#include "engine/math/PxPoint.h"
#include "engine/util/IPxDestroyable.h"

#include <cstdint>
#include <memory>

namespace platform { class Event; }
class PxMouse;

class PxMouseButton : public PxInput, public IPxDestroyable {
    RT_CLASS(PxMouseButton)

public:
    static constexpr int32_t LEFT = -1;
    static constexpr int32_t MIDDLE = -2;
    static constexpr int32_t RIGHT = -3;

    // owner: the mouse that holds the button, read while PxG.mouse is not set.
    explicit PxMouseButton(int32_t id, PxMouse* owner = nullptr);

    void onDown(platform::Event& event);
    void onUp(platform::Event& event);
    void update() override;
    void destroy() override;

    // The buttons of PxG.mouse; null for any other ID or without a mouse.
    static std::shared_ptr<PxMouseButton> getByID(int32_t id);

    PxPointPtr justPressedPosition;
    int32_t justPressedTimeInTicks = -1;

private:
    // PxG.mouse, or the owner while none is set.
    PxMouse* mouse() const;
    PxMouse* _owner = nullptr;
};

using PxMouseButtonPtr = std::shared_ptr<PxMouseButton>;
