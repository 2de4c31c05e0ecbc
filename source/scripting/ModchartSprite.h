#pragma once
// A sprite made by a mod script. It lives by tag in the play state, not in the script, so every
// script reaches it and it outlives the script that made it; `wasAdded` says whether it is in a
// screen's member list. Until it is destroyed it counts against what the script that made it may
// keep alive (ScriptKeeps).

#include "engine/PxSprite.h"
#include "source/scripting/ScriptKeeps.h"

#include <memory>

class ModchartSprite : public PxSprite {
    RT_CLASS(ModchartSprite)

public:
    explicit ModchartSprite(double x = 0, double y = 0, const PxGraphicAsset& simpleGraphic = {});

    void destroy() override;

    bool wasAdded = false;
    ScriptKeeps::Share kept;
};

using ModchartSpritePtr = std::shared_ptr<ModchartSprite>;
