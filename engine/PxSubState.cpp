/*
 * Keeps a state's background colour, paints it behind the state's own members on each draw, and
 * passes close requests to the state that opened it. The parent is held weakly, so a substate does
 * not keep its opener alive. Painting takes one of two paths, chosen by PxG::renderBlit: filling
 * cameras directly or drawing a stretched white pixel. The callbacks are stored as std::function
 * and converted to and from rt::Function for access by name.
 */
#include "engine/PxSubState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/geom/ColorTransform.h"
#include "runtime/Function.h"
#include "runtime/Num.h"

PxSubState::PxSubState(uint32_t bgColor) : PxState(0) { set_bgColor(bgColor); }

PxSubState::~PxSubState() = default;

uint32_t PxSubState::set_bgColor(uint32_t value) {
    _bgColor = value;
    return value;
}

// Does nothing when the parent has gone or now shows another substate, so a late call cannot close
// a successor.
void PxSubState::close() {
    PxStatePtr parent = _parentState.lock();
    if (parent && parent->subState.get() == this) parent->closeSubState();
}

void PxSubState::draw() {
    drawBackground();
    PxState::draw();
}

void PxSubState::drawBackground() {
    if (PxG::renderBlit) {
        // This path fills the cameras this state draws to, and passes the colour on even when its
        // alpha is 0.
        const PxCameraList list = get_cameras();
        if (!list) return;
        for (const PxCameraPtr& camera : *list)
            if (camera) camera->fill(_bgColor);
        return;
    }
    // Tile mode: a stretched white quad tinted with the colour, so it lies in the draw order
    // above what the parent drew. It covers the default cameras, whatever this state draws to.
    const uint32_t alpha = _bgColor >> 24;
    if (alpha == 0) return;
    const PxFramePtr pixel = PxG::bitmap().get_whitePixel();
    if (!pixel) return;
    const PxCameraList defaults = PxBasic::defaultCameras();
    if (!defaults) return;
    // Colours are packed as 0xAARRGGBB and each byte is scaled to 0..1: 0x80FF0000 gives red 1,
    // green and blue 0, alpha 128 / 255, about 0.5.
    const platform::ColorTransform tint(((_bgColor >> 16) & 0xFF) / 255.0, ((_bgColor >> 8) & 0xFF) / 255.0,
                                        (_bgColor & 0xFF) / 255.0, alpha / 255.0);
    const double frameWidth = pixel->frame ? pixel->frame->width : 10;
    const double frameHeight = pixel->frame ? pixel->frame->height : 10;
    for (const PxCameraPtr& camera : *defaults) {
        if (!camera || !camera->visible || !camera->exists) continue;
        PxMatrix matrix;
        // Scaling comes before translating so that the view offset is not scaled too. A 10 pixel
        // frame on a 640 wide view is stretched 64 times.
        matrix.scale(camera->viewWidth / frameWidth, camera->viewHeight / frameHeight);
        matrix.translate(camera->viewOffsetX, camera->viewOffsetY);
        camera->drawPixels(pixel.get(), nullptr, matrix, &tint);
    }
}

void PxSubState::destroy() {
    PxState::destroy();
    closeCallback = nullptr;
    openCallback = nullptr;
    _parentState.reset();
}

PxStatePtr PxSubState::set_parentState(PxStatePtr parent) {
    _parentState = parent;
    return parent;
}

namespace {
std::function<void()> fromFunction(const rt::Function& f) {
    // An empty function must stay empty. A wrapper around it would make openCallback or
    // closeCallback test as set and then call nothing.
    if (!f) return {};
    return [f] { f(); };
}
}  // namespace

// Callbacks set from C++ have no function value of their own; by name they read as a wrapper.
rt::Function PxSubState::get_openCallback() const {
    if (!openCallback) return {};
    // The wrapper holds its own copy, so it stays callable after the field is changed or this
    // state is destroyed.
    auto cb = openCallback;
    return rt::func([cb] { cb(); });
}

rt::Function PxSubState::set_openCallback(rt::Function f) {
    openCallback = fromFunction(f);
    return f;
}

rt::Function PxSubState::get_closeCallback() const {
    if (!closeCallback) return {};
    auto cb = closeCallback;
    return rt::func([cb] { cb(); });
}

rt::Function PxSubState::set_closeCallback(rt::Function f) {
    closeCallback = fromFunction(f);
    return f;
}

RT_REGISTER_CLASS(PxSubState)

void PxSubState::describe(rt::ClassBuilder<PxSubState>& c) {
    c.name("engine.PxSubState").parent<PxState>();
    c.factory({"bgColor"}, [](std::span<const rt::Dynamic> args) {
        // A missing or null colour means 0, fully transparent. A negative integer keeps its bits
        // in the cast: -16777216 becomes 0xFF000000, opaque black.
        const uint32_t color = args.empty() || args[0].isNull() ? 0u : static_cast<uint32_t>(rt::toInt(args[0].toNumber()));
        return std::make_shared<PxSubState>(color);
    });
    c.property("openCallback", &PxSubState::get_openCallback, &PxSubState::set_openCallback);
    c.property("closeCallback", &PxSubState::get_closeCallback, &PxSubState::set_closeCallback);
    c.property("_parentState", &PxSubState::get_parentState, &PxSubState::set_parentState);
    c.field("_bgColor", &PxSubState::_bgColor);
    c.field("_created", &PxSubState::_created);
    c.method("close", [](PxSubState& s) { s.close(); });
    c.method("draw", [](PxSubState& s) { s.draw(); });
    c.method("destroy", [](PxSubState& s) { s.destroy(); });
}
