#pragma once
// The engine's global facade: class-wide values every engine part and the game reach (the game
// object, its size and time step, the front ends, the input managers, the engine save slot, the
// shared random generator), the requests that change the running game (switch or reset the
// state, reset the game) and the world-wide overlap and collision tests.

#include "engine/PxBasic.h"
#include "engine/math/PxRandom.h"
#include "engine/math/PxRect.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxObject;
class PxSprite;
class BitmapFrontEnd;
class CameraFrontEnd;
class PluginFrontEnd;
class SignalFrontEnd;
class SoundFrontEnd;
class PxGame;
class PxSave;
class PxState;
class PxVersion;
class BaseScaleMode;
class LogFrontEnd;
class ConsoleFrontEnd;
class BitmapLogFrontEnd;
class WatchFrontEnd;
class DebuggerFrontEnd;
class VCRFrontEnd;

// How the cameras render: batched textured quads, or pixels copied into bitmaps.
enum class PxRenderMethod { DRAW_TILES, BLITTING };

// ---- input classes (keyboard, mouse, touch) ----
class InputFrontEnd;
class PxKeyboard;
class PxMouse;
class PxSwipe;
class PxTouchManager;
class PxGamepadManager;
namespace platform {
class DisplayObject;
class EventDispatcher;
class Sprite;
class Stage;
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

    // ---- start-up, reset and requests ----
    // Run once by the game object's constructor: stores the game, its size and zoom, chooses the
    // render method, measures the stage, registers the input managers, binds the engine slot and
    // makes the plugin and sound front ends.
    static void init(PxGame* game, int32_t width, int32_t height, double zoom);
    static void initRenderMethod();
    // The tunable values back to their defaults; caches, inputs and sounds cleared.
    static void reset();
    // Recorded for the next update step, when the current state agrees. A null state is ignored.
    static void switchState(const std::shared_ptr<PxState>& nextState);
    static void resetState();
    static void resetGame();

    // ---- game object, stage, state ----
    // The game object; it clears this when it goes.
    static PxGame* game;
    // The stage a game measures and listens on before it is on one: the running application's
    // unless one is given here (headless runs give their own).
    static std::shared_ptr<platform::Stage> hostStage;
    // The game's stage once it is on one, else the host stage; null without either.
    static platform::Stage* get_stage();
    static std::shared_ptr<PxState> get_state();
    static bool get_onMobile() { return false; }

    // ---- game size and time step ----
    static int32_t width;
    static int32_t height;
    static int32_t initialWidth;
    static int32_t initialHeight;
    static double initialZoom;
    static bool autoPause;
    static bool fixedTimestep;
    static int32_t updateFramerate;
    static int32_t drawFramerate;
    // Rates of 0 (or a negative update rate's absolute value below 1) would make an endless or
    // an empty loop; they are refused with a trace line and the rate stays as it was.
    static int32_t set_updateFramerate(int32_t fps);
    static int32_t set_drawFramerate(int32_t fps);
    // Seconds of the current update step, already multiplied by timeScale.
    static double elapsed;
    static double timeScale;
    static double maxElapsed;
    // Writers by name go through these: a value that is not positive and finite is refused with
    // a trace line and the old one kept.
    static double set_timeScale(double scale);
    static double set_maxElapsed(double seconds);

    // ---- world-wide tests ----
    // The area the overlap tests cover.
    static PxRectPtr worldBounds;
    // Subdivision depth of the overlap quad tree.
    static int32_t worldDivisions;

    // The engine's version record (4.11.0).
    static std::shared_ptr<PxVersion> VERSION;
    // How the game is fitted into the stage; installing one re-measures at once.
    static std::shared_ptr<BaseScaleMode> scaleMode;
    static std::shared_ptr<BaseScaleMode> set_scaleMode(std::shared_ptr<BaseScaleMode> mode);

    // ---- rendering ----
    // Exactly one is true once the render method is chosen.
    static std::optional<PxRenderMethod> renderMethod;
    static bool renderBlit;
    static bool renderTile;

    // ---- window, stage and display list ----
    static void resizeGame(int32_t width, int32_t height);
    static void resizeWindow(int32_t width, int32_t height);
    static bool get_fullscreen();
    static bool set_fullscreen(bool value);
    // Adds a display object to the game sprite just below its input layer (moved by the
    // modifier, kept within the child list).
    static std::shared_ptr<platform::DisplayObject> addChildBelowMouse(std::shared_ptr<platform::DisplayObject> child,
                                                                       int32_t indexModifier = 0);
    static std::shared_ptr<platform::DisplayObject> removeChild(std::shared_ptr<platform::DisplayObject> child);
    static rt::Dynamic addPostProcess(const rt::Dynamic& postProcess) { return postProcess; }
    static void removePostProcess(const rt::Dynamic&) {}
    // Opens a web address in the browser; one without a web scheme gets "http://" in front.
    static void openURL(const std::string& address, const std::string& target = "_blank");
    // The address openURL hands to the browser.
    static std::string urlFor(const std::string& address);
    // Starts the browser; replaceable so that nothing is started in tests.
    static std::function<void(const std::string& url, const std::string& target)> urlOpener;

    // ---- shared objects ----
    // The graphic cache; defined beside the cache itself.
    static BitmapFrontEnd& bitmap();
    static std::shared_ptr<PxRandom> random;
    // The main camera; none until the camera front end makes one.
    static PxCameraPtr camera;
    static std::shared_ptr<CameraFrontEnd> cameras;
    static std::shared_ptr<SignalFrontEnd> signals;
    static std::shared_ptr<PluginFrontEnd> plugins;
    static std::shared_ptr<SoundFrontEnd> sound;
    static std::shared_ptr<LogFrontEnd> log;
    static std::shared_ptr<ConsoleFrontEnd> console;
    static std::shared_ptr<BitmapLogFrontEnd> bitmapLog;
    static std::shared_ptr<WatchFrontEnd> watch;
    static std::shared_ptr<DebuggerFrontEnd> debugger;
    // Made by init.
    static std::shared_ptr<VCRFrontEnd> vcr;
    // The engine's own save slot ("engine": volume and mute), bound by init.
    static std::shared_ptr<PxSave> save;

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
    // Whether the two sprites' drawn pixels touch within the camera's view.
    static bool pixelPerfectOverlap(const std::shared_ptr<PxSprite>& sprite1, const std::shared_ptr<PxSprite>& sprite2,
                                    int32_t alphaTolerance = 255, const PxCameraPtr& camera = nullptr);

    // ---- input: keyboard, mouse, touch, swipes ----
    // The registered input managers; the game loop updates them at the start of every step.
    static std::shared_ptr<InputFrontEnd> inputs;
    static std::shared_ptr<PxKeyboard> keys;
    // Installed through set_mouse, which registers the first mouse and swaps in later ones.
    static std::shared_ptr<PxMouse> mouse;
    static std::shared_ptr<PxMouse> set_mouse(std::shared_ptr<PxMouse> value);
    static std::shared_ptr<PxTouchManager> touches;
    // Made by init, after the other input managers.
    static std::shared_ptr<PxGamepadManager> gamepads;
    // Swipes finished in the current update step; the game loop empties it at the step's end.
    static std::vector<std::shared_ptr<PxSwipe>> swipes;
    // Makes the input front end and registers keyboard, mouse and touch, in that order, on
    // the stage (the running application's when null).
    static void initInputs(std::shared_ptr<platform::Sprite> cursorContainer,
                           const std::shared_ptr<platform::EventDispatcher>& stage = nullptr);

private:
    static void describeInputs(rt::ClassBuilder<PxG>& c);
    static void describeGame(rt::ClassBuilder<PxG>& c);

};
