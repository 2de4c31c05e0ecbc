#pragma once
// Packs bitmaps into one growing bitmap at run time. A binary tree of PxNode rectangles gives each
// bitmap its place; when nothing fits the atlas grows right or down (in powers of two when asked)
// within its minimum and maximum sizes, and with rotation allowed a bitmap may lie turned a
// quarter turn clockwise. The packed bitmap becomes one cached graphic under the atlas's name,
// whose atlas frames are the packed bitmaps by key.

#include "engine/graphics/atlas/PxNode.h"
#include "engine/math/PxPoint.h"
#include "engine/system/PxAssets.h"
#include "engine/util/IPxDestroyable.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform { class BitmapData; }
class PxAtlas;
class PxGraphic;
class PxAtlasFrames;
class PxTileFrames;
class PxState;
using PxAtlasPtr = std::shared_ptr<PxAtlas>;

class PxAtlas : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxAtlas)

public:
    using BitmapDataPtr = std::shared_ptr<platform::BitmapData>;
    using Key = std::optional<std::string>;

    struct AtlasQueueEntry {
        BitmapDataPtr bmd;
        Key keyStr;
    };

    // Null sizes take defaultMinSize (128 x 128) and defaultMaxSize (1024 x 1024).
    explicit PxAtlas(std::string name, bool powerOfTwo = false, int32_t border = 1, bool rotate = false,
                     PxPointPtr minSize = nullptr, PxPointPtr maxSize = nullptr);
    ~PxAtlas() override;
    PxAtlas(const PxAtlas&) = delete;
    PxAtlas& operator=(const PxAtlas&) = delete;

    // Scratch objects shared by every atlas.
    static platform::Point point;
    static platform::Matrix matrix;
    static const PxPointPtr& defaultMinSize();
    static const PxPointPtr& defaultMaxSize();

    // Packs the image under key (a bare bitmap needs one). A key already packed gives its node
    // and copies nothing; null when the image cannot be keyed, resolved or fitted.
    PxNodePtr addNode(const PxAssets::Source& graphic, Key key = std::nullopt);
    // Packs the image rebuilt with spacing and repeated-edge borders around each tile, and returns
    // its tiles (cut with the bordered tile size, then inset by the border). With a border the
    // caller's tile size grows by twice the border.
    std::shared_ptr<PxTileFrames> addNodeWithSpacesAndBorders(const PxAssets::Source& graphic, Key key,
                                                              const PxPointPtr& tileSize,
                                                              const PxPointPtr& tileSpacing,
                                                              const PxPointPtr& tileBorder = nullptr,
                                                              const std::shared_ptr<PxRect>& region = nullptr);
    PxNodePtr getNode(const std::string& key) const;
    bool hasNodeWithName(const std::string& key) const { return nodes.count(key) > 0; }

    PxAtlas& createQueue();
    PxAtlas& addToQueue(const BitmapDataPtr& data, Key key);
    PxAtlas& generateFromQueue();
    // Null (and nothing packed) when the lists differ in length.
    PxAtlas* addNodes(const std::vector<BitmapDataPtr>& bitmaps, const std::vector<Key>& keys);
    // Packs largest first (see bitmapSorter); entries that do not fit are skipped.
    void addFromAtlasObjects(std::vector<AtlasQueueEntry>& entries);
    int32_t bitmapSorter(const AtlasQueueEntry& a, const AtlasQueueEntry& b) const;

    // The cached graphic of the packed bitmap, made on first use; null while nothing is packed.
    std::shared_ptr<PxGraphic> get_graphic();
    // One frame per packed bitmap, named by key; later placements add theirs at once.
    std::shared_ptr<PxAtlasFrames> getAtlasFrames();
    void addNodeToAtlasFrames(const PxNodePtr& node);
    // LibGDX atlas text: the frame of each node without the border, its original size swapped
    // back for a turned node, so that the LibGDX reader finds the same regions.
    std::string getLibGdxData() const;
    // Writes "<name>.png" and "<name>.atlas" (the LibGDX text) into folder, each atomically.
    // Throws rt::Error when nothing is packed or the name is not a plain file name.
    void saveTo(const std::string& folder) const;

    // Empties the atlas, which stays usable.
    void clear();
    void destroy() override;
    void onClear(const std::shared_ptr<PxState>& state);
    void deleteSubtree(const PxNodePtr& node);

    static int32_t getNextPowerOfTwo(double number);
    bool needToDivideHorizontally(const PxNode& node, int32_t insertWidth, int32_t insertHeight) const;

    void initRoot();
    void wrapRoot();
    void expandBitmapData();
    PxNodePtr insertFirstNodeInRoot(const BitmapDataPtr& data, const std::string& key);
    PxNodePtr tryInsert(const BitmapDataPtr& data, const std::string& key);
    PxNodePtr expand(const BitmapDataPtr& data, const std::string& key);
    PxNodePtr findNodeToInsert(int32_t insertWidth, int32_t insertHeight);
    PxNodePtr divideNode(const PxNodePtr& node, int32_t insertWidth, int32_t insertHeight, bool divideHorizontally,
                         const BitmapDataPtr& data = nullptr, const Key& key = std::nullopt, bool rotated = false);
    void expandRoot(double newWidth, double newHeight, bool divideHorizontally, bool decideAgain = false);

    int32_t get_width() const;
    int32_t get_height() const;
    int32_t set_width(int32_t value);
    int32_t set_height(int32_t value);
    int32_t set_minWidth(int32_t value);
    int32_t set_minHeight(int32_t value);
    int32_t set_maxWidth(int32_t value);
    int32_t set_maxHeight(int32_t value);
    bool set_powerOfTwo(bool value);
    BitmapDataPtr set_bitmapData(BitmapDataPtr value);
    bool set_persist(bool value);

    PxNodePtr root;
    std::string name;
    std::unordered_map<std::string, PxNodePtr> nodes;
    BitmapDataPtr bitmapData;
    bool persist = false;
    int32_t border = 1;
    int32_t minWidth = 128;
    int32_t minHeight = 128;
    int32_t maxWidth = 1024;
    int32_t maxHeight = 1024;
    bool allowRotation = false;
    bool powerOfTwo = false;
    std::shared_ptr<PxGraphic> _graphic;
    std::optional<std::vector<AtlasQueueEntry>> _tempStorage;

private:
    // Whether a size is within the maxima (0 or less meaning none) and what a bitmap can hold.
    bool fitsMaximum(long long width, long long height) const;
    void removeGraphic();
    PxNodePtr makeNode(double x, double y, double width, double height, bool filled = false, Key key = std::nullopt,
                       bool rotated = false);

    // The filled nodes in packing order, for a stable export.
    std::vector<PxNodePtr> _nodeOrder;
    std::vector<PxNode*> _searchStack;
    // Lets the state-switch listener find this atlas while it lives, and only then.
    std::shared_ptr<PxAtlas*> _self;
    rt::Function _onClearListener;
};
