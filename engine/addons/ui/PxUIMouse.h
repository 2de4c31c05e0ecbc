#pragma once
// The engine mouse with one switch: with updateGlobalScreenPosition off, its update keeps the
// global screen position someone else wrote (the UI cursor, to point at a widget) instead of
// taking the real pointer's.

#include "engine/input/mouse/PxMouse.h"

class PxUIMouse : public PxMouse {
    RT_CLASS(PxUIMouse)

public:
    explicit PxUIMouse(std::shared_ptr<platform::Sprite> cursorContainer);
    PxUIMouse(std::shared_ptr<platform::Sprite> cursorContainer, const std::shared_ptr<platform::EventDispatcher>& stage);

    void update() override;

    bool updateGlobalScreenPosition = true;
};
using PxUIMousePtr = std::shared_ptr<PxUIMouse>;
