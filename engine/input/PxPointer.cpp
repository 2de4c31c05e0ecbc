/*
 * Turns one stored position, the whole-pixel global screen position, into screen, world and
 * camera-view coordinates. setGlobalScreenPositionUnsafe scales a stage position into game pixels,
 * and updatePositions then derives screenX, screenY, x and y from it on the default camera. The
 * camera getters work from the global position on each call and keep their fractions, while
 * getPosition returns the stored x and y. Camera numbers arrive through viewOf, so the maths needs
 * no camera class.
 */
#include "engine/input/PxPointer.h"

#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/group/PxTypedGroupBase.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/PxStringUtil.h"
#include "runtime/Num.h"

#include <cmath>
#include <limits>

std::function<PxPointer::CameraView(const PxCameraPtr&)> PxPointer::cameraView;
PxPointer::GameView PxPointer::game;

// PxG::camera may be null too, so an installed hook has to cope with null. Without a hook zoom and
// initialZoom stay 1 and the offsets 0, which makes the screen position equal the global one.
PxPointer::CameraView PxPointer::viewOf(const PxCameraPtr& camera) {
    const PxCameraPtr& cam = camera ? camera : PxG::camera;
    if (cameraView) return cameraView(cam);
    CameraView view;
    view.width = PxG::width;
    view.height = PxG::height;
    return view;
}

// One point serves every pointer, so its contents last only until the next method here that writes
// it.
const PxPointPtr& PxPointer::cachedPoint() {
    // Scratch space of the position maths; never pooled.
    static const PxPointPtr point = std::make_shared<PxPoint>(0, 0);
    return point;
}

int32_t PxPointer::toGame(double stagePos, double scale) {
    const double v = stagePos / scale;
    // Positions far off the window or a zero scale must not overflow the integer.
    if (!std::isfinite(v)) return 0;
    // Converting a double outside the int32_t range is undefined in C++, so both limits are tested
    // before the cast. In range, 301 at scale 2 is 150.5 and gives 150, and -301 gives -150.
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(v));
}

double PxPointer::screenFromGlobal(int32_t global, double cameraPos, double cameraSize, double zoom,
                                   double initialZoom) {
    // The first term keeps the camera's centre fixed while zooming. With position 0, size 640,
    // zoom 2 and initialZoom 1, global 320 gives (320 + 320) / 2 = 320, and global 0 gives 160,
    // the left edge of what is still visible.
    return ((zoom - initialZoom) * (cameraSize * 0.5) + (global - cameraPos)) / zoom;
}

PxPointPtr PxPointer::getScreenPosition(const PxCameraPtr& camera, PxPointPtr point) const {
    if (!point) point = PxPoint::get();
    const CameraView v = viewOf(camera);
    point->set_x(screenFromGlobal(_globalScreenX, v.x, v.width, v.zoom, v.initialZoom));
    point->set_y(screenFromGlobal(_globalScreenY, v.y, v.height, v.zoom, v.initialZoom));
    return point;
}

PxPointPtr PxPointer::getWorldPosition(const PxCameraPtr& camera, PxPointPtr point) const {
    if (!point) point = PxPoint::get();
    const CameraView v = viewOf(camera);
    const PxPointPtr& scratch = cachedPoint();
    getScreenPosition(camera, scratch);
    // Stays correct when point is the scratch point itself, as updatePositions and overlaps pass
    // it: each axis is read before it is overwritten.
    point->set_x(scratch->x + v.scrollX);
    point->set_y(scratch->y + v.scrollY);
    return point;
}

PxPointPtr PxPointer::getPosition(PxPointPtr point) const {
    if (!point) point = PxPoint::get();
    point->set(x, y);
    return point;
}

PxPointPtr PxPointer::getPositionInCameraView(const PxCameraPtr& camera, PxPointPtr point) const {
    if (!point) point = PxPoint::get();
    const CameraView v = viewOf(camera);
    // No centring term here, unlike screenFromGlobal; the view offset takes its place. Global 100,
    // camera x 20, zoom 2 and offset 5 give 45.
    point->set_x((_globalScreenX - v.x) / v.zoom + v.viewOffsetX);
    point->set_y((_globalScreenY - v.y) / v.zoom + v.viewOffsetY);
    return point;
}

bool PxPointer::overlaps(const PxBasicPtr& objectOrGroup, const PxCameraPtr& camera) const {
    if (!objectOrGroup) return false;
    // Members that are groups recurse; an empty group answers false. The scratch point is filled
    // only below this branch, so the recursion cannot disturb it.
    if (PxTypedGroupBasePtr group = PxTypedGroupBase::resolveGroup(objectOrGroup)) {
        bool result = false;
        group->forEachExists([&](const PxBasicPtr& member) {
            if (overlaps(member, camera)) result = true;
        });
        return result;
    }
    // Anything else that is not an object has no area to test.
    auto object = std::dynamic_pointer_cast<PxObject>(objectOrGroup);
    if (!object) return false;
    // The whole-pixel world position on the default camera, taken from the global screen
    // position rather than from x and y: a held UI mouse keeps x and y on the real mouse while
    // the global position stays where the UI cursor put it.
    const PxPointPtr& scratch = cachedPoint();
    getWorldPosition(PxG::camera, scratch);
    scratch->set(toGame(scratch->x, 1), toGame(scratch->y, 1));
    return object->overlapsPoint(scratch, true, camera);
}

void PxPointer::setGlobalScreenPositionUnsafe(double newX, double newY) {
    _globalScreenX = toGame(newX, game.scaleX);
    _globalScreenY = toGame(newY, game.scaleY);
    updatePositions();
}

// Needed again after the camera moves, scrolls or zooms, since x, y, screenX and screenY are
// stored results.
void PxPointer::updatePositions() {
    const PxPointPtr& scratch = cachedPoint();
    getScreenPosition(PxG::camera, scratch);
    screenX = toGame(scratch->x, 1);
    screenY = toGame(scratch->y, 1);
    // Overwrites the scratch point, so the screen position has to be stored before this call.
    getWorldPosition(PxG::camera, scratch);
    x = toGame(scratch->x, 1);
    y = toGame(scratch->y, 1);
}

std::string PxPointer::toString() const {
    return PxStringUtil::getDebugString({LabelValuePair::weak("x", x), LabelValuePair::weak("y", y)});
}

RT_REGISTER_CLASS(PxPointer)

void PxPointer::describe(rt::ClassBuilder<PxPointer>& c) {
    c.name("engine.input.PxPointer").parent<rt::Object>();
    c.constructor<>();
    c.field("x", &PxPointer::x);
    c.field("y", &PxPointer::y);
    c.field("screenX", &PxPointer::screenX);
    c.field("screenY", &PxPointer::screenY);
    c.field("_globalScreenX", &PxPointer::_globalScreenX);
    c.field("_globalScreenY", &PxPointer::_globalScreenY);
    // By name the camera argument joins once the camera class is reflected; until then these
    // read the default camera.
    c.method("getScreenPosition", [](PxPointer& p, rt::Dynamic, PxPointPtr point) {
        return p.getScreenPosition(nullptr, point);
    });
    c.method("getWorldPosition", [](PxPointer& p, rt::Dynamic, PxPointPtr point) {
        return p.getWorldPosition(nullptr, point);
    });
    c.method("getPosition", [](PxPointer& p, PxPointPtr point) { return p.getPosition(point); });
    c.method("getPositionInCameraView", [](PxPointer& p, rt::Dynamic, PxPointPtr point) {
        return p.getPositionInCameraView(nullptr, point);
    });
    c.method("overlaps", [](PxPointer& p, PxBasicPtr objectOrGroup, rt::Dynamic) {
        return p.overlaps(objectOrGroup, nullptr);
    });
    c.method("setGlobalScreenPositionUnsafe", &PxPointer::setGlobalScreenPositionUnsafe);
    c.method("updatePositions", &PxPointer::updatePositions);
}
