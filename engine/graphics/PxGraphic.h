#pragma once
// The engine's texture record: one bitmap with the key the cache keeps it under, the frame
// collections cut from it, a lazily made whole-image frame and a use count that sprites raise
// and lower. Made only through the static factories, which look in the cache first.

#include "engine/graphics/frames/PxFrameCollectionType.h"
#include "engine/math/PxPoint.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform { class BitmapData; }
class PxGraphic;
class PxFrame;
class PxFramesCollection;
class PxImageFrame;
class PxAtlasFrames;
using PxGraphicPtr = std::shared_ptr<PxGraphic>;
using PxFramePtr = std::shared_ptr<PxFrame>;
using PxFramesCollectionPtr = std::shared_ptr<PxFramesCollection>;
using BitmapDataPtr = std::shared_ptr<platform::BitmapData>;

class PxGraphic : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxGraphic)

public:
    using Key = std::optional<std::string>;

    // Use the factories; public only for make_shared.
    PxGraphic(Key key, BitmapDataPtr bitmap, std::optional<bool> persist = std::nullopt);

    static PxGraphicPtr fromAssetKey(const std::string& source, bool unique = false, Key key = {}, bool cache = true);
    static PxGraphicPtr fromClass(const rt::ClassInfo* source, bool unique = false, Key key = {}, bool cache = true);
    static PxGraphicPtr fromBitmapData(BitmapDataPtr source, bool unique = false, Key key = {}, bool cache = true);
    static PxGraphicPtr fromFrame(const PxFramePtr& source, bool unique = false, Key key = {}, bool cache = true);
    static PxGraphicPtr fromFrames(const PxFramesCollectionPtr& source, bool unique = false, Key key = {});
    static PxGraphicPtr fromGraphic(const PxGraphicPtr& source, bool unique = false, Key key = {});
    static PxGraphicPtr fromRectangle(int width, int height, int32_t color, bool unique = false, Key key = {});
    static BitmapDataPtr getBitmap(const BitmapDataPtr& bitmap, bool unique = false);
    static PxGraphicPtr createGraphic(BitmapDataPtr bitmap, Key key, bool unique = false, bool cache = true);

    // How a bitmap class becomes pixels; the asset layer installs it. Null gives no bitmap.
    static std::function<BitmapDataPtr(const rt::ClassInfo*)>& classBitmapMaker();

    void dump() {}
    void undump();
    void onContext();
    void onAssetsReload();
    void destroy() override;

    void addFrameCollection(const PxFramesCollectionPtr& collection);
    std::vector<PxFramesCollectionPtr>& getFramesCollections(const PxFrameCollectionType& type);
    // Takes a collection out of its type's list; true when it was there.
    bool removeFrameCollection(const PxFramesCollectionPtr& collection);
    std::vector<PxFrameCollectionType> get_frameCollectionTypes() const;
    PxFramePtr getEmptyFrame(const PxPointPtr& size);
    BitmapDataPtr getBitmapFromSystem() const;

    bool get_canBeDumped() const { return assetsClass != nullptr || assetsKey.has_value(); }
    int get_useCount() const { return _useCount; }
    int set_useCount(int value);
    bool get_destroyOnNoUse() const { return _destroyOnNoUse; }
    bool set_destroyOnNoUse(bool value);
    std::shared_ptr<PxImageFrame> get_imageFrame();
    std::shared_ptr<PxAtlasFrames> get_atlasFrames();
    BitmapDataPtr set_bitmap(BitmapDataPtr value);

    PxGraphicPtr self() { return std::static_pointer_cast<PxGraphic>(shared_from_this()); }

    inline static bool defaultPersist = false;

    Key key;
    BitmapDataPtr bitmap;
    int width = 0;
    int height = 0;
    Key assetsKey;
    const rt::ClassInfo* assetsClass = nullptr;
    bool persist = false;
    bool _destroyOnNoUse = true;
    bool isDumped = false;
    int _useCount = 0;
    bool unique = false;
    std::shared_ptr<PxImageFrame> _imageFrame;

    // Collections by type, in the order the lists were made (the order of frameCollectionTypes).
    struct TypedCollections {
        PxFrameCollectionType type;
        std::vector<PxFramesCollectionPtr> list;
    };
    std::deque<TypedCollections> frameCollections;
    // Set once destroy has dropped the collections.
    bool collectionsDropped = false;

private:
    PxGraphicPtr keepAlive() { return std::static_pointer_cast<PxGraphic>(weak_from_this().lock()); }
};
