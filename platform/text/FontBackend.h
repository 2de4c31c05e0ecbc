#pragma once
// The shared font map and layout contexts behind every text field. Internal to the text module:
// the Pango types stay opaque here so that this header stays light.

#include <cstdint>

struct _PangoContext;

namespace platform {

enum class GridFitType : int;

class FontBackend {
public:
    // The layout context for a grid-fitting mode (fonts, hinting and smoothing options).
    static _PangoContext* context(GridFitType gridFit);
    // Makes the font map see fonts registered since the last call; bumps generation().
    static void fontsChanged();
    // Changes whenever the set of usable fonts changes, so layouts know to refresh.
    static uint64_t generation();
};

} // namespace platform
