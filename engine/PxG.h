#pragma once
// The engine's global facade: class-wide values every engine part and the game reach.
// So far it holds the values the objects, groups and overlap tests read, and the world-wide
// overlap and collision tests; the rest of the facade grows around them.

#include "engine/PxBasic.h"
#include "engine/math/PxRandom.h"
#include "engine/math/PxRect.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PxObject;
class BitmapFrontEnd;

// ---- input classes (keyboard, mouse, touch) ----
class InputFrontEnd;
class PxKeyboard;
class PxMouse;
class PxSwipe;
class PxTouchManager;
namespace platform {
class EventDispatcher;
class Sprite;
}

class PxG : public rt::Object {
    RT_CLASS(PxG)

public:
    using ObjectPtr = std::shared_ptr<PxObject>;
    // Called with each pair that counted; its result is ignored.
    using NotifyCallback = std::function<void(const ObjectPtr&, const ObjectPtr&)>;
    // Decides whether a candidate pair counts.
    using ProcessCallback = std::function<bool(const ObjectPtr&, const ObjectPtr&)>;

    PxG() = delete;

    // ---- game size and time step ----
    static int32_t width;
    static int32_t height;
    // Seconds of the current update step, already multiplied by timeScale.
    static double elapsed;
    static double timeScale;
    static double maxElapsed;

    // ---- world-wide tests ----
    // The area the overlap tests cover.
    static PxRectPtr worldBounds;
    // Subdivision depth of the overlap quad tree.
    static int32_t worldDivisions;

    // ---- rendering ----
    // Exactly one is true once the render method is chosen.
    static bool renderBlit;
    static bool renderTile;

    // ---- shared objects ----
    // The graphic cache; defined beside the cache itself.
    static BitmapFrontEnd& bitmap();
    static std::shared_ptr<PxRandom> random;
    // The main camera; none until the camera front end makes one.
    static PxCameraPtr camera;

    // Every pair of objects (one from each side, or within the first side when there is one
    // side) whose swept boxes overlap goes to process, and when it counts to notify. A missing
    // first side stands for the current state, which does not exist yet, so nothing is tested.
    static bool overlap(const PxBasicPtr& objectOrGroup1 = nullptr,
                        const PxBasicPtr& objectOrGroup2 = nullptr,
                        const NotifyCallback& notifyCallback = {},
                        const ProcessCallback& processCallback = {});
    // overlap with separation as the process: solid objects are pushed apart.
    static bool collide(const PxBasicPtr& objectOrGroup1 = nullptr,
                        const PxBasicPtr& objectOrGroup2 = nullptr,
                        const NotifyCallback& notifyCallback = {});

    // ---- input: keyboard, mouse, touch, swipes ----
    // The registered input managers; the game loop updates them at the start of every step.
    static std::shared_ptr<InputFrontEnd> inputs;
    static std::shared_ptr<PxKeyboard> keys;
    // Installed through set_mouse, which registers the first mouse and swaps in later ones.
    static std::shared_ptr<PxMouse> mouse;
    static std::shared_ptr<PxMouse> set_mouse(std::shared_ptr<PxMouse> value);
    static std::shared_ptr<PxTouchManager> touches;
    // Swipes finished in the current update step; the game loop empties it at the step's end.
    static std::vector<std::shared_ptr<PxSwipe>> swipes;
    // Makes the input front end and registers keyboard, mouse and touch, in that order, on
    // the stage (the running application's when null).
    static void initInputs(std::shared_ptr<platform::Sprite> cursorContainer,
                           const std::shared_ptr<platform::EventDispatcher>& stage = nullptr);

private:
    static void describeInputs(rt::ClassBuilder<PxG>& c);

};
