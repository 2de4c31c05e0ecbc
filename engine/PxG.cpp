/*
 * Holds the engine's shared state in static members and passes calls on it to the game, stage,
 * cameras and input managers. init() must run first for a game: it records the size, picks the
 * render method, measures the stage, and then makes the input managers and the front ends that
 * depend on them. State switches and resets are recorded on the game object instead of being
 * carried out at once. Size changes pass through resizeGame(), which lets the scale mode measure
 * and then shares the scale. Overlap tests go through a quad tree taken up for a single call, and
 * describe() publishes the members to scripts by name.
 */
#include "engine/PxG.h"

#include "engine/PxSprite.h"
#include "engine/util/PxCollision.h"

#include <optional>

#include "engine/PxCamera.h"
#include "runtime/Trace.h"
#include "engine/PxGame.h"
#include "engine/PxObject.h"
#include "engine/PxState.h"
#include "engine/input/PxPointer.h"
#include "engine/input/PxSwipe.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/touch/PxTouchManager.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "engine/system/PxQuadTree.h"
#include "engine/system/PxVersion.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/BitmapLogFrontEnd.h"
#include "engine/system/frontEnds/ConsoleFrontEnd.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "engine/system/frontEnds/LogFrontEnd.h"
#include "engine/system/frontEnds/VCRFrontEnd.h"
#include "engine/system/frontEnds/WatchFrontEnd.h"
#include "engine/system/scaleModes/RatioScaleMode.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/PluginFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxSave.h"
#include "platform/app/Application.h"
#include "platform/app/Lib.h"
#include "platform/app/Window.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/system/System.h"
#include "runtime/Function.h"
#include "runtime/Num.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <cmath>
#include <cstdlib>

// Class-wide initialisation, in the order the rest relies on.
bool PxG::autoPause = true;
// reset() writes the starting values of autoPause, fixedTimestep, timeScale, elapsed, maxElapsed
// and worldDivisions again as literals, so a default changed here has to be changed there too.
bool PxG::fixedTimestep = true;
double PxG::timeScale = 1;
int32_t PxG::worldDivisions = 6;
std::shared_ptr<PxVersion> PxG::VERSION = std::make_shared<PxVersion>(4, 11, 0);
double PxG::elapsed = 0;
double PxG::maxElapsed = 0.1;
std::shared_ptr<BaseScaleMode> PxG::scaleMode = std::make_shared<RatioScaleMode>(false);
// Has no area until reset() gives it the game size plus a margin. overlap() covers exactly this
// rectangle.
PxRectPtr PxG::worldBounds = PxRect::get(0, 0, 0, 0);
// Exists from program start but is tied to its slot only when init() calls bind().
std::shared_ptr<PxSave> PxG::save = std::make_shared<PxSave>();
std::shared_ptr<PxRandom> PxG::random = std::make_shared<PxRandom>();
std::shared_ptr<LogFrontEnd> PxG::log = std::make_shared<LogFrontEnd>();
std::shared_ptr<ConsoleFrontEnd> PxG::console = std::make_shared<ConsoleFrontEnd>();
std::shared_ptr<BitmapLogFrontEnd> PxG::bitmapLog = std::make_shared<BitmapLogFrontEnd>();
std::shared_ptr<WatchFrontEnd> PxG::watch = std::make_shared<WatchFrontEnd>();
std::shared_ptr<DebuggerFrontEnd> PxG::debugger = std::make_shared<DebuggerFrontEnd>();
std::shared_ptr<CameraFrontEnd> PxG::cameras = std::make_shared<CameraFrontEnd>();
int32_t PxG::initialWidth = 0;
int32_t PxG::initialHeight = 0;
double PxG::initialZoom = 0;
std::shared_ptr<SignalFrontEnd> PxG::signals = std::make_shared<SignalFrontEnd>();

int32_t PxG::width = 0;
int32_t PxG::height = 0;
int32_t PxG::updateFramerate = 0;
int32_t PxG::drawFramerate = 0;
PxCameraPtr PxG::camera;
// A plain pointer that owns nothing. Functions that need the game test it for null, so they can be
// called before init() or after the game has gone.
PxGame* PxG::game = nullptr;
std::shared_ptr<platform::Stage> PxG::hostStage;
// Empty until initRenderMethod() has chosen, which lets a reader tell "not chosen yet" from either
// method.
std::optional<PxRenderMethod> PxG::renderMethod;
bool PxG::renderBlit = false;
bool PxG::renderTile = false;
// This and the next two stay null until init() makes them, and each further init() replaces them
// with new ones.
std::shared_ptr<PluginFrontEnd> PxG::plugins;
std::shared_ptr<VCRFrontEnd> PxG::vcr;
std::shared_ptr<SoundFrontEnd> PxG::sound;
// The default opener drops the target and passes on just the address. A replacement receives both.
std::function<void(const std::string&, const std::string&)> PxG::urlOpener =
    [](const std::string& url, const std::string&) { platform::System::openURL(url); };

// The names stand in the order in which the enum declares its values; keep the two lists aligned
// when adding one.
RT_REGISTER_ENUM(PxRenderMethod, "engine.PxRenderMethod", "DRAW_TILES", "BLITTING")

// ---- start-up, reset and requests ----

namespace {

// Shares ownership with whoever already owns the stage, so the input managers can be given a
// shared pointer although get_stage() returns a plain one. Null without a stage, in which case
// initInputs() looks for one itself.
std::shared_ptr<platform::EventDispatcher> stageDispatcher() {
    platform::Stage* st = PxG::get_stage();
    if (!st) return nullptr;
    return std::static_pointer_cast<platform::EventDispatcher>(st->shared_from_this());
}

// The scale the mode measured reaches the cameras and the pointers.
void shareScale() {
    // Without a mode, or before the mode has a scale, both factors fall back to 1, so that cameras
    // and pointers work unscaled.
    const BaseScaleMode* mode = PxG::scaleMode.get();
    const double sx = mode && mode->scale ? mode->scale->x : 1;
    const double sy = mode && mode->scale ? mode->scale->y : 1;
    PxCamera::stageScale().set(sx, sy);
    PxPointer::game.scaleX = sx;
    PxPointer::game.scaleY = sy;
}

}  // namespace

// Tries the game's own stage first, then the host stage, then the application's. A game that is
// not yet on a stage therefore still finds one to measure and listen on, and a host stage takes
// precedence over the application's.
platform::Stage* PxG::get_stage() {
    if (game && game->stage()) return game->stage();
    if (hostStage) return hostStage.get();
    return platform::Lib::stage();
}

std::shared_ptr<PxState> PxG::get_state() { return game ? game->_state : nullptr; }

// The order matters. The game pointer is stored first because get_stage() reads it for every later
// step, and the initial size is recorded before measuring because resizeGame() falls back to it
// when there is no scale mode. Negative sizes lose their sign: -640 becomes 640.
void PxG::init(PxGame* newGame, int32_t w, int32_t h, double zoom) {
    game = newGame;
    width = std::abs(w);
    height = std::abs(h);
    initRenderMethod();
    initialWidth = width;
    initialHeight = height;
    PxCamera::defaultZoom = zoom;
    PxCamera::gameInitialZoom = zoom;
    initialZoom = zoom;
    CameraFrontEnd::wireCameraStatics();
    // Without a stage there is nothing to measure, so width and height keep the values passed in.
    if (platform::Stage* st = get_stage()) resizeGame(st->stageWidth(), st->stageHeight());
    initInputs(game ? game->_inputContainer : nullptr, stageDispatcher());
    // A manager of an earlier game would still hear device events.
    if (gamepads) gamepads->destroy();
    // Has to follow initInputs(), which replaces the input front end; a manager added earlier
    // would stay behind in the old one.
    gamepads = inputs->add(std::make_shared<PxGamepadManager>());
    if (mouse) signals->postGameStart.add(mouse, &PxMouse::onGameStart);
    // Bound before the sound front end is constructed, since that receives this save object.
    save->bind("engine");
    plugins = std::make_shared<PluginFrontEnd>();
    vcr = std::make_shared<VCRFrontEnd>();
    sound = std::make_shared<SoundFrontEnd>(save);
    // keys was made by initInputs() above, so the sound front end gets this game's keyboard and
    // not an earlier one.
    sound->keys = keys;
    SoundFrontEnd::current() = sound;
}

// Blitting is the starting choice, and just the three GL context types change it to tiles. With no
// stage or no window there is no type to match, so blitting stays. Both flags are derived from the
// one result and so cannot agree with each other.
void PxG::initRenderMethod() {
    PxRenderMethod method = PxRenderMethod::BLITTING;
    platform::Stage* st = get_stage();
    const platform::Window* window = st ? st->window() : nullptr;
    const std::string type = window ? window->contextType() : std::string();
    if (type == "opengl" || type == "opengles" || type == "webgl") method = PxRenderMethod::DRAW_TILES;
    renderMethod = method;
    renderBlit = method == PxRenderMethod::BLITTING;
    renderTile = method == PxRenderMethod::DRAW_TILES;
    // Objects take their default for whole-pixel positions from the render method: on when
    // blitting, off when drawing tiles.
    PxObject::defaultPixelPerfectPosition = renderBlit;
}

// Assigns the timing values directly, without the checking setters, because the literals are known
// to be valid. The frame rates, the scale mode and the game size are left as they are. Random,
// inputs and sound may be null here and are then skipped.
void PxG::reset() {
    if (random) random->resetInitialSeed();
    bitmap().reset();
    if (inputs) inputs->reset();
    if (sound) sound->destroy(true);
    elapsed = 0;
    timeScale = 1;
    maxElapsed = 0.1;
    autoPause = true;
    fixedTimestep = true;
    if (!worldBounds) worldBounds = PxRect::get();
    // Leaves a margin of 10 on every side. A 640 by 480 game gets a rectangle from -10, -10 that
    // is 660 by 500, so it ends at 650, 490.
    worldBounds->set(-10, -10, width + 20, height + 20);
    worldDivisions = 6;
}

// Records a request and leaves the current state in place. The three checks run in order:
// something to switch to and a game, no closing in progress, and consent of the current state.
void PxG::switchState(const std::shared_ptr<PxState>& nextState) {
    // A switch to nothing would leave the game without a state to run.
    if (!nextState || !game) return;
    // A request made while a state is being torn down, for instance from its own clean-up code, is
    // dropped with a trace line and not queued for later.
    if (game->_closingState) {
        const rt::ClassInfo* info = nextState->classInfo();
        RT_TRACE("A switch to " + (info ? info->simpleName() : std::string("another screen")) +
                 " while the last screen is being closed is refused");
        return;
    }
    // The current state can veto by returning false, and then an earlier request stays untouched.
    // With no current state there is nobody to ask.
    if (game->_state && !game->_state->switchTo(nextState)) return;
    // There is room for one request, so a later accepted call replaces an earlier one that has not
    // been taken up yet.
    game->_requestedState = nextState;
}

// Makes a new object of the current state's class through its class record and requests it like
// any other state, so the same refusals apply. The new object is made without arguments, so values
// passed to the old state's constructor are not carried over. If no object can be made, nothing
// happens.
void PxG::resetState() {
    if (!game || !game->_state) return;
    const rt::ClassInfo* cls = game->_state->classInfo();
    rt::ObjectPtr fresh = cls ? cls->createEmpty() : nullptr;
    if (auto next = std::dynamic_pointer_cast<PxState>(fresh)) switchState(next);
}

// Raises a flag on the game and does no resetting of its own.
void PxG::resetGame() {
    if (game) game->_resetGame = true;
}

namespace {
// A step length, scale or cap that is zero, negative, infinite or NaN stops or floods the loop.
bool pxgTimingRefused(const char* name, double value, double kept) {
    // Returns true for a refused value, so callers assign when it returns false. 0.5 passes; 0,
    // -1, infinity and NaN are refused. The isfinite test is needed because infinity would pass
    // the comparison with 0.
    if (std::isfinite(value) && value > 0) return false;
    RT_TRACE(std::string(name) + " " + rt::Dynamic(value).toString() + " refused: it must be positive and finite; it stays " +
             rt::Dynamic(kept).toString());
    return true;
}
}  // namespace

// Returns the value now in force, which is the old one after a refusal.
double PxG::set_timeScale(double scale) {
    if (!pxgTimingRefused("timeScale", scale, timeScale)) timeScale = scale;
    return timeScale;
}

double PxG::set_maxElapsed(double seconds) {
    if (!pxgTimingRefused("maxElapsed", seconds, maxElapsed)) maxElapsed = seconds;
    return maxElapsed;
}

// Returns the argument even when it is refused, so read updateFramerate for the rate in force. The
// sign is kept in updateFramerate, while the camera's rate and the step length use the size: -50
// gives the camera 50 and a step of 20 ms, or 0.02 seconds.
int32_t PxG::set_updateFramerate(int32_t fps) {
    if (fps == 0) {
        pxgTimingRefused("updateFramerate", 0, updateFramerate);
        return fps;
    }
    updateFramerate = fps;
    PxCamera::updateFramerate = std::abs(fps);
    if (game) {
        game->_stepMS = std::abs(1000.0 / fps);
        game->_stepSeconds = game->_stepMS / 1000;
        // The cap on accumulated time must hold at least one whole step, so a longer step raises
        // it. It is not lowered again here; set_drawFramerate() computes it anew.
        if (game->_maxAccumulation < game->_stepMS) game->_maxAccumulation = game->_stepMS;
    }
    return fps;
}

// Unlike the update rate, the draw rate is stored without its sign. The return value is again the
// argument.
int32_t PxG::set_drawFramerate(int32_t fps) {
    if (fps == 0) {
        pxgTimingRefused("drawFramerate", 0, drawFramerate);
        return fps;
    }
    drawFramerate = std::abs(fps);
    // The one integer without a positive counterpart keeps its magnitude as the largest rate.
    if (drawFramerate < 0) drawFramerate = INT32_MAX;
    if (game) {
        if (game->stage()) game->stage()->setFrameRate(drawFramerate);
        // The cap is the time of two drawn frames less 1 ms: 60 frames a second give about 32.3
        // ms. With 30 updates a second a step lasts about 33.3 ms, so the next line raises the cap
        // to that. Above 2000 frames a second the formula turns negative, and the same line
        // corrects it.
        game->_maxAccumulation = 2000.0 / drawFramerate - 1;
        if (game->_maxAccumulation < game->_stepMS) game->_maxAccumulation = game->_stepMS;
    }
    return fps;
}

// ---- window, stage and display list ----

void PxG::resizeGame(int32_t w, int32_t h) {
    // Takes the stage's size, not the game's. Without a scale mode the arguments go unused and the
    // game returns to its initial size. The scale is shared last because measuring can change it.
    if (scaleMode) {
        scaleMode->onMeasure(w, h);
    } else {
        width = initialWidth;
        height = initialHeight;
    }
    shareScale();
}

// A null mode is accepted and makes resizeGame() use the initial size. With a game, its own resize
// handler runs; before there is one, the stage is measured directly, and without a stage the mode
// just waits for init().
std::shared_ptr<BaseScaleMode> PxG::set_scaleMode(std::shared_ptr<BaseScaleMode> mode) {
    scaleMode = std::move(mode);
    if (game) {
        game->onResize();
    } else if (platform::Stage* st = get_stage()) {
        resizeGame(st->stageWidth(), st->stageHeight());
    }
    return scaleMode;
}

// Asks the window alone to change and sets no game size here. Without a window the call does
// nothing.
void PxG::resizeWindow(int32_t w, int32_t h) {
    platform::Stage* st = get_stage();
    if (st && st->window()) st->window()->resize(w, h);
}

// Any display state other than the normal one counts as fullscreen; without a stage the answer is
// false.
bool PxG::get_fullscreen() {
    platform::Stage* st = get_stage();
    return st && st->displayState() != platform::StageDisplayState::NORMAL;
}

// Returns the requested value even without a stage, so ask get_fullscreen() for the actual state.
bool PxG::set_fullscreen(bool value) {
    if (platform::Stage* st = get_stage())
        st->setDisplayState(value ? platform::StageDisplayState::FULL_SCREEN : platform::StageDisplayState::NORMAL);
    return value;
}

std::shared_ptr<platform::DisplayObject> PxG::addChildBelowMouse(std::shared_ptr<platform::DisplayObject> child,
                                                                 int32_t indexModifier) {
    if (!game || !child) return child;
    const int32_t count = game->numChildren();
    const int32_t layer = game->_inputContainer ? game->getChildIndex(game->_inputContainer.get()) : count;
    // Inserting at the input layer's own index pushes that layer up by one, which puts the child
    // just below it. With 5 children and the layer at 4, modifier 0 gives 4 and modifier -10 is
    // held at 0. If the container is not a child of the game, its index is negative and the child
    // goes on top, whatever the modifier.
    const int32_t at = layer < 0 ? count : std::clamp(layer + indexModifier, 0, count);
    game->addChildAt(child, at);
    return child;
}

std::shared_ptr<platform::DisplayObject> PxG::removeChild(std::shared_ptr<platform::DisplayObject> child) {
    // Membership is checked first, so an object that is not in the game is left alone. The caller
    // gets the object back in either case.
    if (game && child && game->getChildIndex(child.get()) >= 0) game->removeChild(child.get());
    return child;
}

std::string PxG::urlFor(const std::string& address) {
    // Searching backwards from position 0 can match nowhere but at the very start, so each call is
    // a prefix test.
    const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    return web ? address : "http://" + address;
}

void PxG::openURL(const std::string& address, const std::string& target) {
    // An empty opener is allowed and turns the call into nothing.
    if (urlOpener) urlOpener(urlFor(address), target);
}

bool PxG::overlap(const PxBasicPtr& objectOrGroup1, const PxBasicPtr& objectOrGroup2,
                  const NotifyCallback& notifyCallback, const ProcessCallback& processCallback) {
    // A missing first side is the whole screen: the current state.
    const PxBasicPtr first = objectOrGroup1 ? objectOrGroup1 : PxBasicPtr(get_state());
    // Without a game or a state there is nothing to test, and without bounds there is no area for
    // the tree.
    if (!first || !worldBounds) return false;
    // The same argument twice tests the first side against itself.
    const PxBasicPtr second = objectOrGroup2 == first ? nullptr : objectOrGroup2;
    // A depth below 1 has no finite node size.
    PxQuadTree::divisions = std::max(1, worldDivisions);
    const PxRect& b = *worldBounds;
    // A tree is taken up for this call and given back below, so none is kept between tests. Bounds
    // and depth are read each time, and changes to them count from the next call.
    PxQuadTreePtr tree = PxQuadTree::recycle(b.x, b.y, b.width, b.height);
    tree->load(first, second, notifyCallback, processCallback);
    // The answer is stored before the tree is destroyed, so the tree is not touched afterwards.
    const bool result = tree->execute();
    tree->destroy();
    return result;
}

// separate() stands in as the process step, so a pair counts when it reports a separation. The
// notify callback therefore sees the objects after they have been moved apart.
bool PxG::collide(const PxBasicPtr& objectOrGroup1, const PxBasicPtr& objectOrGroup2,
                  const NotifyCallback& notifyCallback) {
    return overlap(objectOrGroup1, objectOrGroup2, notifyCallback, &PxObject::separate);
}

bool PxG::pixelPerfectOverlap(const std::shared_ptr<PxSprite>& sprite1, const std::shared_ptr<PxSprite>& sprite2,
                              int32_t alphaTolerance, const PxCameraPtr& camera) {
    return PxCollision::pixelPerfectCheck(sprite1, sprite2, alphaTolerance, camera);
}

namespace {

// Script callbacks as the test's callback shapes; a missing function stays missing.
PxG::NotifyCallback notifyFrom(const rt::Function& f) {
    if (!f) return {};
    // The script function is captured by copy, so the wrapper stays valid after the argument it
    // was made from has gone.
    return [f](const PxG::ObjectPtr& a, const PxG::ObjectPtr& b) { f(rt::Dynamic(a), rt::Dynamic(b)); };
}

PxG::ProcessCallback processFrom(const rt::Function& f) {
    if (!f) return {};
    return [f](const PxG::ObjectPtr& a, const PxG::ObjectPtr& b) {
        rt::Dynamic answer = f(rt::Dynamic(a), rt::Dynamic(b));
        // Just a real true lets the pair count. A script that returns nothing, or a number such as
        // 1, rejects it.
        return answer.isBool() && answer.asBool();
    };
}

}  // namespace

RT_REGISTER_CLASS(PxG)

void PxG::describe(rt::ClassBuilder<PxG>& c) {
    c.name("engine.PxG").parent<rt::Object>();
    describeInputs(c);
    describeGame(c);
    c.staticField("width", &PxG::width);
    c.staticField("height", &PxG::height);
    c.staticField("elapsed", &PxG::elapsed);
    // timeScale and maxElapsed are published through their setters, so a script's write gets the
    // same check as a C++ call. The entries made with staticField point straight at the variable
    // and have no such check.
    c.staticProperty("timeScale", [] { return PxG::timeScale; }, [](double v) { return PxG::set_timeScale(v); });
    c.staticProperty("maxElapsed", [] { return PxG::maxElapsed; }, [](double v) { return PxG::set_maxElapsed(v); });
    c.staticField("worldBounds", &PxG::worldBounds);
    c.staticField("worldDivisions", &PxG::worldDivisions);
    c.staticField("random", &PxG::random);
    c.staticField("renderBlit", &PxG::renderBlit);
    c.staticField("renderTile", &PxG::renderTile);
    c.staticFunction("overlap", [](PxBasicPtr a, PxBasicPtr b, rt::Function notify, rt::Function process) {
        return PxG::overlap(a, b, notifyFrom(notify), processFrom(process));
    });
    c.staticFunction("collide", [](PxBasicPtr a, PxBasicPtr b, rt::Function notify) {
        return PxG::collide(a, b, notifyFrom(notify));
    });
    c.staticFunction("pixelPerfectOverlap", [](std::shared_ptr<PxSprite> a, std::shared_ptr<PxSprite> b,
                                               std::optional<int32_t> tolerance, PxCameraPtr camera) {
        // C++ default arguments do not reach calls made through a lambda, so the default of 255 is
        // repeated here and must match the declaration.
        return PxG::pixelPerfectOverlap(a, b, tolerance.value_or(255), camera);
    });
}

// ---- input: keyboard, mouse, touch, swipes ----


std::shared_ptr<InputFrontEnd> PxG::inputs = std::make_shared<InputFrontEnd>();
// The managers here are null until init() runs; code that can run earlier has to test them.
std::shared_ptr<PxKeyboard> PxG::keys;
std::shared_ptr<PxMouse> PxG::mouse;
std::shared_ptr<PxTouchManager> PxG::touches;
std::shared_ptr<PxGamepadManager> PxG::gamepads;
std::vector<std::shared_ptr<PxSwipe>> PxG::swipes;

// Returns the mouse now in use, which is the old one when the swap fails. Passing the current
// mouse again changes nothing, so it is not destroyed by mistake.
std::shared_ptr<PxMouse> PxG::set_mouse(std::shared_ptr<PxMouse> value) {
    if (!inputs) inputs = std::make_shared<InputFrontEnd>();
    if (!mouse) {
        // Registered before the move, because moving empties value.
        inputs->add(value);
        mouse = std::move(value);
    } else if (mouse != value && inputs->replace(mouse, value)) {
        // A failed swap keeps the old mouse.
        std::shared_ptr<PxMouse> old = std::exchange(mouse, std::move(value));
        // The old mouse is destroyed last, when both the front end and the static member already
        // refer to the new one.
        old->destroy();
    }
    return mouse;
}

void PxG::initInputs(std::shared_ptr<platform::Sprite> cursorContainer,
                     const std::shared_ptr<platform::EventDispatcher>& stage) {
    inputs = std::make_shared<InputFrontEnd>();
    // The new front end has never held the previous mouse. Clearing the member sends set_mouse()
    // down its adding path, since there would be nothing to replace.
    mouse = nullptr;
    const auto target = stage ? stage : InputFrontEnd::stage();
    keys = inputs->add(std::make_shared<PxKeyboard>(target));
    set_mouse(std::make_shared<PxMouse>(std::move(cursorContainer), target));
    touches = inputs->add(std::make_shared<PxTouchManager>(target));
}

void PxG::describeInputs(rt::ClassBuilder<PxG>& c) {
    c.staticField("inputs", &PxG::inputs);
    c.staticField("keys", &PxG::keys);
    c.staticProperty("mouse", [] { return PxG::mouse; },
                     [](std::shared_ptr<PxMouse> value) { return PxG::set_mouse(std::move(value)); });
    c.staticField("touches", &PxG::touches);
    c.staticField("gamepads", &PxG::gamepads);
    // The getter returns the vector by value, so a script works on a copy and cannot empty or
    // extend the engine's list.
    c.staticProperty("swipes", [] { return PxG::swipes; });
}

void PxG::describeGame(rt::ClassBuilder<PxG>& c) {
    c.staticField("autoPause", &PxG::autoPause);
    c.staticField("fixedTimestep", &PxG::fixedTimestep);
    c.staticField("initialWidth", &PxG::initialWidth);
    c.staticField("initialHeight", &PxG::initialHeight);
    c.staticField("initialZoom", &PxG::initialZoom);
    // Written by name (as scripts write them), a rate must be positive: a negative one would be
    // taken by its size, and -1 is one frame a second.
    c.staticProperty("updateFramerate", [] { return PxG::updateFramerate; }, [](int32_t fps) {
        // The check comes before the setter, so a refused write yields the rate in force; an
        // accepted one yields the rate just set.
        return pxgTimingRefused("updateFramerate", fps, PxG::updateFramerate) ? PxG::updateFramerate
                                                                               : PxG::set_updateFramerate(fps);
    });
    c.staticProperty("drawFramerate", [] { return PxG::drawFramerate; }, [](int32_t fps) {
        return pxgTimingRefused("drawFramerate", fps, PxG::drawFramerate) ? PxG::drawFramerate : PxG::set_drawFramerate(fps);
    });
    c.staticProperty("renderMethod", [] { return PxG::renderMethod; });
    c.staticField("camera", &PxG::camera);
    c.staticProperty("VERSION", [] { return PxG::VERSION; });
    c.staticProperty("scaleMode", [] { return PxG::scaleMode; },
                     [](std::shared_ptr<BaseScaleMode> m) { return PxG::set_scaleMode(std::move(m)); });
    c.staticFunction("set_scaleMode", [](std::shared_ptr<BaseScaleMode> m) { return PxG::set_scaleMode(std::move(m)); });
    c.staticField("log", &PxG::log);
    c.staticField("console", &PxG::console);
    c.staticField("bitmapLog", &PxG::bitmapLog);
    c.staticField("watch", &PxG::watch);
    c.staticField("debugger", &PxG::debugger);
    c.staticField("vcr", &PxG::vcr);
    c.staticProperty("cameras", [] { return PxG::cameras; });
    c.staticProperty("signals", [] { return PxG::signals; });
    c.staticProperty("plugins", [] { return PxG::plugins; });
    c.staticProperty("sound", [] { return PxG::sound; });
    c.staticProperty("save", [] { return PxG::save; });
    c.staticProperty("bitmap", [] {
        // bitmap() returns a reference, while scripts hold shared pointers. This recovers one from
        // the cache itself, which works as long as a shared pointer owns the cache.
        return std::static_pointer_cast<BitmapFrontEnd>(PxG::bitmap().shared_from_this());
    });
    c.staticProperty("state", [] { return PxG::get_state(); });
    c.staticProperty("onMobile", [] { return PxG::get_onMobile(); });
    c.staticProperty("fullscreen", [] { return PxG::get_fullscreen(); },
                     [](bool v) { return PxG::set_fullscreen(v); });
    c.staticFunction("switchState", [](std::shared_ptr<PxState> next) { PxG::switchState(next); });
    c.staticFunction("resetState", [] { PxG::resetState(); });
    c.staticFunction("resetGame", [] { PxG::resetGame(); });
    c.staticFunction("reset", [] { PxG::reset(); });
    c.staticFunction("initRenderMethod", [] { PxG::initRenderMethod(); });
    // The function forms of the rate setters go straight to the C++ setter. They refuse 0, but a
    // negative rate is taken by its size, unlike a write to the property.
    c.staticFunction("set_updateFramerate", [](int32_t fps) { return PxG::set_updateFramerate(fps); });
    c.staticFunction("set_drawFramerate", [](int32_t fps) { return PxG::set_drawFramerate(fps); });
    c.staticFunction("get_fullscreen", [] { return PxG::get_fullscreen(); });
    c.staticFunction("set_fullscreen", [](bool v) { return PxG::set_fullscreen(v); });
    c.staticFunction("get_state", [] { return PxG::get_state(); });
    c.staticFunction("get_onMobile", [] { return false; });
    c.staticFunction("resizeGame", [](int32_t w, int32_t h) { PxG::resizeGame(w, h); });
    c.staticFunction("resizeWindow", [](int32_t w, int32_t h) { PxG::resizeWindow(w, h); });
    c.staticFunction("addPostProcess", [](rt::Dynamic p) { return PxG::addPostProcess(p); });
    c.staticFunction("removePostProcess", [](rt::Dynamic p) { PxG::removePostProcess(p); });
    c.staticFunction("openURL", [](std::string address, rt::Dynamic target) {
        // A missing target becomes "_blank", repeating the C++ default; anything else is converted
        // to text.
        PxG::openURL(address, target.isNull() ? std::string("_blank") : target.toString());
    });
}
