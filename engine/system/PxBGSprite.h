#pragma once
// A substate's background: a sprite with a 1 x 1 white graphic of its own (so that each can
// hold its own colour) stretched over the whole view of every camera it draws to, whatever its
// position, scale or angle.

#include "engine/PxSprite.h"

#include <memory>

class PxBGSprite : public PxSprite {
    RT_CLASS(PxBGSprite)

public:
    PxBGSprite();

    void draw() override;
};

using PxBGSpritePtr = std::shared_ptr<PxBGSprite>;
