#pragma once
// An afterimage trail behind one target sprite: every few updates the target's position, angle,
// scale, frame, flips and animation are recorded (newest first) and laid onto fading trail sprites.

#include "engine/graphics/PxGraphicAsset.h"
#include "engine/group/PxTypedSpriteGroup.h"
#include "engine/math/PxPoint.h"

#include <memory>
#include <vector>

class PxAnimation;

class PxTrail : public PxTypedSpriteGroup<PxSprite> {
    RT_CLASS(PxTrail)

public:
    explicit PxTrail(PxSpritePtr target, const PxGraphicAsset& graphic = {}, int32_t length = 10, int32_t delay = 3,
                     double alpha = 0.4, double diff = 0.05);

    void destroy() override;
    void update(double elapsed) override;
    void increaseLength(int32_t amount);
    void resetTrail();
    void changeGraphic(const PxGraphicAsset& graphic);
    void changeValuesEnabled(bool angle, bool x = true, bool y = true, bool scale = true);

    template <class T>
    void cacheValue(std::vector<T>& list, T value) {
        list.insert(list.begin(), std::move(value));
        if (list.size() > static_cast<std::size_t>(std::max(0, _trailLength))) list.resize(std::max(0, _trailLength));
    }

    PxSpritePtr target;
    int32_t delay = 3;
    bool xEnabled = true;
    bool yEnabled = true;
    bool rotationsEnabled = true;
    bool scalesEnabled = true;
    bool framesEnabled = true;
    int32_t _counter = 0;
    int32_t _trailLength = 0;
    PxGraphicAsset _graphic;
    double _transp = 1;
    double _difference = 0.05;
    std::vector<PxPointPtr> _recentPositions;
    std::vector<double> _recentAngles;
    std::vector<PxPointPtr> _recentScales;
    std::vector<int32_t> _recentFrames;
    std::vector<bool> _recentFlipX;
    std::vector<bool> _recentFlipY;
    std::vector<std::shared_ptr<PxAnimation>> _recentAnimations;
    PxPointPtr _spriteOrigin;

private:
    void clearHistory();
    // Reuses the oldest point once the list is full, else takes one from the pool.
    void recordPoint(std::vector<PxPointPtr>& list, double x, double y);
    PxSpritePtr trailSprite(std::size_t i) const;
};
