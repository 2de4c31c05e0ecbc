/*
 * Writes the multipliers or offsets of a colour transform and tells scripts whether any differ
 * from neutral. The C++ functions set typed fields directly, while the script versions reach the
 * fields by name, so records and objects both work. Both kinds give the transform back after
 * changing it.
 */
#include "engine/util/PxColorTransformUtil.h"

#include "runtime/Error.h"

#include <array>
#include <string>

RT_REGISTER_CLASS(PxColorTransformUtil)

platform::ColorTransform& PxColorTransformUtil::setMultipliers(platform::ColorTransform& transform, double red,
                                                               double green, double blue, double alpha) {
    // Writes the four multipliers and leaves the offsets alone. Returning the same reference lets
    // calls be chained.
    transform.redMultiplier = red;
    transform.greenMultiplier = green;
    transform.blueMultiplier = blue;
    transform.alphaMultiplier = alpha;
    return transform;
}

platform::ColorTransform& PxColorTransformUtil::setOffsets(platform::ColorTransform& transform, int32_t red,
                                                           int32_t green, int32_t blue, int32_t alpha) {
    transform.redOffset = red;
    transform.greenOffset = green;
    transform.blueOffset = blue;
    transform.alphaOffset = alpha;
    return transform;
}

// ---- by name ----
// Scripts hold a transform as any value with the eight fields by name (a record or an object).

namespace {

// Alpha must stay last in both lists: the RGB tests look at the first three entries only, and the
// setters pair names with values by index.
constexpr std::array<const char*, 4> kMultipliers = {"redMultiplier", "greenMultiplier", "blueMultiplier",
                                                     "alphaMultiplier"};
constexpr std::array<const char*, 4> kOffsets = {"redOffset", "greenOffset", "blueOffset", "alphaOffset"};

// Hands the same reference back, so the check can wrap the argument in place.
const rt::Dynamic& present(const rt::Dynamic& transform) {
    if (transform.isNull()) throw rt::Error("Null argument: transform");
    return transform;
}

// Any of the first n fields differs from the neutral value (NaN differs from everything).
bool anyDiffers(const rt::Dynamic& transform, const std::array<const char*, 4>& fields, std::size_t n, double neutral) {
    // Stops at the first field that differs. With n = 3 the alpha field is not read.
    for (std::size_t i = 0; i < n; ++i)
        if (!(transform.field(fields[i]).toNumber() == neutral)) return true;
    return false;
}

}  // namespace

void PxColorTransformUtil::describe(rt::ClassBuilder<PxColorTransformUtil>& c) {
    c.name("engine.util.PxColorTransformUtil").parent<rt::Object>();
    c.staticFunction("setMultipliers", [](rt::Dynamic t, double r, double g, double b, double a) {
        const double values[] = {r, g, b, a};
        // The null check runs before the first write, so a null transform throws with nothing
        // changed.
        for (std::size_t i = 0; i < 4; ++i) present(t).setField(kMultipliers[i], values[i]);
        return t;
    });
    c.staticFunction("setOffsets", [](rt::Dynamic t, int32_t r, int32_t g, int32_t b, int32_t a) {
        const int32_t values[] = {r, g, b, a};
        // Offsets arrive as integers and are stored as doubles, like the multipliers.
        for (std::size_t i = 0; i < 4; ++i) present(t).setField(kOffsets[i], static_cast<double>(values[i]));
        return t;
    });
    // Neutral is 1 for multipliers and 0 for offsets. With multipliers 1, 1, 1 and alpha 0.5, this
    // test is false and the RGBA one is true.
    c.staticFunction("hasRGBMultipliers", [](rt::Dynamic t) { return anyDiffers(present(t), kMultipliers, 3, 1); });
    c.staticFunction("hasRGBAMultipliers", [](rt::Dynamic t) { return anyDiffers(present(t), kMultipliers, 4, 1); });
    c.staticFunction("hasRGBOffsets", [](rt::Dynamic t) { return anyDiffers(present(t), kOffsets, 3, 0); });
    c.staticFunction("hasRGBAOffsets", [](rt::Dynamic t) { return anyDiffers(present(t), kOffsets, 4, 0); });
}
