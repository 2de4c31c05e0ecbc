// Body of the tile map fuzz target, shared by the libFuzzer entry and the corpus test in the
// normal suite. The first byte picks the loader (CSV text or an image built from the bytes) and
// the auto-tiling mode. A loader may refuse input with rt::Error; anything else is a fault,
// raised as TilemapFault: another exception, or an accepted map whose sizes, data or auto-tiled
// indices break the loader's promises.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "engine/tile/PxBaseTilemap.h"
#include "platform/display/BitmapData.h"
#include "runtime/Error.h"

namespace fuzz {

struct TilemapFault : std::logic_error {
    using std::logic_error::logic_error;
};

// A map with no pixels: every hook succeeds; tile objects exist for the indices 0..255 and
// collide from index 1.
class FuzzTilemap : public PxBaseTilemap {
public:
    void cacheGraphics(int32_t, int32_t, const PxGraphicAsset&) override {}
    // Made once and shared by every map: building 256 objects per input was most of an input's cost.
    void initTileObjects() override { _tileObjects = tileObjects(); }
    static const std::vector<std::shared_ptr<PxObject>>& tileObjects() {
        static const std::vector<std::shared_ptr<PxObject>> tiles = [] {
            std::vector<std::shared_ptr<PxObject>> out;
            for (int32_t i = 0; i < 256; ++i) {
                auto tile = std::make_shared<PxObject>();
                tile->allowCollisions = i == 0 ? NONE : ANY;
                out.push_back(tile);
            }
            return out;
        }();
        return tiles;
    }
    void computeDimensions() override {}
    void updateMap() override {}
    void setDirty(bool) override {}
};

inline void checkLoaded(const FuzzTilemap& map, PxTilemapAutoTiling mode, bool fromText) {
    const auto& data = *map._data;
    if (int64_t(data.size()) > PxBaseTilemap::kMaxTiles) throw TilemapFault("map larger than the limit");
    if (map.totalTiles != int32_t(data.size())) throw TilemapFault("totalTiles differs from the data");
    if (fromText && int64_t(map.widthInTiles) * map.heightInTiles != int64_t(data.size()))
        throw TilemapFault("text map is not width x height");
    const int32_t top = mode == PxTilemapAutoTiling::FULL ? 47 : 16;
    for (const int32_t v : data) {
        if (v < 0) throw TilemapFault("negative index kept: " + std::to_string(v));
        if (mode != PxTilemapAutoTiling::OFF && v > top)
            throw TilemapFault("auto-tiled index out of range: " + std::to_string(v));
    }
}

inline void tilemap(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const bool image = (data[0] & 1) != 0;
    const auto mode = PxTilemapAutoTiling((data[0] >> 1) % 4);
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    auto map = std::make_shared<FuzzTilemap>();
    try {
        if (image) {
            // Width from the first byte, then one pixel per byte: black, white or a colour.
            if (bodySize == 0) return;
            const int width = 1 + body[0] % 16;
            const int height = int(std::max<size_t>(1, (bodySize - 1 + width - 1) / size_t(width)));
            const auto bitmap = platform::BitmapData::create(width, height, true, 0xFFFFFFFF);
            for (size_t i = 1; i < bodySize; ++i) {
                const uint8_t b = body[i];
                const uint32_t colour = b < 85 ? 0xFF000000u : b < 170 ? 0xFFFFFFFFu : 0xFF000000u | (uint32_t(b) << 8);
                bitmap->setPixel32(int((i - 1) % size_t(width)), int((i - 1) / size_t(width)), colour);
            }
            std::vector<int32_t> colours = {int32_t(0xFF000000), int32_t(0xFFFFFFFF)};
            const int32_t scale = 1 + body[0] / 128;
            map->loadMapFromGraphic(bitmap, (body[0] & 2) != 0, scale, (body[0] & 4) ? &colours : nullptr,
                                    nullptr, 0, 0, mode);
        } else {
            map->loadMapFromCSV(std::string(reinterpret_cast<const char*>(body), bodySize), nullptr, 0, 0, mode);
        }
    } catch (const rt::Error&) {
        return;
    } catch (const std::exception& e) {
        throw TilemapFault(std::string("unexpected exception: ") + e.what());
    }
    checkLoaded(*map, mode, true);
    try {
        (void)map->getTileInstances(1);
        if (map->widthInTiles > 0) (void)map->computePathDistance(0, map->totalTiles - 1, 2, false);
        (void)map->getData(true);
    } catch (const rt::Error&) {
        // Indices above 255 have no tile object here: refused, not a fault.
    } catch (const std::exception& e) {
        throw TilemapFault(std::string("unexpected exception after load: ") + e.what());
    }
}

}  // namespace fuzz
