/*
 * Wraps one region of a graphic as an image collection and shares it between callers that ask for
 * the same cut. The from functions search the graphic's IMAGE collections first, by region and
 * border or, for empty frames, by source size. Only when nothing fits do they build a collection
 * through make, which files it with the graphic for later searches. A returned collection may thus
 * be in use elsewhere, and changing it affects its other users. The bordered variants first make a
 * new bitmap, then call addBorder on its whole-image frame.
 */
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/graphics/frames/FrameTolerance.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/PxBitmapDataUtil.h"
#include "runtime/Error.h"

#include <cmath>

PxImageFrame::PxImageFrame(const PxGraphicPtr& parent, PxPointPtr border)
    : PxFramesCollection(parent, PxFrameCollectionType::IMAGE, std::move(border)) {}

// A null border counts as 0,0, so it matches only collections without a border. The comparison is
// with the region as stored, after any clipping, and allows the small differences nearlyEqual
// accepts.
bool PxImageFrame::equals(const PxRectPtr& r, const PxPointPtr& b) const {
    const PxFramePtr f = get_frame();
    if (!r || !f || !f->frame) return false;
    const double bx = b ? b->x : 0, by = b ? b->y : 0;
    return nearlyEqual(r->x, f->frame->x) && nearlyEqual(r->y, f->frame->y) && nearlyEqual(r->width, f->frame->width) &&
           nearlyEqual(r->height, f->frame->height) && nearlyEqual(bx, border->x) && nearlyEqual(by, border->y);
}

PxImageFramePtr PxImageFrame::findFrame(const PxGraphicPtr& graphic, const PxRectPtr& r, const PxPointPtr& b) {
    if (!graphic || !r) return nullptr;
    for (const auto& c : graphic->getFramesCollections(PxFrameCollectionType::IMAGE)) {
        auto image = std::dynamic_pointer_cast<PxImageFrame>(c);
        if (!image) continue;
        const PxFramePtr f = image->get_frame();
        // Empty frames are stored with the region 0,0,0,0, so without the type test a search for a
        // zero-sized region could return one of them.
        if (f && f->type != PxFrameType::EMPTY && image->equals(r, b)) return image;
    }
    return nullptr;
}

PxImageFramePtr PxImageFrame::findEmptyFrame(const PxGraphicPtr& graphic, const PxRectPtr& r) {
    if (!graphic || !r) return nullptr;
    for (const auto& c : graphic->getFramesCollections(PxFrameCollectionType::IMAGE)) {
        auto image = std::dynamic_pointer_cast<PxImageFrame>(c);
        if (!image) continue;
        const PxFramePtr f = image->get_frame();
        // The region of an empty frame is all zeros and tells nothing apart, so the source size,
        // compared exactly, identifies it.
        if (f && f->type == PxFrameType::EMPTY && f->sourceSize->x == r->width && f->sourceSize->y == r->height)
            return image;
    }
    return nullptr;
}

PxImageFramePtr PxImageFrame::fromGraphic(const PxGraphicPtr& graphic, const PxRectPtr& region) {
    if (!graphic) return nullptr;
    {
        // Without a region the whole bitmap is searched for, using a pooled rect that goes back on
        // both paths below. A rect passed in belongs to the caller and is not put back.
        const PxRectPtr search = region ? region : PxRect::get(0, 0, graphic->width, graphic->height);
        if (PxImageFramePtr found = findFrame(graphic, search)) {
            if (!region) search->put();
            return found;
        }
        if (!region) search->put();
    }
    auto image = make<PxImageFrame>(graphic);
    PxRectPtr r = region;
    if (!r) {
        r = PxRect::get(0, 0, graphic->width, graphic->height);
    } else {
        // A zero size means up to the bitmap's edge: with a graphic 100 wide and x 30, the width
        // becomes 70. This is written into the caller's rect.
        if (r->width == 0) r->width = graphic->width - r->x;
        if (r->height == 0) r->height = graphic->height - r->y;
    }
    image->addSpriteSheetFrame(r);
    return image;
}

PxImageFramePtr PxImageFrame::fromImage(const PxGraphicAsset& source) {
    return fromGraphic(PxG::bitmap().add(source, false));
}

PxImageFramePtr PxImageFrame::fromRectangle(const PxGraphicAsset& source, const PxRectPtr& region) {
    return fromGraphic(PxG::bitmap().add(source, false), region);
}

// Takes over only the region. The source's angle, flips and offset are not carried across, and the
// new frame's source size is that of the region.
PxImageFramePtr PxImageFrame::fromFrame(const PxFramePtr& source) {
    if (!source) return nullptr;
    const PxGraphicPtr graphic = source->get_parent();
    if (!graphic || !source->frame) return nullptr;
    if (PxImageFramePtr found = findFrame(graphic, source->frame)) return found;
    auto image = make<PxImageFrame>(graphic);
    const PxRectPtr& r = source->frame;
    // The region is copied because addSpriteSheetFrame clips its rect in place and gives it to the
    // new frame; sharing it would tie the two frames together.
    image->addSpriteSheetFrame(PxRect::get(r->x, r->y, r->width, r->height));
    return image;
}

PxImageFramePtr PxImageFrame::fromEmptyFrame(const PxGraphicPtr& graphic, const PxRectPtr& r) {
    if (!graphic || !r) return nullptr;
    if (PxImageFramePtr found = findEmptyFrame(graphic, r)) return found;
    auto image = make<PxImageFrame>(graphic);
    image->addEmptyFrame(r);
    return image;
}

// Borders add up: a collection with border 1,1 given 2,2 is searched for, and if need be created,
// under 3,3. The collection it is called on stays as it is.
PxFramesCollectionPtr PxImageFrame::addBorder(const PxPointPtr& b) {
    const PxFramePtr f = get_frame();
    const PxGraphicPtr p = get_parent();
    if (!f || !p || !b) return nullptr;
    const PxPointPtr total = PxPoint::get(border->x + b->x, border->y + b->y);
    if (PxImageFramePtr found = findFrame(p, f->frame, total)) {
        // On a match the sum is no longer needed and returns to the pool; otherwise the new
        // collection keeps it as its border.
        total->put();
        return found;
    }
    auto image = make<PxImageFrame>(p, total);
    // Only the added b is applied, since f comes from a collection whose own border is already
    // counted in total. pushFrame takes the frame as it is, where addSpriteSheetFrame would reset
    // its offset and source size.
    image->pushFrame(f->setBorderTo(b));
    return image;
}

RT_REGISTER_CLASS(PxImageFrame)

PxImageFramePtr PxImageFrame::fromBitmapAddSpacesAndBorders(const PxGraphicAsset& source, const PxPointPtr& border,
                                                            const PxRectPtr& region) {
    const PxGraphicPtr graphic = PxG::bitmap().add(source, false);
    if (!graphic || !graphic->bitmap) return nullptr;
    // The key combines the graphic's key with the border and region, so asking again for the same
    // combination finds the cached bitmap and skips the drawing.
    const std::string key = PxG::bitmap().getKeyWithSpacesAndBorders(graphic->key.value_or(""), nullptr, nullptr, border, region);
    PxGraphicPtr bordered = PxG::bitmap().get(key);
    if (!bordered) {
        try {
            bordered = PxG::bitmap().add(
                PxBitmapDataUtil::addSpacesAndBorders(*graphic->bitmap, nullptr, nullptr, border, region), false, key);
        } catch (const rt::Error&) {
            return nullptr;  // a border or region no bitmap can hold
        }
    }
    const PxImageFramePtr whole = fromGraphic(bordered);
    if (!whole) return nullptr;
    // addBorder returns the base type, so the result is cast back; a null passes through the cast
    // as null.
    return std::dynamic_pointer_cast<PxImageFrame>(whole->addBorder(border));
}

PxImageFramePtr PxImageFrame::fromFrameAddSpacesAndBorders(const PxFramePtr& frame, const PxPointPtr& border) {
    if (!frame) return nullptr;
    // No region is given, so the whole painted bitmap is used as the source.
    return fromBitmapAddSpacesAndBorders(frame->paint(), border);
}

void PxImageFrame::describe(rt::ClassBuilder<PxImageFrame>& c) {
    c.name("engine.graphics.frames.PxImageFrame").parent<PxFramesCollection>();
    c.property("frame", &PxImageFrame::get_frame);
    c.method("equals", [](PxImageFrame& f, PxRectPtr r, PxPointPtr b) { return f.equals(r, b); });
    // Image sources arrive as untyped values, so these wrappers convert them to a PxGraphicAsset
    // before calling the typed function.
    c.staticFunction("fromImage", [](rt::Dynamic s) { return PxImageFrame::fromImage(PxGraphicAsset::fromDynamic(s)); });
    c.staticFunction("fromGraphic", [](PxGraphicPtr g, PxRectPtr r) { return PxImageFrame::fromGraphic(g, r); });
    c.staticFunction("fromRectangle", [](rt::Dynamic s, PxRectPtr r) {
        return PxImageFrame::fromRectangle(PxGraphicAsset::fromDynamic(s), r);
    });
    c.staticFunction("fromFrame", [](PxFramePtr f) { return PxImageFrame::fromFrame(f); });
    c.staticFunction("fromEmptyFrame", [](PxGraphicPtr g, PxRectPtr r) { return PxImageFrame::fromEmptyFrame(g, r); });
    c.staticFunction("findFrame", [](PxGraphicPtr g, PxRectPtr r, PxPointPtr b) { return PxImageFrame::findFrame(g, r, b); });
    c.staticFunction("fromBitmapAddSpacesAndBorders", [](rt::Dynamic s, PxPointPtr b, PxRectPtr r) {
        return PxImageFrame::fromBitmapAddSpacesAndBorders(PxGraphicAsset::fromDynamic(s), b, r);
    });
    c.staticFunction("fromFrameAddSpacesAndBorders", [](PxFramePtr f, PxPointPtr b) {
        return PxImageFrame::fromFrameAddSpacesAndBorders(f, b);
    });
    c.staticFunction("findEmptyFrame", [](PxGraphicPtr g, PxRectPtr r) { return PxImageFrame::findEmptyFrame(g, r); });
}
