#pragma once
// Fills and inspects a colour transform's multipliers and offsets; it never creates one. The
// tests tell a tinting transform (RGB multipliers other than 1) from a shifting one (offsets
// other than 0); a NaN field counts as set.

#include "platform/geom/ColorTransform.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <bit>
#include <cstdint>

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
    // usual transform holds exactly the neutral bits and is told with one branch; any other bits
    // (-0, NaN, a real tint) take the two tests as written.
    static void tintFlags(const platform::ColorTransform* t, bool& colored, bool& offsets) {
        colored = offsets = false;
        if (!t) return;
        constexpr uint64_t one = std::bit_cast<uint64_t>(1.0);
        const uint64_t diff = (std::bit_cast<uint64_t>(t->redMultiplier) ^ one) |
                              (std::bit_cast<uint64_t>(t->greenMultiplier) ^ one) |
                              (std::bit_cast<uint64_t>(t->blueMultiplier) ^ one) |
                              std::bit_cast<uint64_t>(t->redOffset) | std::bit_cast<uint64_t>(t->greenOffset) |
                              std::bit_cast<uint64_t>(t->blueOffset) | std::bit_cast<uint64_t>(t->alphaOffset);
        if (diff == 0) [[likely]] return;
        colored = hasRGBMultipliers(*t);
        offsets = hasRGBAOffsets(*t);
    }
};
