#pragma once
// A toolkit sprite that shows a source image at any size by nine-slice rules: corners keep their
// size, edges and the middle stretch or tile. Painted bitmaps are shared through the engine bitmap
// cache by look and size; cut sections live in a process-wide cache while some painting uses them.

#include "engine/addons/ui/PxUISprite.h"
#include "engine/math/PxRect.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxUI9SliceSprite : public PxUISprite {
    RT_CLASS(PxUI9SliceSprite)

public:
    using Slices = std::optional<std::vector<int32_t>>;
    using BitmapDataPtr = std::shared_ptr<platform::BitmapData>;

    static constexpr int32_t TILE_NONE = 0x00;
    static constexpr int32_t TILE_V = 0x01;
    static constexpr int32_t TILE_H = 0x10;
    static constexpr int32_t TILE_BOTH = 0x11;

    struct PaintUseEntry {
        int32_t useCount = 0;
        std::optional<std::vector<std::string>> subKeys;
    };

    PxUI9SliceSprite(double x, double y, const PxGraphicAsset& graphic, const platform::Rectangle& rect,
                     Slices slice9 = std::nullopt, int32_t tile = TILE_NONE, bool smooth = false,
                     std::optional<std::string> id = std::nullopt, double ratio = -1, PxPointPtr resizePoint = nullptr,
                     int32_t resizeRatioAxis = 1, bool deferResize = false,
                     int32_t color = static_cast<int32_t>(0xFFFFFFFFu));

    void destroy() override;
    void resize(double width, double height) override;
    void noLongerUsingCachedID(const std::string& paintId);
    void purgeSections(const std::string& paintId);

    // Paints a nine-slice image of rect's size into canvas; answers the paint id ("" when nothing
    // could be painted: no slices, or no source image to read the sections from).
    static std::string paintScale9(platform::BitmapData& canvas, const std::string& assetId, const Slices& slices,
                                   PxRect& rect, int32_t tile = TILE_NONE, bool smooth = false,
                                   const BitmapDataPtr& raw = nullptr);
    static std::string makePaintScale9Id(const std::string& assetId, const Slices& slices, const PxRect& rect);
    static void paintCompoundBitmap(platform::BitmapData& canvas, const std::string& assetId,
                                    const std::map<std::string, PxRectPtr>& sections, PxRect& rect,
                                    int32_t tile = TILE_NONE, bool smooth = false, const BitmapDataPtr& raw = nullptr);
    static void paintBitmapSection(platform::BitmapData& canvas, const std::string& assetId, PxRect& source,
                                   PxRect& destination, BitmapDataPtr sourceBitmap = nullptr, int32_t tile = TILE_NONE,
                                   bool smooth = false, const BitmapDataPtr& raw = nullptr);
    static void bitmapFillRect(platform::BitmapData& canvas, const platform::Rectangle& rect,
                               const platform::BitmapData& fill, int32_t tile = TILE_NONE, bool smooth = false);
    static std::optional<platform::Rectangle> getRectFromString(const std::optional<std::string>& text);
    static std::optional<std::vector<int32_t>> getRectIntsFromString(const std::optional<std::string>& text);

    std::string paintScale9_id;
    Slices _slice9;
    int32_t _tile = TILE_NONE;
    bool _smooth = false;
    std::string _asset_id;
    BitmapDataPtr _raw_pixels;

    static inline int32_t bitmapsCreated = 0;
    static inline bool useSectionCache = true;
    static std::optional<std::map<std::string, BitmapDataPtr>> sectionCache;
    static std::optional<std::map<std::string, PaintUseEntry>> cacheCounter;

private:
    std::string graphicKey(int32_t w, int32_t h) const;
};
