#pragma once
// An invisible named rectangle of a layout: one transparent pixel with a free hitbox size.

#include "engine/PxSprite.h"
#include "engine/addons/ui/interfaces/PxUIWidgetFace.h"

#include <optional>
#include <string>

class PxUIRegion : public PxUIWidgetFace<PxSprite> {
    RT_CLASS(PxUIRegion)

public:
    explicit PxUIRegion(double x = 0, double y = 0, double width = 16, double height = 16);
    void resize(double width, double height) override;
};
