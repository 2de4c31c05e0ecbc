#pragma once
// One dancer of the limousine stage: alternates a left and a right move on each dance call.

#include "engine/PxSprite.h"

class BackgroundDancer : public PxSprite {
    RT_CLASS(BackgroundDancer)

public:
    BackgroundDancer(double x, double y);

    void dance();

    bool danceDir = false;
};
