#pragma once
// The two-move dance of the background dancers: each call flips the direction and restarts the
// move it now names.

#include "engine/PxSprite.h"
#include "engine/animation/PxAnimationController.h"

inline void danceAlternately(PxSprite& sprite, bool& danceDir) {
    danceDir = !danceDir;
    sprite.animation->play(danceDir ? "danceRight" : "danceLeft", true);
}
