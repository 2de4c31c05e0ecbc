#pragma once
// Shows a target sprite's current frame through a chain of bitmap effects, shifted by the offsets
// the effects report.

#include "engine/PxSprite.h"
#include "engine/addons/effects/chainable/IPxEffect.h"

#include <memory>
#include <vector>

class PxEffectSprite : public PxSprite {
    RT_CLASS(PxEffectSprite)

public:
    explicit PxEffectSprite(PxSpritePtr target, std::optional<std::vector<IPxEffectPtr>> effects = std::nullopt);

    void destroy() override;
    void update(double elapsed) override;
    void draw() override;
    PxPointPtr getScreenPosition(PxPointPtr point = nullptr, const PxCameraPtr& camera = nullptr) override;

    bool effectsEnabled = true;
    PxSpritePtr target;
    bool updateTargetAnimation = true;
    std::optional<std::vector<IPxEffectPtr>> effects;
    PxPointPtr _effectOffset;

private:
    // The copy of the target's frame that each draw runs the chain on.
    BitmapDataPtr _frameCopy;
    // What is shown; kept from draw to draw so the cache holds one graphic, not one per frame.
    BitmapDataPtr _shown;
};
