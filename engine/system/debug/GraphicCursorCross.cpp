/*
 * Builds a fixed white cross in memory and hands it to the base bitmap, whatever size the caller
 * names. A namespace-scope constant asks for the class value during static initialization, so
 * registration does not wait for a cursor to be made.
 */
#include "engine/system/debug/GraphicCursorCross.h"

#include "engine/system/PxAssets.h"

#include <memory>
#include <vector>

namespace {

std::vector<uint32_t> crossPixels() {
    constexpr int n = GraphicCursorCross::SIZE;
    constexpr int mid = n / 2;
    // Zero is fully transparent. With n = 11 and mid = 5, ten pixels of row 5 and ten of column 5
    // turn white.
    std::vector<uint32_t> pixels(size_t(n) * n, 0);
    for (int i = 0; i < n; ++i) {
        // The middle pixel stays clear so the marked point itself is not hidden.
        if (i == mid) continue;
        pixels[size_t(mid) * n + i] = 0xFFFFFFFFu;
        pixels[size_t(i) * n + mid] = 0xFFFFFFFFu;
    }
    return pixels;
}

const rt::ClassInfo* const registeredCursorCross = GraphicCursorCross::bitmapClass();

}  // namespace

GraphicCursorCross::GraphicCursorCross(int, int, bool, uint32_t fillColor) : BitmapData(0, 0, true, fillColor) {
    adoptPixels(SIZE, SIZE, crossPixels());
}

const rt::ClassInfo* GraphicCursorCross::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicCursorCross), "engine.system.debug.GraphicCursorCross",
                                      [] { return std::make_shared<GraphicCursorCross>(); });
    return cls;
}
