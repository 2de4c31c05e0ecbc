#pragma once
// A stage prop: a still picture (inactive, so the engine skips its update) or an atlas whose
// listed animations play, the first of them again on each dance call from the stage's owner.

#include "engine/PxSprite.h"

#include <optional>
#include <string>
#include <vector>

class BGSprite : public PxSprite {
    RT_CLASS(BGSprite)

public:
    BGSprite(const std::optional<std::string>& image, double x = 0, double y = 0, double scrollX = 1, double scrollY = 1,
             const std::optional<std::vector<std::string>>& animArray = std::nullopt, bool loop = false);

    void dance(bool forceplay = false);

    std::optional<std::string> idleAnim;
};

using BGSpritePtr = std::shared_ptr<BGSprite>;
