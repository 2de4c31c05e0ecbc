#pragma once
// The common base of the mouse and of a touch point: one position on the window turned into a
// position on the game screen, on a camera and in the world, and tests of what lies under it.

#include "engine/PxBasic.h"
#include "engine/math/PxPoint.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform { class DisplayObject; }

class PxPointer : public rt::Object {
    RT_CLASS(PxPointer)

public:
    // What the pointer maths reads of a camera.
    struct CameraView {
        double x = 0, y = 0;
        double width = 0, height = 0;
        double zoom = 1, initialZoom = 1;
        double scrollX = 0, scrollY = 0;
        double viewOffsetX = 0, viewOffsetY = 0;
    };
    // Reads a camera's view (given the camera, or the default camera, which may be null);
    // installed by the camera class. Without it the view is the whole game screen at the
    // initial zoom, unscrolled.
    static std::function<CameraView(const PxCameraPtr&)> cameraView;
    static CameraView viewOf(const PxCameraPtr& camera);

    // What the pointers read of the game object: the display object in whose space pointer
    // positions are taken (mouseX, mouseY, globalToLocal), its millisecond clock, and the
    // scale mode's stage pixels per game pixel. The game object keeps these current.
    struct GameView {
        std::weak_ptr<platform::DisplayObject> sprite;
        int32_t ticks = 0;
        double scaleX = 1, scaleY = 1;
    };
    static GameView game;

    PxPointer() = default;

    // A null camera is the default camera; a null point a new pooled one. Both coordinates
    // go through the point's setters.
    PxPointPtr getScreenPosition(const PxCameraPtr& camera = nullptr, PxPointPtr point = nullptr) const;
    PxPointPtr getWorldPosition(const PxCameraPtr& camera = nullptr, PxPointPtr point = nullptr) const;
    PxPointPtr getPosition(PxPointPtr point = nullptr) const;
    PxPointPtr getPositionInCameraView(const PxCameraPtr& camera = nullptr, PxPointPtr point = nullptr) const;
    // Over the object, or over any existing member of a group (every member is visited).
    bool overlaps(const PxBasicPtr& objectOrGroup, const PxCameraPtr& camera = nullptr) const;
    void setGlobalScreenPositionUnsafe(double newX, double newY);
    void updatePositions();
    std::string toString() const override;

    // The same maths on plain numbers.
    static double screenFromGlobal(int32_t global, double cameraPos, double cameraSize, double zoom,
                                   double initialZoom);

    int32_t x = 0;
    int32_t y = 0;
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t _globalScreenX = 0;
    int32_t _globalScreenY = 0;

protected:
    // Stage position to game pixels: divided by the scale and truncated toward zero.
    static int32_t toGame(double stagePos, double scale);

private:
    static const PxPointPtr& cachedPoint();
};

using PxPointerPtr = std::shared_ptr<PxPointer>;
