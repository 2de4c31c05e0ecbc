#pragma once
// The crowd of the pixel school stage: alternates two moves on each dance call, in a cheerful or
// a put-off expression.

#include "engine/PxSprite.h"

class BackgroundGirls : public PxSprite {
    RT_CLASS(BackgroundGirls)

public:
    BackgroundGirls(double x, double y);

    void dance();
    void swapDanceType();

    bool isPissed = true;
    bool danceDir = false;
};
