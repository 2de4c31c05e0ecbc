#pragma once
// One drawable region of a cached graphic: where it lies in the bitmap, how it sits in the
// untrimmed source image (offset, source size), how it is stored (angle, flips), and the cached
// transforms that place its pixels in source-image space.

#include "engine/graphics/frames/PxFrameAngle.h"
#include "engine/graphics/frames/PxFrameRef.h"
#include "engine/graphics/frames/PxFrameType.h"
#include "engine/math/PxMatrix.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/util/IPxDestroyable.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform { class BitmapData; }
class PxGraphic;
class PxFrame;
using PxGraphicPtr = std::shared_ptr<PxGraphic>;
using PxFramePtr = std::shared_ptr<PxFrame>;
using BitmapDataPtr = std::shared_ptr<platform::BitmapData>;

class PxFrame : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxFrame)

public:
    explicit PxFrame(const PxGraphicPtr& parent = nullptr, int angle = 0, bool flipX = false, bool flipY = false);

    PxGraphicPtr get_parent() const { return _parent.lock(); }
    void set_parent(const PxGraphicPtr& parent) { _parent = parent; }
    // Whether the parent is graphic, without locking it (a live graphic keeps the answer valid).
    bool hasParent(const PxGraphicPtr& graphic) const {
        return graphic && !_parent.owner_before(graphic) && !graphic.owner_before(_parent);
    }
    bool parentGone() const { return _parent.expired(); }

    // Stores the region and, when it is not null, recomputes uv from the parent's size.
    PxRectPtr set_frame(PxRectPtr value);

    void cacheFrameMatrix();
    PxMatrix& prepareBlitMatrix(PxMatrix& m, bool fromFrameOrigin = true) const;
    PxMatrix& fillBlitMatrix(PxMatrix& m) const;
    PxMatrix& rotateAndFlip(PxMatrix& m, int angle = 0, bool flipX = false, bool flipY = false) const;
    PxMatrix& prepareMatrix(PxMatrix& m, int angle = 0, bool flipX = false, bool flipY = false) const;
    PxMatrix& prepareTransformedBlitMatrix(PxMatrix& m, int angle = 0, bool flipX = false, bool flipY = false) const;

    BitmapDataPtr checkInputBitmap(BitmapDataPtr bitmap = nullptr, const platform::Point* point = nullptr,
                                   int angle = 0, bool mergeAlpha = false, bool disposeIfNotEqual = false);
    BitmapDataPtr paint(BitmapDataPtr bitmap = nullptr, const platform::Point* point = nullptr,
                        bool mergeAlpha = false, bool disposeIfNotEqual = false);
    BitmapDataPtr wholeImageAt(const platform::Point& at) const;
    BitmapDataPtr paintRotatedAndFlipped(BitmapDataPtr bitmap = nullptr, const platform::Point* point = nullptr,
                                         int angle = 0, bool flipX = false, bool flipY = false,
                                         bool mergeAlpha = false, bool disposeIfNotEqual = false);
    // The bounding box of the region under m, in this frame's scratch rect.
    platform::Rectangle& getDrawFrameRect(const platform::Matrix& m);

    PxFramePtr subFrameTo(const PxRectPtr& rect, PxFramePtr frame = nullptr);
    PxFramePtr clipTo(const PxRectPtr& rect, PxFramePtr frame = nullptr);
    PxFramePtr setBorderTo(const PxPointPtr& border, PxFramePtr frame = nullptr);
    PxFramePtr copyTo(PxFramePtr frame = nullptr);

    void destroy() override;
    std::string toString() const override;
    // Destroys a frame nothing else refers to (a sprite's private clipped copy) and keeps it for
    // the next frame that clipping or copying makes, so a steady stream of clipped sprites
    // allocates no frames. Leaves the pointer null.
    static void recycle(PxFramePtr& frame);

    static void sort(std::vector<PxFramePtr>& frames, int prefixLength, int postfixLength);
    static int sortByName(const PxFramePtr& frame1, const PxFramePtr& frame2, int prefixLength, int postfixLength);

    platform::Point point1;
    platform::Point point2;
    platform::Rectangle rect;
    PxMatrix matrix;
    std::optional<std::string> name;
    PxRectPtr frame;
    PxRectPtr uv;
    int angle = 0;
    bool flipX = false;
    bool flipY = false;
    PxPointPtr sourceSize;
    PxPointPtr offset;
    int type = PxFrameType::REGULAR;
    // Empty stands for none: only tile rendering keeps a tile matrix.
    std::vector<double> tileMatrix;
    std::vector<double> blitMatrix;

private:
    PxFramePtr targetFor(PxFramePtr target);
    // What a new frame holds; shared by the constructor and frames taken back from the pool.
    void renew(const PxGraphicPtr& parent, int angle, bool flipX, bool flipY);
    // Names are set and dropped through these, so a recycled frame reuses its old name's storage.
    void takeName(const std::optional<std::string>& from);
    void dropName();
    // Maps a rectangle of the upright trimmed image back into the parent bitmap.
    void mapToStored(double& x1, double& y1, double& x2, double& y2);
    // Makes target show the given area of this frame's upright image (empty when it has no size),
    // placed at the offset.
    PxFramePtr showArea(PxFramePtr target, double x, double y, double width, double height, double offsetX,
                        double offsetY);
    PxFramePtr self() { return std::static_pointer_cast<PxFrame>(shared_from_this()); }

    std::weak_ptr<PxGraphic> _parent;
    std::string spareName_;
};
