/*
 * Exercises the base tile map through a small subclass that has no pixels and supplies the hooks
 * the base leaves open. A typical test builds a map from an array, CSV text, an image or rows of
 * characters; loading stores the cells, tiles or remaps them, then calls back into the hooks, and
 * the test reads the stored cells or queries the map. Failure tests turn a thrown error into its
 * text and compare the whole message or a part of it. Custom mappings and a fixed number of tile
 * objects take effect during a load, so they have to be set before it. The last part feeds mutated
 * byte strings to a fuzz target.
 */
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/tile/PxBaseTilemap.h"
#include "platform/display/BitmapData.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "tests/engine/GfxTestSupport.h"
#include "tests/fuzz/TilemapFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

// A tile object with the two fields the map writes by name.
class GridTile : public PxObject {
    RT_CLASS(GridTile)

public:
    GridTile() = default;
    // The string registered in describe() is what the map looks the field up by, so renaming this
    // member must leave that string as it is.
    rt::Function callbackFunction;
    // A plain pointer that this class does not own; it stays null until tile properties set it.
    const rt::ClassInfo* filter = nullptr;
};

RT_REGISTER_CLASS(GridTile)
void GridTile::describe(rt::ClassBuilder<GridTile>& c) {
    c.name("tests.GridTile").parent<PxObject>();
    c.constructor<>();
    // The tilemap clears both by name.
    c.field("callbackFunction", &GridTile::callbackFunction).orNull();
    c.field("filter", &GridTile::filter).orNull();
}

namespace {

using Data = std::vector<int32_t>;

// A concrete map without pixels: 16 x 16 tiles, tile objects for 0..maxIndex, index 0 empty and
// every other index solid.
class GridTilemap : public PxBaseTilemap {
public:
    static constexpr double kTile = 16;
    // Read by initTileObjects() during a load, so set it before loading. A test needs it when it
    // uses tile indices larger than those in its data.
    int32_t tileObjectCount = 0;  // 0: one past the largest index in the data
    int dirtyCalls = 0;
    int rayCalls = 0;

    // Left empty so that loads with a null graphic get past this hook; the base version throws.
    void cacheGraphics(int32_t, int32_t, const PxGraphicAsset&) override {}
    // Rebuilds the whole list on a load, so raw pointers to tile objects taken before a reload do
    // not outlive it.
    void initTileObjects() override {
        int32_t count = tileObjectCount;
        // One object per index from 0 to the largest value in use: cells 0, 1, 2, 1 give three
        // objects. It reads the cells after auto-tiling and remapping, so rewritten values count
        // too.
        if (count == 0)
            for (int32_t v : *_data) count = std::max(count, v + 1);
        // An empty map still gets the object for index 0.
        count = std::max(count, 1);
        _tileObjects.clear();
        for (int32_t i = 0; i < count; ++i) {
            auto tile = std::make_shared<GridTile>();
            tile->allowCollisions = i == 0 ? NONE : ANY;
            _tileObjects.push_back(tile);
        }
    }
    // The tile size is fixed at 16, so a map of 3 x 2 tiles measures 48 x 32 whatever tile size
    // the load was given.
    void computeDimensions() override { setSize(widthInTiles * kTile, heightInTiles * kTile); }
    void updateMap() override {}
    // Counts calls so that tests can tell an update that was asked for from one that was
    // suppressed.
    void setDirty(bool) override { ++dirtyCalls; }
    // Takes a world point, subtracts the map position and returns the row-major cell index, or -1
    // outside the map. Floor matters left of the map: x = -5 gives column -1, where truncation
    // would give column 0 and a false hit.
    int32_t getTileIndexByCoords(const PxPointPtr& p) override {
        const double cx = std::floor((p->x - x) / kTile), cy = std::floor((p->y - y) / kTile);
        // The range check is made on the doubles, before the casts, so a far-off point is rejected
        // without converting a value that int32_t cannot hold.
        if (cx < 0 || cy < 0 || cx >= widthInTiles || cy >= heightInTiles) return -1;
        return int32_t(cy) * widthInTiles + int32_t(cx);
    }
    // The inverse of the lookup above: in a map 4 tiles wide, index 5 is column 1, row 1, so it
    // gives (16, 16), or (24, 24) with midpoint. The width must not be zero. The point comes from
    // the pool and belongs to the caller.
    PxPointPtr getTileCoordsByIndex(int32_t index, bool midpoint) override {
        const double half = midpoint ? kTile / 2 : 0;
        return PxPoint::get(x + (index % widthInTiles) * kTile + half, y + (index / widthInTiles) * kTile + half);
    }
    // Returns true when the line is clear and false at the first solid sample. The result point is
    // ignored, so callers learn only whether the line is blocked, not where.
    bool ray(const PxPointPtr& start, const PxPointPtr& end, PxPointPtr, double) override {
        ++rayCalls;
        // 64 steps give 65 samples with both ends included. On the 5 x 3 map below, a line from
        // (8, 8) to (72, 40) is sampled about every 1.1 pixels, well under the tile size of 16.
        const int steps = 64;
        for (int i = 0; i <= steps; ++i) {
            auto p = PxPoint::get(start->x + (end->x - start->x) * i / steps, start->y + (end->y - start->y) * i / steps);
            const bool blocked = tileAtPointAllowsCollisions(p);
            // The point goes back to the pool before the early return, so a blocked ray leaves
            // none behind.
            p->put();
            if (blocked) return false;
        }
        return true;
    }
    // A brute-force box test against the solid tiles. The callback and the flip flag are ignored,
    // and a given position stands in for the map's own without moving the map.
    bool overlapsWithCallback(const PxObjectPtr& object, PairFunction, bool, const PxPointPtr& position) override {
        const double mx = position ? position->x : x, my = position ? position->y : y;
        for (int32_t row = 0; row < heightInTiles; ++row)
            for (int32_t col = 0; col < widthInTiles; ++col) {
                // Each value in the grid needs a tile object here, because asking for the
                // collisions of an index without one throws.
                if (getTileCollisions(getTile(col, row)) == 0) continue;
                const double tx = mx + col * kTile, ty = my + row * kTile;
                // The comparisons are strict, so boxes that merely share an edge do not overlap:
                // an object ending at x = 16 misses a tile that starts there.
                if (object->x + object->width > tx && object->x < tx + kTile && object->y + object->height > ty &&
                    object->y < ty + kTile)
                    return true;
            }
        return false;
    }
};

std::shared_ptr<GridTilemap> gridFromArray(const Data& data, int32_t w, int32_t h,
                                           PxBaseTilemap::AutoTiling mode = {}) {
    // Construction and loading happen in one go, so tests that must set mappings or
    // tileObjectCount first build the map themselves.
    auto map = std::make_shared<GridTilemap>();
    map->loadMapFromArray(data, w, h, nullptr, 0, 0, mode);
    return map;
}

// Only rt::Error is turned into text; another exception type escapes and fails the test. The fixed
// text for the case without an error makes a missing throw show up as a plain mismatch.
std::string tilemapErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::Error& e) {
        return e.what();
    }
    return "(no error)";
}

// ---- loading ----

TEST(TilemapLoad, CsvRowsAndCells) {
    struct Case {
        const char* name;
        std::string text;
        int32_t width, height;
        Data data;
    };
    // The expected cells are what the map stores, not what the parser reads: "-3" is a valid
    // integer, but the load then turns it into 0. A trailing comma adds no cell, and empty lines
    // add no row.
    const std::vector<Case> cases = {
        {"blanks around breaks, empty line, trailing comma", "1,0\r\n 0,1 \n\n0,0,", 2, 3, {1, 0, 0, 1, 0, 0}},
        {"cell read up to the first other character", "1a,2", 2, 1, {1, 2}},
        {"hexadecimal and signs", "0x1F, -3,+4", 3, 1, {31, 0, 4}},
        {"width fixed by the first row, extra cells ignored", "1,2\n3,4,5", 2, 2, {1, 2, 3, 4}},
        {"lone carriage returns split rows", "1\r2\r\r3", 1, 3, {1, 2, 3}},
        {"tabs kept inside a row are blanks to the parser", "1,\t2\t\n3,4", 2, 2, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        auto map = std::make_shared<GridTilemap>();
        ASSERT_NO_THROW(map->loadMapFromCSV(c.text, nullptr)) << c.name;
        EXPECT_EQ(map->widthInTiles, c.width) << c.name;
        EXPECT_EQ(map->heightInTiles, c.height) << c.name;
        EXPECT_EQ(*map->_data, c.data) << c.name;
        EXPECT_EQ(map->totalTiles, int32_t(c.data.size())) << c.name;
        EXPECT_EQ(map->get_width(), c.width * GridTilemap::kTile) << c.name;
    }
}

TEST(TilemapLoad, MalformedCsvNamesRowColumnAndCell) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Row numbers count only rows with content: the x sits on the fifth line of its text but is
    // reported in row 1. A cell that is present but empty is quoted as "", while one missing
    // because the row is shorter than the first is reported as "null".
    const std::vector<Case> cases = {
        {"1,0,1\n0,1,0\n0,,1", "String in row 2, column 1 is not a valid integer: \"\""},
        {"1,2\n3", "String in row 1, column 1 is not a valid integer: \"null\""},
        {"a,b", "String in row 0, column 0 is not a valid integer: \"a\""},
        {"\n\n1,2\n\n x,3", "String in row 1, column 0 is not a valid integer: \"x\""},
        {"1,-", "String in row 0, column 1 is not a valid integer: \"-\""},
    };
    for (const Case& c : cases) {
        auto map = std::make_shared<GridTilemap>();
        EXPECT_EQ(tilemapErrorOf([&] { map->loadMapFromCSV(c.text, nullptr); }), c.message) << c.text;
    }
    // The cells read before the bad one stay.
    auto map = std::make_shared<GridTilemap>();
    (void)tilemapErrorOf([&] { map->loadMapFromCSV("1,2\n3,x", nullptr); });
    EXPECT_EQ(*map->_data, (Data{1, 2, 3}));
    EXPECT_EQ(map->heightInTiles, 2);
}

using TilemapAssetTest = gfxtest::GfxTest;

// The same argument takes an asset name or the CSV text itself. Read as text, the name would fail
// as "a,b" does above, so getting four cells shows that the asset was found. The final line break
// adds no third row.
TEST_F(TilemapAssetTest, CsvFromAnAssetIsReadFromTheAsset) {
    addText("maps/level.csv", "2,0\n0,2\n");
    auto map = std::make_shared<GridTilemap>();
    map->loadMapFromCSV("maps/level.csv", nullptr);
    EXPECT_EQ(*map->_data, (Data{2, 0, 0, 2}));
}

TEST(TilemapLoad, OversizedMapsAreRefused) {
    // 1025 columns x 1024 rows is just past the limit of 1048576 tiles.
    std::string row;
    // The trailing comma adds no column, so the row has exactly 1025 cells.
    for (int i = 0; i < 1025; ++i) row += "0,";
    std::string text;
    for (int i = 0; i < 1024; ++i) text += row + "\n";
    auto map = std::make_shared<GridTilemap>();
    EXPECT_EQ(tilemapErrorOf([&] { map->loadMapFromCSV(text, nullptr); }),
              "Tile map of 1025 x 1024 tiles exceeds the limit of 1048576 tiles");

    // The product is 2^32, which wraps to 0 in 32 bits and would then pass for a small map. The
    // limit must hold however short the data is.
    EXPECT_NE(tilemapErrorOf([&] { map->loadMapFromArray({1}, 65536, 65536, nullptr); }).find("exceeds the limit"),
              std::string::npos);
    EXPECT_EQ(tilemapErrorOf([&] { map->loadMapFromArray({1}, -1, 3, nullptr); }), "Tile map size -1 x 3 is negative");
    // Exactly at the limit loads.
    EXPECT_NO_THROW(map->loadMapFromArray(Data(1024 * 1024, 0), 1024, 1024, nullptr));
}

// Negative cells become 0 in the map's own copy; the caller's vector keeps its -1.
TEST(TilemapLoad, ArraysAreCopiedAndNegativesBecomeZero) {
    const Data source = {3, -1, -7, 2};
    auto map = gridFromArray(source, 2, 2);
    EXPECT_EQ(*map->_data, (Data{3, 0, 0, 2}));
    EXPECT_EQ(source[1], -1);

    // The nested form takes its width from the inner lists and its height from their number, then
    // flattens the rows in order.
    auto map2 = std::make_shared<GridTilemap>();
    map2->loadMapFrom2DArray({{1, -2, 3}, {4, 5, 6}}, nullptr);
    EXPECT_EQ(map2->widthInTiles, 3);
    EXPECT_EQ(map2->heightInTiles, 2);
    EXPECT_EQ(*map2->_data, (Data{1, 0, 3, 4, 5, 6}));
}

TEST(TilemapLoad, ImagesBecomeMapsByColour) {
    // Row 0: black, white, red; row 1: white, black, black.
    auto image = platform::BitmapData::create(3, 2, true, 0xFFFFFFFF);
    image->setPixel32(0, 0, 0xFF000000);
    image->setPixel32(2, 0, 0xFFFF0000);
    image->setPixel32(1, 1, 0xFF000000);
    image->setPixel32(2, 1, 0xFF000000);
    struct Case {
        const char* name;
        bool invert;
        int32_t scale;
        bool withColours;
        int32_t width;
        Data data;
    };
    // In the colour case black is entry 1 and white entry 2, so row 0 reads 1, 2, and red, which
    // is not listed, ends as 0. With scale 2 each pixel becomes 2 x 2 cells: row 0 turns into
    // 1,1,0,0,0,0 twice and the map is 6 cells wide.
    const std::vector<Case> cases = {
        {"black is 1", false, 1, false, 3, {1, 0, 0, 0, 1, 1}},
        {"inverted", true, 1, false, 3, {0, 1, 1, 1, 0, 0}},
        {"colour map positions, -1 (then 0) for others", false, 1, true, 3, {1, 2, 0, 2, 1, 1}},
        {"scaled by 2", false, 2, false, 6, {1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        // Built anew for each case because the load changes the caller's vector: black,
        // 0xFF000000, is left as 0 once its alpha is removed.
        std::vector<int32_t> colours = {int32_t(0x12345678), int32_t(0xFF000000), int32_t(0xFFFFFFFF)};
        auto map = std::make_shared<GridTilemap>();
        map->loadMapFromGraphic(image, c.invert, c.scale, c.withColours ? &colours : nullptr, nullptr);
        EXPECT_EQ(map->widthInTiles, c.width) << c.name;
        EXPECT_EQ(*map->_data, c.data) << c.name;
        if (c.withColours) {
            EXPECT_EQ(colours[1], 0) << "colour map entries lose their alpha";
        }
    }
    auto map = std::make_shared<GridTilemap>();
    EXPECT_EQ(tilemapErrorOf([&] { map->loadMapFromGraphic(std::string("no/such.png"), false, 1, nullptr, nullptr); }),
              "Tile map image \"no/such.png\" could not be read");
    // The limit applies to the scaled size: 200 x 200 pixels at scale 8 make 1600 x 1600, or
    // 2560000 tiles, although the image alone would fit.
    auto wide = platform::BitmapData::create(200, 200, true, 0);
    EXPECT_NE(tilemapErrorOf([&] { map->loadMapFromGraphic(wide, false, 8, nullptr, nullptr); }).find("exceeds the limit"),
              std::string::npos);
}

// The base class throws only when it reaches the graphics hook, which comes after parsing and
// auto-tiling, so a failed load still leaves the new cells in place.
TEST(TilemapLoad, BaseLoadsChangeTheMapThenNeedACacheHook) {
    auto base = std::make_shared<PxBaseTilemap>();
    EXPECT_EQ(base->engineType, PxBasic::TYPE_TILEMAP);
    EXPECT_TRUE(base->immovable);
    EXPECT_FALSE(base->moves);
    EXPECT_EQ(tilemapErrorOf([&] { base->loadMapFromCSV("1,-1\n1,1", nullptr, 0, 0, PxTilemapAutoTiling::AUTO); }),
              "cacheGraphics must be implemented");
    // A solid tile scores 1, plus 1 for a solid neighbour above, 2 right, 4 below and 8 left, with
    // the border counting as solid. Cell 0 has an empty cell on its right, so 1 + 1 + 4 + 8 = 14;
    // cell 3 has one above, so 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(*base->_data, (Data{14, 0, 16, 15}));
    EXPECT_EQ(base->auto_, PxTilemapAutoTiling::AUTO);
}

TEST(TilemapLoad, StartingDrawAndCollideIndices) {
    auto map = std::make_shared<GridTilemap>();
    map->loadMapFromArray({0, 1}, 2, 1, nullptr, 0, 0, {}, 5, 3, 4);
    EXPECT_EQ(map->_startingIndex, 5);
    EXPECT_EQ(map->_drawIndex, 3);
    EXPECT_EQ(map->_collideIndex, 4);
    // With auto-tiling on, the three indices passed in are ignored and all become 1, since the
    // tiling itself decides the cell values.
    map->loadMapFromArray({0, 1}, 2, 1, nullptr, 0, 0, PxTilemapAutoTiling::ALT, 5, 3, 4);
    EXPECT_EQ(map->_startingIndex, 1);
    EXPECT_EQ(map->_drawIndex, 1);
    EXPECT_EQ(map->_collideIndex, 1);
    // A negative starting index is raised to 0, and leaving the mode empty means OFF, even though
    // the load before used ALT.
    map->loadMapFromArray({0, 1}, 2, 1, nullptr, 0, 0, {}, -2);
    EXPECT_EQ(map->_startingIndex, 0);
    EXPECT_EQ(map->auto_, PxTilemapAutoTiling::OFF);
}

// The map is wrapped as its base type, whose registration supplies the field names; the test class
// has none of its own.
TEST(TilemapLoad, FieldsReadByName) {
    auto map = gridFromArray({1, 1}, 2, 1, PxTilemapAutoTiling::AUTO);
    const rt::Dynamic value(std::static_pointer_cast<PxBaseTilemap>(map));
    EXPECT_EQ(value.field("widthInTiles").asInt(), 2);
    EXPECT_EQ(rt::enumText(value.field("auto")), "PxTilemapAutoTiling.AUTO");
    EXPECT_TRUE(rt::findClass("engine.tile.PxBaseTilemap"));
}

// ---- auto-tiling ----

TEST(TilemapAutoTile, ModesOnSmallShapes) {
    // Only the cell at index is checked. The height is not listed, as it follows from the data
    // size and the width.
    struct Case {
        const char* name;
        PxTilemapAutoTiling mode;
        Data data;
        int32_t width;
        int32_t index;
        int32_t expected;
    };
    // FULL also looks at diagonals, but counts one only if both sides next to it are solid. For
    // the 2 x 2 corner case, the border supplies the two sides and the corner between them, 1 + 64
    // + 128 = 193, and that mask maps to 35. ALT starts from the 16 of a surrounded tile and
    // replaces it when a diagonal is empty, the last matching check winning.
    const std::vector<Case> cases = {
        {"auto: solid block, border counts as solid", PxTilemapAutoTiling::AUTO, Data(9, 1), 3, 4, 16},
        {"auto: solid block corner", PxTilemapAutoTiling::AUTO, Data(9, 1), 3, 0, 16},
        {"auto: lone tile", PxTilemapAutoTiling::AUTO, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 5, 7, 1},
        {"auto: open above only", PxTilemapAutoTiling::AUTO, {0, 0, 0, 1, 1, 1, 1, 1, 1}, 3, 4, 15},
        {"alt: empty lower-left diagonal", PxTilemapAutoTiling::ALT, {1, 1, 1, 1, 1, 1, 0, 1, 1}, 3, 4, 2},
        {"alt: later corner check wins", PxTilemapAutoTiling::ALT, {0, 1, 1, 1, 1, 1, 1, 1, 0}, 3, 4, 9},
        {"alt: no empty diagonal keeps 16", PxTilemapAutoTiling::ALT, Data(9, 1), 3, 4, 16},
        {"full: lone tile", PxTilemapAutoTiling::FULL, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 3, 4, 1},
        {"full: surrounded on eight sides", PxTilemapAutoTiling::FULL, Data(9, 1), 3, 4, 47},
        {"full: top-left corner, mask 193", PxTilemapAutoTiling::FULL, {1, 0, 0, 0}, 2, 0, 35},
        {"full: corner bit needs both sides", PxTilemapAutoTiling::FULL, {1, 1, 0, 0, 1, 0, 0, 0, 0}, 3, 4, 2},
        {"full: up and left with empty corner", PxTilemapAutoTiling::FULL, {0, 1, 0, 1, 1, 0, 0, 0, 0}, 3, 4, 15},
        {"empty stays empty", PxTilemapAutoTiling::FULL, {0, 1}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        auto map = gridFromArray(c.data, c.width, int32_t(c.data.size()) / c.width, c.mode);
        EXPECT_EQ((*map->_data)[size_t(c.index)], c.expected) << c.name;
    }
}

// Finding the left and right neighbours takes the index modulo the width. Empty cells are skipped
// before that step, so the all-empty map loads even with width 0.
TEST(TilemapAutoTile, ZeroWidthFailsAtTheFirstSolidTile) {
    auto map = std::make_shared<GridTilemap>();
    EXPECT_EQ(tilemapErrorOf([&] { map->loadMapFromArray({0, 1}, 0, 2, nullptr, 0, 0, PxTilemapAutoTiling::AUTO); }),
              "Mod by 0 Error.");
    EXPECT_EQ(tilemapErrorOf([&] { map->loadMapFromArray({0, 1}, 0, 2, nullptr, 0, 0, PxTilemapAutoTiling::FULL); }),
              "Mod by 0 Error.");
    EXPECT_NO_THROW(map->loadMapFromArray({0, 0}, 0, 2, nullptr, 0, 0, PxTilemapAutoTiling::AUTO));
}

TEST(TilemapAutoTile, DataShorterThanTheGridReadsEmptyBeyondItsEnd) {
    // Width 3 but only 4 entries: the last tile's right and lower neighbours do not exist.
    auto map = gridFromArray({1, 1, 1, 1}, 3, 2, PxTilemapAutoTiling::AUTO);
    // The first 1 is the tile itself, then 1 for the tile above, 4 for the bottom border and 8 for
    // the left border. The right neighbour would be cell 4, past the end of the data, so its 2 is
    // missing.
    EXPECT_EQ((*map->_data)[3], 1 + 1 + 4 + 8);
}

// ---- remapping and randomising ----

TEST(TilemapRemap, TableAndRandomChoices) {
    auto map = std::make_shared<GridTilemap>();
    // The table is indexed by the old value: 1 becomes 5 and 2 becomes 6, while 3 and 9 lie past
    // its three entries.
    map->setCustomTileMappings(Data{0, 5, 6});
    map->loadMapFromArray({0, 1, 2, 3, 9}, 5, 1, nullptr);
    EXPECT_EQ(*map->_data, (Data{0, 5, 6, 3, 9})) << "indices past the table stay";

    std::vector<double> draws = {0.0, 0.99, 0.5};
    size_t next = 0;
    // Passing no table drops the earlier one; otherwise the 1s would still turn into 5. Lists pair
    // up by position, so value 1 picks from 7, 8 and value 2 from 20, 21, 22.
    map->setCustomTileMappings(std::nullopt, Data{1, 2}, std::vector<Data>{{7, 8}, {20, 21, 22}},
                               rt::func([&]() { return draws[next++ % draws.size()]; }));
    // The pick is the draw times the list length, cut to a whole number: 0.0 x 2 is entry 0,
    // giving 7; 0.99 x 3 is entry 2, giving 22; 0.5 x 2 is entry 1, giving 8. The 3 matches
    // nothing and uses no draw.
    map->loadMapFromArray({1, 2, 3, 1}, 4, 1, nullptr);
    EXPECT_EQ(*map->_data, (Data{7, 22, 3, 8}));
    EXPECT_EQ(next, 3u) << "one draw per match";

    // An empty list at a matching position, or a draw of 1, gives 0.
    map->setCustomTileMappings(std::nullopt, Data{1, 2}, std::vector<Data>{{}, {4}}, rt::func([] { return 1.0; }));
    map->loadMapFromArray({1, 2}, 2, 1, nullptr);
    EXPECT_EQ(*map->_data, (Data{0, 0}));
}

// Missing choices and an empty list of choices are refused alike, but only if random indices are
// given; a plain table needs neither.
TEST(TilemapRemap, RandomIndicesNeedChoices) {
    const std::string message =
        "You must provide valid 'randomChoices' if you wish to randomize tilemap indices, please read documentation "
        "of 'setCustomTileMappings' function.";
    auto map = std::make_shared<GridTilemap>();
    EXPECT_EQ(tilemapErrorOf([&] { map->setCustomTileMappings(std::nullopt, Data{1}); }), message);
    EXPECT_EQ(tilemapErrorOf([&] { map->setCustomTileMappings(std::nullopt, Data{1}, std::vector<Data>{}); }), message);
    EXPECT_TRUE(map->_randomIndices.has_value()) << "the values are stored before the check";
    EXPECT_EQ(tilemapErrorOf([&] { map->setCustomTileMappings(Data{1}, std::nullopt, std::nullopt); }), "(no error)");
}

// ---- tile access ----

TEST(TilemapAccess, GetAndSetByCoordinatesAndIndex) {
    auto map = gridFromArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5, 2);
    EXPECT_EQ(map->getTile(5, 0), 6) << "x past the width reads the next row";
    EXPECT_EQ(map->getTile(0, 2), 0);
    EXPECT_EQ(map->getTile(-1, 0), 0);
    EXPECT_EQ(map->getTileByIndex(9), 10);
    EXPECT_EQ(map->getTileByIndex(10), 0);

    // Writing checks the column and row, unlike reading: column -1 in row 1 would otherwise land
    // on cell 4, and column 5 in row 0 on cell 5.
    EXPECT_FALSE(map->setTile(-1, 1, 3));
    EXPECT_FALSE(map->setTile(5, 0, 3));
    EXPECT_EQ(*map->_data, (Data{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(map->setTile(4, 1, 0, false));
    EXPECT_EQ(map->dirtyCalls, 0);
    EXPECT_TRUE(map->setTile(1, 1, 0));
    EXPECT_EQ(map->dirtyCalls, 1);
    EXPECT_EQ(map->getTile(1, 1), 0);
    EXPECT_EQ(map->getTile(4, 1), 0);
    EXPECT_FALSE(map->setTileByIndex(10, 1));

    // The base has no setDirty, so the update throws, but only after the cell has been written.
    // With the update turned off, the hook is not reached.
    auto base = std::make_shared<PxBaseTilemap>();
    base->_data = std::make_shared<Data>(Data{1});
    EXPECT_EQ(tilemapErrorOf([&] { base->setTileByIndex(0, 2); }), "setDirty must be implemented");
    EXPECT_EQ((*base->_data)[0], 2);
    EXPECT_TRUE(base->setTileByIndex(0, 3, false));
}

TEST(TilemapAccess, InstancesAndCollisionData) {
    auto map = gridFromArray({0, 1, 2, 1}, 2, 2);
    EXPECT_EQ(map->getTileInstances(1), (Data{1, 3}));
    EXPECT_FALSE(map->getTileInstances(7).has_value());
    EXPECT_EQ(map->getData().get(), map->_data.get()) << "the map's own array";
    // With true, the result holds 1 or 0 per cell according to the tile object's collisions, so
    // switching off tile 2 changes the answer without touching the cells.
    EXPECT_EQ(*map->getData(true), (Data{0, 1, 1, 1}));
    map->setTileProperties(2, PxObject::NONE);
    EXPECT_EQ(*map->getData(true), (Data{0, 1, 0, 1}));
    EXPECT_EQ(map->getTileCollisions(1), PxObject::ANY);

    // Data shorter than the grid: tile 0 is found past its end as well.
    auto shortMap = gridFromArray({1, 0}, 2, 2);
    EXPECT_EQ(shortMap->getTileInstances(0), (Data{1, 2, 3}));
    EXPECT_EQ(tilemapErrorOf([&] { (void)shortMap->getTileCollisions(5); }), "Tile index 5 has no tile object");

    map->setPosition(3, 4);
    auto bounds = map->getBounds();
    EXPECT_TRUE(bounds->equals(PxRect::weak(3, 4, 32, 32)));
    bounds->put();
}

TEST(TilemapAccess, TileProperties) {
    auto map = std::make_shared<GridTilemap>();
    // The single cell 0 would create one tile object, and tile 5 has to exist for this test.
    map->tileObjectCount = 6;
    map->loadMapFromArray({0}, 1, 1, nullptr);
    const rt::Function callback = rt::func([](rt::Dynamic, rt::Dynamic) { return true; });
    // A range of 0 still changes the one tile named, while tile 4 beside it stays as it was.
    map->setTileProperties(5, 0x0011, callback, GridTile::staticClassInfo(), 0);
    // The downcasts hold because initTileObjects() creates only GridTile objects. The raw pointers
    // stay valid because nothing below loads the map again.
    auto* tile5 = static_cast<GridTile*>(map->_tileObjects[5].get());
    auto* tile4 = static_cast<GridTile*>(map->_tileObjects[4].get());
    EXPECT_EQ(tile5->allowCollisions, 0x0011);
    EXPECT_EQ(tile5->callbackFunction, callback);
    EXPECT_EQ(tile5->filter, GridTile::staticClassInfo());
    EXPECT_EQ(tile4->allowCollisions, PxObject::ANY);
    EXPECT_TRUE(tile4->callbackFunction.isNull());

    // Tile 5 plus range 2 gives the 7 in the message. The check runs before the first write, so
    // tile 5 keeps its earlier collisions.
    EXPECT_EQ(tilemapErrorOf([&] { map->setTileProperties(5, 0, {}, nullptr, 2); }),
              "Index 7 exceeds the maximum tile index of 6. Please verify the Tile (5) and Range (2) parameters.");
    EXPECT_EQ(tile5->allowCollisions, 0x0011) << "a refused range changes nothing";
    // The range is a count that includes the first tile: 3 from tile 1 covers 1, 2 and 3 and stops
    // before 4.
    map->setTileProperties(1, PxObject::NONE, {}, nullptr, 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(map->_tileObjects[size_t(i)]->allowCollisions, PxObject::NONE) << i;
    EXPECT_EQ(tile4->allowCollisions, PxObject::ANY);
}

TEST(TilemapAccess, BaseHooksNameThemselves) {
    auto base = std::make_shared<PxBaseTilemap>();
    auto p = PxPoint::get();
    // Some entries call a method that is implemented but depends on a hook: findPath and
    // overlapsPoint both fail first in getTileIndexByCoords, so that is the name expected.
    const std::vector<std::pair<std::string, std::function<void()>>> hooks = {
        {"cacheGraphics", [&] { base->cacheGraphics(1, 1, nullptr); }},
        {"initTileObjects", [&] { base->initTileObjects(); }},
        {"computeDimensions", [&] { base->computeDimensions(); }},
        {"updateMap", [&] { base->updateMap(); }},
        {"updateTile", [&] { base->updateTile(0); }},
        {"setDirty", [&] { base->setDirty(); }},
        {"getTileIndexByCoords", [&] { (void)base->getTileIndexByCoords(p); }},
        {"getTileCoordsByIndex", [&] { (void)base->getTileCoordsByIndex(0); }},
        {"ray", [&] { (void)base->ray(p, p); }},
        {"overlapsWithCallback", [&] { (void)base->overlapsWithCallback(std::make_shared<PxObject>(), nullptr); }},
        {"getTileIndexByCoords", [&] { (void)base->findPath(p, p); }},
        {"getTileIndexByCoords", [&] { (void)base->overlapsPoint(p); }},
        {"postGraphicLoad -> initTileObjects", [&] { base->postGraphicLoad(); }},
    };
    for (const auto& [name, call] : hooks) {
        // The expected hook is the text after the last space, or the whole name when there is
        // none, so "postGraphicLoad -> initTileObjects" expects initTileObjects.
        const std::string hook = name.substr(name.rfind(' ') == std::string::npos ? 0 : name.rfind(' ') + 1);
        EXPECT_EQ(tilemapErrorOf(call), hook + " must be implemented") << name;
    }
    p->put();
}

// ---- overlaps ----

TEST(TilemapOverlap, ObjectsGroupsAndPoints) {
    // One solid tile at column 1, row 0 of a 3 x 2 map: world box (16, 0) - (32, 16).
    auto map = gridFromArray({0, 1, 0, 0, 0, 0}, 3, 2);
    auto onWall = std::make_shared<PxObject>(20, 4, 4, 4);
    auto onFloor = std::make_shared<PxObject>(2, 20, 4, 4);
    EXPECT_TRUE(map->overlaps(onWall));
    EXPECT_FALSE(map->overlaps(onFloor));
    EXPECT_TRUE(onWall->overlaps(map)) << "an object hands the test to the map";

    auto group = std::make_shared<PxTypedGroup<PxBasic>>();
    // A member without a box must be passed over and must not end the walk through the group.
    group->add(std::make_shared<PxBasic>());
    group->add(onFloor);
    EXPECT_FALSE(map->overlaps(group));
    auto inner = std::make_shared<PxTypedGroup<PxBasic>>();
    inner->add(onWall);
    // The outer group gave no hit just before, so the hit that follows can only come from the
    // object in the inner group.
    group->add(inner);
    EXPECT_TRUE(map->overlaps(group)) << "nested groups are walked";
    EXPECT_FALSE(map->overlaps(std::make_shared<PxBasic>())) << "a plain basic has no box";
    EXPECT_FALSE(map->overlaps(nullptr));

    // Moving the map 16 to the left puts the wall under the floor object's column.
    EXPECT_TRUE(map->overlapsAt(-16, 16, onFloor));
    EXPECT_FALSE(map->overlapsAt(0, 16, onFloor));
    // The object in the nested group misses the moved wall, so this hit comes from the direct
    // member onFloor.
    EXPECT_TRUE(map->overlapsAt(-16, 16, group));
    EXPECT_FALSE(map->overlapsAt(0, 0, std::make_shared<PxBasic>()));

    EXPECT_TRUE(map->overlapsPoint(PxPoint::weak(17, 1)));
    EXPECT_FALSE(map->overlapsPoint(PxPoint::weak(1, 1)));
    EXPECT_FALSE(map->overlapsPoint(PxPoint::weak(-5, 1))) << "outside the map";
}

TEST(TilemapOverlap, ScreenSpacePointsLoseTheCameraScroll) {
    // The wall is the tile at x 16..32 of the top row.
    auto map = gridFromArray({0, 1, 0, 0, 0, 0}, 3, 2);
    auto camera = std::make_shared<PxCamera>(0, 0, 100, 100, 1);
    camera->scroll->set(16, 0);
    struct Case {
        double x;
        bool inScreenSpace;
        bool wall;
        const char* why;
    };
    // The shift changes the column: 33 becomes 17, in column 1, while unshifted it falls in column
    // 2. The 1 becomes -15, which is no tile at all.
    const Case cases[] = {
        {33, true, true, "33 less the scroll of 16 is on the wall"},
        {17, true, false, "17 less 16 is on the floor tile left of it"},
        {1, true, false, "1 less 16 is left of the map"},
        {17, false, true, "a world point ignores the scroll"},
        {33, false, false, "a world point ignores the scroll"},
    };
    for (const Case& c : cases) {
        auto p = PxPoint::get(c.x, 1);
        EXPECT_EQ(map->overlapsPoint(p, c.inScreenSpace, camera), c.wall) << c.why;
        EXPECT_DOUBLE_EQ(p->x, c.x) << "the caller's point is left as it was";
        p->put();
    }
}

// ---- paths ----

std::shared_ptr<GridTilemap> rows(const std::vector<std::string>& lines) {
    // Draws a map with one character per tile: '#' is solid and other characters are empty. The
    // first line sets the width, so there must be at least one line and all should be equally
    // long.
    Data data;
    for (const std::string& l : lines)
        for (char ch : l) data.push_back(ch == '#' ? 1 : 0);
    return gridFromArray(data, int32_t(lines[0].size()), int32_t(lines.size()));
}

TEST(TilemapPath, DistanceMaps) {
    struct Case {
        const char* name;
        std::vector<std::string> map;
        // In these cases policy 0 takes straight steps only, 1 allows any diagonal, and 2 refuses
        // a diagonal that squeezes between two walls.
        int32_t start, end, policy;
        bool stopAtEnd;
        // Distances in steps from the start, with -2 for a wall and -1 for a tile not reached. No
        // value means that the end could not be reached.
        std::optional<Data> expected;
    };
    // Stopping at the end leaves later tiles at -1: in the row of five, the end at 2 gets distance
    // 2 while tiles 3 and 4 stay unvisited. Filling everything goes on, so in the 3 x 2 map tile 5
    // gets 3 by way of tiles 1 and 2, around the wall at 4.
    const std::vector<Case> cases = {
        {"free, straight steps", {"...", "...", "..."}, 0, 8, 0, true, Data{0, 1, 2, 1, 2, 3, 2, 3, 4}},
        {"free, any diagonal", {"...", "...", "..."}, 0, 8, 1, true, Data{0, 1, 2, 1, 1, 2, 2, 2, 2}},
        {"walls touching at a corner block the normal diagonal", {".#", "#."}, 0, 3, 2, true, std::nullopt},
        {"walls touching at a corner let any diagonal through", {".#", "#."}, 0, 3, 1, true, Data{0, -2, -2, 1}},
        {"end enclosed by walls", {"..#.", "..##", "...."}, 0, 3, 1, true, std::nullopt},
        {"start is the end, stop there", {"...", ".#."}, 0, 0, 0, true, Data{0, -1, -1, -1, -2, -1}},
        {"start is the end, fill everything", {"...", ".#."}, 0, 0, 0, false, Data{0, 1, 2, 1, -2, 3}},
        {"the end's own neighbours wait", {"....."}, 0, 2, 0, true, Data{0, 1, 2, -1, -1}},
        {"start outside the map", {"..."}, 7, 0, 0, true, std::nullopt},
    };
    for (const Case& c : cases) {
        auto map = rows(c.map);
        EXPECT_EQ(map->computePathDistance(c.start, c.end, c.policy, c.stopAtEnd), c.expected) << c.name;
    }
    auto empty = gridFromArray({}, 0, 0);
    EXPECT_EQ(tilemapErrorOf([&] { (void)empty->computePathDistance(0, 0, 0); }), "Mod by 0 Error.");
}

TEST(TilemapPath, SimplifyDropsPointsOnAStraightRun) {
    auto map = std::make_shared<PxBaseTilemap>();
    PxBaseTilemap::Path points;
    for (auto [px, py] : std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}})
        points.push_back(PxPoint::get(px, py));
    // Copies the pointers, not the points, so the checks compare identity and the dropped points
    // can still be returned to the pool.
    const auto kept = points;
    map->simplifyPath(points);
    EXPECT_EQ(points[0], kept[0]);
    // A dropped point leaves a null in its slot, and the list keeps its length. Point 2 stays
    // because the direction turns there from right to down.
    EXPECT_EQ(points[1], nullptr);
    EXPECT_EQ(points[2], kept[2]);
    EXPECT_EQ(points[3], nullptr);
    EXPECT_EQ(points[4], kept[4]);
    for (auto& p : kept) p->put();
}

TEST(TilemapPath, FindPathGoesAroundWalls) {
    // Start top-left, end bottom-left, a wall across the middle with a gap on the right.
    auto map = rows({"....", "###.", "...."});
    // Both points are tile centres: (8, 8) is cell 0 and (8, 40) is cell 8 in the third row.
    auto start = PxPoint::get(8, 8), end = PxPoint::get(8, 40);
    const auto path = map->findPath(start, end, false);
    ASSERT_TRUE(path.has_value());
    std::vector<std::pair<double, double>> got;
    for (const auto& p : *path) got.push_back({p->x, p->y});
    // The corner steps past the wall's end are not diagonal: each would cut a wall corner.
    const std::vector<std::pair<double, double>> want = {{8, 8},   {24, 8},  {40, 8},  {56, 8}, {56, 24},
                                                         {56, 40}, {40, 40}, {24, 40}, {8, 40}};
    EXPECT_EQ(got, want);

    // The same route with the points on straight runs taken out: of the nine points, the two ends
    // and the two turns on the right remain. The nulls left by simplifying do not reach the
    // caller.
    const auto simple = map->findPath(start, end, true);
    ASSERT_TRUE(simple.has_value());
    got.clear();
    for (const auto& p : *simple) got.push_back({p->x, p->y});
    EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{8, 8}, {56, 8}, {56, 40}, {8, 40}}));

    // The first point lies in a solid tile and the second left of the map, so neither can be an
    // end of a path; both give no value instead of an error.
    auto wall = PxPoint::get(20, 20), outside = PxPoint::get(-3, 0);
    EXPECT_FALSE(map->findPath(start, wall).has_value());
    EXPECT_FALSE(map->findPath(outside, end).has_value());
    auto sealed = rows({"..#.", "..#."});
    auto right = PxPoint::get(56, 8);
    EXPECT_FALSE(sealed->findPath(start, right).has_value());
    for (auto* p : {&start, &end, &wall, &outside, &right}) (*p)->put();
}

TEST(TilemapPath, RaySimplifyKeepsOnlyCorners) {
    auto map = rows({".....", "...#.", "....."});
    auto start = PxPoint::get(8, 8), end = PxPoint::get(72, 40);
    // Straight steps only, so what shortens the path is the ray test and not diagonal walking.
    const auto path = map->findPath(start, end, false, true, PxBaseTilemap::DIAGONAL_NONE);
    ASSERT_TRUE(path.has_value());
    EXPECT_GT(map->rayCalls, 0);
    // Every kept leg is clear of the wall, and the path is shorter than the tile walk.
    for (size_t i = 1; i < path->size(); ++i) EXPECT_TRUE(map->ray((*path)[i - 1], (*path)[i], nullptr, 1)) << i;
    // The plain walk takes 4 steps across and 2 down, which makes 7 points with the start
    // included.
    EXPECT_LT(path->size(), 7u);
    EXPECT_EQ(path->front()->x, 8);
    EXPECT_EQ(path->back()->x, 72);
    start->put();
    end->put();
}

// ---- fuzz corpus ----

std::string mutate(const std::string& sample, std::mt19937& rng) {
    static const std::string interesting = ",\r\n\t -+0123456789xXabf\x00\xff";
    return testsupport::mutateAfterModeByte(sample, rng, interesting, 16);
}

// The length is passed along with the bytes, so zero bytes inside an image sample do not cut it
// short.
void runFuzz(const std::string& input) {
    fuzz::tilemap(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// First byte: bit 0 image, bits 1-2 auto-tiling mode.
const std::vector<std::string> kFuzzSamples = {
    std::string(1, '\0') + "1,0,1\r\n0,1,0\n1,1,1,",
    std::string(1, '\2') + "1,1,1\n1,0,1\n1,1,1\n",
    std::string(1, '\6') + " 0x1,2\n\t3 ,4 \n\n5,6",
    std::string(1, '\4') + "1,0,0,1\n0,1,1,0\n0,0,0,0\n1,1,1,1",
    std::string(1, '\1') + std::string("\x03\x00\xff\x00\xff\x00\x80\x10\x20", 9),
    std::string(1, '\7') + std::string("\x85\x00\x00\x00\xff\xff\xff\x00\x00", 9),
};

TEST(TilemapFuzzCorpus, ValidSamplesLoad) {
    for (const std::string& s : kFuzzSamples) EXPECT_NO_THROW(runFuzz(s)) << s.substr(1);
    auto map = std::make_shared<fuzz::FuzzTilemap>();
    for (const std::string& s : kFuzzSamples) {
        // Samples with bit 0 set hold image bytes, not text, so they are left out of the CSV
        // check.
        if (s[0] & 1) continue;
        EXPECT_NO_THROW(map->loadMapFromCSV(s.substr(1), nullptr)) << s.substr(1);
    }
}

TEST(TilemapFuzzCorpus, MutatedSamplesNeverFault) {
    // A fixed seed gives the same sequence of inputs on each run with the same library, so a
    // failure can be repeated.
    std::mt19937 rng(20261215);
    int faults = 0;
    for (const std::string& s : kFuzzSamples) {
        // Up to 300 mutations for each of the six samples, 1800 in all. The fault count is shared
        // between samples, so after five failures the remaining samples are skipped too, which
        // keeps the log short.
        for (int i = 0; i < 300 && faults < 5; ++i) {
            const std::string m = mutate(s, rng);
            try {
                runFuzz(m);
            } catch (const std::exception& e) {
                ++faults;
                // Dropping the mode byte from the printed text needs an input of at least one
                // byte, since substr(1) throws on an empty string.
                ADD_FAILURE() << e.what() << " on input: " << m.substr(1);
            }
        }
    }
}

}  // namespace
