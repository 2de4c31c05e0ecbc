#pragma once
// The tile transition: a grid of animated tiles over the region, each starting after a delay
// that grows along the sweep direction, so the cover spreads over the screen as a wave. It ends
// once every tile shows the end status.

#include "engine/addons/transition/PxTransitionSprite.h"
#include "engine/addons/transition/TransitionEffect.h"

class TransitionTiles : public TransitionEffect {
    RT_CLASS(TransitionTiles)

public:
    // A tile record under one pixel a side (or a grid past 65536 tiles) makes no tiles.
    explicit TransitionTiles(TransitionDataPtr data);

    void destroy() override;
    void update(double elapsed) override;
    void start(int32_t status) override;
    void setStatus(int32_t status) override;

    std::shared_ptr<PxTypedSpriteGroup<PxTransitionSprite>> _grpSprites;
    bool _isCenter = false;

private:
    void buildGrid();
};
