/*
 * Keeps a grid of tile indices, loads it from CSV text, arrays or an image, and answers tile,
 * overlap and path queries on it. The loaders set the size and _data, then reach loadMapHelper,
 * which auto-tiles, remaps and randomizes the indices before calling the graphics hooks. Those
 * hooks throw here, so a subclass has to supply them. Queries join two tables: _data gives a
 * cell's tile index, and _tileObjects gives that index's collision flags. Custom mappings are only
 * stored when set, so they must be set before the load they are meant for.
 */
#include "engine/tile/PxBaseTilemap.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/group/PxTypedGroupBase.h"
#include "engine/util/PxArrayUtil.h"
#include "engine/util/PxStringUtil.h"
#include "platform/display/BitmapData.h"
#include "platform/utils/Assets.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The 47 masks the full mode can produce, ascending: tile = position + 1.
constexpr std::array<int32_t, 47> kFullMasks = {0,   1,   4,   5,   7,   16,  17,  20,  21,  23,  28,  29,
                                                31,  64,  65,  68,  69,  71,  80,  81,  84,  85,  87,  92,
                                                93,  95,  112, 113, 116, 117, 119, 124, 125, 127, 193, 197,
                                                199, 209, 213, 215, 221, 223, 241, 245, 247, 253, 255};

// Stores mask minus position for each listed mask, so subtracting the entry from the mask gives
// the position back. Mask 7 is at position 4, so its entry is 3, and autoTileFull computes 7 - 3 +
// 1 = tile 5.
std::array<int32_t, 256> makeOffsets() {
    std::array<int32_t, 256> table{};
    for (size_t i = 0; i < kFullMasks.size(); ++i) table[size_t(kFullMasks[i])] = kFullMasks[i] - int32_t(i);
    return table;
}

std::string num(int64_t v) { return std::to_string(v); }

// Takes 64-bit sizes so that the product of two 32-bit sizes cannot overflow. Negative sizes are
// refused first, since two of them would multiply to a positive count.
void checkSize(int64_t width, int64_t height) {
    if (width < 0 || height < 0)
        throw rt::Error("Tile map size " + num(width) + " x " + num(height) + " is negative");
    if (width * height > PxBaseTilemap::kMaxTiles)
        throw rt::Error("Tile map of " + num(width) + " x " + num(height) + " tiles exceeds the limit of " +
                        num(PxBaseTilemap::kMaxTiles) + " tiles");
}

// The data length is checked apart from the map size because the two need not agree.
void checkLength(size_t length) {
    if (int64_t(length) > PxBaseTilemap::kMaxTiles)
        throw rt::Error("Tile map data of " + num(int64_t(length)) + " entries exceeds the limit of " +
                        num(PxBaseTilemap::kMaxTiles) + " tiles");
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Rows of the text: split at line breaks (CR LF, CR or LF), spaces and tabs next to a break
// dropped, empty rows dropped.
std::vector<std::string_view> splitRows(std::string_view text) {
    // The rows are views into the text, so the text must outlive them. Blanks at the very start
    // and very end of the text are kept, as no break is next to them: "0,1 \n 2,3" gives "0,1" and
    // "2,3".
    std::vector<std::string_view> rows;
    size_t start = 0;
    bool first = true;
    auto push = [&](size_t end, bool beforeBreak) {
        size_t b = start, e = end;
        if (!first)
            while (b < e && isBlank(text[b])) ++b;
        if (beforeBreak)
            while (e > b && isBlank(text[e - 1])) --e;
        if (e > b) rows.push_back(text.substr(b, e - b));
        first = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        push(i, true);
        // CR LF is one break, so the LF is skipped along with the CR.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    push(text.size(), false);
    return rows;
}

void splitCells(std::string_view row, std::vector<std::string_view>& cells) {
    cells.clear();
    // One trailing comma ends the row rather than opening another cell: "1,2," has two cells.
    // Commas inside the row still delimit empty cells.
    if (!row.empty() && row.back() == ',') row.remove_suffix(1);
    size_t start = 0;
    for (size_t i = 0; i <= row.size(); ++i) {
        // The extra pass at row.size() closes the last cell, which has no comma after it. It also
        // means that a row yields at least one cell.
        if (i == row.size() || row[i] == ',') {
            cells.push_back(row.substr(start, i - start));
            start = i + 1;
        }
    }
}

bool hasCollisions(const PxObject& tile) { return tile.allowCollisions != 0; }

}  // namespace

const std::array<int32_t, 256> PxBaseTilemap::offsetAutoTile = makeOffsets();

PxBaseTilemap::PxBaseTilemap() : PxObject(0, 0, 0, 0) {
    // The overlap tests branch on engineType, and this value lets one map be tested against
    // another.
    engineType = TYPE_TILEMAP;
    set_immovable(true);
    set_moves(false);
}

void PxBaseTilemap::destroy() {
    // Only this map's reference is dropped; an array handed out by getData lives on with its
    // holder. Afterwards dataAt reads 0 for any position.
    _data = nullptr;
    PxObject::destroy();
}

// ---- loaders ----

PxBaseTilemap& PxBaseTilemap::loadMapFromCSV(const std::string& mapData, const PxGraphicAsset& tileGraphic,
                                             int32_t tileWidth, int32_t tileHeight, AutoTiling autoTile,
                                             int32_t startingIndex, int32_t drawIndex, int32_t collideIndex) {
    // mapData may be an asset id or the CSV itself, and an existing asset wins. assetText stays in
    // scope for the whole load because text, the rows and the cells are views into it.
    std::optional<std::string> assetText;
    if (!mapData.empty() && platform::Assets::exists(mapData)) assetText = platform::Assets::getText(mapData);
    const std::string_view text = assetText ? std::string_view(*assetText) : std::string_view(mapData);

    _data = std::make_shared<Data>();
    const std::vector<std::string_view> rows = splitRows(text);
    // The clamp keeps the cast within int32_t for a text with far too many rows; checkSize then
    // throws on the real count.
    heightInTiles = int32_t(std::min<size_t>(rows.size(), size_t(kMaxTiles) + 1));
    widthInTiles = 0;
    checkSize(1, int64_t(rows.size()));

    std::vector<std::string_view> cells;
    for (size_t row = 0; row < rows.size(); ++row) {
        splitCells(rows[row], cells);
        // The first row fixes the width for the whole map. The size is checked here, before memory
        // is reserved for the full grid.
        if (widthInTiles == 0) {
            checkSize(int64_t(cells.size()), heightInTiles);
            widthInTiles = int32_t(cells.size());
            _data->reserve(size_t(widthInTiles) * size_t(heightInTiles));
        }
        for (int32_t column = 0; column < widthInTiles; ++column) {
            // A row shorter than the first gets "null" for its missing cells, which is no integer,
            // so the load reports the row and column instead of filling the gap. Cells beyond the
            // width are ignored.
            const std::string_view cell = size_t(column) < cells.size() ? cells[size_t(column)] : "null";
            const std::optional<int32_t> value = rt::parseInt(cell);
            if (!value)
                throw rt::Error("String in row " + num(int64_t(row)) + ", column " + num(column) +
                                " is not a valid integer: \"" + std::string(cell) + "\"");
            _data->push_back(*value);
        }
    }
    loadMapHelper(tileGraphic, tileWidth, tileHeight, autoTile, startingIndex, drawIndex, collideIndex);
    return *this;
}

PxBaseTilemap& PxBaseTilemap::loadMapFromArray(const Data& mapData, int32_t width, int32_t height,
                                               const PxGraphicAsset& tileGraphic, int32_t tileWidth,
                                               int32_t tileHeight, AutoTiling autoTile, int32_t startingIndex,
                                               int32_t drawIndex, int32_t collideIndex) {
    // Both checks come before any member changes, so a refused load leaves the map as it was.
    checkSize(width, height);
    checkLength(mapData.size());
    widthInTiles = width;
    heightInTiles = height;
    // The map works on its own copy, so auto-tiling and setTile do not alter the caller's array.
    _data = std::make_shared<Data>(mapData);
    loadMapHelper(tileGraphic, tileWidth, tileHeight, autoTile, startingIndex, drawIndex, collideIndex);
    return *this;
}

PxBaseTilemap& PxBaseTilemap::loadMapFrom2DArray(const std::vector<Data>& mapData, const PxGraphicAsset& tileGraphic,
                                                 int32_t tileWidth, int32_t tileHeight, AutoTiling autoTile,
                                                 int32_t startingIndex, int32_t drawIndex, int32_t collideIndex) {
    // The width comes from the first row, and an empty list gives a 0 x 0 map.
    const int64_t width = mapData.empty() ? 0 : int64_t(mapData.front().size());
    checkSize(width, int64_t(mapData.size()));
    size_t total = 0;
    for (const Data& row : mapData) {
        // Rows may differ in length from the first, so their real total is checked as well as
        // width times height, and before the rows are flattened into a single array.
        total += row.size();
        checkLength(total);
    }
    widthInTiles = int32_t(width);
    heightInTiles = int32_t(mapData.size());
    _data = std::make_shared<Data>(PxArrayUtil::flatten2DArray(mapData));
    loadMapHelper(tileGraphic, tileWidth, tileHeight, autoTile, startingIndex, drawIndex, collideIndex);
    return *this;
}

PxBaseTilemap& PxBaseTilemap::loadMapFromGraphic(const PxAssets::Source& mapGraphic, bool invert, int32_t scale,
                                                 std::vector<int32_t>* colorMap, const PxGraphicAsset& tileGraphic,
                                                 int32_t tileWidth, int32_t tileHeight, AutoTiling autoTile,
                                                 int32_t startingIndex, int32_t drawIndex, int32_t collideIndex) {
    const platform::BitmapDataPtr bitmap = PxAssets::resolveBitmapData(mapGraphic);
    if (!bitmap || !bitmap->valid())
        throw rt::Error("Tile map image " + (mapGraphic.assetId ? "\"" + *mapGraphic.assetId + "\" " : std::string()) +
                        "could not be read");
    // The enlarged size is checked before the CSV text is built: a 16 x 16 image at scale 4 is
    // checked as 64 x 64. A scale below 2 counts as 1.
    const int64_t factor = scale >= 2 ? scale : 1;
    checkSize(int64_t(bitmap->width()) * factor, int64_t(bitmap->height()) * factor);
    const std::string csv = PxStringUtil::bitmapToCSV(*bitmap, invert, scale, colorMap);
    return loadMapFromCSV(csv, tileGraphic, tileWidth, tileHeight, autoTile, startingIndex, drawIndex, collideIndex);
}

// ---- index transformations ----

void PxBaseTilemap::setCustomTileMappings(std::optional<Data> mappings, std::optional<Data> randomIndices,
                                          std::optional<std::vector<Data>> randomChoices, rt::Function randomLambda) {
    // Takes effect at the next load, when loadMapHelper reads these members; tiles already loaded
    // stay as they are. The lists in randomChoices match randomIndices by position, so entry 0 of
    // one holds the replacements for entry 0 of the other.
    customTileRemap = std::move(mappings);
    _randomIndices = std::move(randomIndices);
    _randomChoices = std::move(randomChoices);
    _randomLambda = std::move(randomLambda);
    if (_randomIndices && (!_randomChoices || _randomChoices->empty()))
        throw rt::Error(
            "You must provide valid 'randomChoices' if you wish to randomize tilemap indices, please read "
            "documentation of 'setCustomTileMappings' function.");
}

void PxBaseTilemap::loadMapHelper(const PxGraphicAsset& tileGraphic, int32_t tileWidth, int32_t tileHeight,
                                  AutoTiling autoTiling, int32_t startingIndex, int32_t drawIndex,
                                  int32_t collideIndex) {
    // The order of steps matters. Negative entries become 0 first, so that later steps see them as
    // empty. Auto-tiling needs the raw filled and empty cells, the custom remap then works on the
    // indices auto-tiling produced, and randomizing works on the remapped ones. The graphics hooks
    // come last and see the final indices.
    if (!_data) _data = std::make_shared<Data>();
    for (int32_t& v : *_data)
        if (v < 0) v = 0;
    // This is the length of the data, which can differ from widthInTiles * heightInTiles.
    totalTiles = int32_t(_data->size());
    auto_ = autoTiling.value_or(PxTilemapAutoTiling::OFF);
    _startingIndex = startingIndex > 0 ? startingIndex : 0;
    // Auto-tiling writes 0 for empty cells and numbers from 1 for filled ones, so the caller's
    // three indices are replaced by 1.
    if (auto_ != PxTilemapAutoTiling::OFF) {
        _startingIndex = 1;
        drawIndex = 1;
        collideIndex = 1;
    }
    _drawIndex = drawIndex;
    _collideIndex = collideIndex;
    applyAutoTile();
    applyCustomRemap();
    randomizeIndices();
    cacheGraphics(tileWidth, tileHeight, tileGraphic);
    postGraphicLoad();
}

void PxBaseTilemap::applyAutoTile() {
    if (auto_ == PxTilemapAutoTiling::OFF) return;
    // Rewriting the cells in place is sound because a filled cell gets at least 1 and an empty one
    // stays 0. A neighbour therefore tests the same whether or not it has already been processed.
    for (int32_t i = 0; i < totalTiles; ++i) autoTile(i);
}

int64_t PxBaseTilemap::gridCells() const {
    // The sizes are writable by name; a walk over the grid stays within the loaders' limit.
    const int64_t cells = int64_t(widthInTiles) * heightInTiles;
    // Negative sizes count as an empty grid and are tested separately, since two of them have a
    // positive product.
    if (widthInTiles < 0 || heightInTiles < 0) return 0;
    // checkSize throws here; it is called for its error message.
    if (cells > kMaxTiles) checkSize(widthInTiles, heightInTiles);
    return cells;
}

int32_t PxBaseTilemap::dataAt(int64_t index) const {
    if (!_data || index < 0 || index >= int64_t(_data->size())) return 0;
    return (*_data)[size_t(index)];
}

// A position outside the data reads as empty; the callers test the map's border first.
bool PxBaseTilemap::solidAt(int64_t index) const { return dataAt(index) > 0; }

void PxBaseTilemap::autoTile(int32_t i) {
    // Empty cells stay 0, so only filled ones get a shape.
    if (!_data || i < 0 || i >= int32_t(_data->size()) || (*_data)[size_t(i)] == 0) return;
    if (auto_ == PxTilemapAutoTiling::FULL) {
        autoTileFull(i);
        return;
    }
    const int64_t w = widthInTiles;
    if (w == 0) throw rt::Error("Mod by 0 Error.");
    const int64_t column = i % w;
    const int64_t total = totalTiles;
    int32_t& entry = (*_data)[size_t(i)];
    entry = 0;
    int32_t sum = 0;
    // Each side adds its own weight when it is filled or lies beyond the map: up 1, right 2, down
    // 4, left 8. The column is tested before the neighbour is read, because i + 1 on the right
    // border is already the next row. A top left corner cell with nothing to its right or below
    // sums to 1 + 8 = 9 and becomes tile 10.
    if (i - w < 0 || solidAt(i - w)) sum += 1;
    if (column >= w - 1 || solidAt(i + 1)) sum += 2;
    if (i + w >= total || solidAt(i + w)) sum += 4;
    if (column <= 0 || solidAt(i - 1)) sum += 8;
    // With all four sides filled, an empty diagonal picks an inner corner tile instead. The later
    // tests overwrite the earlier ones: only the upper right empty gives 4 and so tile 5, but with
    // the lower right empty too the result is 8 and tile 9.
    if (auto_ == PxTilemapAutoTiling::ALT && sum == 15) {
        if (column > 0 && i + w < total && !solidAt(i + w - 1)) sum = 1;
        if (column > 0 && i - w >= 0 && !solidAt(i - w - 1)) sum = 2;
        if (column < w - 1 && i - w >= 0 && !solidAt(i - w + 1)) sum = 4;
        if (column < w - 1 && i + w < total && !solidAt(i + w + 1)) sum = 8;
    }
    entry = sum + 1;
}

void PxBaseTilemap::autoTileFull(int32_t i) {
    if (!_data || i < 0 || i >= int32_t(_data->size())) return;
    const int64_t w = widthInTiles;
    if (w == 0) throw rt::Error("Mod by 0 Error.");
    const int64_t column = i % w;
    const int64_t total = totalTiles;
    (*_data)[size_t(i)] = 0;
    // Cells beyond the border count as filled, diagonals included, and these flags also keep a
    // neighbour index from wrapping into another row.
    const bool upWall = i - w < 0;
    const bool rightWall = column >= w - 1;
    const bool downWall = i + w >= total;
    const bool leftWall = column <= 0;
    const bool up = upWall || solidAt(i - w);
    const bool upRight = upWall || rightWall || solidAt(i - w + 1);
    const bool right = rightWall || solidAt(i + 1);
    const bool rightDown = rightWall || downWall || solidAt(i + w + 1);
    const bool down = downWall || solidAt(i + w);
    const bool downLeft = downWall || leftWall || solidAt(i + w - 1);
    const bool left = leftWall || solidAt(i - 1);
    const bool leftUp = leftWall || upWall || solidAt(i - w - 1);
    // The eight neighbours take the bits clockwise from up (1) to upper left (128). A diagonal
    // counts only when both sides next to it are filled, which limits the result to the masks in
    // kFullMasks. Up, right and upper right give 1 + 4 + 2 = 7 and tile 5; without the upper right
    // the mask is 5 and the tile 4.
    int32_t mask = 0;
    if (up) mask += 1;
    if (upRight && up && right) mask += 2;
    if (right) mask += 4;
    if (rightDown && right && down) mask += 8;
    if (down) mask += 16;
    if (downLeft && down && left) mask += 32;
    if (left) mask += 64;
    if (leftUp && left && up) mask += 128;
    (*_data)[size_t(i)] = mask - offsetAutoTile[size_t(mask)] + 1;
}

void PxBaseTilemap::applyCustomRemap() {
    if (!customTileRemap || !_data) return;
    const Data& remap = *customTileRemap;
    for (int32_t i = 0; i < totalTiles && i < int32_t(_data->size()); ++i) {
        int32_t& v = (*_data)[size_t(i)];
        // The list is indexed by the old tile index, and indices past its end stay unchanged. With
        // {0, 3, 3}, tiles 1 and 2 become 3 and tile 5 stays 5. Each cell is replaced once, so a
        // result is not looked up again.
        if (v >= 0 && size_t(v) < remap.size()) v = remap[size_t(v)];
    }
}

void PxBaseTilemap::randomizeIndices() {
    if (!_randomIndices || !_data) return;
    const Data& indices = *_randomIndices;
    auto random = [this]() -> double {
        // A custom source takes precedence over the engine's shared generator.
        if (_randomLambda) return _randomLambda().toNumber();
        return PxG::random->float_();
    };
    for (int32_t& entry : *_data) {
        const int32_t before = entry;
        int32_t value = before;
        for (size_t j = 0; j < indices.size(); ++j) {
            // The comparison uses the value from before the loop, so a chosen replacement is not
            // matched again. If an index is listed twice, the later entry decides, and a random
            // number is drawn for each match.
            if (before != indices[j]) continue;
            // A position without choices, or a source outside 0..1, gives 0 rather than a read
            // outside the list.
            const double r = random();
            const Data* choices = _randomChoices && j < _randomChoices->size() ? &(*_randomChoices)[j] : nullptr;
            value = 0;
            // Written as !(r >= 0) so that NaN is caught along with negative numbers.
            if (!choices || choices->empty() || !(r >= 0)) continue;
            // Splits 0..1 evenly over the list: with 3 choices, r = 0.5 gives floor(1.5) = 1, the
            // second choice. An r of exactly 1 gives 3, which the next test rejects, so the value
            // stays 0.
            const double k = std::floor(r * double(choices->size()));
            if (k < double(choices->size())) value = (*choices)[size_t(k)];
        }
        entry = value;
    }
}

void PxBaseTilemap::postGraphicLoad() {
    initTileObjects();
    computeDimensions();
    updateMap();
}

// ---- hooks ----

void PxBaseTilemap::cacheGraphics(int32_t, int32_t, const PxGraphicAsset&) {
    throw rt::Error("cacheGraphics must be implemented");
}
void PxBaseTilemap::initTileObjects() { throw rt::Error("initTileObjects must be implemented"); }
void PxBaseTilemap::computeDimensions() { throw rt::Error("computeDimensions must be implemented"); }
void PxBaseTilemap::updateMap() { throw rt::Error("updateMap must be implemented"); }
void PxBaseTilemap::updateTile(int32_t) { throw rt::Error("updateTile must be implemented"); }
void PxBaseTilemap::setDirty(bool) { throw rt::Error("setDirty must be implemented"); }
int32_t PxBaseTilemap::getTileIndexByCoords(const PxPointPtr&) {
    throw rt::Error("getTileIndexByCoords must be implemented");
}
PxPointPtr PxBaseTilemap::getTileCoordsByIndex(int32_t, bool) {
    throw rt::Error("getTileCoordsByIndex must be implemented");
}
bool PxBaseTilemap::ray(const PxPointPtr&, const PxPointPtr&, PxPointPtr, double) {
    throw rt::Error("ray must be implemented");
}

// ---- tile access ----

int32_t PxBaseTilemap::getTile(int32_t x, int32_t y) const {
    // Computed in 64 bits so that large coordinates cannot overflow before dataAt checks the
    // range.
    return dataAt(int64_t(y) * widthInTiles + x);
}

int32_t PxBaseTilemap::getTileByIndex(int32_t index) const { return dataAt(index); }

bool PxBaseTilemap::setTile(int32_t x, int32_t y, int32_t tile, bool updateGraphics) {
    // Both coordinates are checked because the flat index alone would not show an overrun: in a
    // map 10 wide, x = 10 in row 0 is the first cell of row 1.
    if (x < 0 || x >= widthInTiles || y < 0 || y >= heightInTiles) return false;
    return setTileByIndex(y * widthInTiles + x, tile, updateGraphics);
}

// Stores the tile as given; auto-tiling, remapping and randomizing are not run again, so
// neighbours keep their shapes. With updateGraphics false the map is not marked dirty, so a series
// of edits can leave that to the last one. The return value tells whether the index was valid, not
// whether a redraw was asked for.
bool PxBaseTilemap::setTileByIndex(int32_t index, int32_t tile, bool updateGraphics) {
    if (!_data || index < 0 || index >= int32_t(_data->size())) return false;
    (*_data)[size_t(index)] = tile;
    if (!updateGraphics) return true;
    setDirty();
    return true;
}

// Returns flat cell positions, or nothing rather than an empty list when the tile does not occur.
// The walk covers the grid and not the data, so grid cells past the end of the data count as tile
// 0.
std::optional<PxBaseTilemap::Data> PxBaseTilemap::getTileInstances(int32_t tile) const {
    std::optional<Data> found;
    const int64_t cells = gridCells();
    for (int64_t p = 0; p < cells; ++p) {
        if (dataAt(p) != tile) continue;
        if (!found) found.emplace();
        found->push_back(int32_t(p));
    }
    return found;
}

// The lookup from tile index to tile object used by the collision and path queries. An index
// without an object throws, so a cell holding such an index makes those queries throw too.
PxObject& PxBaseTilemap::tileObject(int32_t tileIndex) const {
    if (tileIndex < 0 || size_t(tileIndex) >= _tileObjects.size() || !_tileObjects[size_t(tileIndex)])
        throw rt::Error("Tile index " + num(tileIndex) + " has no tile object");
    return *_tileObjects[size_t(tileIndex)];
}

PxBaseTilemap::DataPtr PxBaseTilemap::getData(bool simple) const {
    // Without simple the caller gets the live array, and writing to it changes the map without
    // marking it dirty. With simple the result is a new array holding 1 for tiles that collide and
    // 0 for the rest.
    if (!simple || !_data) return _data;
    auto out = std::make_shared<Data>(_data->size());
    for (size_t i = 0; i < _data->size(); ++i) (*out)[i] = tileObject((*_data)[i]).allowCollisions > 0 ? 1 : 0;
    return out;
}

// Takes a tile index, not a cell position.
int32_t PxBaseTilemap::getTileCollisions(int32_t tileIndex) const { return tileObject(tileIndex).allowCollisions; }

PxRectPtr PxBaseTilemap::getBounds(PxRectPtr bounds) const {
    // A rectangle passed in is filled and returned; one is obtained only when none is given.
    if (!bounds) bounds = PxRect::get();
    bounds->set(x, y, get_width(), get_height());
    return bounds;
}

void PxBaseTilemap::setTileProperties(int32_t tile, int32_t allowCollisions_, rt::Function callback,
                                      const rt::ClassInfo* callbackFilter, int32_t range) {
    if (range < 1) range = 1;
    // The range covers tile up to but not including end: tile 4 with range 3 changes tiles 4, 5
    // and 6 and needs at least 7 tile objects. Both bounds are checked before the loop, so bad
    // arguments change nothing.
    const int64_t end = int64_t(tile) + range;
    const int64_t count = int64_t(_tileObjects.size());
    if (end > count)
        throw rt::Error("Index " + num(end) + " exceeds the maximum tile index of " + num(count) +
                        ". Please verify the Tile (" + num(tile) + ") and Range (" + num(range) + ") parameters.");
    // A negative start would reach before the first tile object.
    if (tile < 0) throw rt::Error("Tile index " + num(tile) + " has no tile object");
    const rt::Dynamic callbackValue = callback ? rt::Dynamic(callback) : rt::Dynamic();
    const rt::Dynamic filterValue = callbackFilter ? rt::Dynamic(callbackFilter) : rt::Dynamic();
    // Null clears them: a tile class declares both `.orNull()`.
    for (int64_t i = tile; i < end; ++i) {
        PxObject& object = tileObject(int32_t(i));
        // The settings belong to the tile object, so they hold for each cell with that index,
        // including cells set later.
        object.allowCollisions = allowCollisions_;
        // The objects are held as PxObject here, so the two fields of the concrete tile class are
        // set by name.
        const rt::Dynamic self(_tileObjects[size_t(i)]);
        self.setField("callbackFunction", callbackValue);
        self.setField("filter", filterValue);
    }
}

// ---- overlaps ----

bool PxBaseTilemap::overlaps(const PxBasicPtr& objectOrGroup, bool inScreenSpace, const PxCameraPtr& camera) {
    // Groups are handed to the group code together with a callback that tests one member against
    // this map.
    if (PxTypedGroupBase::resolveGroup(objectOrGroup)) {
        return PxTypedGroupBase::overlaps(
            [this](const PxBasicPtr& m, double mx, double my, bool ss, const PxCameraPtr& cam) {
                return tilemapOverlapsCallback(m, mx, my, ss, cam);
            },
            objectOrGroup, 0, 0, inScreenSpace, camera);
    }
    if (!objectOrGroup) return false;
    const int32_t type = objectOrGroup->engineType;
    const PxObjectPtr object = std::dynamic_pointer_cast<PxObject>(objectOrGroup);
    // A basic of any other kind has no box to test.
    if (!object || (type != TYPE_OBJECT && type != TYPE_TILEMAP)) return false;
    // No position is passed here, whereas overlapsAt passes the one to test at.
    return overlapsWithCallback(object, nullptr, false, nullptr);
}

bool PxBaseTilemap::overlapsAt(double px, double py, const PxBasicPtr& objectOrGroup, bool inScreenSpace,
                               const PxCameraPtr& camera) {
    if (PxTypedGroupBase::resolveGroup(objectOrGroup)) {
        return PxTypedGroupBase::overlaps(
            [this](const PxBasicPtr& m, double mx, double my, bool ss, const PxCameraPtr& cam) {
                return tilemapOverlapsAtCallback(m, mx, my, ss, cam);
            },
            objectOrGroup, px, py, inScreenSpace, camera);
    }
    if (!objectOrGroup) return false;
    const int32_t type = objectOrGroup->engineType;
    const PxObjectPtr object = std::dynamic_pointer_cast<PxObject>(objectOrGroup);
    if (!object || (type != TYPE_OBJECT && type != TYPE_TILEMAP)) return false;
    // _point is a scratch point shared by the overlap methods, so its value holds only until the
    // next of them runs. It is set immediately before use for that reason.
    _point->set(px, py);
    return overlapsWithCallback(object, nullptr, false, _point);
}

bool PxBaseTilemap::tilemapOverlapsCallback(const PxBasicPtr& objectOrGroup, double, double, bool inScreenSpace,
                                            const PxCameraPtr& camera) {
    if (!objectOrGroup) return false;
    const int32_t type = objectOrGroup->engineType;
    // Plain objects and maps are tested directly. Anything else goes back to overlaps, which opens
    // a nested group and answers false for other kinds, so the recursion ends.
    if (type == TYPE_OBJECT || type == TYPE_TILEMAP) {
        const PxObjectPtr object = std::dynamic_pointer_cast<PxObject>(objectOrGroup);
        return object && overlapsWithCallback(object, nullptr, false, nullptr);
    }
    return overlaps(objectOrGroup, inScreenSpace, camera);
}

bool PxBaseTilemap::tilemapOverlapsAtCallback(const PxBasicPtr& objectOrGroup, double px, double py,
                                              bool inScreenSpace, const PxCameraPtr& camera) {
    if (!objectOrGroup) return false;
    const int32_t type = objectOrGroup->engineType;
    if (type == TYPE_OBJECT || type == TYPE_TILEMAP) {
        const PxObjectPtr object = std::dynamic_pointer_cast<PxObject>(objectOrGroup);
        if (!object) return false;
        // Set again for each member, since testing an earlier one may have changed the scratch
        // point.
        _point->set(px, py);
        return overlapsWithCallback(object, nullptr, false, _point);
    }
    return overlapsAt(px, py, objectOrGroup, inScreenSpace, camera);
}

bool PxBaseTilemap::overlapsPoint(const PxPointPtr& point, bool inScreenSpace, const PxCameraPtr& camera) {
    if (!point) return false;
    if (!inScreenSpace) return tileAtPointAllowsCollisions(point);
    // The camera's scroll comes off the point, as an object's screen-space test does; the
    // caller's point is left as it was.
    const PxCameraPtr cam = camera ? camera : PxG::camera;
    // The coordinates are copied first, and putWeak comes after the last read of the caller's
    // point.
    _point->set(point->x, point->y);
    if (cam && cam->scroll) _point->subtract(cam->scroll->x, cam->scroll->y);
    point->putWeak();
    return tileAtPointAllowsCollisions(_point);
}

bool PxBaseTilemap::tileAtPointAllowsCollisions(const PxPointPtr& point) {
    const int32_t index = getTileIndexByCoords(point);
    // A point outside the map's data touches nothing; this also keeps the lookup within the array.
    if (!_data || index < 0 || index >= int32_t(_data->size())) return false;
    return tileObject((*_data)[size_t(index)]).allowCollisions > 0;
}

// ---- paths ----

std::optional<PxBaseTilemap::Data> PxBaseTilemap::computePathDistance(int32_t startIndex, int32_t endIndex,
                                                                      int32_t diagonalPolicy, bool stopAtEnd) const {
    // Breadth-first search outward from the start, one ring of cells per pass. In the result -2 is
    // a wall, -1 a cell not reached, and any other number the steps from the start, a diagonal
    // step counting as one. On an open row of three cells, searching from 0 to 2 gives 0, 1, 2.
    // Nothing is returned when the end is never reached.
    const int32_t w = widthInTiles;
    if (w == 0) throw rt::Error("Mod by 0 Error.");
    const int64_t cells = gridCells();
    if (cells <= 0 || startIndex < 0 || startIndex >= cells) return std::nullopt;
    Data distances(size_t(cells), -1);
    for (int64_t i = 0; i < cells; ++i)
        if (hasCollisions(tileObject(dataAt(i)))) distances[size_t(i)] = -2;
    // Comes after the walls are marked, so a start on a colliding tile still counts as distance 0.
    distances[size_t(startIndex)] = 0;

    Data current{startIndex};
    Data next;
    int32_t distance = 1;
    bool found = false;
    auto isWall = [&](int64_t c) { return distances[size_t(c)] == -2; };
    auto take = [&](int64_t c) {
        // Only unreached cells are taken, so the first and therefore shortest distance stands. It
        // also means a cell is queued at most once, so the search ends.
        if (distances[size_t(c)] != -1) return;
        distances[size_t(c)] = distance;
        next.push_back(int32_t(c));
    };
    while (!current.empty()) {
        next.clear();
        for (const int32_t c : current) {
            if (c == endIndex) {
                found = true;
                if (stopAtEnd) {
                    // Emptying next before leaving the inner loop ends the outer one as well,
                    // because the swap then makes current empty. Cells already numbered in the
                    // next ring keep their distances.
                    next.clear();
                    break;
                }
            }
            const int64_t column = c % w;
            const bool up = c - w >= 0;
            const bool down = c + w < cells;
            const bool left = column > 0;
            const bool right = column < w - 1;
            if (up) take(c - w);
            if (right) take(c + 1);
            if (down) take(c + w);
            if (left) take(c - 1);
            if (diagonalPolicy == DIAGONAL_NONE) continue;
            // Unless the policy is DIAGONAL_ANY, a diagonal step needs both cells beside it free
            // of walls, so a path cannot cut a corner. The border flags come first in each test
            // and keep isWall within the grid.
            const bool any = diagonalPolicy == DIAGONAL_ANY;
            if (up && right && (any || (!isWall(c - w) && !isWall(c + 1)))) take(c - w + 1);
            if (right && down && (any || (!isWall(c + 1) && !isWall(c + w)))) take(c + w + 1);
            if (down && left && (any || (!isWall(c + w) && !isWall(c - 1)))) take(c + w - 1);
            if (up && left && (any || (!isWall(c - w) && !isWall(c - 1)))) take(c - w - 1);
        }
        std::swap(current, next);
        ++distance;
    }
    if (!found) return std::nullopt;
    return distances;
}

// Numbers the cells outward from the start, then walks back from the end along falling distances,
// which is why the points are reversed. Nothing is returned when a point is missing, either end is
// off the grid or on a colliding tile, or no way connects them.
std::optional<PxBaseTilemap::Path> PxBaseTilemap::findPath(const PxPointPtr& start, const PxPointPtr& end,
                                                           bool simplify, bool raySimplify, int32_t diagonalPolicy) {
    if (!start || !end) return std::nullopt;
    const int32_t startIndex = getTileIndexByCoords(start);
    const int32_t endIndex = getTileIndexByCoords(end);
    const int64_t cells = gridCells();
    auto usable = [&](int32_t i) { return i >= 0 && i < cells && !hasCollisions(tileObject(dataAt(i))); };
    if (!usable(startIndex) || !usable(endIndex)) return std::nullopt;
    const std::optional<Data> distances = computePathDistance(startIndex, endIndex, diagonalPolicy, true);
    if (!distances) return std::nullopt;

    Path points;
    walkPath(*distances, endIndex, points);
    std::reverse(points.begin(), points.end());
    // The ends are the exact points asked for, not their tiles' midpoints.
    if (points.front()) points.front()->set(start->x, start->y);
    // When both ends lie in one tile there is a single point, and this second write leaves it at
    // end.
    if (points.back()) points.back()->set(end->x, end->y);
    // Runs after the ends are moved, so the slopes use the exact points. Both passes mark dropped
    // points with null and keep the first and last; the loop below then removes the nulls.
    if (simplify) simplifyPath(points);
    if (raySimplify) raySimplifyPath(points);
    Path path;
    path.reserve(points.size());
    for (const PxPointPtr& p : points)
        if (p) path.push_back(p);
    return path;
}

void PxBaseTilemap::walkPath(const Data& data, int32_t startIndex, Path& points) {
    // startIndex is where the walk begins, which for findPath is the end of the path. Its point is
    // added before any check, so the list is never empty.
    points.push_back(getTileCoordsByIndex(startIndex, true));
    const int64_t w = widthInTiles;
    const int64_t cells = int64_t(data.size());
    if (w <= 0 || startIndex < 0 || startIndex >= cells) return;
    int64_t c = startIndex;
    // Each step goes one distance down, so the walk ends at the 0 cell.
    while (data[size_t(c)] > 0) {
        const int32_t want = data[size_t(c)] - 1;
        const int64_t column = c % w;
        const bool up = c - w >= 0, down = c + w < cells, left = column > 0, right = column < w - 1;
        // ok is tested first, so a neighbour beyond the border is not read.
        auto at = [&](bool ok, int64_t n) { return ok && data[size_t(n)] == want; };
        auto open = [&](int64_t n) { return data[size_t(n)] != -2; };
        int64_t step = -1;
        // Straight steps first, then diagonals that cut no wall corner, then any diagonal.
        const std::array<std::pair<bool, int64_t>, 4> straight = {
            {{up, c - w}, {right, c + 1}, {down, c + w}, {left, c - 1}}};
        for (const auto& [ok, n] : straight)
            if (step < 0 && at(ok, n)) step = n;
        const std::array<std::tuple<bool, int64_t, int64_t, int64_t>, 4> diagonal = {{
            {up && right, c - w + 1, c - w, c + 1},
            {right && down, c + w + 1, c + 1, c + w},
            {down && left, c + w - 1, c + w, c - 1},
            {up && left, c - w - 1, c - w, c - 1},
        }};
        for (const auto& [ok, n, sideA, sideB] : diagonal)
            if (step < 0 && at(ok, n) && open(sideA) && open(sideB)) step = n;
        // Needed only for distances made with DIAGONAL_ANY. Under the other policies the neighbour
        // that numbered this cell already matches in one of the two passes above.
        for (const auto& [ok, n, sideA, sideB] : diagonal)
            if (step < 0 && at(ok, n)) step = n;
        if (step < 0) return;
        c = step;
        points.push_back(getTileCoordsByIndex(int32_t(c), true));
    }
}

// Drops inner points that lie on a straight line between the last kept point and the next one. For
// (8,8), (24,24), (40,40) both slopes are 1, so the middle point goes. After a drop, last stays
// where it is, so a long line shrinks to its two ends.
void PxBaseTilemap::simplifyPath(Path& points) const {
    if (points.size() < 3) return;
    PxPointPtr last = points[0];
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const PxPointPtr node = points[i];
        const PxPointPtr next = points[i + 1];
        if (!last || !node || !next) continue;
        const double slopeLast = (node->x - last->x) / (node->y - last->y);
        const double slopeNext = (node->x - next->x) / (node->y - next->y);
        // The x and y comparisons settle vertical and horizontal lines without relying on the
        // slopes, which for a horizontal line divide by zero.
        if (last->x == next->x || last->y == next->y || slopeLast == slopeNext) {
            points[i] = nullptr;
        } else {
            last = node;
        }
    }
}

// Keeps a source point and tries to see past the points after it. For A, B, C, D: if A sees C, B
// is dropped; if A then does not see D, C is kept and becomes the new source.
void PxBaseTilemap::raySimplifyPath(Path& points) {
    if (points.empty()) return;
    size_t source = 0;
    std::optional<size_t> previous;
    for (size_t i = 1; i < points.size(); ++i) {
        // Points that simplifyPath has already dropped are null and are passed over.
        if (!points[i]) continue;
        if (previous) {
            // A clear line from the source makes the point in between unnecessary.
            if (ray(points[source], points[i]))
                points[*previous] = nullptr;
            else
                source = *previous;
        }
        previous = i;
    }
}

// ---- reflection ----

RT_REGISTER_CLASS(PxBaseTilemap)

void PxBaseTilemap::describe(rt::ClassBuilder<PxBaseTilemap>& c) {
    c.name("engine.tile.PxBaseTilemap").parent<PxObject>();
    c.constructor<>();
    // The member has an underscore because auto is a C++ keyword; by name it is plain "auto".
    c.field("auto", &PxBaseTilemap::auto_);
    c.field("widthInTiles", &PxBaseTilemap::widthInTiles);
    c.field("heightInTiles", &PxBaseTilemap::heightInTiles);
    c.field("totalTiles", &PxBaseTilemap::totalTiles);
    c.field("_startingIndex", &PxBaseTilemap::_startingIndex);
    c.field("_drawIndex", &PxBaseTilemap::_drawIndex);
    c.field("_collideIndex", &PxBaseTilemap::_collideIndex);
    c.field("_randomLambda", &PxBaseTilemap::_randomLambda);
    // Returns a fresh copy, so a caller cannot change the shared table.
    c.staticFunction("get_offsetAutoTile",
                     [] { return std::vector<int32_t>(offsetAutoTile.begin(), offsetAutoTile.end()); });

    c.method("loadMapFromCSV", [](PxBaseTilemap& m, std::string data, rt::Dynamic graphic, int32_t tw, int32_t th,
                                  std::optional<PxTilemapAutoTiling> a, int32_t start, rt::Dynamic draw,
                                  rt::Dynamic collide) {
        // A null draw or collide index means 1, while an explicit 0 is kept. They arrive as
        // Dynamic so that the two can be told apart.
        m.loadMapFromCSV(data, PxGraphicAsset::fromDynamic(graphic), tw, th, a, start,
                         draw.isNull() ? 1 : int32_t(draw.toNumber()), collide.isNull() ? 1 : int32_t(collide.toNumber()));
    });
    c.method("loadMapFromArray", [](PxBaseTilemap& m, std::vector<int32_t> data, int32_t w, int32_t h,
                                    rt::Dynamic graphic, int32_t tw, int32_t th, std::optional<PxTilemapAutoTiling> a) {
        m.loadMapFromArray(data, w, h, PxGraphicAsset::fromDynamic(graphic), tw, th, a);
    });
    c.method("setCustomTileMappings", [](PxBaseTilemap& m, std::optional<std::vector<int32_t>> mappings,
                                         std::optional<std::vector<int32_t>> indices,
                                         std::optional<std::vector<std::vector<int32_t>>> choices, rt::Function f) {
        m.setCustomTileMappings(std::move(mappings), std::move(indices), std::move(choices), std::move(f));
    });
    c.method("getTile", [](PxBaseTilemap& m, int32_t x, int32_t y) { return m.getTile(x, y); });
    c.method("getTileByIndex", [](PxBaseTilemap& m, int32_t i) { return m.getTileByIndex(i); });
    c.method("setTile", [](PxBaseTilemap& m, int32_t x, int32_t y, int32_t t, rt::Dynamic update) {
        // A null update counts as true, so leaving it out still marks the map dirty; only an
        // explicit false value prevents that.
        return m.setTile(x, y, t, update.isNull() || update.isTruthy());
    });
    c.method("setTileByIndex", [](PxBaseTilemap& m, int32_t i, int32_t t, rt::Dynamic update) {
        return m.setTileByIndex(i, t, update.isNull() || update.isTruthy());
    });
    c.method("getTileInstances", [](PxBaseTilemap& m, int32_t t) { return m.getTileInstances(t); });
    c.method("getTileCollisions", [](PxBaseTilemap& m, int32_t t) { return m.getTileCollisions(t); });
    c.method("getBounds", [](PxBaseTilemap& m, PxRectPtr r) { return m.getBounds(r); });
    c.method("overlapsPoint", [](PxBaseTilemap& m, PxPointPtr p, bool ss) { return m.overlapsPoint(p, ss); });
}
