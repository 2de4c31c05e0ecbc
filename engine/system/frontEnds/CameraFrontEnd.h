#pragma once
// PxG.cameras: every camera of the game in screen order (bottom first), the default cameras that
// objects without their own list draw to, and the per-frame camera work the game object runs
// around the state: update each step; lock, render and unlock around each draw.

#include "engine/PxBasic.h"
#include "engine/util/PxTypedSignal.h"
#include "platform/geom/Rectangle.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <vector>

class CameraFrontEnd : public rt::Object {
    RT_CLASS(CameraFrontEnd)

public:
    using CameraSignal = PxTypedSignal<void(PxCameraPtr)>;

    // Makes the default camera list the one every object without cameras draws to.
    CameraFrontEnd();

    // The camera's display sprite goes just below the game's input layer.
    PxCameraPtr add(const PxCameraPtr& newCamera, bool defaultDrawTarget = true);
    void remove(const PxCameraPtr& camera, bool destroy = true);
    // Removes every camera and makes a fresh main camera (run at every state switch).
    void reset(PxCameraPtr newCamera = nullptr);
    void setDefaultDrawTarget(const PxCameraPtr& camera, bool value);

    uint32_t get_bgColor() const;
    uint32_t set_bgColor(uint32_t color);

    // Effects on every camera of the list, visible or not.
    void flash(uint32_t color = 0xFFFFFFFF, double duration = 1, rt::Function onComplete = {}, bool force = false);
    void fade(uint32_t color = 0xFF000000, double duration = 1, bool fadeIn = false, rt::Function onComplete = {},
              bool force = false);
    void shake(double intensity = 0.05, double duration = 0.5, rt::Function onComplete = {}, bool force = true,
               rt::Dynamic axes = {});

    void resize();

    // ---- the game object's per-frame calls ----
    void update(double elapsed);
    void lock();
    void render();
    void unlock();

    // Points the camera class's hooks (background colour, resize signal, pointer view) at the
    // facade's camera front end.
    static void wireCameraStatics();

    std::vector<PxCameraPtr> list;
    PxCameraList defaults;
    CameraSignal cameraAdded;
    CameraSignal cameraRemoved;
    CameraSignal cameraResized;
    bool useBufferLocking = false;
    platform::Rectangle _cameraRect;

    // By-name faces.
    std::vector<PxCameraPtr> get_defaultsValue() const { return defaults ? *defaults : std::vector<PxCameraPtr>(); }
    std::shared_ptr<PxSignal1> cameraAddedSignal() const { return cameraAdded.signal(); }
    std::shared_ptr<PxSignal1> cameraRemovedSignal() const { return cameraRemoved.signal(); }
    std::shared_ptr<PxSignal1> cameraResizedSignal() const { return cameraResized.signal(); }
};

using CameraFrontEndPtr = std::shared_ptr<CameraFrontEnd>;
