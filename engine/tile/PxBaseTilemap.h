#pragma once
// The base of every tile map: a grid of tile indices loaded from CSV text, integer arrays or an
// image, auto-tiled, remapped and randomised, with tile queries, overlap tests and grid paths.
// Pixels and geometry (tile graphics, tile objects, coordinates, rays, per-tile collision) are a
// concrete map's hooks; here each raises "<name> must be implemented".
//
// Map data comes from mods, so every loader refuses sizes beyond kMaxTiles and malformed text
// with an rt::Error naming the problem.

#include "engine/PxObject.h"
#include "engine/graphics/PxGraphicAsset.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/system/PxAssets.h"
#include "engine/tile/PxTilemapAutoTiling.h"
#include "runtime/Dynamic.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PxBaseTilemap;
using PxBaseTilemapPtr = std::shared_ptr<PxBaseTilemap>;

class PxBaseTilemap : public PxObject {
    RT_CLASS(PxBaseTilemap)

public:
    using Data = std::vector<int32_t>;
    using DataPtr = std::shared_ptr<Data>;
    using Path = std::vector<PxPointPtr>;
    using AutoTiling = std::optional<PxTilemapAutoTiling>;

    // Largest map any loader accepts (1024 x 1024 tiles, 4 MB of indices): bounds the memory and
    // the time of every whole-map walk for map data from mods.
    static constexpr int64_t kMaxTiles = int64_t(1) << 20;

    // Diagonal policies of the path search.
    static constexpr int32_t DIAGONAL_NONE = 0;
    static constexpr int32_t DIAGONAL_ANY = 1;
    static constexpr int32_t DIAGONAL_NORMAL = 2;

    // Full mode: mask minus its tile position for each of the 47 reachable masks, else 0.
    static const std::array<int32_t, 256> offsetAutoTile;

    PxBaseTilemap();
    void destroy() override;

    // ---- loaders (each returns the map; the tile graphic goes untouched to cacheGraphics) ----
    PxBaseTilemap& loadMapFromCSV(const std::string& mapData, const PxGraphicAsset& tileGraphic,
                                  int32_t tileWidth = 0, int32_t tileHeight = 0, AutoTiling autoTile = {},
                                  int32_t startingIndex = 0, int32_t drawIndex = 1, int32_t collideIndex = 1);
    PxBaseTilemap& loadMapFromArray(const Data& mapData, int32_t widthInTiles, int32_t heightInTiles,
                                    const PxGraphicAsset& tileGraphic, int32_t tileWidth = 0,
                                    int32_t tileHeight = 0, AutoTiling autoTile = {}, int32_t startingIndex = 0,
                                    int32_t drawIndex = 1, int32_t collideIndex = 1);
    PxBaseTilemap& loadMapFrom2DArray(const std::vector<Data>& mapData, const PxGraphicAsset& tileGraphic,
                                      int32_t tileWidth = 0, int32_t tileHeight = 0, AutoTiling autoTile = {},
                                      int32_t startingIndex = 0, int32_t drawIndex = 1,
                                      int32_t collideIndex = 1);
    // The colour map's entries lose their alpha byte in place.
    PxBaseTilemap& loadMapFromGraphic(const PxAssets::Source& mapGraphic, bool invert, int32_t scale,
                                      std::vector<int32_t>* colorMap, const PxGraphicAsset& tileGraphic,
                                      int32_t tileWidth = 0, int32_t tileHeight = 0, AutoTiling autoTile = {},
                                      int32_t startingIndex = 0, int32_t drawIndex = 1,
                                      int32_t collideIndex = 1);

    // ---- index transformations ----
    void setCustomTileMappings(std::optional<Data> mappings, std::optional<Data> randomIndices = {},
                               std::optional<std::vector<Data>> randomChoices = {},
                               rt::Function randomLambda = {});
    void loadMapHelper(const PxGraphicAsset& tileGraphic, int32_t tileWidth, int32_t tileHeight,
                       AutoTiling autoTile, int32_t startingIndex, int32_t drawIndex, int32_t collideIndex);
    void applyAutoTile();
    void autoTile(int32_t index);
    void autoTileFull(int32_t index);
    void applyCustomRemap();
    void randomizeIndices();
    void postGraphicLoad();

    // ---- hooks of a concrete map ----
    virtual void cacheGraphics(int32_t tileWidth, int32_t tileHeight, const PxGraphicAsset& tileGraphic);
    virtual void initTileObjects();
    virtual void computeDimensions();
    virtual void updateMap();
    virtual void updateTile(int32_t index);
    virtual void setDirty(bool dirty = true);
    // The tile position under a world point; outside the map a position outside _data.
    virtual int32_t getTileIndexByCoords(const PxPointPtr& coord);
    virtual PxPointPtr getTileCoordsByIndex(int32_t index, bool midpoint = true);
    // True when nothing solid lies between start and end; result receives the first hit.
    virtual bool ray(const PxPointPtr& start, const PxPointPtr& end, PxPointPtr result = nullptr,
                     double resolution = 1);

    // ---- tile access ----
    int32_t getTile(int32_t x, int32_t y) const;
    int32_t getTileByIndex(int32_t index) const;
    bool setTile(int32_t x, int32_t y, int32_t tile, bool updateGraphics = true);
    bool setTileByIndex(int32_t index, int32_t tile, bool updateGraphics = true);
    std::optional<Data> getTileInstances(int32_t tile) const;
    // Without simple the map's own array; with it a new array of 1 (collides) and 0.
    DataPtr getData(bool simple = false) const;
    int32_t getTileCollisions(int32_t tileIndex) const;
    PxRectPtr getBounds(PxRectPtr bounds = nullptr) const;
    // Sets collisions, and by name callbackFunction and filter, of tile objects tile..tile+range-1.
    void setTileProperties(int32_t tile, int32_t allowCollisions = ANY, rt::Function callback = {},
                           const rt::ClassInfo* callbackFilter = nullptr, int32_t range = 1);

    // ---- overlaps ----
    bool overlaps(const PxBasicPtr& objectOrGroup, bool inScreenSpace = false,
                  const PxCameraPtr& camera = nullptr) override;
    bool overlapsAt(double x, double y, const PxBasicPtr& objectOrGroup, bool inScreenSpace = false,
                    const PxCameraPtr& camera = nullptr) override;
    bool overlapsPoint(const PxPointPtr& point, bool inScreenSpace = false,
                       const PxCameraPtr& camera = nullptr) override;
    bool tilemapOverlapsCallback(const PxBasicPtr& objectOrGroup, double x, double y, bool inScreenSpace,
                                 const PxCameraPtr& camera);
    bool tilemapOverlapsAtCallback(const PxBasicPtr& objectOrGroup, double x, double y, bool inScreenSpace,
                                   const PxCameraPtr& camera);
    bool tileAtPointAllowsCollisions(const PxPointPtr& point);

    // ---- paths ----
    // Steps from the start to every reached cell (-2 wall, -1 not reached); none when the end
    // was not reached or the start lies outside the map.
    std::optional<Data> computePathDistance(int32_t startIndex, int32_t endIndex, int32_t diagonalPolicy,
                                            bool stopAtEnd = true) const;
    // Points from start to end through tile midpoints; none when either end is outside the map
    // or in a wall, or no way leads there.
    std::optional<Path> findPath(const PxPointPtr& start, const PxPointPtr& end, bool simplify = true,
                                 bool raySimplify = false, int32_t diagonalPolicy = DIAGONAL_NORMAL);
    // Appends tile midpoints from the start cell down the distances to the 0 cell.
    void walkPath(const Data& data, int32_t startIndex, Path& points);
    void simplifyPath(Path& points) const;
    void raySimplifyPath(Path& points);

    PxTilemapAutoTiling auto_ = PxTilemapAutoTiling::OFF;
    int32_t widthInTiles = 0;
    int32_t heightInTiles = 0;
    int32_t totalTiles = 0;
    std::optional<Data> customTileRemap;
    std::optional<Data> _randomIndices;
    std::optional<std::vector<Data>> _randomChoices;
    rt::Function _randomLambda;
    // One per tile index; a concrete map's tile type has fields callbackFunction and filter.
    std::vector<PxObjectPtr> _tileObjects;
    int32_t _startingIndex = 0;
    DataPtr _data;
    int32_t _drawIndex = 0;
    int32_t _collideIndex = 0;

protected:
    // The tile object of a tile index; an error names an index without one.
    PxObject& tileObject(int32_t tileIndex) const;

private:
    bool solidAt(int64_t index) const;
    int64_t gridCells() const;
    int32_t dataAt(int64_t index) const;
};
