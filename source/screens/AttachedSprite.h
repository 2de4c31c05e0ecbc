#pragma once
// A sprite glued to another: each update it moves to the tracker's position plus an offset and
// takes its scroll factor and, as chosen, its angle, alpha and visibility.

#include "engine/PxSprite.h"

#include <optional>
#include <string>

class AttachedSprite : public PxSprite {
    RT_CLASS(AttachedSprite)

public:
    explicit AttachedSprite(const std::optional<std::string>& file = std::nullopt,
                            const std::optional<std::string>& anim = std::nullopt,
                            const std::optional<std::string>& library = std::nullopt, bool loop = false);

    void update(double elapsed) override;

    PxSpritePtr sprTracker;
    double xAdd = 0;
    double yAdd = 0;
    double angleAdd = 0;
    double alphaMult = 1;
    bool copyAngle = true;
    bool copyAlpha = true;
    bool copyVisible = false;
};

using AttachedSpritePtr = std::shared_ptr<AttachedSprite>;
