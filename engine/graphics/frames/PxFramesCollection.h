#pragma once
// The frames cut from one graphic by one description, in order and by name. Subclasses are the
// whole image, a tile grid and an atlas. A collection files itself with its graphic under its
// type so the same cut can be found again; it owns its frames.

#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxFrameCollectionType.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class PxFramesCollection;
using PxFramesCollectionPtr = std::shared_ptr<PxFramesCollection>;

class PxFramesCollection : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxFramesCollection)

public:
    // Use make(): filing with the graphic needs the collection's shared pointer.
    explicit PxFramesCollection(const PxGraphicPtr& parent = nullptr,
                                std::optional<PxFrameCollectionType> type = std::nullopt,
                                PxPointPtr border = nullptr);

    // Builds a collection (or subclass) and files it with its parent.
    template <class T, class... A>
    static std::shared_ptr<T> make(A&&... args) {
        auto c = std::make_shared<T>(std::forward<A>(args)...);
        c->fileWithParent();
        return c;
    }

    PxGraphicPtr get_parent() const { return _parent.lock(); }
    int get_numFrames() const { return int(frames.size()); }
    // The type as its enum value (null when there is none).
    rt::Dynamic get_typeValue() const { return type ? rt::Dynamic(type->toValue()) : rt::Dynamic(); }

    PxFramePtr getByName(const std::string& name) const;
    PxFramePtr getByIndex(int index) const;
    int getIndexByName(const std::optional<std::string>& name) const;
    int getFrameIndex(const PxFramePtr& frame) const;

    PxFramePtr addSpriteSheetFrame(const PxRectPtr& region);
    PxFramePtr addEmptyFrame(const PxRectPtr& size);
    // The source size and offset points go back to their pool.
    PxFramePtr addAtlasFrame(const PxRectPtr& frame, const PxPointPtr& sourceSize, const PxPointPtr& offset,
                             std::optional<std::string> name = std::nullopt, int angle = 0, bool flipX = false,
                             bool flipY = false);
    PxRectPtr checkFrame(const PxRectPtr& frame, const std::optional<std::string>& name = std::nullopt) const;
    PxFramePtr pushFrame(const PxFramePtr& frame);

    virtual std::shared_ptr<PxFramesCollection> addBorder(const PxPointPtr& border);
    void destroy() override;
    std::string toString() const override;

    std::vector<PxFramePtr> frames;
    std::unordered_map<std::string, PxFramePtr> framesHash;
    std::optional<PxFrameCollectionType> type;
    PxPointPtr border;

protected:
    void fileWithParent();
    // Takes the frames out of the list but keeps them alive while the collection lives: a
    // sprite borrows the frame it shows from its collection.
    void retireFrames();
    std::weak_ptr<PxGraphic> _parent;

private:
    std::vector<PxFramePtr> retired_;
};
