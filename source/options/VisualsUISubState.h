#pragma once
// The visuals and interface page: splashes, HUD, flashing, zooms, health bar and the FPS counter.

#include "source/options/BaseOptionsMenu.h"

class VisualsUISubState : public BaseOptionsMenu {
    RT_CLASS(VisualsUISubState)

public:
    VisualsUISubState();

    void onChangeFPSCounter();
};
