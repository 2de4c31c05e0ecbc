#pragma once
// A sprite made by a mod script. It lives by tag in the play state, not in the script, so every
// script reaches it and it outlives the script that made it; `wasAdded` says whether it is in a
// screen's member list.

#include "engine/PxSprite.h"

#include <memory>

class ModchartSprite : public PxSprite {
    RT_CLASS(ModchartSprite)

public:
    explicit ModchartSprite(double x = 0, double y = 0, const PxGraphicAsset& simpleGraphic = {});

    bool wasAdded = false;
};

using ModchartSpritePtr = std::shared_ptr<ModchartSprite>;
