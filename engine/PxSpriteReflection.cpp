// PxSprite's members as scripts, tweens and saves reach them by name. Kept apart from the
// sprite's own code, so the class reads without its long registration list.
#include "engine/PxSprite.h"

#include "engine/PxCamera.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxFramesCollection.h"
#include "engine/graphics/tile/PxGraphicsShader.h"
#include "engine/util/PxFactoryArgs.h"
#include "runtime/Convert.h"

#include <span>

namespace {

// Turns a script value into an optional blend mode. A string goes through the name lookup and an
// integer through the number lookup; a value of another kind, null included, gives nullopt, which
// set_blend receives as no blend.
std::optional<platform::BlendMode> blendFromValue(const rt::Dynamic& v) {
    if (v.isString()) return platform::blendModeFromName(v.asString());
    if (v.isInt()) return platform::blendModeFromInt(v.asInt());
    return std::nullopt;
}

using PxFactoryArgs::argOr;

}  // namespace

RT_REGISTER_CLASS(PxSprite)

void PxSprite::describe(rt::ClassBuilder<PxSprite>& c) {
    c.name("engine.PxSprite").parent<PxObject>();
    // Arguments are positional. Given (10, 20), the span holds two entries, so the sprite stands
    // at 10, 20 with an empty asset; given none, it stands at 0, 0.
    c.factory({"x", "y", "simpleGraphic"}, [](std::span<const rt::Dynamic> args) {
        const double px = argOr<double>(args, 0, 0.0);
        const double py = argOr<double>(args, 1, 0.0);
        // The size test must come before the index, because a span does not check its bounds.
        const PxGraphicAsset g = args.size() > 2 ? PxGraphicAsset::fromDynamic(args[2]) : PxGraphicAsset();
        // The sprite has to be born inside a shared_ptr: selfSprite relies on shared_from_this,
        // which throws for an object that no shared_ptr owns.
        return std::make_shared<PxSprite>(px, py, g);
    });
    c.field("animation", &PxSprite::animation);
    // In this form a read takes the field directly while a write goes through the setter, so the
    // setter's side effects are not skipped by a write by name.
    c.property("useFramePixels", &PxSprite::useFramePixels, &PxSprite::set_useFramePixels);
    c.property("antialiasing", &PxSprite::antialiasing, &PxSprite::set_antialiasing);
    c.field("dirty", &PxSprite::dirty);
    // Read through a getter, so a raw write by name shows its frame too: _frame must never be
    // left on a frame nothing owns.
    c.property("frame", &PxSprite::get_frame, &PxSprite::set_frame);
    // Registered without a setter: the frame size is taken from the source size of the current
    // frame, and a script changes it by changing the frame.
    c.property("frameWidth", &PxSprite::get_frameWidth);
    c.property("frameHeight", &PxSprite::get_frameHeight);
    c.property("numFrames", &PxSprite::get_numFrames);
    // Through a getter, so a raw write by name goes through set_frames too.
    c.property("frames", &PxSprite::get_frames, &PxSprite::set_frames).orNull();  // null lets go of the graphic
    c.property("graphic", &PxSprite::graphic, &PxSprite::set_graphic);
    c.property("bakedRotationAngle", &PxSprite::get_bakedRotationAngle);
    c.property("alpha", &PxSprite::alpha, &PxSprite::set_alpha);
    c.property("facing", &PxSprite::facing, &PxSprite::set_facing);
    c.property("flipX", &PxSprite::flipX, &PxSprite::set_flipX);
    c.property("flipY", &PxSprite::flipY, &PxSprite::set_flipY);
    // The point objects themselves are exposed. A write by name swaps the shared pointer the
    // sprite holds and runs no sprite setter.
    c.field("origin", &PxSprite::origin);
    c.field("offset", &PxSprite::offset);
    c.field("scale", &PxSprite::scale);
    c.property("color", &PxSprite::color, &PxSprite::set_color);
    c.field("useColorTransform", &PxSprite::useColorTransform);
    // No clip and the default shader: the sprite draws as plain.
    c.property("clipRect", &PxSprite::clipRect, &PxSprite::set_clipRect).orNull();
    c.field("shader", &PxSprite::shader).orNull();
    // The member is a PxFrameRef that owns nothing, so scripts get a shared handle instead and may
    // keep the frame after the sprite has moved on to another.
    c.property("_frame", &PxSprite::get_drawnFrame, &PxSprite::set_drawnFrame);
    c.field("_frameGraphic", &PxSprite::_frameGraphic);
    c.field("_facingHorizontalMult", &PxSprite::_facingHorizontalMult);
    c.field("_facingVerticalMult", &PxSprite::_facingVerticalMult);
    c.field("_halfSize", &PxSprite::_halfSize);
    // These are cached values. updateTrig takes them again only while _angleChanged is set, so a
    // script that needs them to match the current angle calls updateTrig before reading.
    c.field("_sinAngle", &PxSprite::_sinAngle);
    c.field("_cosAngle", &PxSprite::_cosAngle);
    // Setting this by name makes the next updateTrig take the sine and cosine again.
    c.field("_angleChanged", &PxSprite::_angleChanged);
    c.staticFunction("get_DEFAULT_GRAPHIC", [] { return std::string(DEFAULT_GRAPHIC); });

    // The loaders return a PxSprite reference, which cannot keep the sprite alive; this gives
    // scripts a shared handle to chain calls on. The lambdas below capture it by value because
    // they outlive this function's locals.
    auto self = [](PxSprite& s) { return s.selfSprite(); };
    c.method("clone", [](PxSprite& s) { return s.clone(); });
    c.method("loadGraphicFromSprite", [self](PxSprite& s, PxSpritePtr other) {
        s.loadGraphicFromSprite(other);
        return self(s);
    });
    // C++ default arguments are lost behind a lambda, so optional parameters and value_or put them
    // back. The fallbacks here and in the bindings below repeat those in the class declaration,
    // and both places must change together.
    c.method("loadGraphic", [self](PxSprite& s, rt::Dynamic g, std::optional<bool> animated, std::optional<int32_t> fw,
                                   std::optional<int32_t> fh, std::optional<bool> unique, Key key) {
        // A call with just a graphic and true becomes (graphic, true, 0, 0, false, no key). The
        // key stays optional all the way, so an absent key remains distinct from an empty string.
        s.loadGraphic(PxGraphicAsset::fromDynamic(g), animated.value_or(false), fw.value_or(0), fh.value_or(0),
                      unique.value_or(false), key);
        return self(s);
    });
    c.method("loadRotatedGraphic", [self](PxSprite& s, rt::Dynamic g, std::optional<int32_t> rotations,
                                          std::optional<int32_t> frameNumber, std::optional<bool> aa,
                                          std::optional<bool> autoBuffer, Key key) {
        // With only a graphic given, this asks for 16 rotations and frame -1, with antialiasing
        // and autoBuffer off.
        s.loadRotatedGraphic(PxGraphicAsset::fromDynamic(g), rotations.value_or(16), frameNumber.value_or(-1),
                             aa.value_or(false), autoBuffer.value_or(false), key);
        return self(s);
    });
    c.method("loadRotatedFrame", [self](PxSprite& s, FramePtr f, std::optional<int32_t> rotations,
                                        std::optional<bool> aa, std::optional<bool> autoBuffer) {
        s.loadRotatedFrame(f, rotations.value_or(16), aa.value_or(false), autoBuffer.value_or(false));
        return self(s);
    });
    // The colour arrives as a raw Dynamic so that null can be told apart from a real colour, 0
    // included.
    c.method("makeGraphic", [self](PxSprite& s, int32_t w, int32_t h, rt::Dynamic colorArg, std::optional<bool> unique,
                                   Key key) {
        // Opaque white. The unsigned literal does not fit in int32_t; the cast keeps its 32 bits,
        // which read as -1 when signed.
        int32_t col = static_cast<int32_t>(0xFFFFFFFFu);
        if (!colorArg.isNull()) rt::Convert<int32_t>::from(colorArg, col);
        s.makeGraphic(w, h, col, unique.value_or(false), key);
        return self(s);
    });
    // Runs just the hook, in the subclass's version if there is one; no collection is installed by
    // this call.
    c.method("graphicLoaded", [](PxSprite& s) { s.graphicLoaded(); });
    c.method("setFrames", [self](PxSprite& s, FramesPtr f, std::optional<bool> keep) {
        s.setFrames(f, keep.value_or(true));
        return self(s);
    });
    c.method("updateHitbox", [](PxSprite& s) { s.updateHitbox(); });
    c.method("resetHelpers", [](PxSprite& s) { s.resetHelpers(); });
    c.method("setGraphicSize", [](PxSprite& s, std::optional<int32_t> w, std::optional<int32_t> h) {
        // A side left out is passed as 0, so a call with only a width of 100 becomes (100, 0).
        s.setGraphicSize(w.value_or(0), h.value_or(0));
    });
    c.method("centerOffsets", [](PxSprite& s, std::optional<bool> adjust) { s.centerOffsets(adjust.value_or(false)); });
    c.method("centerOrigin", [](PxSprite& s) { s.centerOrigin(); });
    c.method("resetFrame", [](PxSprite& s) { s.resetFrame(); });
    c.method("resetFrameSize", [](PxSprite& s) { s.resetFrameSize(); });
    c.method("resetSize", [](PxSprite& s) { s.resetSize(); });
    c.method("resetSizeFromFrame", [](PxSprite& s) { s.resetSizeFromFrame(); });
    c.method("checkEmptyFrame", [](PxSprite& s) { s.checkEmptyFrame(); });
    c.method("setFacingFlip", [](PxSprite& s, int32_t d, bool fx, bool fy) { s.setFacingFlip(d, fx, fy); });
    c.method("checkFlipX", [](PxSprite& s) { return s.checkFlipX(); });
    c.method("checkFlipY", [](PxSprite& s) { return s.checkFlipY(); });
    // A pointer parameter can carry null itself, so it needs no optional wrapper; null is also the
    // default in the declaration. The same holds for the rectangles and cameras below.
    c.method("getGraphicMidpoint", [](PxSprite& s, PxPointPtr p) { return s.getGraphicMidpoint(p); });
    c.method("getScreenBounds", [](PxSprite& s, PxRectPtr r, PxCameraPtr cam) { return s.getScreenBounds(r, cam); });
    c.method("getRotatedBounds", [](PxSprite& s, PxRectPtr r) { return s.getRotatedBounds(r); });
    c.method("isOnScreen", [](PxSprite& s, PxCameraPtr cam) { return s.isOnScreen(cam); });
    c.method("getScreenPosition", [](PxSprite& s, PxPointPtr p, PxCameraPtr cam) {
        return s.getScreenPosition(p, cam);
    });
    c.method("updateAnimation", [](PxSprite& s, double e) { s.updateAnimation(e); });
    c.method("updateTrig", [](PxSprite& s) { s.updateTrig(); });
    c.method("isSimpleRender", [](PxSprite& s, PxCameraPtr cam) { return s.isSimpleRender(cam); });
    c.method("isSimpleRenderBlit", [](PxSprite& s, PxCameraPtr cam) { return s.isSimpleRenderBlit(cam); });
    // A null camera makes this call, and drawComplex below, do nothing. The isSimpleRender pair
    // above passes null on, since null is its declared default.
    c.method("drawSimple", [](PxSprite& s, PxCameraPtr cam) { if (cam) s.drawSimple(cam); });
    c.method("drawComplex", [](PxSprite& s, PxCameraPtr cam) { if (cam) s.drawComplex(cam); });
    c.method("calcFrame", [](PxSprite& s, std::optional<bool> tile) { s.calcFrame(tile.value_or(false)); });
    c.method("drawFrame", [](PxSprite& s, std::optional<bool> force) { s.drawFrame(force.value_or(false)); });
    c.method("updateColorTransform", [](PxSprite& s) { s.updateColorTransform(); });
    // The four multipliers come first, then the four offsets. The fallbacks of 1 and 0 leave a
    // channel as it is, so a call with only 0.5 becomes (0.5, 1, 1, 1, 0, 0, 0, 0) and halves red
    // alone.
    c.method("setColorTransform", [](PxSprite& s, std::optional<double> rm, std::optional<double> gm,
                                     std::optional<double> bm, std::optional<double> am, std::optional<int32_t> ro,
                                     std::optional<int32_t> go, std::optional<int32_t> bo, std::optional<int32_t> ao) {
        s.setColorTransform(rm.value_or(1), gm.value_or(1), bm.value_or(1), am.value_or(1), ro.value_or(0),
                            go.value_or(0), bo.value_or(0), ao.value_or(0));
    });
    c.method("replaceColor", [](PxSprite& s, int32_t from, int32_t to, std::optional<bool> fetch) {
        return s.replaceColor(from, to, fetch.value_or(false));
    });
    c.method("pixelsOverlapPoint", [](PxSprite& s, PxPointPtr p, std::optional<int32_t> mask, PxCameraPtr cam) {
        // The default mask is 255, the same value the declaration uses.
        return s.pixelsOverlapPoint(p, mask.value_or(0xFF), cam);
    });
    c.method("stamp", [](PxSprite& s, PxSpritePtr brush, std::optional<int32_t> px, std::optional<int32_t> py) {
        s.stamp(brush, px.value_or(0), py.value_or(0));
    });
    // The setters are also registered as methods, so a script can call them by their own names and
    // use the returned value. They reach the same member functions as the property writes above,
    // and virtual ones still run a subclass's override.
    c.method("set_frame", [](PxSprite& s, FramePtr f) { return s.set_frame(f); });
    c.method("set_frames", [](PxSprite& s, FramesPtr f) { return s.set_frames(f); });
    c.method("set_graphic", [](PxSprite& s, GraphicPtr g) { return s.set_graphic(g); });
    c.method("set_facing", [](PxSprite& s, int32_t d) { return s.set_facing(d); });
    c.method("set_alpha", [](PxSprite& s, double a) { return s.set_alpha(a); });
    c.method("set_color", [](PxSprite& s, int32_t v) { return s.set_color(v); });
    c.method("set_clipRect", [](PxSprite& s, PxRectPtr r) { return s.set_clipRect(r); });
    c.method("set_flipX", [](PxSprite& s, bool v) { return s.set_flipX(v); });
    c.method("set_flipY", [](PxSprite& s, bool v) { return s.set_flipY(v); });
    c.method("set_angle", [](PxSprite& s, double v) { return s.set_angle(v); });
    c.method("set_antialiasing", [](PxSprite& s, bool v) { return s.set_antialiasing(v); });
    c.method("set_useFramePixels", [](PxSprite& s, bool v) { return s.set_useFramePixels(v); });
    // Blend modes by their lower-case names ("add", "multiply", ...); null clears the blend.
    c.method("set_blend", [](PxSprite& s, rt::Dynamic v) -> rt::Dynamic {
        // The answer is read back from the field rather than echoed from the argument, so the
        // caller sees what the setter really left there.
        s.set_blend(blendFromValue(v));
        return s.blend ? rt::Dynamic(std::string(platform::blendModeName(*s.blend))) : rt::Dynamic();
    });
    // The blend has no property entry: the field holds an optional enum, while scripts work with
    // names, so this pair of methods converts in both directions. No blend reads as null.
    c.method("get_blend", [](PxSprite& s) -> rt::Dynamic {
        return s.blend ? rt::Dynamic(std::string(platform::blendModeName(*s.blend))) : rt::Dynamic();
    });
    // Called through a reference, these three are dispatched virtually, so a subclass's own draw,
    // update or destroy is the one that runs.
    c.method("draw", [](PxSprite& s) { s.draw(); });
    c.method("update", [](PxSprite& s, double e) { s.update(e); });
    c.method("destroy", [](PxSprite& s) { s.destroy(); });
}
