/*
 * Turns a small image into a bitmap of a requested size by cutting it into nine sections and
 * filling a canvas with them. resize settles the final size and asks the engine bitmap cache for a
 * finished painting; on a miss, paintScale9 lays out the cuts, paintCompoundBitmap places them,
 * paintBitmapSection fetches or cuts a section, and bitmapFillRect stretches or tiles it. The two
 * static maps belong together: cacheCounter records which sectionCache keys a painting used, so
 * they can be erased when its use count runs out. Scratch rectangles and a matrix are shared, so
 * paints must not overlap in time.
 */
#include "engine/addons/ui/PxUI9SliceSprite.h"

#include "engine/util/PxFactoryArgs.h"
#include "engine/PxG.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/U.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "runtime/Num.h"
#include "runtime/Str.h"

#include <cmath>
#include <span>

RT_REGISTER_CLASS(PxUI9SliceSprite)

std::optional<std::map<std::string, PxUI9SliceSprite::BitmapDataPtr>> PxUI9SliceSprite::sectionCache;
// Keyed by paint id, while sectionCache is keyed by section key. Both stay disengaged until the
// first paint creates them, hence the checks before they are read.
std::optional<std::map<std::string, PxUI9SliceSprite::PaintUseEntry>> PxUI9SliceSprite::cacheCounter;

namespace {

// These exact texts are the map keys in paintScale9 and paintCompoundBitmap, so a name changed
// here has to change there too.
const char* const kSectionNames[9] = {"top.left", "top",         "top.right", "left",        "middle",
                                      "right",    "bottom.left", "bottom",    "bottom.right"};

// Scratch geometry shared by every paint, made once.
struct NineSliceScratch {
    std::map<std::string, PxRectPtr> rects;
    // Holds the target size for a whole resize, while pxRect2 is rewritten for each section. They
    // must stay separate or placing a section would alter the size being painted.
    PxRectPtr pxRect = PxRect::get();
    PxRectPtr pxRect2 = PxRect::get();
    platform::Matrix matrix;
    NineSliceScratch() {
        // Filled up front because paintScale9 dereferences the entries without a null check.
        for (const char* n : kSectionNames) rects[n] = PxRect::get();
    }
};
NineSliceScratch& nineSliceScratch() {
    static NineSliceScratch s;
    return s;
}

// No slices gives "null" and an empty list gives "", so the two stay distinct inside a key; four
// cuts give text such as "4,4,7,7".
std::string sliceText(const PxUI9SliceSprite::Slices& slices) {
    std::string out;
    if (!slices) return "null";
    for (std::size_t i = 0; i < slices->size(); ++i) {
        if (i) out += ",";
        out += rt::intToText((*slices)[i]);
    }
    return out;
}

// An asset "a" with a section at 4,0 of size 3x4 gives "a_4_0_3_4_". paintScale9 builds this text
// to record it and paintBitmapSection builds it again to store the section, so both must agree or
// purgeSections would miss the entry.
std::string sectionKey(const std::string& assetId, const PxRect& r) {
    std::string key = assetId + "_";
    for (double v : {r.x, r.y, r.width, r.height}) key += rt::intToText(rt::toInt(v)) + "_";
    return key;
}

void toWholePixels(PxRect& r) { r.set(std::trunc(r.x), std::trunc(r.y), std::trunc(r.width), std::trunc(r.height)); }

}  // namespace

PxUI9SliceSprite::PxUI9SliceSprite(double x, double y, const PxGraphicAsset& graphic, const platform::Rectangle& rect,
                                   Slices slice9, int32_t tile, bool smooth, std::optional<std::string> id,
                                   double ratio, PxPointPtr resizePoint, int32_t resizeRatioAxis, bool deferResize,
                                   int32_t color)
    : PxUISprite(x, y) {
    set_color(color);
    _tile = tile;
    _slice9 = std::move(slice9);
    _smooth = smooth;
    // A null graphic falls back to the chrome image. A key leaves _raw_pixels null, so painting
    // looks the image up by id; the other two forms carry their pixels along.
    const PxGraphicAsset g = graphic.isNull() ? PxGraphicAsset(std::string(PxUIAssets::IMG_CHROME)) : graphic;
    if (g.key) {
        _asset_id = *g.key;
    } else if (g.bitmap) {
        _asset_id = id.value_or("");
        _raw_pixels = g.bitmap;
    } else if (g.graphic) {
        _asset_id = g.graphic->key.value_or("");
        _raw_pixels = g.graphic->bitmap;
    }
    // The ratio and axis have to be in place before the sizing below, since both branches pass
    // them to applyResize.
    set_resize_ratio(ratio);
    resize_ratio_axis = resizeRatioAxis;
    if (resizePoint) set_resize_point(resizePoint);
    // Deferring records the size only; nothing is painted until resize is called.
    if (deferResize) {
        auto size = U::applyResize(resize_ratio, resize_ratio_axis, rect.width, rect.height);
        set_width(size->x);
        set_height(size->y);
    } else {
        // A virtual call inside a constructor runs this class's version, so a subclass override of
        // resize does not take part here.
        resize(rect.width, rect.height);
    }
}

void PxUI9SliceSprite::destroy() {
    // Gives back this sprite's use of its sections. A sprite that never painted has an empty id,
    // which matches no entry because paint ids contain underscores.
    noLongerUsingCachedID(paintScale9_id);
    PxUISprite::destroy();
}

// Names a finished painting, for example "a_4,4,7,7_100x20_0_false". Whatever changes the painted
// pixels must appear here, or sprites that differ in it would share one bitmap; a caller passing
// its own id must likewise use one id per image.
std::string PxUI9SliceSprite::graphicKey(int32_t w, int32_t h) const {
    return _asset_id + "_" + sliceText(_slice9) + "_" + rt::intToText(w) + "x" + rt::intToText(h) + "_" +
           rt::intToText(_tile) + "_" + (_smooth ? "true" : "false");
}

void PxUI9SliceSprite::resize(double width, double height) {
    // Written as a negated comparison so that NaN also becomes 1, along with zero, negatives and
    // fractions such as 0.9.
    if (!(std::trunc(width) >= 1)) width = 1;
    if (!(std::trunc(height) >= 1)) height = 1;
    // Read before loadGraphic gives the sprite its new size, because keepResizePoint needs the old
    // one.
    const double oldWidth = get_width(), oldHeight = get_height();
    auto size = U::applyResize(resize_ratio, resize_ratio_axis, width, height);
    width = std::min<double>(size->x, platform::BitmapData::kMaxSide);
    height = std::min<double>(size->y, platform::BitmapData::kMaxSide);
    const int32_t w = rt::toInt(width), h = rt::toInt(height);
    // Defaults are filled in before the key is built, so the key names the cuts really used.
    if (!_slice9 || _slice9->empty()) _slice9 = std::vector<int32_t>{4, 4, 7, 7};
    // Pixels handed in without an id have no name to share their painting by: two such sprites of
    // one size would otherwise show whichever was painted first.
    const std::optional<std::string> key =
        _asset_id.empty() ? std::nullopt : std::optional<std::string>(graphicKey(w, h));
    if (key && PxG::bitmap().get(*key)) {
        loadGraphic(*key, false, w, h);
    } else {
        // Opaque white is what remains visible if paintScale9 finds no source.
        auto canvas = platform::BitmapData::create(w, h, true, 0xFFFFFFFFu);
        PxRect& target = *nineSliceScratch().pxRect;
        target.set(0, 0, width, height);
        const std::string paintId = paintScale9(*canvas, _asset_id, _slice9, target, _tile, _smooth, _raw_pixels);
        // A non-empty id means paintScale9 has created cacheCounter and its entry, so the count
        // can be raised directly. Repainting under the same id must not count this sprite twice.
        if (!paintId.empty() && paintId != paintScale9_id) {
            // A copy is needed because the member is overwritten before the old use is released.
            const std::string old = paintScale9_id;
            paintScale9_id = paintId;
            (*cacheCounter)[paintId].useCount += 1;
            noLongerUsingCachedID(old);
        }
        loadGraphic(canvas, false, canvas->width(), canvas->height(), false, key);
    }
    keepResizePoint(oldWidth, oldHeight);
}

void PxUI9SliceSprite::noLongerUsingCachedID(const std::string& paintId) {
    if (!cacheCounter) return;
    auto it = cacheCounter->find(paintId);
    if (it == cacheCounter->end()) return;
    // Entries start at zero uses and resize adds one per sprite, so the last release brings the
    // count to zero and drops the entry.
    if (--it->second.useCount <= 0) purgeSections(paintId);
}

void PxUI9SliceSprite::purgeSections(const std::string& paintId) {
    if (!cacheCounter) return;
    auto it = cacheCounter->find(paintId);
    if (it == cacheCounter->end()) return;
    // Erasing drops only the cache's own reference. A later paint that misses a key cuts that
    // section again.
    if (sectionCache && it->second.subKeys)
        for (const std::string& key : *it->second.subKeys) sectionCache->erase(key);
    cacheCounter->erase(it);
}

// Leaves out tile and smooth, since neither changes which sections are cut.
std::string PxUI9SliceSprite::makePaintScale9Id(const std::string& assetId, const Slices& slices, const PxRect& rect) {
    return assetId + "_" + sliceText(slices) + "_" + rect.toString();
}

std::string PxUI9SliceSprite::paintScale9(platform::BitmapData& canvas, const std::string& assetId,
                                          const Slices& slices, PxRect& rect, int32_t tile, bool smooth,
                                          const BitmapDataPtr& raw) {
    if (!slices) return "";
    int32_t W = -1, H = -1;
    if (raw) {
        W = raw->width();
        H = raw->height();
    } else if (auto bmp = U::getBmp(assetId)) {
        W = bmp->width();
        H = bmp->height();
    } else if (auto g = PxG::bitmap().get(assetId)) {
        W = g->width;
        H = g->height;
    }
    // No source to cut the sections from: the canvas stays as made.
    if (W < 1 || H < 1) return "";
    // Missing cuts count as 0. The first pair ends the left column and top row, the second pair
    // starts the right column and bottom row. For a 12x12 source and 4,4,7,7 the columns are 4, 3
    // and 5 wide, and the middle is 3x3 at 4,4.
    auto at = [&](std::size_t i) { return i < slices->size() ? (*slices)[i] : 0; };
    const int32_t x1 = at(0), y1 = at(1), x2 = at(2), y2 = at(3);
    auto& r = nineSliceScratch().rects;
    r["top.left"]->set(0, 0, x1, y1);
    r["top"]->set(x1, 0, x2 - x1, y1);
    r["top.right"]->set(x2, 0, W - x2, y1);
    r["left"]->set(0, y1, x1, y2 - y1);
    r["middle"]->set(x1, y1, x2 - x1, y2 - y1);
    r["right"]->set(x2, y1, W - x2, y2 - y1);
    r["bottom.left"]->set(0, y2, x1, H - y2);
    r["bottom"]->set(x1, y2, x2 - x1, H - y2);
    r["bottom.right"]->set(x2, y2, W - x2, H - y2);
    if (!cacheCounter) cacheCounter.emplace();
    // Taken before paintCompoundBitmap, which truncates rect in place, so the id reflects the size
    // as passed in.
    const std::string paintId = makePaintScale9Id(assetId, slices, rect);
    if (!cacheCounter->count(paintId)) {
        PaintUseEntry entry;
        entry.subKeys.emplace();
        for (const char* n : kSectionNames) entry.subKeys->push_back(sectionKey(assetId, *r[n]));
        (*cacheCounter)[paintId] = std::move(entry);
    }
    paintCompoundBitmap(canvas, assetId, r, rect, tile, smooth, raw);
    return paintId;
}

void PxUI9SliceSprite::paintCompoundBitmap(platform::BitmapData& canvas, const std::string& assetId,
                                           const std::map<std::string, PxRectPtr>& sections, PxRect& rect,
                                           int32_t tile, bool smooth, const BitmapDataPtr& raw) {
    toWholePixels(rect);
    // An absent section measures 0 and is skipped, letting its neighbours extend over its space.
    auto sec = [&](const char* n) -> PxRect* {
        auto it = sections.find(n);
        return it != sections.end() && it->second ? it->second.get() : nullptr;
    };
    auto w = [&](const char* n) { PxRect* s = sec(n); return s ? s->width : 0.0; };
    auto h = [&](const char* n) { PxRect* s = sec(n); return s ? s->height : 0.0; };
    const double RW = rect.width, RH = rect.height;
    struct Step {
        const char* name;
        double x, y, width, height;
        int32_t bits;
    };
    // Corners keep their source size and edges take what is left. With columns and rows of 4, 3
    // and 5 and a 100x20 target, top is 91x4 at 4,0, left is 4x11 at 0,4 and the middle is 91x11
    // at 4,4. Horizontal edges keep only the TILE_H bit and vertical ones only TILE_V; the middle
    // takes both.
    const Step steps[9] = {
        {"top.left", 0, 0, w("top.left"), h("top.left"), 0},
        {"top.right", RW - w("top.right"), 0, w("top.right"), h("top.right"), 0},
        {"top", w("top.left"), 0, RW - w("top.left") - w("top.right"), h("top"), tile & TILE_H},
        {"bottom.left", 0, RH - h("bottom.left"), w("bottom.left"), h("bottom.left"), 0},
        {"bottom.right", RW - w("bottom.right"), RH - h("bottom.right"), w("bottom.right"), h("bottom.right"), 0},
        {"bottom", w("bottom.left"), RH - h("bottom"), RW - w("bottom.left") - w("bottom.right"), h("bottom"),
         tile & TILE_H},
        {"left", 0, h("top.left"), w("left"), RH - h("top.left") - h("bottom.left"), tile & TILE_V},
        {"right", RW - w("right"), h("top.right"), w("right"), RH - h("top.left") - h("bottom.left"), tile & TILE_V},
        {"middle", w("left"), h("top"), RW - w("left") - w("right"), RH - h("top") - h("bottom"), tile},
    };
    PxRect& dest = *nineSliceScratch().pxRect2;
    for (const Step& s : steps) {
        PxRect* source = sec(s.name);
        if (!source) continue;
        dest.set(s.x, s.y, s.width, s.height);
        paintBitmapSection(canvas, assetId, *source, dest, nullptr, s.bits, smooth, raw);
    }
}

void PxUI9SliceSprite::paintBitmapSection(platform::BitmapData& canvas, const std::string& assetId, PxRect& source,
                                          PxRect& destination, BitmapDataPtr sourceBitmap, int32_t tile, bool smooth,
                                          const BitmapDataPtr& raw) {
    // An explicit bitmap wins over raw pixels, and raw pixels win over a lookup by id.
    if (!sourceBitmap) sourceBitmap = raw ? raw : U::getBmp(assetId);
    toWholePixels(source);
    toWholePixels(destination);
    // A section of no pixels has nothing to stretch or tile (and would divide by zero doing it).
    if (source.width < 1 || source.height < 1) return;
    BitmapDataPtr section;
    std::string key;
    // Sections are shared by their image's id; pixels without one (a button's several state images)
    // are cut afresh, or each would be painted with the first one's sections.
    if (useSectionCache && !assetId.empty()) {
        if (!sectionCache) sectionCache.emplace();
        key = sectionKey(assetId, source);
        auto it = sectionCache->find(key);
        if (it != sectionCache->end()) section = it->second;
    }
    if (!section) {
        if (!sourceBitmap) return;
        section = platform::BitmapData::create(int(source.width), int(source.height), true, 0x00FFFFFFu);
        section->copyPixels(*sourceBitmap, platform::Rectangle(source.x, source.y, source.width, source.height),
                            platform::Point());
        // A non-empty key implies the cache branch ran, so sectionCache exists here.
        if (!key.empty()) (*sectionCache)[key] = section;
        ++bitmapsCreated;
    }
    // Targets narrower than the two corners leave a negative middle: a width of 6 with corners of
    // 4 and 5 gives -3, so that section is skipped.
    if (destination.width > 0 && destination.height > 0)
        bitmapFillRect(canvas, platform::Rectangle(destination.x, destination.y, destination.width, destination.height),
                       *section, tile, smooth);
}

void PxUI9SliceSprite::bitmapFillRect(platform::BitmapData& canvas, const platform::Rectangle& rect,
                                      const platform::BitmapData& fill, int32_t tile, bool smooth) {
    const int rw = rt::toInt(rect.width), rh = rt::toInt(rect.height);
    if (rw < 1 || rh < 1 || !fill.valid()) return;
    auto temp = platform::BitmapData::create(rw, rh, true, 0);
    platform::Matrix& m = nineSliceScratch().matrix;
    // The matrix is shared, so without this reset the previous fill's scale would carry over.
    m.identity();
    // Tracks the part of temp covered by the first tile. A stretched axis already spans the full
    // target, so its extent grows to match.
    platform::Rectangle copy(0, 0, fill.width(), fill.height());
    if (!(tile & TILE_H)) {
        m.scale(rect.width / fill.width(), 1);
        copy.width = rect.width;
    }
    if (!(tile & TILE_V)) {
        m.scale(1, rect.height / fill.height());
        copy.height = rect.height;
    }
    // Equal sizes, as with corners, are copied directly and avoid resampling.
    if (fill.width() == rect.width && fill.height() == rect.height)
        temp->copyPixels(fill, fill.rect(), platform::Point());
    else
        temp->draw(fill, &m, nullptr, platform::BlendMode::NORMAL, nullptr, smooth);
    if (tile & TILE_BOTH) {
        platform::Point p;
        if (tile & TILE_H) {
            // Repeats the first tile rightwards: a 3 pixel tile over 91 is copied to 3, 6 and so
            // on up to 93, relying on copyPixels to clip what passes the edge.
            while (p.x < rect.width) {
                p.x += copy.width;
                temp->copyPixels(*temp, copy, p);
            }
        }
        if (tile & TILE_V) {
            // Copies the full row built by the horizontal pass, which is why that pass must come
            // first.
            copy.width = temp->width();
            p.setTo(0, 0);
            while (p.y < rect.height) {
                p.y += copy.height;
                temp->copyPixels(*temp, copy, p);
            }
        }
    }
    canvas.copyPixels(*temp, temp->rect(), platform::Point(rect.x, rect.y));
    temp->dispose();
}

// Exactly four parts are required, so "4,4,7" gives nothing, while a part that does not parse
// becomes 0 and keeps its place.
std::optional<std::vector<int32_t>> PxUI9SliceSprite::getRectIntsFromString(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto parts = rt::str::split(*text, ",");
    if (parts.size() != 4) return std::nullopt;
    std::vector<int32_t> out;
    for (const auto& p : parts) out.push_back(rt::parseInt(p).value_or(0));
    return out;
}

// Reads the four numbers as x, y, width and height, not as two corner points.
std::optional<platform::Rectangle> PxUI9SliceSprite::getRectFromString(const std::optional<std::string>& text) {
    auto v = getRectIntsFromString(text);
    if (!v) return std::nullopt;
    return platform::Rectangle((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}

void PxUI9SliceSprite::describe(rt::ClassBuilder<PxUI9SliceSprite>& c) {
    c.name("engine.addons.ui.PxUI9SliceSprite").parent<PxUISprite>();
    // The size comes as any object with width and height (a rectangle record or PxRect).
    c.factory({"x", "y", "graphic", "rect", "slice9", "tile", "smooth", "id", "ratio", "resizePoint",
               "resizeRatioAxis", "deferResize", "color"},
              [](std::span<const rt::Dynamic> a) {
                  using PxFactoryArgs::argOr;
                  auto arg = [&](std::size_t i) { return argOr<rt::Dynamic>(a, i, {}); };
                  const rt::Dynamic r = arg(3);
                  const platform::Rectangle rect(0, 0, r.isNull() ? 0 : r.field("width").toNumber(),
                                                 r.isNull() ? 0 : r.field("height").toNumber());
                  // Arguments are read by position, so the indexes must follow the name list
                  // above, and the defaults repeat the constructor's own.
                  return std::make_shared<PxUI9SliceSprite>(
                      argOr(a, 0, 0.0), argOr(a, 1, 0.0), PxGraphicAsset::fromDynamic(arg(2)), rect,
                      argOr<Slices>(a, 4, std::nullopt), argOr<int32_t>(a, 5, 0), argOr(a, 6, false),
                      argOr<std::optional<std::string>>(a, 7, std::nullopt), argOr(a, 8, -1.0),
                      argOr<PxPointPtr>(a, 9, nullptr), argOr<int32_t>(a, 10, 1), argOr(a, 11, false),
                      argOr(a, 12, static_cast<int32_t>(0xFFFFFFFFu)));
              });
    c.field("paintScale9_id", &PxUI9SliceSprite::paintScale9_id);
    c.field("_slice9", &PxUI9SliceSprite::_slice9);
    c.field("_tile", &PxUI9SliceSprite::_tile);
    c.field("_smooth", &PxUI9SliceSprite::_smooth);
    c.field("_asset_id", &PxUI9SliceSprite::_asset_id);
    c.staticField("bitmapsCreated", &bitmapsCreated);
    // Read at each section paint, so switching it off makes later sections be cut afresh without
    // emptying the cache.
    c.staticField("useSectionCache", &useSectionCache);
    c.method("noLongerUsingCachedID", &PxUI9SliceSprite::noLongerUsingCachedID);
    c.method("purgeSections", &PxUI9SliceSprite::purgeSections);
    c.staticFunction("getRectIntsFromString",
                     [](std::optional<std::string> t) { return getRectIntsFromString(t); });
}
