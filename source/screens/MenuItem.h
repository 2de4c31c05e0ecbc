#pragma once
// A week's title image in the story menu: it glides to the slot of its targetY and, once the
// week is chosen, flashes between white and cyan.

#include "engine/PxSprite.h"

#include <cstdint>
#include <string>

class MenuItem : public PxSprite {
    RT_CLASS(MenuItem)

public:
    MenuItem(double x = 0, double y = 0, const std::string& weekName = "");

    void update(double elapsed) override;
    void startFlashing() { isFlashing = true; }

    double targetY = 0;
    int32_t flashingInt = 0;
    bool isFlashing = false;
    // Frames per flash cycle, from the step time at construction (6 at 60 steps a second).
    int32_t fakeFramerate = 0;
};
