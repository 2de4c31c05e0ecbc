#pragma once
// Fills and inspects a colour transform's multipliers and offsets; it never creates one. The
// tests tell a tinting transform (RGB multipliers other than 1) from a shifting one (offsets
// other than 0); a NaN field counts as set.

#include "platform/geom/ColorTransform.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class PxColorTransformUtil : public rt::Object {
    RT_CLASS(PxColorTransformUtil)

public:
    PxColorTransformUtil() = delete;

    static platform::ColorTransform& setMultipliers(platform::ColorTransform& transform, double red, double green,
                                                    double blue, double alpha);
    static platform::ColorTransform& setOffsets(platform::ColorTransform& transform, int32_t red, int32_t green,
                                                int32_t blue, int32_t alpha);
    static bool hasRGBMultipliers(const platform::ColorTransform& t) {
        return t.redMultiplier != 1 || t.greenMultiplier != 1 || t.blueMultiplier != 1;
    }
    static bool hasRGBAMultipliers(const platform::ColorTransform& t) {
        return hasRGBMultipliers(t) || t.alphaMultiplier != 1;
    }
    static bool hasRGBOffsets(const platform::ColorTransform& t) {
        return t.redOffset != 0 || t.greenOffset != 0 || t.blueOffset != 0;
    }
    static bool hasRGBAOffsets(const platform::ColorTransform& t) { return hasRGBOffsets(t) || t.alphaOffset != 0; }
    // hasRGBMultipliers and hasRGBAOffsets of a transform that may be null (then neither). The
    // usual transform holds exactly the neutral bytes and is told by two block compares; any
    // other bytes (-0, NaN, a real tint) take the two tests as written.
    static void tintFlags(const platform::ColorTransform* t, bool& colored, bool& offsets) {
        colored = offsets = false;
        if (!t) return;
        static_assert(offsetof(platform::ColorTransform, blueMultiplier) == 2 * sizeof(double) &&
                      offsetof(platform::ColorTransform, alphaOffset) - offsetof(platform::ColorTransform, redOffset) ==
                          3 * sizeof(double));
        static constexpr double neutralMultipliers[3] = {1.0, 1.0, 1.0};
        static constexpr double neutralOffsets[4] = {0.0, 0.0, 0.0, 0.0};
        if (std::memcmp(&t->redMultiplier, neutralMultipliers, sizeof neutralMultipliers) == 0 &&
            std::memcmp(&t->redOffset, neutralOffsets, sizeof neutralOffsets) == 0) [[likely]]
            return;
        colored = hasRGBMultipliers(*t);
        offsets = hasRGBAOffsets(*t);
    }
};
