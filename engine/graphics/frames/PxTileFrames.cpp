/*
 * Builds tile collections on a graphic and looks for an equal existing one before cutting a new
 * grid. The grid factories ask findFrame, which compares through equals, then floor the sizes,
 * store copies of them and add frames row by row. Other paths wrap frames that already exist, or
 * paint several sets into one new bitmap and describe the result as a grid. The padded variants
 * prepare a bitmap with room around the tiles, cut it with enlarged tiles and let addBorder shrink
 * them back.
 */
#include "engine/graphics/frames/PxTileFrames.h"
#include "engine/graphics/frames/FrameTolerance.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/PxBitmapDataUtil.h"
#include "engine/util/PxDestroyUtil.h"
#include "runtime/Error.h"
#include "platform/display/BitmapData.h"
#include "runtime/Num.h"

#include <cmath>

namespace {


// A null point becomes (0, 0), so spacing stored through this copy can be read by equals without
// being null. The rectangle version keeps null as null.
PxPointPtr copyOf(const PxPointPtr& p) { return PxPoint::get(p ? p->x : 0, p ? p->y : 0); }
PxRectPtr copyOf(const PxRectPtr& r) { return r ? PxRect::get(r->x, r->y, r->width, r->height) : nullptr; }

// Tiles along one axis: the spacing is added once so the last tile needs no gap after it.
int tileCount(double tile, double spacing, double length) {
    // A zero tile size gives one tile on that axis instead of a division by the spacing alone.
    if (tile == 0) return 1;
    const double spaced = tile + spacing;
    // A negative spacing can cancel the tile size, which leaves no forward step to divide by.
    if (spaced <= 0) return 0;
    // With tiles of 16, spacing 2 and length 52 this is 54 / 18, so 3 tiles. A negative length is
    // held at 0.
    return std::max(0, rt::toInt((length + spacing) / spaced));
}

// Repeats each tile's edge pixels outward into its border.
void copyBorderPixels(platform::BitmapData& image, int tw, int th, int sx, int sy, int bx, int by, int cols, int rows) {
    if (bx <= 0 && by <= 0) return;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            // (x, y) is the tile's own corner, inside its border. With tw 16, sx 2 and bx 1 the
            // step is 20, so tiles start at x 1, 21 and 41.
            const int x = bx + i * (tw + sx + 2 * bx), y = by + j * (th + sy + 2 * by);
            for (int k = 1; k <= bx; ++k) {
                image.copyPixels(image, {double(x), double(y), 1, double(th)}, {double(x - k), double(y)});
                image.copyPixels(image, {double(x + tw - 1), double(y), 1, double(th)}, {double(x + tw - 1 + k), double(y)});
            }
            // Rows are copied after the columns and at the full bordered width, so they pick up
            // the side pixels just written and fill the corners as well.
            const double left = x - bx, width = tw + 2 * bx;
            for (int k = 1; k <= by; ++k) {
                image.copyPixels(image, {left, double(y), width, 1}, {left, double(y - k)});
                image.copyPixels(image, {left, double(y + th - 1), width, 1}, {left, double(y + th - 1 + k)});
            }
        }
    }
}

}  // namespace

PxTileFrames::PxTileFrames(const PxGraphicPtr& parent, PxPointPtr border)
    : PxFramesCollection(parent, PxFrameCollectionType::TILES, std::move(border)) {}

PxTileFramesPtr PxTileFrames::fromGraphic(const PxGraphicPtr& graphic, const PxPointPtr& tileSize,
                                          const PxRectPtr& region, const PxPointPtr& tileSpacing) {
    if (!graphic || !tileSize) return nullptr;
    if (PxTileFramesPtr found = findFrame(graphic, tileSize, region, nullptr, tileSpacing)) return found;
    if (region) {
        // A zero width or height means up to the graphic's edge: on a graphic 128 wide, a region
        // at x 32 becomes 96 wide. The result is written into the caller's region.
        if (region->width == 0) region->width = graphic->width - region->x;
        if (region->height == 0) region->height = graphic->height - region->y;
        region->floor();
    }
    tileSize->floor();
    if (tileSpacing) tileSpacing->floor();

    auto tiles = make<PxTileFrames>(graphic);
    tiles->region = region ? copyOf(region) : PxRect::get(0, 0, graphic->width, graphic->height);
    tiles->tileSize = copyOf(tileSize);
    tiles->tileSpacing = copyOf(tileSpacing);
    const PxRect& r = *tiles->region;
    const PxPoint& size = *tiles->tileSize;
    const PxPoint& gap = *tiles->tileSpacing;
    const int rows = tileCount(size.y, gap.y, r.height), cols = tileCount(size.x, gap.x, r.width);
    // Rows are the outer loop, so the frame order matches the row * numCols + column index used by
    // getByTilePosition.
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
            tiles->addSpriteSheetFrame(PxRect::get(r.x + i * (size.x + gap.x), r.y + j * (size.y + gap.y), size.x, size.y));
    tiles->numRows = rows;
    tiles->numCols = cols;
    return tiles;
}

// Resolves the source to a graphic through the bitmap front end and then cuts as fromGraphic does,
// so tileSize, region and tileSpacing are changed in place here too.
PxTileFramesPtr PxTileFrames::fromRectangle(const PxGraphicAsset& source, const PxPointPtr& tileSize,
                                            const PxRectPtr& region, const PxPointPtr& tileSpacing) {
    const PxGraphicPtr graphic = PxG::bitmap().add(source, false);
    return graphic ? fromGraphic(graphic, tileSize, region, tileSpacing) : nullptr;
}

PxTileFramesPtr PxTileFrames::fromFrame(const PxFramePtr& frame, const PxPointPtr& tileSize,
                                        const PxPointPtr& tileSpacing) {
    if (!frame || !tileSize) return nullptr;
    const PxGraphicPtr graphic = frame->get_parent();
    if (!graphic) return nullptr;
    if (PxTileFramesPtr found = findFrame(graphic, tileSize, nullptr, frame, tileSpacing)) return found;
    tileSize->floor();
    if (tileSpacing) tileSpacing->floor();

    auto tiles = make<PxTileFrames>(graphic);
    tiles->atlasFrame = frame;
    // equals compares region with the wanted frame's rectangle, so that rectangle is stored here
    // even though the tiles are counted from sourceSize.
    tiles->region = frame->frame ? copyOf(frame->frame) : PxRect::get(0, 0, 0, 0);
    tiles->tileSize = copyOf(tileSize);
    tiles->tileSpacing = copyOf(tileSpacing);
    const PxPoint& size = *tiles->tileSize;
    const PxPoint& gap = *tiles->tileSpacing;
    const int rows = tileCount(size.y, gap.y, frame->sourceSize->y);
    const int cols = tileCount(size.x, gap.x, frame->sourceSize->x);
    // One rectangle is refilled for each tile and handed back after the loop. Its coordinates
    // start at (0, 0) with no frame offset added, so they are relative to the frame.
    const PxRectPtr work = PxRect::get();
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            work->set(i * (size.x + gap.x), j * (size.y + gap.y), size.x, size.y);
            tiles->pushFrame(frame->subFrameTo(work));
        }
    }
    work->put();
    tiles->numRows = rows;
    tiles->numCols = cols;
    return tiles;
}

// Wraps existing frames as a single row without cutting anything. They must all share the first
// frame's graphic and, within tolerance, its source size; one null or differing frame makes the
// whole call return null.
PxTileFramesPtr PxTileFrames::fromFrames(const std::vector<PxFramePtr>& list) {
    if (list.empty() || !list.front()) return nullptr;
    const PxFramePtr& first = list.front();
    const PxGraphicPtr graphic = first->get_parent();
    for (const PxFramePtr& f : list) {
        if (!f || f->get_parent() != graphic || !nearlyEqual(f->sourceSize->x, first->sourceSize->x) ||
            !nearlyEqual(f->sourceSize->y, first->sourceSize->y))
            return nullptr;
    }
    auto tiles = make<PxTileFrames>(graphic);
    // Makes destroy retire these frames before the base class runs. Since region and atlasFrame
    // stay null, equals returns false for this collection and findFrame does not hand it out.
    tiles->ownsFrames = false;
    tiles->tileSize = copyOf(first->sourceSize);
    tiles->tileSpacing = PxPoint::get(0, 0);
    tiles->numCols = int(list.size());
    tiles->numRows = 1;
    for (const PxFramePtr& f : list) {
        tiles->frames.push_back(f);
        // When names repeat, the last frame in the list takes the hash entry, while the frames
        // vector keeps them all.
        if (f->name) tiles->framesHash[*f->name] = f;
    }
    return tiles;
}

PxTileFramesPtr PxTileFrames::fromAtlasByPrefix(const PxAtlasFramesPtr& atlas, const std::string& prefix) {
    if (!atlas) return nullptr;
    std::vector<PxFramePtr> kept;
    for (const PxFramePtr& f : atlas->frames)
        if (f && f->name && f->name->starts_with(prefix)) kept.push_back(f);
    if (kept.empty()) return nullptr;
    const std::string& firstName = *kept.front()->name;
    // The search starts after the prefix, so a dot inside the prefix is not taken for the
    // extension. With prefix "run_" and first name "run_01.png" the dot is at 6 and the suffix is
    // 10 - 6 = 4, leaving "01" between them. The first kept name sets the suffix length for the
    // whole sort.
    const size_t dot = firstName.find('.', prefix.size());
    const size_t suffix = dot == std::string::npos ? 0 : firstName.size() - dot;
    PxFrame::sort(kept, int(prefix.size()), int(suffix));
    return fromFrames(kept);
}

// Packs the tiles of several sets into one new, roughly square bitmap. The first frame of the
// first set fixes the tile size for the whole image, so the sets need to share it. Null sets are
// skipped.
PxTileFramesPtr PxTileFrames::combineTileFrames(const std::vector<PxTileFramesPtr>& given, const PxPointPtr& spacing,
                                                const PxPointPtr& border) {
    std::vector<PxTileFramesPtr> sets;
    for (const auto& s : given)
        if (s) sets.push_back(s);
    if (sets.empty() || sets.front()->frames.empty()) return nullptr;
    const PxFramePtr& sample = sets.front()->frames.front();
    const int tw = rt::toInt(sample->sourceSize->x), th = rt::toInt(sample->sourceSize->y);
    const int sx = spacing ? rt::toInt(spacing->x) : 0, sy = spacing ? rt::toInt(spacing->y) : 0;
    const int bx = border ? rt::toInt(border->x) : 0, by = border ? rt::toInt(border->y) : 0;
    // Widened to 64 bits so that large sets reach the kMaxSide test below as true sizes instead of
    // wrapped ints.
    const long long cellW = tw + 2LL * bx, cellH = th + 2LL * by;
    if (tw <= 0 || th <= 0 || cellW <= 0 || cellH <= 0 || sx < 0 || sy < 0) return nullptr;
    long long area = 0;
    for (const auto& s : sets) area += cellW * cellH * s->numCols * s->numRows;
    if (area <= 0) return nullptr;
    // At least one column, or a wide cell with few tiles would divide by zero.
    const long long cols = std::max<long long>(1, (long long)(std::sqrt(double(area)) / double(cellW)));
    // Rounded up so that a partly filled last row still gets space. Twenty 16 by 16 tiles with
    // border 1 have cells of 18 and an area of 6480; its root, about 80.5, over 18 gives 4
    // columns, and 7775 / 1296 gives 5 rows.
    const long long rows = std::max<long long>(1, (area + cellW * cellH * cols - 1) / (cellW * cellH * cols));
    const long long width = cols * cellW + (cols - 1) * sx, height = rows * cellH + (rows - 1) * sy;
    if (width > platform::BitmapData::kMaxSide || height > platform::BitmapData::kMaxSide) return nullptr;

    const BitmapDataPtr image = platform::BitmapData::create(int(width), int(height), true, 0);
    const PxGraphicPtr graphic = PxG::bitmap().add(image, false);
    auto result = make<PxTileFrames>(graphic);
    result->region = PxRect::get(0, 0, double(width), double(height));
    result->tileSize = PxPoint::get(tw, th);
    result->tileSpacing = PxPoint::get(sx, sy);
    result->numCols = int(cols);
    result->numRows = int(rows);
    // Starts inside the first cell's border, because place is the corner of the tile and not of
    // its cell.
    platform::Point place(bx, by);
    for (const auto& s : sets) {
        for (const PxFramePtr& f : s->frames) {
            f->paint(image, &place, true);
            // The frame covers the tile alone; the border around it stays outside the rectangle.
            result->addAtlasFrame(PxRect::get(place.x, place.y, tw, th), PxPoint::get(tw, th), PxPoint::get(0, 0));
            place.x += tw + sx + 2 * bx;
            // After the last column the next x lies beyond the image. Four cells of 18 with
            // spacing 2 make a width of 78: tiles sit at 1, 21, 41 and 61, and 81 wraps to the
            // next row.
            if (place.x >= double(width)) {
                place.x = bx;
                place.y += th + sy + 2 * by;
            }
        }
    }
    // Has to follow the painting, since it copies edge pixels out of tiles already in the image.
    copyBorderPixels(*image, tw, th, sx, sy, bx, by, int(cols), int(rows));
    return result;
}

PxTileFramesPtr PxTileFrames::fromBitmapAddSpacesAndBorders(const PxGraphicAsset& source, const PxPointPtr& tileSize,
                                                            const PxPointPtr& tileSpacing,
                                                            const PxPointPtr& tileBorder, const PxRectPtr& region) {
    const PxGraphicPtr graphic = PxG::bitmap().add(source, false);
    if (!graphic || !graphic->bitmap || !tileSize) return nullptr;
    // The key is built from the source's key and the layout arguments, so a repeated call can find
    // the padded bitmap instead of building it again.
    const std::string key =
        PxG::bitmap().getKeyWithSpacesAndBorders(graphic->key.value_or(""), tileSize, tileSpacing, tileBorder, region);
    PxGraphicPtr padded = PxG::bitmap().get(key);
    if (!padded) {
        try {
            padded = PxG::bitmap().add(
                PxBitmapDataUtil::addSpacesAndBorders(*graphic->bitmap, tileSize, tileSpacing, tileBorder, region),
                false, key);
        } catch (const rt::Error&) {
            return nullptr;  // a tile layout no bitmap can hold
        }
    }
    const int bx = tileBorder ? rt::toInt(tileBorder->x) : 0;
    const int by = tileBorder ? rt::toInt(tileBorder->y) : 0;
    // The border is counted into the tile for this cut: 16 with border 1 gives 18, and addBorder
    // below takes the 2 off again. The spacing is passed as a copy because fromGraphic floors its
    // argument in place.
    const PxTileFramesPtr tiles = fromGraphic(padded, PxPoint::get(tileSize->x + 2 * bx, tileSize->y + 2 * by),
                                              nullptr, tileSpacing ? copyOf(tileSpacing) : nullptr);
    if (!tiles || !tileBorder) return tiles;
    return std::dynamic_pointer_cast<PxTileFrames>(tiles->addBorder(tileBorder));
}

// Paints the frame to an image first and pads that, so no region has to be passed on.
PxTileFramesPtr PxTileFrames::fromFrameAddSpacesAndBorders(const PxFramePtr& frame, const PxPointPtr& tileSize,
                                                           const PxPointPtr& tileSpacing,
                                                           const PxPointPtr& tileBorder) {
    if (!frame) return nullptr;
    return fromBitmapAddSpacesAndBorders(frame->paint(), tileSize, tileSpacing, tileBorder);
}

// spacing and border shape only the combined image; the sources themselves are cut without
// spacing. If no source yields a set, combineTileFrames receives an empty list and returns null.
PxTileFramesPtr PxTileFrames::combineTileSets(const std::vector<PxGraphicAsset>& sources, const PxPointPtr& tileSize,
                                              const PxPointPtr& spacing, const PxPointPtr& border) {
    std::vector<PxTileFramesPtr> sets;
    for (const PxGraphicAsset& source : sources) {
        // Sources without a graphic are skipped; each set gets its own tile size.
        if (const PxGraphicPtr graphic = PxG::bitmap().add(source, false))
            if (PxTileFramesPtr s = fromGraphic(graphic, copyOf(tileSize))) sets.push_back(s);
    }
    return combineTileFrames(sets, spacing, border);
}

// Returns the first match among the graphic's tile collections. With a null atlasFrame,
// collections cut from a frame do not match.
PxTileFramesPtr PxTileFrames::findFrame(const PxGraphicPtr& graphic, const PxPointPtr& tileSize,
                                        const PxRectPtr& region, const PxFramePtr& atlasFrame,
                                        const PxPointPtr& tileSpacing, const PxPointPtr& border) {
    if (!graphic) return nullptr;
    for (const auto& c : graphic->getFramesCollections(PxFrameCollectionType::TILES)) {
        auto tiles = std::dynamic_pointer_cast<PxTileFrames>(c);
        if (tiles && tiles->equals(tileSize, region, atlasFrame, tileSpacing, border)) return tiles;
    }
    return nullptr;
}

bool PxTileFrames::equals(const PxPointPtr& size, const PxRectPtr& wantRegion, const PxFramePtr& wantFrame,
                          const PxPointPtr& spacing, const PxPointPtr& wantBorder) const {
    if (!region && !atlasFrame) return false;
    if (!size || !tileSize || !tileSpacing) return false;
    // The rectangle to match comes from the wanted frame, else from the region, else from the
    // whole parent graphic. A null region on a 128 by 64 graphic therefore matches a collection
    // stored with 0, 0, 128, 64.
    double rx = 0, ry = 0, rw = 0, rh = 0;
    if (wantFrame && wantFrame->frame) {
        rx = wantFrame->frame->x, ry = wantFrame->frame->y, rw = wantFrame->frame->width, rh = wantFrame->frame->height;
    } else if (wantRegion) {
        rx = wantRegion->x, ry = wantRegion->y, rw = wantRegion->width, rh = wantRegion->height;
    } else if (const PxGraphicPtr p = get_parent()) {
        rw = p->width, rh = p->height;
    }
    const double sx = spacing ? spacing->x : 0, sy = spacing ? spacing->y : 0;
    const double bx = wantBorder ? wantBorder->x : 0, by = wantBorder ? wantBorder->y : 0;
    // Compared by identity, so another frame object with the same rectangle does not match.
    if (atlasFrame != wantFrame) return false;
    if (!region || !nearlyEqual(region->x, rx) || !nearlyEqual(region->y, ry) || !nearlyEqual(region->width, rw) ||
        !nearlyEqual(region->height, rh))
        return false;
    return nearlyEqual(tileSize->x, size->x) && nearlyEqual(tileSize->y, size->y) && nearlyEqual(tileSpacing->x, sx) &&
           nearlyEqual(tileSpacing->y, sy) && nearlyEqual(border->x, bx) && nearlyEqual(border->y, by);
}

PxFramePtr PxTileFrames::getByTilePosition(int column, int row) const {
    // Widened before the multiplication so a huge row cannot wrap back into the valid range. The
    // bounds test is on this flat index, and an index outside the frames gives null.
    const long long index = (long long)row * numCols + column;
    if (index < 0 || index >= (long long)frames.size()) return nullptr;
    return frames[size_t(index)];
}

PxFramesCollectionPtr PxTileFrames::addBorder(const PxPointPtr& b) {
    const PxGraphicPtr p = get_parent();
    if (!p || !b || !tileSize) return nullptr;
    // Borders add up while the tile shrinks on both sides: a tile of 18 with border 0, given 1,
    // becomes a tile of 16 with border 1.
    const PxPointPtr total = PxPoint::get(border->x + b->x, border->y + b->y);
    const PxPointPtr size = PxPoint::get(tileSize->x - 2 * b->x, tileSize->y - 2 * b->y);
    if (PxTileFramesPtr found = findFrame(p, size, region, atlasFrame, tileSpacing, total)) {
        // Both points were made only for the lookup and go back here. Otherwise the new collection
        // takes them over as its border and tile size.
        size->put();
        total->put();
        return found;
    }
    auto tiles = make<PxTileFrames>(p, total);
    tiles->region = copyOf(region);
    tiles->atlasFrame = atlasFrame;
    tiles->tileSize = size;
    tiles->tileSpacing = copyOf(tileSpacing);
    // Each frame receives the added border b, not the total.
    for (const PxFramePtr& f : frames) tiles->pushFrame(f->setBorderTo(b));
    return tiles;
}

void PxTileFrames::destroy() {
    if (!ownsFrames) {
        // Must run before the base destroy, which would otherwise still find the borrowed frames
        // in this collection.
        retireFrames();
        framesHash.clear();
    }
    PxFramesCollection::destroy();
    // Only the reference is dropped, because the frame was passed in by the caller of fromFrame.
    atlasFrame = nullptr;
    region = PxDestroyUtil::put(region);
    tileSize = PxDestroyUtil::put(tileSize);
    tileSpacing = PxDestroyUtil::put(tileSpacing);
}

RT_REGISTER_CLASS(PxTileFrames)

void PxTileFrames::describe(rt::ClassBuilder<PxTileFrames>& c) {
    // The strings are the names reflection uses, so renaming a C++ member does not rename it for
    // callers that look it up this way.
    c.name("engine.graphics.frames.PxTileFrames").parent<PxFramesCollection>();
    c.field("atlasFrame", &PxTileFrames::atlasFrame);
    c.field("region", &PxTileFrames::region);
    c.field("tileSize", &PxTileFrames::tileSize);
    c.field("tileSpacing", &PxTileFrames::tileSpacing);
    c.field("numRows", &PxTileFrames::numRows);
    c.field("numCols", &PxTileFrames::numCols);
    c.method("getByTilePosition", [](PxTileFrames& t, int col, int row) { return t.getByTilePosition(col, row); });
    c.method("equals", [](PxTileFrames& t, PxPointPtr size, PxRectPtr r, PxFramePtr f, PxPointPtr s, PxPointPtr b) {
        return t.equals(size, r, f, s, b);
    });
    c.staticFunction("fromGraphic", [](PxGraphicPtr g, PxPointPtr size, PxRectPtr r, PxPointPtr s) {
        return PxTileFrames::fromGraphic(g, size, r, s);
    });
    // Reflection passes the source as a Dynamic, which is converted to a graphic asset before the
    // call.
    c.staticFunction("fromRectangle", [](rt::Dynamic src, PxPointPtr size, PxRectPtr r, PxPointPtr s) {
        return PxTileFrames::fromRectangle(PxGraphicAsset::fromDynamic(src), size, r, s);
    });
    c.staticFunction("fromFrame", [](PxFramePtr f, PxPointPtr size, PxPointPtr s) {
        return PxTileFrames::fromFrame(f, size, s);
    });
    c.staticFunction("fromFrames", [](std::vector<PxFramePtr> list) { return PxTileFrames::fromFrames(list); });
    c.staticFunction("fromAtlasByPrefix", [](PxAtlasFramesPtr a, std::string prefix) {
        return PxTileFrames::fromAtlasByPrefix(a, prefix);
    });
    c.staticFunction("combineTileFrames", [](std::vector<PxTileFramesPtr> sets, PxPointPtr s, PxPointPtr b) {
        return PxTileFrames::combineTileFrames(sets, s, b);
    });
    c.staticFunction("findFrame", [](PxGraphicPtr g, PxPointPtr size, PxRectPtr r, PxFramePtr f, PxPointPtr s,
                                     PxPointPtr b) { return PxTileFrames::findFrame(g, size, r, f, s, b); });
}
