#pragma once
// The engine's one cache of graphics (PxG::bitmap()): key text to graphic, so that every user of
// an image shares one bitmap. It also decides when graphics die: clearCache on every state
// switch drops what is neither persistent nor in use; reset drops everything.

#include "engine/graphics/PxGraphicAsset.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class PxGraphic;
class PxFrame;
using PxGraphicPtr = std::shared_ptr<PxGraphic>;
using PxFramePtr = std::shared_ptr<PxFrame>;

class BitmapFrontEnd : public rt::Object {
    RT_CLASS(BitmapFrontEnd)

public:
    using Key = std::optional<std::string>;

    BitmapFrontEnd();

    PxGraphicPtr add(const PxGraphicAsset& asset, bool unique = false, Key key = {});
    PxGraphicPtr get(const Key& key) const;
    bool checkCache(const Key& key) const { return get(key) != nullptr; }
    PxGraphicPtr addGraphic(const PxGraphicPtr& graphic);
    PxGraphicPtr create(int width, int height, int32_t color, bool unique = false, Key key = {});

    std::string getKeyForClass(const rt::ClassInfo* source) const;
    std::string generateKey(const Key& systemKey, const Key& userKey, bool unique = false);
    std::string getUniqueKey(const Key& baseKey = {});
    std::string getKeyWithSpacesAndBorders(const std::string& key, const PxPointPtr& frameSize = nullptr,
                                           const PxPointPtr& frameSpacing = nullptr,
                                           const PxPointPtr& frameBorder = nullptr,
                                           const PxRectPtr& region = nullptr) const;
    Key findKeyForBitmap(const std::shared_ptr<platform::BitmapData>& bitmap) const;

    void removeKey(const Key& key);
    void remove(const PxGraphicPtr& graphic);
    void removeByKey(const Key& key);
    void removeIfNoUse(const PxGraphicPtr& graphic);
    void clearCache();
    void clearUnused();
    void reset();
    void dumpCache();
    void undumpCache();
    void onContext();
    void onAssetsReload();

    int get_maxTextureSize() const;
    // A 10x10 opaque white frame, made on first use and again when its graphic has gone.
    PxFramePtr get_whitePixel();

    // Ordered so that walks (findKeyForBitmap, clearing) are repeatable.
    std::map<std::string, PxGraphicPtr> _cache;
    PxFramePtr _whitePixel;
    int _lastUniqueKeyIndex = 0;
};
