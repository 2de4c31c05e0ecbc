/*
 * Holds one rectangular cut of a graphic, with its turn, flips and trim offset, paints it into
 * bitmaps and derives smaller frames from it. The painting methods prepare a target bitmap, then
 * copy pixels directly for an unturned frame or draw through a matrix. cacheFrameMatrix stores the
 * matrices they start from, so it has to run again after the rectangle, angle or offset changes.
 * matrix, rect, point1 and point2 are scratch values that these methods overwrite. Derived frames
 * come from a pool unless the caller passes a target, and renew and destroy reset them for reuse.
 */
#include "engine/graphics/frames/PxFrame.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/util/PxDestroyUtil.h"
#include "engine/util/PxPool.h"
#include "platform/display/BitmapData.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>

namespace {

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

// A null rectangle reads as all zeros, which spares the callers a null test.
Box boxOf(const PxRectPtr& r) { return r ? Box{r->x, r->y, r->width, r->height} : Box{}; }

// Zero when the two do not overlap.
Box intersect(const Box& a, const Box& b) {
    const double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    const double r = std::min(a.x + a.width, b.x + b.width), btm = std::min(a.y + a.height, b.y + b.height);
    // Boxes that merely touch do not overlap: 0 to 10 against 10 to 20 gives l = r = 10 and so the
    // zero box. showArea relies on that zero size to mark a frame empty.
    if (r > l && btm > t) return {l, t, r - l, btm - t};
    return {};
}

void copyToList(const platform::Matrix& m, std::vector<double>& out) {
    if (out.size() != 6) out.resize(6);
    out[0] = m.a, out[1] = m.b, out[2] = m.c, out[3] = m.d, out[4] = m.tx, out[5] = m.ty;
}

void setMatrix(platform::Matrix& m, const std::vector<double>& v) {
    // A list can be short because renew clears tileMatrix when tiles are not rendered, and destroy
    // clears both lists. The identity then stands in for it.
    if (v.size() < 6) {
        m.identity();
        return;
    }
    m.setTo(v[0], v[1], v[2], v[3], v[4], v[5]);
}

}  // namespace

PxFrame::PxFrame(const PxGraphicPtr& parent, int angle, bool flipX, bool flipY) { renew(parent, angle, flipX, flipY); }

namespace {
// An existing point is changed in place, so anyone else holding it sees the new values.
void setPoint(PxPointPtr& p, double x, double y) {
    if (!p) p = PxPoint::get(x, y);
    else p->set(x, y);
}

PxPool<PxFrame>& pxFramePool() {
    static PxPool<PxFrame> pool;
    return pool;
}
}  // namespace

// Sets a new or recycled frame to its starting state. frame and uv are left alone; destroy is what
// empties those.
void PxFrame::renew(const PxGraphicPtr& parent, int angle_, bool flipX_, bool flipY_) {
    _parent = parent;
    angle = angle_;
    flipX = flipX_;
    flipY = flipY_;
    type = PxFrameType::REGULAR;
    dropName();
    setPoint(sourceSize, 0, 0);
    setPoint(offset, 0, 0);
    // Six zeros are not the identity: such a matrix maps every point to 0,0 until cacheFrameMatrix
    // fills it in.
    blitMatrix.assign(6, 0.0);
    if (PxG::renderTile)
        tileMatrix.assign(6, 0.0);
    else
        tileMatrix.clear();
}

// Moves the spare string back into name before assigning, so its buffer can be used again without
// a new allocation. dropName is the other half and puts the buffer aside.
void PxFrame::takeName(const std::optional<std::string>& from) {
    if (!from) return dropName();
    if (!name) name.emplace(std::move(spareName_));
    *name = *from;
}

void PxFrame::dropName() {
    if (name) spareName_ = std::move(*name);
    name.reset();
}

void PxFrameSlot::own() {
    if (ptr_ && !owner_) owner_ = shared();
}

// Without an owner of its own, the slot asks the frame for one through weak_from_this. The result
// is null when the slot is empty or no shared_ptr owns the frame.
std::shared_ptr<PxFrame> PxFrameSlot::shared() const {
    if (owner_ || !ptr_) return owner_;
    return std::static_pointer_cast<PxFrame>(ptr_->weak_from_this().lock());
}

// Clears the caller's handle as well, so that it cannot go on using a frame the pool may hand out
// again.
void PxFrame::recycle(PxFramePtr& frame) {
    if (!frame) return;
    pxFramePool().putUnsafe(frame);
    frame.reset();
}

// Keeps uv in step with the rectangle, as fractions of the image size, so the parent must be set
// first. The last two uv values are the right and bottom edges, not a size: 64,32,64,32 in a 256
// by 128 image gives 0.25, 0.25, 0.5, 0.5. The old rectangle is not given back here; targetFor and
// destroy do that beforehand.
PxRectPtr PxFrame::set_frame(PxRectPtr value) {
    if (value) {
        if (!uv) uv = PxRect::get(0, 0, 0, 0);
        const PxGraphicPtr p = get_parent();
        const double w = p ? p->width : 0, h = p ? p->height : 0;
        uv->set(value->x / w, value->y / h, (value->x + value->width) / w, (value->y + value->height) / h);
    }
    frame = value;
    return frame;
}

// The two matrices differ in their origin: the blit one first moves the frame's corner in the
// image to 0,0, the tile one takes coordinates that already start at the frame.
void PxFrame::cacheFrameMatrix() {
    prepareBlitMatrix(matrix, true);
    copyToList(matrix, blitMatrix);
    if (PxG::renderTile) {
        prepareBlitMatrix(matrix, false);
        copyToList(matrix, tileMatrix);
    }
}

PxMatrix& PxFrame::prepareBlitMatrix(PxMatrix& m, bool fromFrameOrigin) const {
    const Box f = boxOf(frame);
    m.identity();
    if (fromFrameOrigin) m.translate(-f.x, -f.y);
    // A quarter turn swings the box to the negative side of one axis, and the translation brings
    // it back. A 50 by 20 box turned by -90 becomes 20 wide and 50 high and is moved down by 50.
    if (angle == PxFrameAngle::ANGLE_90) {
        m.rotateByPositive90();
        m.translate(f.height, 0);
    } else if (angle == PxFrameAngle::ANGLE_NEG_90) {
        m.rotateByNegative90();
        m.translate(0, f.width);
    }
    m.translate(offset ? offset->x : 0, offset ? offset->y : 0);
    return m;
}

PxMatrix& PxFrame::fillBlitMatrix(PxMatrix& m) const {
    setMatrix(m, blitMatrix);
    return m;
}

PxMatrix& PxFrame::rotateAndFlip(PxMatrix& m, int turn, bool mirrorX, bool mirrorY) const {
    const double sx = sourceSize ? sourceSize->x : 0, sy = sourceSize ? sourceSize->y : 0;
    int w = rt::toInt(sx), h = rt::toInt(sy);
    // Mirroring happens after the turn, so it needs the turned size. A 30 by 40 source turned by
    // 90 is 40 wide, and mirroring in x then takes x = 10 to -10 + 40 = 30.
    if (turn != 0) std::swap(w, h);
    if (turn == PxFrameAngle::ANGLE_90) {
        m.rotateByPositive90();
        m.translate(sy, 0);
    } else if (turn == PxFrameAngle::ANGLE_NEG_90) {
        m.rotateByNegative90();
        m.translate(0, sx);
    }
    if (mirrorX) {
        m.scale(-1, 1);
        m.translate(w, 0);
    }
    if (mirrorY) {
        m.scale(1, -1);
        m.translate(0, h);
    }
    return m;
}

PxMatrix& PxFrame::prepareMatrix(PxMatrix& m, int turn, bool mirrorX, bool mirrorY) const {
    if (PxG::renderBlit) {
        m.identity();
        return m;
    }
    setMatrix(m, tileMatrix);
    if (turn == 0 && mirrorX == flipX && mirrorY == flipY) return m;
    // The requested flips combine with the frame's own, and two flips cancel: asking for mirrorX
    // on a frame with flipX set mirrors nothing.
    return rotateAndFlip(m, turn, mirrorX != flipX, mirrorY != flipY);
}

// Takes the flips as given, without the frame's own; paintRotatedAndFlipped combines them before
// it calls.
PxMatrix& PxFrame::prepareTransformedBlitMatrix(PxMatrix& m, int turn, bool mirrorX, bool mirrorY) const {
    setMatrix(m, blitMatrix);
    return rotateAndFlip(m, turn, mirrorX, mirrorY);
}

// Returns a bitmap ready to paint on. One of the wrong size is dropped if disposeIfNotEqual is
// set, and a null one is replaced by a new transparent bitmap. With mergeAlpha the old pixels
// stay; otherwise the area to be painted is cleared first.
BitmapDataPtr PxFrame::checkInputBitmap(BitmapDataPtr bitmap, const platform::Point* point, int turn,
                                        bool mergeAlpha, bool disposeIfNotEqual) {
    int w = rt::toInt(sourceSize ? sourceSize->x : 0), h = rt::toInt(sourceSize ? sourceSize->y : 0);
    if (turn != 0) std::swap(w, h);
    if (bitmap && disposeIfNotEqual) bitmap = PxDestroyUtil::disposeIfNotEqual(bitmap, w, h);
    if (bitmap && !mergeAlpha) {
        const platform::Point at = point ? *point : platform::Point();
        rect = platform::Rectangle(at.x, at.y, w, h);
        bitmap->fillRect(rect, 0);
    }
    if (!bitmap) bitmap = platform::BitmapData::create(std::max(w, 0), std::max(h, 0), true, 0);
    return bitmap;
}

// A frame that is the whole of its transparent image, unturned and painted where it lies, paints
// into a new bitmap just what a clone of the image holds: the clone shares the pixels until
// either is written, where a copy would copy them now. Null where the frame is anything else.
BitmapDataPtr PxFrame::wholeImageAt(const platform::Point& at) const {
    const PxGraphicPtr p = get_parent();
    if (type != PxFrameType::REGULAR || angle != 0 || !p || !p->bitmap || !frame || !sourceSize || !offset) return nullptr;
    const platform::BitmapData& image = *p->bitmap;
    if (!image.valid() || !image.transparent()) return nullptr;
    const double w = image.width(), h = image.height();
    if (frame->x != 0 || frame->y != 0 || frame->width != w || frame->height != h) return nullptr;
    // Compared as whole numbers, because paint makes its bitmap from the same toInt sizes.
    if (rt::toInt(sourceSize->x) != image.width() || rt::toInt(sourceSize->y) != image.height()) return nullptr;
    if (offset->x + at.x != 0 || offset->y + at.y != 0) return nullptr;
    return image.clone();
}

BitmapDataPtr PxFrame::paint(BitmapDataPtr bitmap, const platform::Point* point, bool mergeAlpha,
                             bool disposeIfNotEqual) {
    if (!point) {
        point1.setTo(0, 0);
        point = &point1;
    }
    // Copied, because point may refer to point1 or point2, and those are overwritten further down.
    const platform::Point at = *point;
    // The clone can replace painting just where a new bitmap would be made anyway: none was
    // passed, or the one passed had the wrong size and was disposed of.
    if (!mergeAlpha && (!bitmap || disposeIfNotEqual)) {
        const int w = rt::toInt(sourceSize ? sourceSize->x : 0), h = rt::toInt(sourceSize ? sourceSize->y : 0);
        if (bitmap) bitmap = PxDestroyUtil::disposeIfNotEqual(bitmap, w, h);
        if (!bitmap)
            if (BitmapDataPtr whole = wholeImageAt(at)) return whole;
    }
    bitmap = checkInputBitmap(bitmap, &at, 0, mergeAlpha, disposeIfNotEqual);
    const PxGraphicPtr p = get_parent();
    if (type == PxFrameType::EMPTY || !p || !p->bitmap || !frame) return bitmap;
    if (angle == 0) {
        point2.setTo(offset->x + at.x, offset->y + at.y);
        rect = platform::Rectangle(frame->x, frame->y, frame->width, frame->height);
        bitmap->copyPixels(*p->bitmap, rect, point2, nullptr, nullptr, mergeAlpha);
    } else {
        fillBlitMatrix(matrix);
        matrix.translate(at.x, at.y);
        // draw is given the whole image, so without this clip the neighbouring frames would be
        // painted too.
        const platform::Rectangle clip = getDrawFrameRect(matrix);
        bitmap->draw(*p->bitmap, &matrix, nullptr, platform::BlendMode::NORMAL, &clip, false);
    }
    return bitmap;
}

BitmapDataPtr PxFrame::paintRotatedAndFlipped(BitmapDataPtr bitmap, const platform::Point* point, int turn,
                                              bool mirrorX, bool mirrorY, bool mergeAlpha, bool disposeIfNotEqual) {
    if (type == PxFrameType::EMPTY && turn == 0) return paint(bitmap, point, mergeAlpha, disposeIfNotEqual);
    if (!point) {
        point2.setTo(0, 0);
        point = &point2;
    }
    const platform::Point at = *point;
    bitmap = checkInputBitmap(bitmap, &at, turn, mergeAlpha, disposeIfNotEqual);
    const PxGraphicPtr p = get_parent();
    if (type == PxFrameType::EMPTY || !p || !p->bitmap || !frame) return bitmap;
    prepareTransformedBlitMatrix(matrix, turn, mirrorX != flipX, mirrorY != flipY);
    matrix.translate(at.x, at.y);
    const platform::Rectangle clip = getDrawFrameRect(matrix);
    bitmap->draw(*p->bitmap, &matrix, nullptr, platform::BlendMode::NORMAL, &clip, false);
    return bitmap;
}

// A turn or flip can swap the corners, hence the min and max. Two opposite corners are enough for
// quarter turns. The result is the shared rect, so callers copy it before anything else writes
// there.
platform::Rectangle& PxFrame::getDrawFrameRect(const platform::Matrix& m) {
    const Box f = boxOf(frame);
    const platform::Point a = m.transformPoint({f.x, f.y});
    const platform::Point b = m.transformPoint({f.x + f.width, f.y + f.height});
    const double l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    rect = platform::Rectangle(l, t, std::max(a.x, b.x) - l, std::max(a.y, b.y) - t);
    return rect;
}

// Gives a pooled frame, or readies the caller's by returning its old rectangle. The target must
// not be this frame itself, since the callers read their own rectangle after this call.
PxFramePtr PxFrame::targetFor(PxFramePtr target) {
    if (!target) {
        target = pxFramePool().get();
        target->renew(get_parent(), angle, false, false);
        return target;
    }
    target->_parent = _parent;
    target->angle = angle;
    target->frame = PxDestroyUtil::put(target->frame);
    return target;
}

// Undoes the frame's turn, taking an area as displayed to its place in the image. For a -90 frame
// stored as 50 by 20 at 100,200, the displayed area 0,0 to 20,10 becomes 40,0 to 50,20, and so
// 140,200 to 150,220.
void PxFrame::mapToStored(double& x1, double& y1, double& x2, double& y2) {
    const Box f = boxOf(frame);
    if (angle != 0) {
        matrix.identity();
        if (angle == PxFrameAngle::ANGLE_NEG_90) {
            matrix.rotateByPositive90();
            matrix.translate(f.width, 0);
        } else {
            matrix.rotateByNegative90();
            matrix.translate(0, f.height);
        }
        const platform::Point a = matrix.transformPoint({x1, y1});
        const platform::Point b = matrix.transformPoint({x2, y2});
        x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    }
    const double l = std::min(x1, x2), t = std::min(y1, y2), r = std::max(x1, x2), btm = std::max(y1, y2);
    x1 = l + f.x, y1 = t + f.y, x2 = r + f.x, y2 = btm + f.y;
}

PxFramePtr PxFrame::showArea(PxFramePtr target, double x, double y, double width, double height, double offsetX,
                              double offsetY) {
    // Nothing visible is left, so the target becomes an empty frame, which the paint methods leave
    // undrawn.
    if (width == 0 || height == 0) {
        target->type = PxFrameType::EMPTY;
        target->set_frame(PxRect::get(0, 0, 0, 0));
        setPoint(target->offset, 0, 0);
        return target;
    }
    target->type = PxFrameType::REGULAR;
    setPoint(target->offset, offsetX, offsetY);
    double x1 = x, y1 = y, x2 = x + width, y2 = y + height;
    mapToStored(x1, y1, x2, y2);
    target->set_frame(PxRect::get(x1, y1, x2 - x1, y2 - y1));
    // Comes last, since it reads the offset and rectangle set above.
    target->cacheFrameMatrix();
    return target;
}

// Cuts out r and makes it the new frame's full size. With a 20 by 20 piece at offset 5,5, asking
// for 8,8,10,10 hits the piece at 3,3 and gives offset 3 - 8 + 5 = 0.
PxFramePtr PxFrame::subFrameTo(const PxRectPtr& r, PxFramePtr target) {
    target = targetFor(std::move(target));
    const Box want = boxOf(r);
    setPoint(target->sourceSize, want.width, want.height);
    if (type == PxFrameType::EMPTY) {
        target->type = PxFrameType::EMPTY;
        setPoint(target->offset, 0, 0);
        return target;
    }
    const Box f = boxOf(frame);
    const Box area = angle != 0 ? Box{0, 0, f.height, f.width} : Box{0, 0, f.width, f.height};
    const double ox = offset->x > 0 ? offset->x : 0, oy = offset->y > 0 ? offset->y : 0;
    Box hit = intersect(area, Box{want.x - ox, want.y - oy, want.width, want.height});
    return showArea(std::move(target), hit.x, hit.y, hit.width, hit.height, hit.x - want.x + offset->x,
                    hit.y - want.y + offset->y);
}

// Hides what lies outside r but keeps the full source size, so the picture stays in place. Where
// subFrameTo would give offset 0 for a hit at 3 and an offset of 5, this gives 3 + 5 = 8.
PxFramePtr PxFrame::clipTo(const PxRectPtr& r, PxFramePtr target) {
    target = targetFor(std::move(target));
    setPoint(target->sourceSize, sourceSize->x, sourceSize->y);
    target->takeName(name);
    if (type == PxFrameType::EMPTY) {
        target->type = PxFrameType::EMPTY;
        setPoint(target->offset, 0, 0);
        return target;
    }
    const Box want = boxOf(r);
    const Box f = boxOf(frame);
    const Box area = angle != 0 ? Box{0, 0, f.height, f.width} : Box{0, 0, f.width, f.height};
    const Box hit = intersect(area, Box{want.x - offset->x, want.y - offset->y, want.width, want.height});
    return showArea(std::move(target), hit.x, hit.y, hit.width, hit.height, hit.x + offset->x, hit.y + offset->y);
}

PxFramePtr PxFrame::setBorderTo(const PxPointPtr& border, PxFramePtr target) {
    const double bx = border ? border->x : 0, by = border ? border->y : 0;
    // The border comes off both sides: a 30 by 40 source with border 2,2 leaves 26 by 36 starting
    // at 2,2.
    const PxRectPtr inner = PxRect::get(bx, by, sourceSize->x - 2 * bx, sourceSize->y - 2 * by);
    target = subFrameTo(inner, std::move(target));
    target->takeName(name);
    inner->put();
    return target;
}

PxFramePtr PxFrame::copyTo(PxFramePtr target) {
    target = targetFor(std::move(target));
    setPoint(target->offset, offset->x, offset->y);
    target->flipX = flipX;
    target->flipY = flipY;
    setPoint(target->sourceSize, sourceSize->x, sourceSize->y);
    const Box f = boxOf(frame);
    // The copy gets a rectangle of its own, so returning one frame's rectangle to the pool does
    // not affect the other.
    target->set_frame(PxRect::get(f.x, f.y, f.width, f.height));
    target->type = type;
    if (target->name != name) target->takeName(name);
    target->cacheFrameMatrix();
    return target;
}

void PxFrame::destroy() {
    dropName();
    _parent.reset();
    sourceSize = PxDestroyUtil::put(sourceSize);
    offset = PxDestroyUtil::put(offset);
    PxDestroyUtil::put(frame);
    set_frame(nullptr);
    uv = PxDestroyUtil::put(uv);
    blitMatrix.clear();
    tileMatrix.clear();
}

std::string PxFrame::toString() const { return "(name: " + (name ? *name : std::string("null")) + ")"; }

namespace {
// Reads the number left after cutting both ends: "run0012.png" with prefix 3 and postfix 4 leaves
// "0012", so 12. No name or no number gives 0, and lengths that cross are swapped.
int numberInName(const std::optional<std::string>& name, int prefixLength, int postfixLength) {
    if (!name) return 0;
    const int len = int(name->size());
    int start = std::clamp(prefixLength, 0, len);
    int end = std::clamp(len - postfixLength, 0, len);
    if (end < start) std::swap(start, end);
    return rt::parseInt(std::string_view(*name).substr(size_t(start), size_t(end - start))).value_or(0);
}
}  // namespace

int PxFrame::sortByName(const PxFramePtr& a, const PxFramePtr& b, int prefixLength, int postfixLength) {
    return rt::subInt(numberInName(a ? a->name : std::nullopt, prefixLength, postfixLength),
                      numberInName(b ? b->name : std::nullopt, prefixLength, postfixLength));
}

void PxFrame::sort(std::vector<PxFramePtr>& frames, int prefixLength, int postfixLength) {
    // Stable, so frames with equal numbers, including those that have none and count as 0, keep
    // their order.
    std::stable_sort(frames.begin(), frames.end(), [&](const PxFramePtr& a, const PxFramePtr& b) {
        return numberInName(a ? a->name : std::nullopt, prefixLength, postfixLength) <
               numberInName(b ? b->name : std::nullopt, prefixLength, postfixLength);
    });
}

RT_REGISTER_CLASS(PxFrame)

void PxFrame::describe(rt::ClassBuilder<PxFrame>& c) {
    c.name("engine.graphics.frames.PxFrame").parent<rt::Object>();
    c.constructor<PxGraphicPtr, int, bool, bool>({"parent", "angle", "flipX", "flipY"}, {0, false, false});
    c.field("name", &PxFrame::name);
    // Goes through set_frame so that uv follows. angle and offset are plain fields, so a script
    // that changes them must call cacheFrameMatrix itself.
    c.property("frame", &PxFrame::frame, &PxFrame::set_frame);
    c.field("uv", &PxFrame::uv);
    c.property("parent", &PxFrame::get_parent, &PxFrame::set_parent);
    c.field("angle", &PxFrame::angle);
    c.field("flipX", &PxFrame::flipX);
    c.field("flipY", &PxFrame::flipY);
    c.field("sourceSize", &PxFrame::sourceSize);
    c.field("offset", &PxFrame::offset);
    c.field("type", &PxFrame::type);
    c.readOnlyField("tileMatrix", &PxFrame::tileMatrix);
    c.readOnlyField("blitMatrix", &PxFrame::blitMatrix);
    c.method("cacheFrameMatrix", &PxFrame::cacheFrameMatrix);
    // The C++ methods take a matrix by reference, so this rejects null before dereferencing and
    // returns the same matrix object it filled.
    auto withMatrix = [](auto op) {
        return [op](PxFrame& f, std::shared_ptr<PxMatrix> m, int angle, bool fx, bool fy) {
            if (!m) throw rt::Error("Null argument: matrix");
            (f.*op)(*m, angle, fx, fy);
            return m;
        };
    };
    c.method("prepareMatrix", withMatrix(&PxFrame::prepareMatrix));
    c.method("rotateAndFlip", withMatrix(&PxFrame::rotateAndFlip));
    c.method("prepareTransformedBlitMatrix", withMatrix(&PxFrame::prepareTransformedBlitMatrix));
    c.method("prepareBlitMatrix", [](PxFrame& f, std::shared_ptr<PxMatrix> m, std::optional<bool> fromOrigin) {
        if (!m) throw rt::Error("Null argument: matrix");
        f.prepareBlitMatrix(*m, fromOrigin.value_or(true));
        return m;
    });
    c.method("fillBlitMatrix", [](PxFrame& f, std::shared_ptr<PxMatrix> m) {
        if (!m) throw rt::Error("Null argument: matrix");
        f.fillBlitMatrix(*m);
        return m;
    });
    c.method("subFrameTo", [](PxFrame& f, PxRectPtr r, PxFramePtr t) {
        if (!r) throw rt::Error("Null argument: rect");
        return f.subFrameTo(r, t);
    });
    c.method("clipTo", [](PxFrame& f, PxRectPtr r, PxFramePtr t) {
        if (!r) throw rt::Error("Null argument: rect");
        return f.clipTo(r, t);
    });
    c.method("setBorderTo", [](PxFrame& f, PxPointPtr b, PxFramePtr t) { return f.setBorderTo(b, t); });
    c.method("copyTo", [](PxFrame& f, PxFramePtr t) { return f.copyTo(t); });
    c.method("destroy", &PxFrame::destroy);
    c.method("toString", [](PxFrame& f) { return f.toString(); });
    c.staticFunction("sortByName", [](PxFramePtr a, PxFramePtr b, int pre, int post) {
        return PxFrame::sortByName(a, b, pre, post);
    });
}
