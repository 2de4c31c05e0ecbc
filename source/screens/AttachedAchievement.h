#pragma once
// An achievement's icon for a list: its cell of the achievement grid when unlocked, the lock
// picture when not, following a list entry at a fixed offset.

#include "engine/PxSprite.h"

#include <string>

class AttachedAchievement : public PxSprite {
    RT_CLASS(AttachedAchievement)

public:
    AttachedAchievement(double x = 0, double y = 0, const std::string& name = "");

    void update(double elapsed) override;
    void changeAchievement(const std::string& tag);
    // Shows the look of the current tag; the icon does not notice an unlock by itself.
    void reloadAchievementImage();

    PxSpritePtr sprTracker;
    std::string tag;
};
