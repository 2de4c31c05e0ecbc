#pragma once
// Shifts each row (or column) of a bitmap along a sine wave that moves with time, optionally only
// towards the start or the end of the image.

#include "engine/addons/effects/chainable/IPxEffect.h"
#include "engine/addons/effects/chainable/PxWaveDirection.h"
#include "engine/addons/effects/chainable/PxWaveMode.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>

class PxWaveEffect : public IPxEffect {
    RT_CLASS(PxWaveEffect)

public:
    explicit PxWaveEffect(PxWaveMode mode = PxWaveMode::ALL, int32_t strength = 10, double center = 0.5,
                          double speed = 3, int32_t wavelength = 5,
                          PxWaveDirection direction = PxWaveDirection::HORIZONTAL, double interlaceOffset = 0);

    void update(double elapsed) override;
    BitmapDataPtr apply(BitmapDataPtr bitmap) override;
    double calculateOffset(double p) const;
    double set_interlaceOffset(double value);
    void destroy() override;

    PxWaveMode mode;
    double speed;
    double center;
    PxWaveDirection direction;
    int32_t wavelength;
    int32_t strength;
    double interlaceOffset = 0;
    double _time = 0;
    platform::Point _flashPoint;
    platform::Rectangle _flashRect;
    BitmapDataPtr _pixels;
};
