/*
 * Builds and looks up the frames cut from one graphic. The calls that cut pixels pass their region
 * through checkFrame, which clips it to the bitmap, and end in pushFrame, which caches the frame's
 * matrix and indexes its name. The list gives order and the hash gives lookup by name, so a frame
 * needs its name before it is pushed. Destroying the collection empties both, but the frame
 * objects live on until the collection itself is freed.
 */
#include "engine/graphics/frames/PxFramesCollection.h"

#include "engine/graphics/PxGraphic.h"
#include "engine/util/PxDestroyUtil.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// A null border is stored as a 0,0 point, so a new collection's border can be read without a
// check. The graphic is held weakly, and get_parent returns null once it is gone.
PxFramesCollection::PxFramesCollection(const PxGraphicPtr& parent, std::optional<PxFrameCollectionType> t,
                                       PxPointPtr b)
    : type(std::move(t)), border(b ? std::move(b) : PxPoint::get(0, 0)), _parent(parent) {}

void PxFramesCollection::fileWithParent() {
    if (const PxGraphicPtr p = get_parent())
        p->addFrameCollection(std::static_pointer_cast<PxFramesCollection>(shared_from_this()));
}

PxFramePtr PxFramesCollection::getByName(const std::string& name) const {
    const auto it = framesHash.find(name);
    return it == framesHash.end() ? nullptr : it->second;
}

PxFramePtr PxFramesCollection::getByIndex(int index) const {
    if (index < 0 || index >= get_numFrames()) return nullptr;
    return frames[size_t(index)];
}

// Scans the frames' own names instead of the hash, since the answer is a position. Passing nullopt
// finds the first unnamed frame.
int PxFramesCollection::getIndexByName(const std::optional<std::string>& name) const {
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i] && frames[i]->name == name) return int(i);
    return -1;
}

int PxFramesCollection::getFrameIndex(const PxFramePtr& frame) const {
    const auto it = std::find(frames.begin(), frames.end(), frame);
    return it == frames.end() ? -1 : int(it - frames.begin());
}

PxFramePtr PxFramesCollection::addSpriteSheetFrame(const PxRectPtr& region) {
    auto f = std::make_shared<PxFrame>(get_parent());
    // checkFrame clips the caller's rect in place, so the source size set next is the clipped one:
    // on a bitmap 100 wide, a region at x 90 with width 20 gives a source width of 10.
    f->set_frame(checkFrame(region));
    f->sourceSize->set(region->width, region->height);
    f->offset->set(0, 0);
    return pushFrame(f);
}

PxFramePtr PxFramesCollection::addEmptyFrame(const PxRectPtr& size) {
    auto f = std::make_shared<PxFrame>(get_parent());
    f->type = PxFrameType::EMPTY;
    f->set_frame(PxRect::get(0, 0, 0, 0));
    if (size) f->sourceSize->set(size->width, size->height);
    // Bypasses pushFrame, so no matrix is cached here, yet the frame takes up an index like the
    // others.
    frames.push_back(f);
    return f;
}

PxFramePtr PxFramesCollection::addAtlasFrame(const PxRectPtr& rect, const PxPointPtr& sourceSize,
                                             const PxPointPtr& offset, std::optional<std::string> name, int angle,
                                             bool flipX, bool flipY) {
    // The first frame under a name wins: a repeat gets that frame back, whatever region, size or
    // angle it asks for.
    if (name) {
        if (PxFramePtr existing = getByName(*name)) return existing;
    }
    auto f = std::make_shared<PxFrame>(get_parent(), angle, flipX, flipY);
    f->name = std::move(name);
    if (sourceSize) f->sourceSize->set(sourceSize->x, sourceSize->y);
    if (offset) f->offset->set(offset->x, offset->y);
    f->set_frame(checkFrame(rect ? rect : PxRect::get(0, 0, 0, 0)));
    PxDestroyUtil::put(sourceSize);
    PxDestroyUtil::put(offset);
    return pushFrame(f);
}

// Clips r itself and returns the same object, so the caller sees the change. With no live parent
// both limits are 0 and the region collapses to an empty one at 0,0.
PxRectPtr PxFramesCollection::checkFrame(const PxRectPtr& r, const std::optional<std::string>&) const {
    if (!r) return r;
    const PxGraphicPtr p = get_parent();
    const double w = p ? p->width : 0, h = p ? p->height : 0;
    // Values from outside files may be NaN; they count as 0 so no region reaches past the bitmap.
    auto clampTo = [](double v, double limit) {
        if (std::isnan(v) || v < 0) v = 0;
        return v > limit ? limit : v;
    };
    // Both edges are clamped and the size is taken from them, so what hangs over the left is cut
    // off, not shifted in: x -10 with width 30 becomes x 0 with width 20. A negative width puts
    // the right edge before the left, and max turns that into 0.
    const double x = clampTo(r->x, w), y = clampTo(r->y, h);
    const double right = clampTo(r->x + r->width, w), bottom = clampTo(r->y + r->height, h);
    r->set(x, y, std::max(0.0, right - x), std::max(0.0, bottom - y));
    return r;
}

// Use the returned frame, not f: when the name is taken, the earlier frame comes back and f is not
// added. Unnamed frames are appended without any check for duplicates.
PxFramePtr PxFramesCollection::pushFrame(const PxFramePtr& f) {
    if (!f) return f;
    if (f->name) {
        if (PxFramePtr existing = getByName(*f->name)) return existing;
    }
    frames.push_back(f);
    f->cacheFrameMatrix();
    if (f->name) framesHash[*f->name] = f;
    return f;
}

PxFramesCollectionPtr PxFramesCollection::addBorder(const PxPointPtr&) {
    throw rt::Error("To be overriden in subclasses");
}

void PxFramesCollection::retireFrames() {
    // Appending keeps frames from earlier calls alive too. The moved-from handles left in the list
    // are null, hence the clear.
    retired_.insert(retired_.end(), std::make_move_iterator(frames.begin()), std::make_move_iterator(frames.end()));
    frames.clear();
}

void PxFramesCollection::destroy() {
    // Has to come before retireFrames, which leaves the list empty. A sprite still borrowing one
    // of these frames then points at a destroyed frame, but not at freed memory.
    for (const PxFramePtr& f : frames)
        if (f) f->destroy();
    retireFrames();
    border = PxDestroyUtil::put(border);
    framesHash.clear();
    _parent.reset();
    type.reset();
}

std::string PxFramesCollection::toString() const {
    std::string list = "[";
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i) list += ",";
        list += frames[i] ? frames[i]->toString() : "null";
    }
    list += "]";
    return "(frames: " + list + " | type: " + (type ? type->toString() : std::string("null")) + ")";
}

RT_REGISTER_CLASS(PxFramesCollection)

void PxFramesCollection::describe(rt::ClassBuilder<PxFramesCollection>& c) {
    c.name("engine.graphics.frames.PxFramesCollection").parent<rt::Object>();
    c.factory({"parent", "type", "border"}, [](std::span<const rt::Dynamic> args) {
        // Arguments left off the end read as null, giving no parent, no type and a 0,0 border.
        auto at = [&](size_t i) { return i < args.size() ? args[i] : rt::Dynamic(); };
        return make<PxFramesCollection>(at(0).isObject() ? at(0).asObject<PxGraphic>() : nullptr,
                                        PxFrameCollectionType::fromValue(at(1)),
                                        at(2).isObject() ? at(2).asObject<PxPoint>() : nullptr);
    });
    c.readOnlyField("frames", &PxFramesCollection::frames);
    c.property("numFrames", &PxFramesCollection::get_numFrames);
    c.property("parent", &PxFramesCollection::get_parent);
    c.property("type", &PxFramesCollection::get_typeValue);
    c.field("border", &PxFramesCollection::border);
    c.method("getByName", [](PxFramesCollection& f, std::string n) { return f.getByName(n); });
    c.method("getByIndex", [](PxFramesCollection& f, int i) { return f.getByIndex(i); });
    c.method("getIndexByName", [](PxFramesCollection& f, std::optional<std::string> n) { return f.getIndexByName(n); });
    c.method("getFrameIndex", [](PxFramesCollection& f, PxFramePtr fr) { return f.getFrameIndex(fr); });
    c.method("addSpriteSheetFrame", [](PxFramesCollection& f, PxRectPtr r) {
        // addSpriteSheetFrame reads the region's size directly, so a null from a reflected call is
        // turned into an error first.
        if (!r) throw rt::Error("Null argument: region");
        return f.addSpriteSheetFrame(r);
    });
    c.method("addEmptyFrame", [](PxFramesCollection& f, PxRectPtr r) { return f.addEmptyFrame(r); });
    c.method("addAtlasFrame", [](PxFramesCollection& f, PxRectPtr r, PxPointPtr size, PxPointPtr off,
                                 std::optional<std::string> name, int angle, bool fx, bool fy) {
        return f.addAtlasFrame(r, size, off, name, angle, fx, fy);
    });
    c.method("checkFrame", [](PxFramesCollection& f, PxRectPtr r) { return f.checkFrame(r); });
    c.method("pushFrame", [](PxFramesCollection& f, PxFramePtr fr) { return f.pushFrame(fr); });
    c.method("addBorder", [](PxFramesCollection& f, PxPointPtr b) { return f.addBorder(b); });
    c.method("destroy", &PxFramesCollection::destroy);
    c.method("toString", [](PxFramesCollection& f) { return f.toString(); });
}
