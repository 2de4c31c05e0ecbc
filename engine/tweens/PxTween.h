/*
 * Declares the state that one run shares between its steps. A run is start(), then repeated
 * update() calls until `finished` is set, then finish(), which ends the tween or restarts it. The
 * clock counts from the start of the delay, and `executions` selects which delay applies. Tweens
 * queued with then() or wait() wait outside the manager's list until this one ends.
 */
#pragma once
// The base of every tween: a progress value `scale` running from 0 to 1 (or back) over
// `duration` seconds after a delay, shaped by an ease. Subclasses turn `scale` into values;
// a PxTweenManager advances, finishes and removes its tweens.

#include "engine/util/IPxDestroyable.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Declarations are enough for the pointers below; code that uses a returned tween needs the header
// of its class.
class PxTween;
class PxTweenManager;
class VarTween;
class NumTween;
class AngleTween;
class ColorTween;
class PxObject;
class LinearMotion;
class QuadMotion;
class CubicMotion;
class CircularMotion;
class LinearPath;
class QuadPath;
class PxPoint;
using PxPointPtr = std::shared_ptr<PxPoint>;
using PxTweenPtr = std::shared_ptr<PxTween>;
using PxTweenManagerPtr = std::shared_ptr<PxTweenManager>;

// Lives in a shared_ptr, since the callbacks receive an owning pointer to the tween. The manager's
// list is normally what keeps a running one alive.
class PxTween : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxTween)

public:
    // Bit values: one of the first four modes, to which BACKWARD may be added, as in LOOPING +
    // BACKWARD = 18.
    static constexpr int32_t PERSIST = 1;
    static constexpr int32_t LOOPING = 2;
    static constexpr int32_t PINGPONG = 4;
    static constexpr int32_t ONESHOT = 8;
    static constexpr int32_t BACKWARD = 16;

    // The program's one manager; the plugin list creates it.
    static PxTweenManagerPtr globalManager;

    // Options: a loosely typed record (keys "type", "onStart", "onUpdate", "onComplete", "ease",
    // "startDelay", "loopDelay"); a null record or a missing "type" is filled in with ONESHOT.
    explicit PxTween(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);
    ~PxTween() override = default;

    // ---- constructors on the global manager ----
    static std::shared_ptr<VarTween> tween(const rt::Dynamic& object, const rt::Dynamic& properties,
                                           double duration = 1, rt::Record options = nullptr);
    static std::shared_ptr<NumTween> num(double fromValue, double toValue, double duration = 1,
                                         rt::Record options = nullptr, rt::Function tweenFunction = {});
    static std::shared_ptr<AngleTween> angle(const rt::ObjectPtr& sprite, double fromAngle, double toAngle,
                                             double duration = 1, rt::Record options = nullptr);
    static std::shared_ptr<ColorTween> color(const rt::ObjectPtr& sprite, double duration, int32_t fromColor,
                                             int32_t toColor, rt::Record options = nullptr);
    static std::shared_ptr<LinearMotion> linearMotion(const std::shared_ptr<PxObject>& object, double fromX, double fromY,
                                               double toX, double toY, double durationOrSpeed = 1,
                                               bool useDuration = true, rt::Record options = nullptr);
    static std::shared_ptr<LinearPath> linearPath(const std::shared_ptr<PxObject>& object,
                                                  const std::vector<PxPointPtr>& points, double durationOrSpeed = 1,
                                                  bool useDuration = true, rt::Record options = nullptr);
    static std::shared_ptr<QuadPath> quadPath(const std::shared_ptr<PxObject>& object,
                                              const std::vector<PxPointPtr>& points, double durationOrSpeed = 1,
                                              bool useDuration = true, rt::Record options = nullptr);
    static std::shared_ptr<QuadMotion> quadMotion(const std::shared_ptr<PxObject>& object, double fromX, double fromY,
                                           double controlX, double controlY, double toX, double toY,
                                           double durationOrSpeed = 1, bool useDuration = true,
                                           rt::Record options = nullptr);
    static std::shared_ptr<CubicMotion> cubicMotion(const std::shared_ptr<PxObject>& object, double fromX, double fromY,
                                             double aX, double aY, double bX, double bY, double toX, double toY,
                                             double duration = 1, rt::Record options = nullptr);
    static std::shared_ptr<CircularMotion> circularMotion(const std::shared_ptr<PxObject>& object, double centerX,
                                                   double centerY, double radius, double angle, bool clockwise,
                                                   double durationOrSpeed = 1, bool useDuration = true,
                                                   rt::Record options = nullptr);
    static void cancelTweensOf(const rt::Dynamic& object, const std::vector<std::string>& fieldPaths = {});
    static void completeTweensOf(const rt::Dynamic& object, const std::vector<std::string>& fieldPaths = {});

    // ---- run control ----
    virtual PxTween* start();
    // Adds `elapsed` seconds to the clock. It sets `finished` at the end but leaves finish() to
    // the manager.
    virtual void update(double elapsed);
    void finish();
    void cancel();
    void cancelChain();
    PxTween* then(const PxTweenPtr& tween);
    PxTween* wait(double delay);
    void restart();
    PxTween* setDelays(const rt::Dynamic& startDelay, const rt::Dynamic& loopDelay);
    virtual bool isTweenOf(const rt::Dynamic& object, const rt::Dynamic& field) const;
    void destroy() override;

    // The setters return the value that was stored, which may differ from the argument: a delay of
    // -2 is kept as 2.
    bool set_active(bool value);
    int32_t set_type(int32_t value);
    double set_startDelay(double value);
    double set_loopDelay(double value);
    double get_percent() const;
    double set_percent(double value);
    // Null once the manager is gone or the tween has been destroyed.
    PxTweenManagerPtr get_manager() const { return manager.lock(); }

    // ---- steps the manager and subclasses use ----
    virtual void onEnd();
    void setVarsOnEnd();
    void processTweenChain();
    void doNextTween(const PxTweenPtr& next);
    void setChain(const std::shared_ptr<std::vector<PxTweenPtr>>& chain);
    void addChainedTween(const PxTweenPtr& tween);

    // Weak because the manager's list owns its tweens; a strong pointer back would keep both alive
    // in a cycle.
    std::weak_ptr<PxTweenManager> manager;
    // Writing the field directly skips the postponed restart that set_active() performs.
    bool active = false;
    double duration = 0;
    rt::Function ease;
    rt::Function onStart;
    rt::Function onUpdate;
    rt::Function onComplete;
    int32_t type = ONESHOT;
    // Read by PxTweenManager::update() after each step to collect the tweens due for finish().
    bool finished = false;
    // Eased progress, exactly 0 or 1 at the end of a run; in between, an ease may take it outside
    // that range.
    double scale = 0;
    // The direction of the current run. PINGPONG flips it after each run, so it can differ from
    // the BACKWARD bit in `type`.
    bool backward = false;
    // Completed runs. Above 0, loopDelay replaces startDelay.
    int32_t executions = 0;
    double startDelay = 0;
    double loopDelay = 0;

    // Seconds since start(), with the delay included.
    double _secondsSinceStart = 0;
    // The delay that `percent` subtracts from the clock, chosen in start().
    double _delayToUse = 0;
    // True once onStart has been due in this run.
    bool _running = false;
    // Set by restart() on an inactive tween and cleared by start().
    bool _waitingForRestart = false;
    // Tweens still to come, in order; null when nothing has been queued. The vector passes from
    // each tween to its follower.
    std::shared_ptr<std::vector<PxTweenPtr>> _chainedTweens;
    // The follower already started, kept so that cancelChain() can reach it.
    PxTweenPtr _nextTweenInChain;

protected:
    // Calls a callback that takes the tween, when it is set.
    void callWithSelf(const rt::Function& callback);
    // Eased progress: an ease result that is no number counts as 0.
    double applyEase(double linear) const;

private:
    void resolveTweenOptions(rt::Record& options);
};
