#pragma once
// One tile of the tile transition: an animated sprite that, once its delay has run after
// start(), plays the animation of its new status ("in" grows the shape, "out" shrinks it) and
// then settles on full or empty.

#include "engine/PxSprite.h"
#include "engine/graphics/PxGraphicAsset.h"

#include <cstdint>
#include <optional>
#include <string>

class PxTransitionSprite : public PxSprite {
    RT_CLASS(PxTransitionSprite)

public:
    // A null graphic takes the diamond strip, cut 32 by 32 whatever size is given.
    PxTransitionSprite(double x = 0, double y = 0, double delay = 0, const PxGraphicAsset& graphic = {},
                       int32_t graphicWidth = 32, int32_t graphicHeight = 32, int32_t frameRate = 40);

    void update(double elapsed) override;
    void start(int32_t status);
    void setStatus(int32_t status);
    void startStatus(int32_t status) { setStatus(status); }
    void onTime();
    void onFinishAnim(const std::optional<std::string>& name);

    double _delay = 0;
    double _count = 0;
    bool _starting = true;
    bool _finished = false;
    int32_t status;
    int32_t _newStatus;
};
using PxTransitionSpritePtr = std::shared_ptr<PxTransitionSprite>;
