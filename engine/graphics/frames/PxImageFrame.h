#pragma once
// The collection of exactly one frame: a whole image, a region of it, or an empty frame of a
// size. Its factories reuse an equal image frame already filed with the graphic.

#include "engine/graphics/PxGraphicAsset.h"
#include "engine/graphics/frames/PxFramesCollection.h"

class PxImageFrame;
using PxImageFramePtr = std::shared_ptr<PxImageFrame>;

class PxImageFrame : public PxFramesCollection {
    RT_CLASS(PxImageFrame)

public:
    explicit PxImageFrame(const PxGraphicPtr& parent = nullptr, PxPointPtr border = nullptr);

    static PxImageFramePtr fromImage(const PxGraphicAsset& source);
    static PxImageFramePtr fromGraphic(const PxGraphicPtr& graphic, const PxRectPtr& region = nullptr);
    static PxImageFramePtr fromRectangle(const PxGraphicAsset& source, const PxRectPtr& region);
    static PxImageFramePtr fromFrame(const PxFramePtr& source);
    static PxImageFramePtr fromEmptyFrame(const PxGraphicPtr& graphic, const PxRectPtr& rect);
    static PxImageFramePtr findFrame(const PxGraphicPtr& graphic, const PxRectPtr& rect,
                                     const PxPointPtr& border = nullptr);
    static PxImageFramePtr findEmptyFrame(const PxGraphicPtr& graphic, const PxRectPtr& rect);
    // The frame of a copy of the source (or its region) whose edge pixels repeat outward by
    // border; the copy is cached under a key naming the border, so it is made once.
    static PxImageFramePtr fromBitmapAddSpacesAndBorders(const PxGraphicAsset& source, const PxPointPtr& border,
                                                         const PxRectPtr& region = nullptr);
    static PxImageFramePtr fromFrameAddSpacesAndBorders(const PxFramePtr& frame, const PxPointPtr& border);

    PxFramePtr get_frame() const { return frames.empty() ? nullptr : frames.front(); }
    bool equals(const PxRectPtr& rect, const PxPointPtr& border) const;
    PxFramesCollectionPtr addBorder(const PxPointPtr& border) override;
};
