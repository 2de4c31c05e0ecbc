#pragma once
// The colour a sprite shows: its red, green and blue with its alpha as the top byte. A sprite
// keeps its colour without alpha, and a colour tween writes its colour's alpha into the
// sprite's, so a tween from what is on screen starts from this, not from the stored colour.

#include "engine/PxSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

inline int32_t colourWithAlpha(int32_t rgb, double alpha) {
    const double scaled = std::isnan(alpha) ? 0 : std::clamp(std::round(alpha * 255), 0.0, 255.0);
    return static_cast<int32_t>((static_cast<uint32_t>(scaled) << 24) | (static_cast<uint32_t>(rgb) & 0xFFFFFFu));
}

inline int32_t colourWithAlpha(const PxSprite& sprite) { return colourWithAlpha(sprite.color, sprite.alpha); }
