#pragma once
// Paints fading trails of a group of sprites into one bitmap over an area: every few draws the old
// picture is faded by a colour transform and the sprites are painted on top again.

#include "engine/PxSprite.h"
#include "engine/group/PxTypedGroup.h"

#include <memory>
#include <optional>

class PxTrailArea : public PxSprite {
    RT_CLASS(PxTrailArea)

public:
    PxTrailArea(int32_t x = 0, int32_t y = 0, int32_t width = 0, int32_t height = 0, double alphaMultiplier = 0.8,
                int32_t delay = 2, bool simpleRender = false, bool antialiasing = false,
                std::optional<platform::BlendMode> trailBlendMode = std::nullopt);

    void destroy() override;
    void draw() override;
    void setSize(double width, double height) override;
    double set_width(double value) override;
    double set_height(double value) override;
    double get_width() const override;
    double get_height() const override;
    PxSpritePtr add(const PxSpritePtr& sprite);
    void resetTrail();

    int32_t delay = 2;
    bool simpleRender = false;
    std::optional<platform::BlendMode> blendMode;
    std::shared_ptr<PxTypedGroup<PxSprite>> group;
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 0.8;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;
    int32_t _counter = 0;
    double _width = 1;
    double _height = 1;
    BitmapDataPtr _areaPixels;

private:
    void makeArea(double width, double height);
    void paint(PxSprite& member);
};
