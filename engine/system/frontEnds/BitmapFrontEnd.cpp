/*
 * Keeps graphics in a cache by text key, so that later requests can find and share them. Adding
 * goes through PxGraphic's factory functions, while the lookups, key builders and clean-up passes
 * here work on the one map. Removal takes the key out first and then destroys the graphic, so a
 * lookup cannot return a destroyed one. Use count and the persist flag decide what the selective
 * passes may drop; reset ignores both.
 */
#include "engine/system/frontEnds/BitmapFrontEnd.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "platform/display/BitmapData.h"
#include "platform/utils/Assets.h"
#include "runtime/Num.h"

#include <vector>

// Created at the first call and shared by all later ones.
BitmapFrontEnd& PxG::bitmap() {
    static const std::shared_ptr<BitmapFrontEnd> cache = std::make_shared<BitmapFrontEnd>();
    return *cache;
}

// A null value gives an empty asset, for which add returns null. Whatever is not a PxGraphic,
// other objects included, is turned into text and used as a key.
PxGraphicAsset PxGraphicAsset::fromDynamic(const rt::Dynamic& value) {
    if (value.isNull()) return {};
    if (auto g = value.isObject() ? value.asObject<PxGraphic>() : nullptr) return PxGraphicAsset(g);
    return PxGraphicAsset(value.toString());
}

BitmapFrontEnd::BitmapFrontEnd() { reset(); }

// The first source present wins, in the order graphic, bitmap, key.
PxGraphicPtr BitmapFrontEnd::add(const PxGraphicAsset& asset, bool unique, Key key) {
    if (asset.graphic) return PxGraphic::fromGraphic(asset.graphic, unique, std::move(key));
    if (asset.bitmap) return PxGraphic::fromBitmapData(asset.bitmap, unique, std::move(key));
    if (asset.key) return PxGraphic::fromAssetKey(*asset.key, unique, std::move(key));
    return nullptr;
}

PxGraphicPtr BitmapFrontEnd::get(const Key& key) const {
    if (!key) return nullptr;
    const auto it = _cache.find(*key);
    return it == _cache.end() ? nullptr : it->second;
}

// A graphic without a key is returned but not stored. An entry already under the same key is
// replaced without being destroyed here.
PxGraphicPtr BitmapFrontEnd::addGraphic(const PxGraphicPtr& graphic) {
    if (!graphic || !graphic->key) return graphic;
    _cache[*graphic->key] = graphic;
    return graphic;
}

PxGraphicPtr BitmapFrontEnd::create(int width, int height, int32_t color, bool unique, Key key) {
    return PxGraphic::fromRectangle(width, height, color, unique, std::move(key));
}

std::string BitmapFrontEnd::getKeyForClass(const rt::ClassInfo* source) const {
    return source ? source->name() : std::string();
}

// The user's key takes precedence over the system's. It is returned as it stands, even if already
// cached, unless a unique one is asked for.
std::string BitmapFrontEnd::generateKey(const Key& systemKey, const Key& userKey, bool unique) {
    Key key = userKey ? userKey : systemKey;
    if (unique || !key) return getUniqueKey(key);
    return *key;
}

// Returns the base if it is free, otherwise adds a rising number. With "pixels" taken and the last
// index 4, it tries "pixels5", then "pixels6" if that is taken too, and stores the index used. The
// counter is shared by all bases. The key is not reserved: until a graphic is stored under it,
// another call may return the same one.
std::string BitmapFrontEnd::getUniqueKey(const Key& baseKey) {
    const std::string base = baseKey ? *baseKey : std::string("pixels");
    if (!checkCache(base)) return base;
    int i = _lastUniqueKeyIndex;
    std::string candidate;
    do {
        i = rt::addInt(i, 1);
        candidate = base + rt::intToText(i);
    } while (checkCache(candidate));
    _lastUniqueKeyIndex = i;
    return candidate;
}

// Appends each given part in a fixed order, so equal settings give equal keys and different cuts
// of one image do not collide. A frame size of 16 by 8 adds "_FrameSize:", 16, an underscore and
// 8; null parts add nothing.
std::string BitmapFrontEnd::getKeyWithSpacesAndBorders(const std::string& key, const PxPointPtr& frameSize,
                                                       const PxPointPtr& frameSpacing, const PxPointPtr& frameBorder,
                                                       const PxRectPtr& region) const {
    std::string out = key;
    auto num = [&out](double v) { rt::appendFloat(out, v); };
    if (region) {
        out += "_Region:";
        num(region->x), out += "_", num(region->y), out += "_", num(region->width), out += "_", num(region->height);
    }
    // The commas join the whole chain into one statement, so all of it depends on the condition.
    if (frameSize) out += "_FrameSize:", num(frameSize->x), out += "_", num(frameSize->y);
    if (frameSpacing) out += "_Spaces:", num(frameSpacing->x), out += "_", num(frameSpacing->y);
    if (frameBorder) out += "_Border:", num(frameBorder->x), out += "_", num(frameBorder->y);
    return out;
}

// Compares bitmaps by identity, not by pixels, and walks the whole cache in the worst case.
BitmapFrontEnd::Key BitmapFrontEnd::findKeyForBitmap(const std::shared_ptr<platform::BitmapData>& bitmap) const {
    if (!bitmap) return std::nullopt;
    for (const auto& [key, graphic] : _cache)
        if (graphic && graphic->bitmap == bitmap) return key;
    return std::nullopt;
}

// Also drops the platform's cached bitmap of that key, so a later load does not get the old one.
// The graphic is not destroyed here.
void BitmapFrontEnd::removeKey(const Key& key) {
    if (!key) return;
    platform::Assets::cache().removeBitmapData(*key);
    _cache.erase(*key);
}

void BitmapFrontEnd::remove(const PxGraphicPtr& graphic) {
    if (!graphic) return;
    const PxGraphicPtr keep = graphic;  // the cache may hold the last reference
    if (keep->key) removeKey(keep->key);
    keep->destroy();
}

void BitmapFrontEnd::removeByKey(const Key& key) {
    if (!key) return;
    // Fetched before the key is removed, since afterwards it could no longer be found or
    // destroyed.
    const PxGraphicPtr graphic = get(key);
    removeKey(key);
    if (graphic) graphic->destroy();
}

// Spares graphics that are in use or marked to persist.
void BitmapFrontEnd::removeIfNoUse(const PxGraphicPtr& graphic) {
    if (graphic && graphic->_useCount == 0 && !graphic->persist) remove(graphic);
}

namespace {
// Copies the keys so that callers can erase entries while looping; erasing the current entry of
// the map itself would invalidate the loop's iterator. Callers look each key up again, as an
// earlier step may have removed it.
std::vector<std::string> keysOf(const std::map<std::string, PxGraphicPtr>& cache) {
    std::vector<std::string> keys;
    keys.reserve(cache.size());
    for (const auto& entry : cache) keys.push_back(entry.first);
    return keys;
}
}  // namespace

// Drops every graphic that is unused and not persistent, whether or not it asks to be destroyed
// when unused.
void BitmapFrontEnd::clearCache() {
    for (const std::string& key : keysOf(_cache)) {
        const PxGraphicPtr graphic = get(key);
        if (graphic && !graphic->persist && graphic->_useCount <= 0) {
            removeKey(key);
            graphic->destroy();
        }
    }
}

// Narrower than clearCache: the graphic must also have _destroyOnNoUse set.
void BitmapFrontEnd::clearUnused() {
    for (const std::string& key : keysOf(_cache)) {
        const PxGraphicPtr graphic = get(key);
        if (graphic && graphic->_useCount <= 0 && !graphic->persist && graphic->_destroyOnNoUse) removeByKey(key);
    }
}

// Empties the cache completely, persistent graphics and those still in use included, so holders
// must fetch theirs again.
void BitmapFrontEnd::reset() {
    for (const std::string& key : keysOf(_cache)) {
        const PxGraphicPtr graphic = get(key);
        removeKey(key);
        if (graphic) graphic->destroy();
    }
}

void BitmapFrontEnd::dumpCache() {
    for (const auto& [key, graphic] : _cache)
        if (graphic && graphic->get_canBeDumped()) graphic->dump();
}

// Only dumped graphics are restored; the others still have their pixels.
void BitmapFrontEnd::undumpCache() {
    for (const std::string& key : keysOf(_cache))
        if (const PxGraphicPtr g = get(key); g && g->isDumped) g->undump();
}

void BitmapFrontEnd::onContext() {
    for (const std::string& key : keysOf(_cache))
        if (const PxGraphicPtr g = get(key); g && g->isDumped) g->onContext();
}

void BitmapFrontEnd::onAssetsReload() {
    for (const std::string& key : keysOf(_cache))
        if (const PxGraphicPtr g = get(key); g && g->get_canBeDumped()) g->onAssetsReload();
}

int BitmapFrontEnd::get_maxTextureSize() const { return platform::BitmapData::kMaxSide; }

PxFramePtr BitmapFrontEnd::get_whitePixel() {
    // A reset destroys the graphic behind the frame; a frame without a live cached parent is
    // made again rather than handed out dangling.
    if (_whitePixel) {
        const PxGraphicPtr parent = _whitePixel->get_parent();
        // The parent must be the very graphic cached under its key; another graphic stored there
        // does not count.
        if (!parent || !parent->key || get(parent->key) != parent) _whitePixel = nullptr;
    }
    if (!_whitePixel) {
        const PxGraphicPtr graphic = add(platform::BitmapData::create(10, 10, true, 0xFFFFFFFF), true, "whitePixels");
        // Keeps clearCache, clearUnused and removeIfNoUse from dropping it; reset still does,
        // which the check above handles.
        graphic->persist = true;
        _whitePixel = graphic->get_imageFrame()->get_frame();
    }
    return _whitePixel;
}

RT_REGISTER_CLASS(BitmapFrontEnd)

void BitmapFrontEnd::describe(rt::ClassBuilder<BitmapFrontEnd>& c) {
    c.name("engine.system.frontEnds.BitmapFrontEnd").parent<rt::Object>();
    c.constructor<>();
    c.field("_lastUniqueKeyIndex", &BitmapFrontEnd::_lastUniqueKeyIndex);
    c.field("_whitePixel", &BitmapFrontEnd::_whitePixel);
    c.property("maxTextureSize", &BitmapFrontEnd::get_maxTextureSize);
    c.property("whitePixel", &BitmapFrontEnd::get_whitePixel);
    // Wrapped so that reflected callers can pass a graphic or a key as one dynamic value.
    c.method("add", [](BitmapFrontEnd& b, rt::Dynamic asset, bool unique, Key key) {
        return b.add(PxGraphicAsset::fromDynamic(asset), unique, key);
    });
    c.method("get", [](BitmapFrontEnd& b, Key key) { return b.get(key); });
    c.method("checkCache", [](BitmapFrontEnd& b, Key key) { return b.checkCache(key); });
    c.method("addGraphic", [](BitmapFrontEnd& b, PxGraphicPtr g) { return b.addGraphic(g); });
    c.method("create", [](BitmapFrontEnd& b, int w, int h, int32_t color, bool unique, Key key) {
        return b.create(w, h, color, unique, key);
    });
    c.method("getKeyForClass", [](BitmapFrontEnd& b, const rt::ClassInfo* cls) { return b.getKeyForClass(cls); });
    c.method("generateKey", [](BitmapFrontEnd& b, Key sys, Key user, bool unique) {
        return b.generateKey(sys, user, unique);
    });
    c.method("getUniqueKey", [](BitmapFrontEnd& b, Key base) { return b.getUniqueKey(base); });
    c.method("getKeyWithSpacesAndBorders", [](BitmapFrontEnd& b, std::string key, PxPointPtr size, PxPointPtr spacing,
                                              PxPointPtr border, PxRectPtr region) {
        return b.getKeyWithSpacesAndBorders(key, size, spacing, border, region);
    });
    c.method("removeKey", [](BitmapFrontEnd& b, Key key) { b.removeKey(key); });
    c.method("remove", [](BitmapFrontEnd& b, PxGraphicPtr g) { b.remove(g); });
    c.method("removeByKey", [](BitmapFrontEnd& b, Key key) { b.removeByKey(key); });
    c.method("removeIfNoUse", [](BitmapFrontEnd& b, PxGraphicPtr g) { b.removeIfNoUse(g); });
    c.method("clearCache", &BitmapFrontEnd::clearCache);
    c.method("clearUnused", &BitmapFrontEnd::clearUnused);
    c.method("reset", &BitmapFrontEnd::reset);
    c.method("dumpCache", &BitmapFrontEnd::dumpCache);
    c.method("undumpCache", &BitmapFrontEnd::undumpCache);
    c.method("onContext", &BitmapFrontEnd::onContext);
    // Accepts one argument and ignores it, unlike the C++ method, which takes none.
    c.method("onAssetsReload", [](BitmapFrontEnd& b, rt::Dynamic) { b.onAssetsReload(); });
}
