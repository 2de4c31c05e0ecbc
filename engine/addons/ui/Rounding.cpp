/*
 * Maps a rounding mode to its arithmetic and registers the mode names for runtime lookup.
 */
#include "engine/addons/ui/Rounding.h"

#include "runtime/Reflect.h"

#include <cmath>

RT_REGISTER_ENUM(Rounding, "engine.addons.ui.Rounding", "Floor", "Ceil", "Round", "None")

double applyRounding(Rounding rounding, double value) {
    switch (rounding) {
        case Rounding::Floor: return std::floor(value);
        case Rounding::Ceil: return std::ceil(value);
        // 2.5 gives 3, -2.5 gives -2.
        case Rounding::Round: return std::floor(value + 0.5);
        case Rounding::None: break;
    }
    return value;
}
