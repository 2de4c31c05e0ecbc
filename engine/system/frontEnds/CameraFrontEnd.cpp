/*
 * Keeps the game's cameras in one ordered list, with a second list for those that are default draw
 * targets, and walks them for each stage of a frame. add and remove change both lists together,
 * and reset is built from those two. The defaults vector is shared with PxBasic by pointer, so it
 * is edited in place. In a draw, lock clears and paints the backgrounds, render runs the cameras
 * in tile mode only, and unlock adds the effects and releases the buffers. The static hooks look
 * up PxG::cameras at call time.
 */
#include "engine/system/frontEnds/CameraFrontEnd.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/input/PxPointer.h"
#include "engine/util/PxAxes.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "runtime/Num.h"

#include <algorithm>
#include <utility>

namespace {

// The camera's effects are optional members of the camera class: each call is made only when
// the camera offers it.
template <class C, class... A>
void cameraFlash(C& camera, A&&... args) {
    // The test covers the argument types as well as the name. If the camera's flash stops
    // accepting these arguments, the call compiles to nothing instead of failing the build, so
    // change both sides together.
    if constexpr (requires { camera.flash(std::forward<A>(args)...); }) camera.flash(std::forward<A>(args)...);
}
template <class C, class... A>
void cameraFade(C& camera, A&&... args) {
    if constexpr (requires { camera.fade(std::forward<A>(args)...); }) camera.fade(std::forward<A>(args)...);
}
template <class C, class... A>
void cameraShake(C& camera, A&&... args) {
    if constexpr (requires { camera.shake(std::forward<A>(args)...); }) camera.shake(std::forward<A>(args)...);
}
template <class C>
void cameraDrawFX(C& camera) {
    if constexpr (requires { camera.drawFX(); }) camera.drawFX();
}

// lock, render and unlock share this test so that they pick the same cameras. A camera hidden
// between lock and unlock misses its unlock step for that draw.
bool takesPart(const PxCameraPtr& camera) { return camera && camera->exists && camera->visible; }

}  // namespace

CameraFrontEnd::CameraFrontEnd() : defaults(std::make_shared<std::vector<PxCameraPtr>>()) {
    // Hands over the pointer, not a copy: later changes made by add, remove and
    // setDefaultDrawTarget reach PxBasic without another assignment.
    PxBasic::defaultCameras() = defaults;
}

void CameraFrontEnd::wireCameraStatics() {
    // Through the facade, not this object: the hooks outlive any one front end.
    PxCamera::frontEndBgColor = [] { return PxG::cameras ? PxG::cameras->get_bgColor() : 0xFF000000u; };
    PxCamera::cameraResized = [](PxCamera& camera) {
        // The signal carries an owning pointer, but the hook receives a bare reference. A camera
        // not held by a shared_ptr, such as one still in its constructor, locks to null and sends
        // nothing.
        auto held = std::static_pointer_cast<PxCamera>(camera.weak_from_this().lock());
        if (held && PxG::cameras) PxG::cameras->cameraResized.dispatch(held);
    };
    PxPointer::cameraView = [](const PxCameraPtr& given) {
        PxPointer::CameraView v;
        // An explicit camera wins over the main one. With neither, the view is the whole game area
        // at the game's initial zoom.
        PxCameraPtr camera = given ? given : PxG::camera;
        if (!camera) {
            v.width = PxG::width;
            v.height = PxG::height;
            v.zoom = v.initialZoom = PxCamera::gameInitialZoom;
            return v;
        }
        v.x = camera->x;
        v.y = camera->y;
        v.width = camera->width;
        v.height = camera->height;
        v.zoom = camera->zoom;
        v.initialZoom = camera->initialZoom;
        v.scrollX = camera->scroll ? camera->scroll->x : 0;
        v.scrollY = camera->scroll ? camera->scroll->y : 0;
        v.viewOffsetX = camera->viewOffsetX;
        v.viewOffsetY = camera->viewOffsetY;
        return v;
    };
}

PxCameraPtr CameraFrontEnd::add(const PxCameraPtr& newCamera, bool defaultDrawTarget) {
    if (!newCamera) return newCamera;
    if (PxGame* game = PxG::game; game && newCamera->flashSprite) {
        // Inserting at the input container's own index pushes the container up: if it sits at 3,
        // the sprite takes 3 and the container moves to 4. With no container the index is -1 and
        // the sprite goes on top.
        const int below = game->_inputContainer ? game->getChildIndex(game->_inputContainer.get()) : -1;
        if (below >= 0)
            game->addChildAt(newCamera->flashSprite, below);
        else
            game->addChild(newCamera->flashSprite);
    }
    list.push_back(newCamera);
    if (defaultDrawTarget) defaults->push_back(newCamera);
    // The ID is the camera's index in the list, so the third camera gets 2. It is set before the
    // signal so that listeners see a camera that is fully entered.
    newCamera->ID = static_cast<int32_t>(list.size()) - 1;
    cameraAdded.dispatch(newCamera);
    return newCamera;
}

void CameraFrontEnd::remove(const PxCameraPtr& given, bool destroy) {
    // Held apart from the argument, which may be an entry of the list about to shift.
    const PxCameraPtr camera = given;
    if (!camera) return;
    const auto at = std::find(list.begin(), list.end(), camera);
    // A camera that is not in the list is left alone: it is neither destroyed nor announced.
    if (at == list.end()) return;
    if (PxGame* game = PxG::game; game && camera->flashSprite) game->removeChild(camera->flashSprite.get());
    list.erase(at);
    defaults->erase(std::remove(defaults->begin(), defaults->end(), camera), defaults->end());
    // Tile mode keeps each ID equal to its index. After removing index 1 of three cameras, the one
    // with ID 2 moves down and becomes 1.
    if (PxG::renderTile)
        for (size_t i = 0; i < list.size(); ++i) list[i]->ID = static_cast<int32_t>(i);
    if (destroy) camera->destroy();
    // Sent last, so listeners see the lists without the camera and, when destroy is set, receive
    // one that is already destroyed. The local pointer keeps the object alive until they return.
    cameraRemoved.dispatch(camera);
}

void CameraFrontEnd::reset(PxCameraPtr newCamera) {
    while (!list.empty()) remove(list.front(), true);
    if (!newCamera) newCamera = std::make_shared<PxCamera>(0, 0, PxG::width, PxG::height);
    // The assignment happens after add returns, so listeners to the removals and to this
    // cameraAdded do not yet find the new camera in PxG::camera.
    PxG::camera = add(newCamera);
    newCamera->ID = 0;
    // PxBasic may have been pointed at another list since construction; this makes the front end's
    // own list the default again.
    PxBasic::defaultCameras() = defaults;
}

void CameraFrontEnd::setDefaultDrawTarget(const PxCameraPtr& camera, bool value) {
    // Only listed cameras may become defaults, which keeps defaults a subset of list. A repeated
    // request changes nothing, and a newly enabled camera goes to the end, whatever its place in
    // list.
    if (!camera || std::find(list.begin(), list.end(), camera) == list.end()) return;
    const auto at = std::find(defaults->begin(), defaults->end(), camera);
    if (value && at == defaults->end()) defaults->push_back(camera);
    if (!value && at != defaults->end()) defaults->erase(at);
}

// Reads the main camera alone, though the setter paints them all; opaque black stands in when
// there is no main camera.
uint32_t CameraFrontEnd::get_bgColor() const { return PxG::camera ? PxG::camera->bgColor : 0xFF000000u; }

uint32_t CameraFrontEnd::set_bgColor(uint32_t color) {
    for (const PxCameraPtr& camera : list)
        if (camera) camera->bgColor = color;
    return color;
}

void CameraFrontEnd::flash(uint32_t color, double duration, rt::Function onComplete, bool force) {
    // Walks by index and holds a copy of each pointer, here and in the loops below, because a call
    // may change the list: iterators could then dangle, while the index is checked against the
    // current size. Each camera is handed the same onComplete; nothing here merges the calls into
    // one.
    for (size_t i = 0; i < list.size(); ++i)
        if (PxCameraPtr c = list[i]) cameraFlash(*c, color, duration, onComplete, force);
}

void CameraFrontEnd::fade(uint32_t color, double duration, bool fadeIn, rt::Function onComplete, bool force) {
    for (size_t i = 0; i < list.size(); ++i)
        if (PxCameraPtr c = list[i]) cameraFade(*c, color, duration, fadeIn, onComplete, force);
}

void CameraFrontEnd::shake(double intensity, double duration, rt::Function onComplete, bool force,
                           rt::Dynamic axes) {
    PxAxes chosen = PxAxes::XY;
    // Missing or unconvertible axes leave given false, and the shorter call below then lets the
    // camera use its own default axes.
    const bool given = !axes.isNull() && rt::Convert<PxAxes>::from(axes, chosen);
    for (size_t i = 0; i < list.size(); ++i) {
        PxCameraPtr c = list[i];
        if (!c) continue;
        if (given)
            cameraShake(*c, intensity, duration, onComplete, force, chosen);
        else
            cameraShake(*c, intensity, duration, onComplete, force);
    }
}

void CameraFrontEnd::resize() {
    for (size_t i = 0; i < list.size(); ++i)
        if (PxCameraPtr c = list[i]) c->onResize();
}

void CameraFrontEnd::update(double elapsed) {
    for (size_t i = 0; i < list.size(); ++i) {
        PxCameraPtr c = list[i];
        // Visibility is not asked for, so a hidden camera goes on updating and is up to date when
        // shown again.
        if (c && c->exists && c->active) c->update(elapsed);
    }
}

void CameraFrontEnd::lock() {
    for (size_t i = 0; i < list.size(); ++i) {
        PxCameraPtr c = list[i];
        if (!takesPart(c)) continue;
        if (PxG::renderBlit) {
            c->checkResize();
            if (useBufferLocking && c->buffer) c->buffer->lock();
            // Blit mode passes the whole colour, alpha byte included, with a separate alpha of 1.
            c->fill(c->bgColor, c->useBgAlphaBlending, 1);
        } else {
            c->clearDrawStack();
            if (c->canvas) c->canvas->graphics().clear();
            // Tile mode splits the colour instead: 0x80112233 is filled as 0x112233 with alpha
            // 128/255, about 0.5.
            c->fill(c->bgColor & 0xFFFFFF, c->useBgAlphaBlending, ((c->bgColor >> 24) & 0xFF) / 255.0);
        }
    }
}

void CameraFrontEnd::render() {
    if (!PxG::renderTile) return;
    for (size_t i = 0; i < list.size(); ++i) {
        PxCameraPtr c = list[i];
        if (takesPart(c)) c->render();
    }
}

void CameraFrontEnd::unlock() {
    for (size_t i = 0; i < list.size(); ++i) {
        PxCameraPtr c = list[i];
        if (!takesPart(c)) continue;
        // Effects come after the state has drawn, so they land on top, and before the unlock,
        // while the buffer may still be written.
        cameraDrawFX(*c);
        // Mirrors the condition in lock. Changing useBufferLocking between the two calls would
        // leave a lock without its unlock, or the reverse.
        if (PxG::renderBlit && useBufferLocking && c->buffer) c->buffer->unlock();
    }
}

RT_REGISTER_CLASS(CameraFrontEnd)

void CameraFrontEnd::describe(rt::ClassBuilder<CameraFrontEnd>& c) {
    c.name("engine.system.frontEnds.CameraFrontEnd").parent<rt::Object>();
    c.constructor<>();
    c.field("list", &CameraFrontEnd::list);
    // Scripts get a copy of the vector, so editing it has no effect here; setDefaultDrawTarget is
    // the way to change the real one.
    c.property("defaults", &CameraFrontEnd::get_defaultsValue);
    c.property("bgColor", &CameraFrontEnd::get_bgColor, &CameraFrontEnd::set_bgColor);
    c.property("cameraAdded", &CameraFrontEnd::cameraAddedSignal);
    c.property("cameraRemoved", &CameraFrontEnd::cameraRemovedSignal);
    c.property("cameraResized", &CameraFrontEnd::cameraResizedSignal);
    c.field("useBufferLocking", &CameraFrontEnd::useBufferLocking);
    // Null stands for an omitted argument and takes the C++ default. These defaults are written
    // out again in the lambdas below, so keep them in step with the header.
    c.method("add", [](CameraFrontEnd& f, PxCameraPtr camera, rt::Dynamic asDefault) {
        return f.add(camera, asDefault.isNull() || asDefault.isTruthy());
    });
    c.method("remove", [](CameraFrontEnd& f, PxCameraPtr camera, rt::Dynamic destroy) {
        f.remove(camera, destroy.isNull() || destroy.isTruthy());
    });
    c.method("reset", [](CameraFrontEnd& f, PxCameraPtr camera) { f.reset(camera); });
    c.method("setDefaultDrawTarget", [](CameraFrontEnd& f, PxCameraPtr camera, bool v) { f.setDefaultDrawTarget(camera, v); });
    c.method("get_bgColor", [](CameraFrontEnd& f) { return f.get_bgColor(); });
    c.method("set_bgColor", [](CameraFrontEnd& f, uint32_t v) { return f.set_bgColor(v); });
    c.method("flash", [](CameraFrontEnd& f, rt::Dynamic color, rt::Dynamic duration, rt::Function done, bool force) {
        f.flash(color.isNull() ? 0xFFFFFFFFu : static_cast<uint32_t>(rt::toInt(color.toNumber())),
                duration.isNull() ? 1.0 : duration.toNumber(), done, force);
    });
    c.method("fade", [](CameraFrontEnd& f, rt::Dynamic color, rt::Dynamic duration, bool fadeIn, rt::Function done,
                        bool force) {
        f.fade(color.isNull() ? 0xFF000000u : static_cast<uint32_t>(rt::toInt(color.toNumber())),
               duration.isNull() ? 1.0 : duration.toNumber(), fadeIn, done, force);
    });
    // force is taken as a Dynamic here, unlike in flash and fade, because its default is true and
    // a plain bool could not tell omitted from false.
    c.method("shake", [](CameraFrontEnd& f, rt::Dynamic intensity, rt::Dynamic duration, rt::Function done,
                         rt::Dynamic force, rt::Dynamic axes) {
        f.shake(intensity.isNull() ? 0.05 : intensity.toNumber(), duration.isNull() ? 0.5 : duration.toNumber(), done,
                force.isNull() || force.isTruthy(), axes);
    });
    c.method("resize", [](CameraFrontEnd& f) { f.resize(); });
    c.method("update", [](CameraFrontEnd& f, double elapsed) { f.update(elapsed); });
    c.method("lock", [](CameraFrontEnd& f) { f.lock(); });
    c.method("render", [](CameraFrontEnd& f) { f.render(); });
    c.method("unlock", [](CameraFrontEnd& f) { f.unlock(); });
}
