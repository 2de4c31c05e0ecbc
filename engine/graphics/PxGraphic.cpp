/*
 * Builds texture records from assets, bitmap classes, bitmaps, frames and plain colours, and ties
 * their lifetime to the bitmap cache. The caching factories work out a key, return the record
 * already held under it, and otherwise make the pixels and pass them to createGraphic, which
 * registers the new record. Where the pixels came from is kept in assetsKey or assetsClass, and
 * undump uses that to fetch them again. The use count and destroyOnNoUse setters take a record out
 * of the cache once nothing needs it, and destroy disposes the bitmap and the frame collections.
 */
#include "engine/graphics/PxGraphic.h"

#include "engine/PxG.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxFramesCollection.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/utils/Assets.h"
#include "runtime/Num.h"

#include <algorithm>

namespace {
BitmapDataPtr loadAsset(const std::string& id) {
    // An unknown id gives null instead of reaching getBitmapData; fromAssetKey then returns no
    // graphic and undump keeps the old pixels.
    if (!platform::Assets::exists(id)) return nullptr;
    return platform::Assets::getBitmapData(id, false);
}
}  // namespace

PxGraphic::PxGraphic(Key k, BitmapDataPtr b, std::optional<bool> persistFlag) {
    key = std::move(k);
    // defaultPersist is read once, at construction, so changing it later affects only graphics
    // made afterwards.
    persist = persistFlag.value_or(defaultPersist);
    set_bitmap(std::move(b));
}

std::function<BitmapDataPtr(const rt::ClassInfo*)>& PxGraphic::classBitmapMaker() {
    static std::function<BitmapDataPtr(const rt::ClassInfo*)> maker;
    return maker;
}

BitmapDataPtr PxGraphic::getBitmap(const BitmapDataPtr& b, bool unique) {
    // Without `unique` the same bitmap object is handed back, so drawing into it shows in every
    // graphic that shares it.
    return unique && b ? b->clone() : b;
}

PxGraphicPtr PxGraphic::createGraphic(BitmapDataPtr b, Key k, bool unique, bool cache) {
    b = getBitmap(b, unique);
    // An uncached graphic gets no key, whatever key was passed in, and is not registered with the
    // cache: its owner has to hold on to it.
    if (!cache) return std::make_shared<PxGraphic>(std::nullopt, std::move(b));
    auto graphic = std::make_shared<PxGraphic>(std::move(k), std::move(b));
    graphic->unique = unique;
    PxG::bitmap().addGraphic(graphic);
    return graphic;
}

PxGraphicPtr PxGraphic::fromAssetKey(const std::string& source, bool unique, Key userKey, bool cache) {
    if (!cache) {
        BitmapDataPtr b = loadAsset(source);
        return b ? createGraphic(b, std::move(userKey), unique, false) : nullptr;
    }
    BitmapFrontEnd& bitmaps = PxG::bitmap();
    // The cache is asked before the asset is loaded, so a repeated request costs no second load.
    const std::string k = bitmaps.generateKey(source, userKey, unique);
    if (PxGraphicPtr cached = bitmaps.get(k)) return cached;
    BitmapDataPtr b = loadAsset(source);
    if (!b) return nullptr;
    PxGraphicPtr graphic = createGraphic(b, k, unique, true);
    // Recording the id makes get_canBeDumped true, which lets onAssetsReload fetch the pixels
    // again. The uncached path above records none, so such a graphic keeps the pixels it was made
    // with.
    graphic->assetsKey = source;
    return graphic;
}

PxGraphicPtr PxGraphic::fromClass(const rt::ClassInfo* source, bool unique, Key userKey, bool cache) {
    if (!source) return nullptr;
    auto make = [source]() -> BitmapDataPtr {
        // The maker is looked up when it is needed, so it may be installed at any time before the
        // first request. Without one the result is null and no graphic is made.
        const auto& maker = classBitmapMaker();
        return maker ? maker(source) : nullptr;
    };
    if (!cache) {
        BitmapDataPtr b = make();
        return b ? createGraphic(b, std::move(userKey), unique, false) : nullptr;
    }
    BitmapFrontEnd& bitmaps = PxG::bitmap();
    const std::string k = bitmaps.generateKey(bitmaps.getKeyForClass(source), userKey, unique);
    if (PxGraphicPtr cached = bitmaps.get(k)) return cached;
    BitmapDataPtr b = make();
    if (!b) return nullptr;
    PxGraphicPtr graphic = createGraphic(b, k, unique, true);
    graphic->assetsClass = source;
    return graphic;
}

PxGraphicPtr PxGraphic::fromBitmapData(BitmapDataPtr source, bool unique, Key userKey, bool cache) {
    if (!source) return nullptr;
    if (!cache) return createGraphic(source, std::move(userKey), unique, false);
    BitmapFrontEnd& bitmaps = PxG::bitmap();
    // The bitmap may already belong to a cached graphic. Its asset origin is copied to the new
    // record, so a second graphic made from the same pixels can be reloaded as well.
    const Key found = bitmaps.findKeyForBitmap(source);
    Key foundAssetsKey;
    const rt::ClassInfo* foundClass = nullptr;
    if (PxGraphicPtr holder = bitmaps.get(found)) {
        foundAssetsKey = holder->assetsKey;
        foundClass = holder->assetsClass;
    }
    const std::string k = bitmaps.generateKey(found, userKey, unique);
    if (PxGraphicPtr cached = bitmaps.get(k)) return cached;
    PxGraphicPtr graphic = createGraphic(source, k, unique, true);
    graphic->assetsKey = foundAssetsKey;
    graphic->assetsClass = foundClass;
    return graphic;
}

PxGraphicPtr PxGraphic::fromFrame(const PxFramePtr& source, bool unique, Key userKey, bool cache) {
    if (!source) return nullptr;
    const PxGraphicPtr parent = source->get_parent();
    // The key joins the parent's key and the frame's name: frame "run1" of graphic "hero" gives
    // "hero:run1". A nameless frame is told apart by the text of its rectangle, and a missing part
    // becomes "null".
    std::string systemKey = parent && parent->key ? *parent->key : std::string("null");
    systemKey += ":";
    systemKey += source->name ? *source->name : (source->frame ? source->frame->toString() : std::string("null"));
    BitmapFrontEnd& bitmaps = PxG::bitmap();
    const std::string k = bitmaps.generateKey(systemKey, userKey, unique);
    // This lookup happens even when `cache` is false, so a graphic already held under the key is
    // returned; the flag only decides whether a newly painted one is registered.
    if (PxGraphicPtr cached = bitmaps.get(k)) return cached;
    PxGraphicPtr graphic = createGraphic(source->paint(), k, unique, cache);
    if (auto image = PxImageFrame::fromGraphic(graphic))
        if (PxFramePtr first = image->get_frame()) first->name = source->name;
    return graphic;
}

PxGraphicPtr PxGraphic::fromFrames(const PxFramesCollectionPtr& source, bool unique, Key userKey) {
    return source ? fromGraphic(source->get_parent(), unique, std::move(userKey)) : nullptr;
}

PxGraphicPtr PxGraphic::fromGraphic(const PxGraphicPtr& source, bool unique, Key userKey) {
    // Without `unique` the caller gets the very same record, and userKey plays no part. Otherwise
    // the bitmap is cloned under a new key, and the asset origin goes along so that the copy can
    // be reloaded too.
    if (!source || !unique) return source;
    BitmapFrontEnd& bitmaps = PxG::bitmap();
    const std::string k = bitmaps.generateKey(source->key, userKey, true);
    PxGraphicPtr graphic = createGraphic(source->bitmap, k, true, true);
    graphic->unique = true;
    graphic->assetsClass = source->assetsClass;
    graphic->assetsKey = source->assetsKey;
    return bitmaps.addGraphic(graphic);
}

PxGraphicPtr PxGraphic::fromRectangle(int w, int h, int32_t color, bool unique, Key userKey) {
    // Size and colour make the key, the colour as a signed number: 10 by 20 with colour bits
    // 0xFFFFFFFF gives "10x20:-1". Equal requests therefore meet in the cache.
    std::string systemKey;
    rt::appendInt(systemKey, w);
    systemKey += "x";
    rt::appendInt(systemKey, h);
    systemKey += ":";
    rt::appendInt(systemKey, color);
    BitmapFrontEnd& bitmaps = PxG::bitmap();
    const std::string k = bitmaps.generateKey(systemKey, userKey, unique);
    if (PxGraphicPtr cached = bitmaps.get(k)) return cached;
    // The bitmap is new already: no copy of it, but the graphic says it is no shared one.
    PxGraphicPtr graphic = createGraphic(platform::BitmapData::create(w, h, true, uint32_t(color)), k);
    graphic->unique = unique;
    return graphic;
}

void PxGraphic::undump() {
    // When the source gives no bitmap the present one stays in place, but the dumped mark is
    // cleared all the same.
    if (BitmapDataPtr b = getBitmapFromSystem()) set_bitmap(b);
    isDumped = false;
}

void PxGraphic::onContext() {
    if (isDumped) undump();
}

void PxGraphic::onAssetsReload() {
    if (get_canBeDumped()) undump();
}

void PxGraphic::destroy() {
    // The pixels go for everyone who shares this bitmap, not just for this record. Clearing the
    // key and the asset origin below also means that get_canBeDumped turns false and a later
    // reload skips the record.
    if (bitmap) bitmap->dispose();
    key.reset();
    assetsKey.reset();
    assetsClass = nullptr;
    _imageFrame = nullptr;
    if (collectionsDropped) return;
    // Destroying a collection must not reach back into these lists, so take them first.
    std::deque<TypedCollections> lists;
    lists.swap(frameCollections);
    // Set before the loop, so a collection that tries to add itself or another while being
    // destroyed is turned away by addFrameCollection.
    collectionsDropped = true;
    for (auto& entry : lists) {
        for (const auto& collection : entry.list)
            if (collection) collection->destroy();
        entry.list.clear();
    }
}

void PxGraphic::addFrameCollection(const PxFramesCollectionPtr& collection) {
    if (!collection || !collection->type || collectionsDropped) return;
    getFramesCollections(*collection->type).push_back(collection);
}

std::vector<PxFramesCollectionPtr>& PxGraphic::getFramesCollections(const PxFrameCollectionType& type) {
    // Asking for a type with no list yet creates an empty one, which then shows up in
    // get_frameCollectionTypes. The deque keeps references to earlier lists valid when a new one
    // is appended.
    for (auto& entry : frameCollections)
        if (entry.type == type) return entry.list;
    frameCollections.push_back({type, {}});
    return frameCollections.back().list;
}

bool PxGraphic::removeFrameCollection(const PxFramesCollectionPtr& collection) {
    for (auto& entry : frameCollections) {
        auto it = std::find(entry.list.begin(), entry.list.end(), collection);
        if (it != entry.list.end()) {
            // The list stays even if this empties it, so its type is still reported.
            entry.list.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<PxFrameCollectionType> PxGraphic::get_frameCollectionTypes() const {
    std::vector<PxFrameCollectionType> types;
    for (const auto& entry : frameCollections) types.push_back(entry.type);
    return types;
}

PxFramePtr PxGraphic::getEmptyFrame(const PxPointPtr& size) {
    auto frame = std::make_shared<PxFrame>(keepAlive());
    frame->type = PxFrameType::EMPTY;
    frame->set_frame(PxRect::get(0, 0, 0, 0));
    if (size) {
        frame->sourceSize->set(size->x, size->y);
        // A weak point goes back to its pool once its numbers are copied; the caller must not use
        // it after this call.
        if (size->_weak) size->putWeak();
    }
    return frame;
}

BitmapDataPtr PxGraphic::getBitmapFromSystem() const {
    BitmapDataPtr b;
    // A class wins over an asset id. The result is cloned again for a unique graphic, so a reload
    // does not turn private pixels into shared ones.
    if (assetsClass) {
        if (const auto& maker = classBitmapMaker()) b = maker(assetsClass);
    } else if (assetsKey) {
        b = loadAsset(*assetsKey);
    }
    return getBitmap(b, unique);
}

int PxGraphic::set_useCount(int value) {
    // Removal from the cache may drop the last other owner, so this reference keeps the object
    // alive until the field below is written. The count is stored after the removal, which means
    // that get_useCount still gives the old number during it.
    const PxGraphicPtr keep = keepAlive();
    if (value <= 0 && _destroyOnNoUse && !persist) PxG::bitmap().remove(keep);
    _useCount = value;
    return _useCount;
}

bool PxGraphic::set_destroyOnNoUse(bool value) {
    const PxGraphicPtr keep = keepAlive();
    // Turning the flag on acts at once if nobody uses the graphic. Without a key there is no cache
    // entry to remove.
    if (value && _useCount <= 0 && key && !persist) PxG::bitmap().remove(keep);
    _destroyOnNoUse = value;
    return _destroyOnNoUse;
}

std::shared_ptr<PxImageFrame> PxGraphic::get_imageFrame() {
    // Made on first use with the size the graphic has then, and kept until destroy drops it.
    if (!_imageFrame) _imageFrame = PxImageFrame::fromGraphic(keepAlive(), PxRect::get(0, 0, width, height));
    return _imageFrame;
}

std::shared_ptr<PxAtlasFrames> PxGraphic::get_atlasFrames() { return PxAtlasFrames::findFrame(keepAlive()); }

BitmapDataPtr PxGraphic::set_bitmap(BitmapDataPtr value) {
    // Null is ignored and the old bitmap and size stay, yet null is what the caller gets back.
    // Replacing a bitmap must go through here, or width and height no longer match it.
    if (value) {
        bitmap = value;
        width = value->width();
        height = value->height();
    }
    return value;
}

RT_REGISTER_CLASS(PxGraphic)

void PxGraphic::describe(rt::ClassBuilder<PxGraphic>& c) {
    c.name("engine.graphics.PxGraphic").parent<rt::Object>();
    c.readOnlyField("key", &PxGraphic::key);
    c.readOnlyField("width", &PxGraphic::width);
    c.readOnlyField("height", &PxGraphic::height);
    c.readOnlyField("assetsKey", &PxGraphic::assetsKey);
    c.readOnlyField("assetsClass", &PxGraphic::assetsClass);
    c.field("persist", &PxGraphic::persist);
    c.property("destroyOnNoUse", &PxGraphic::get_destroyOnNoUse, &PxGraphic::set_destroyOnNoUse);
    c.readOnlyField("isDumped", &PxGraphic::isDumped);
    c.property("canBeDumped", &PxGraphic::get_canBeDumped);
    c.property("useCount", &PxGraphic::get_useCount, &PxGraphic::set_useCount);
    c.property("imageFrame", &PxGraphic::get_imageFrame);
    c.property("atlasFrames", &PxGraphic::get_atlasFrames);
    c.field("unique", &PxGraphic::unique);
    c.staticField("defaultPersist", &PxGraphic::defaultPersist);
    // The optional `cache` lets a caller by name pass nothing and still get the cached behaviour,
    // as the C++ default does.
    c.staticFunction("fromAssetKey", [](std::string id, bool unique, Key key, std::optional<bool> cache) {
        return PxGraphic::fromAssetKey(id, unique, key, cache.value_or(true));
    });
    c.staticFunction("fromClass", [](const rt::ClassInfo* cls, bool unique, Key key, std::optional<bool> cache) {
        return PxGraphic::fromClass(cls, unique, key, cache.value_or(true));
    });
    c.staticFunction("fromFrame", [](PxFramePtr f, bool unique, Key key, std::optional<bool> cache) {
        return PxGraphic::fromFrame(f, unique, key, cache.value_or(true));
    });
    c.staticFunction("fromFrames", [](PxFramesCollectionPtr f, bool unique, Key key) {
        return PxGraphic::fromFrames(f, unique, key);
    });
    c.staticFunction("fromGraphic", [](PxGraphicPtr g, bool unique, Key key) {
        return PxGraphic::fromGraphic(g, unique, key);
    });
    c.staticFunction("fromRectangle", [](int w, int h, int32_t color, bool unique, Key key) {
        return PxGraphic::fromRectangle(w, h, color, unique, key);
    });
    c.method("dump", &PxGraphic::dump);
    c.method("undump", &PxGraphic::undump);
    c.method("onContext", &PxGraphic::onContext);
    c.method("onAssetsReload", &PxGraphic::onAssetsReload);
    c.method("destroy", &PxGraphic::destroy);
    c.method("addFrameCollection", [](PxGraphic& g, PxFramesCollectionPtr f) { g.addFrameCollection(f); });
    c.method("getFramesCollections", [](PxGraphic& g, rt::Dynamic type) {
        // The type arrives as a plain value; one that matches no collection type throws, so no
        // list is created for it.
        const auto t = PxFrameCollectionType::fromValue(type);
        if (!t) throw rt::Error("Invalid argument: type");
        return g.getFramesCollections(*t);
    });
    c.method("getEmptyFrame", [](PxGraphic& g, PxPointPtr size) { return g.getEmptyFrame(size); });
}
