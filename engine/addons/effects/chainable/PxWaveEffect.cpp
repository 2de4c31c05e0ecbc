/*
 * Redraws a bitmap slice by slice, each slice moved along a sine wave, into a scratch bitmap with
 * a margin as wide as the strength on both sides. update() advances the phase in _time,
 * calculateOffset() turns a slice's position and that phase into a sine value, and apply() scales
 * it by an amplitude chosen by the mode. apply() also sets the inherited offset to the negative
 * margin, and destroy() gives up both the offset and the scratch.
 */
#include "engine/addons/effects/chainable/PxWaveEffect.h"

#include "engine/util/PxFactoryArgs.h"
#include "engine/math/PxMath.h"
#include "platform/display/BitmapData.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

RT_REGISTER_CLASS(PxWaveEffect)

PxWaveEffect::PxWaveEffect(PxWaveMode modeValue, int32_t strengthValue, double centerValue, double speedValue,
                           int32_t wavelengthValue, PxWaveDirection directionValue, double interlace)
    : mode(modeValue), speed(speedValue), center(centerValue), direction(directionValue), wavelength(wavelengthValue),
      strength(strengthValue) {
    set_interlaceOffset(interlace);
    offset = PxPoint::get();
    active = true;
}

void PxWaveEffect::update(double elapsed) { _time += elapsed * speed; }

double PxWaveEffect::set_interlaceOffset(double value) { return interlaceOffset = std::clamp(value, 0.0, 1.0); }

double PxWaveEffect::calculateOffset(double p) const {
    // A wavelength below one would divide by zero; one pixel per radian is the shortest wave.
    const double length = std::max(1, wavelength);
    const bool odd = rt::toInt(p) % 2 != 0;
    // Odd slices get an extra phase: an interlaceOffset of 0.5 adds pi, so neighbouring rows swing
    // in opposite directions. 0 and 1 are whole turns and would change nothing.
    const double k = interlaceOffset != 0 && interlaceOffset != 1 && odd ? 2 * std::numbers::pi * interlaceOffset : 0;
    return PxMath::fastSin(p / length + _time + k);
}

// Consumes the source: after a redraw it is disposed and a new bitmap comes back, while the early
// exits return the same bitmap. Callers must go on with the returned pointer only.
PxWaveEffect::BitmapDataPtr PxWaveEffect::apply(BitmapDataPtr source) {
    if (!source || !source->valid()) return source;
    const int W = source->width(), H = source->height();
    const bool horizontal = direction == PxWaveDirection::HORIZONTAL;
    const int hs = horizontal ? strength : 0, vs = horizontal ? 0 : strength;
    // A 100 by 50 source at horizontal strength 10 gets a 120 by 50 work area and an offset of
    // (-10, 0).
    if (offset) offset->set(-hs, -vs);
    const int workW = W + 2 * hs, workH = H + 2 * vs;
    if (workW < 1 || workH < 1 || workW > platform::BitmapData::kMaxSide || workH > platform::BitmapData::kMaxSide)
        return source;
    if (_pixels && _pixels->width() >= workW && _pixels->height() >= workH) {
        // A reused scratch must be cleared, or slices of the previous frame would show in the
        // margins.
        _pixels->fillRect(_pixels->rect(), 0);
    } else {
        if (_pixels) _pixels->dispose();
        _pixels = platform::BitmapData::create(workW, workH, true, 0);
    }
    const int L = horizontal ? H : W;
    const double c = center * L;
    for (int p = 0; p < L;) {
        int n = 1;
        double a = strength;
        // In START the amplitude falls to zero at the centre: with L 100, center 0.5 and strength
        // 10, p = 25 gives 5. Everything past the centre is still and goes in one copy.
        if (mode == PxWaveMode::START) {
            if (p <= c) {
                // With the centre at 0 the one slice there gets no amplitude instead of 0 / 0.
                a = c > 0 ? (1 - p / c) * strength : 0;
            } else {
                n = L - p;
                a = 0;
            }
        } else if (mode == PxWaveMode::END) {
            if (p >= c) {
                a = center < 1 ? (1 - (1 - double(p) / L) / (1 - center)) * strength : 0;
            } else {
                // The still part before the centre is a single slice; rounding c up makes the next
                // p land at or past it.
                n = std::max(1, rt::toInt(std::ceil(c)));
                a = 0;
            }
        }
        // Adding strength skips the leading margin, so a slice with amplitude 0 sits exactly where
        // the offset expects it.
        const double v = strength + a * calculateOffset(p);
        if (horizontal) {
            _flashRect = platform::Rectangle(0, p, W, n);
            _flashPoint = platform::Point(std::isfinite(v) ? v : strength, p);
        } else {
            _flashRect = platform::Rectangle(p, 0, n, H);
            _flashPoint = platform::Point(p, std::isfinite(v) ? v : strength);
        }
        _pixels->copyPixels(*source, _flashRect, _flashPoint);
        p += n;
    }
    source->dispose();
    // The scratch stays with this effect for the next frame, so the caller gets its own copy.
    return _pixels->clone();
}

void PxWaveEffect::destroy() {
    if (offset) offset->put();
    offset = nullptr;
    if (_pixels) _pixels->dispose();
    _pixels = nullptr;
}

void PxWaveEffect::describe(rt::ClassBuilder<PxWaveEffect>& c) {
    c.name("engine.addons.effects.chainable.PxWaveEffect").parent<IPxEffect>();
    c.factory({"mode", "strength", "center", "speed", "wavelength", "direction", "interlaceOffset"},
              [](std::span<const rt::Dynamic> a) {
                  using PxFactoryArgs::argOr;
                  return std::make_shared<PxWaveEffect>(
                      argOr(a, 0, PxWaveMode::ALL), argOr<int32_t>(a, 1, 10), argOr(a, 2, 0.5), argOr(a, 3, 3.0),
                      argOr<int32_t>(a, 4, 5), argOr(a, 5, PxWaveDirection::HORIZONTAL), argOr(a, 6, 0.0));
              });
    c.field("mode", &PxWaveEffect::mode);
    c.field("speed", &PxWaveEffect::speed);
    c.field("center", &PxWaveEffect::center);
    c.field("direction", &PxWaveEffect::direction);
    c.field("wavelength", &PxWaveEffect::wavelength);
    c.field("strength", &PxWaveEffect::strength);
    c.property("interlaceOffset", &PxWaveEffect::interlaceOffset, &PxWaveEffect::set_interlaceOffset);
    c.field("_time", &PxWaveEffect::_time);
    c.method("calculateOffset", &PxWaveEffect::calculateOffset);
    c.method("set_interlaceOffset", &PxWaveEffect::set_interlaceOffset);
}
