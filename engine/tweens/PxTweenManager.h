/*
 * Declares a list of shared tween pointers together with the calls that fill, search and step it.
 * The constructor calls hand back the concrete tween type, so a caller can hold on to the tween
 * while the list shares ownership of it. Tweens can also be picked out by target object and field
 * paths. Clearing can be tied to a state-switch signal, which is held weakly so that the manager
 * does not keep it alive.
 */
#pragma once
// Holds tweens, advances every active one once per update step, then finishes those that
// reached the end of a run; and builds tweens of every kind. The global one is an engine plugin.

#include "engine/PxBasic.h"
#include "engine/tweens/PxTween.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// These types appear here only inside shared and weak pointers, so declaring them is enough; code
// that creates one or calls into it has to include its real header.
class PxSignal0;
class PxObject;
class LinearMotion;
class QuadMotion;
class CubicMotion;
class CircularMotion;
class LinearPath;
class QuadPath;

class PxTweenManager : public PxBasic {
    RT_CLASS(PxTweenManager)

public:
    using TweenFunction = std::function<void(const PxTweenPtr&)>;

    PxTweenManager();
    ~PxTweenManager() override;

    // ---- constructors: create, configure (which starts), append ----
    std::shared_ptr<VarTween> tween(const rt::Dynamic& object, const rt::Dynamic& properties, double duration = 1,
                                    rt::Record options = nullptr);
    // The callback comes after the options here, while NumTween::tween takes it right after the
    // duration.
    std::shared_ptr<NumTween> num(double fromValue, double toValue, double duration = 1, rt::Record options = nullptr,
                                  rt::Function tweenFunction = {});
    std::shared_ptr<AngleTween> angle(const rt::ObjectPtr& sprite, double fromAngle, double toAngle,
                                      double duration = 1, rt::Record options = nullptr);
    // The duration comes before the two colours, unlike in angle(), where it follows the two
    // angles. The number types convert into each other, so a call with the order mixed up still
    // compiles.
    std::shared_ptr<ColorTween> color(const rt::ObjectPtr& sprite, double duration, int32_t fromColor,
                                      int32_t toColor, rt::Record options = nullptr);
    // useDuration tells how durationOrSpeed is read: as a duration when true, as a speed when
    // false. It stands before options, so a call that passes options has to spell it out as well.
    std::shared_ptr<LinearMotion> linearMotion(const std::shared_ptr<PxObject>& object, double fromX, double fromY,
                                               double toX, double toY, double durationOrSpeed = 1,
                                               bool useDuration = true, rt::Record options = nullptr);
    std::shared_ptr<QuadMotion> quadMotion(const std::shared_ptr<PxObject>& object, double fromX, double fromY,
                                           double controlX, double controlY, double toX, double toY,
                                           double durationOrSpeed = 1, bool useDuration = true,
                                           rt::Record options = nullptr);
    // There is no speed mode here: the number after the end point is a duration, so a call adapted
    // from quadMotion has to turn a speed into a duration first.
    std::shared_ptr<CubicMotion> cubicMotion(const std::shared_ptr<PxObject>& object, double fromX, double fromY,
                                             double aX, double aY, double bX, double bY, double toX, double toY,
                                             double duration = 1, rt::Record options = nullptr);
    std::shared_ptr<CircularMotion> circularMotion(const std::shared_ptr<PxObject>& object, double centerX,
                                                   double centerY, double radius, double angle, bool clockwise,
                                                   double durationOrSpeed = 1, bool useDuration = true,
                                                   rt::Record options = nullptr);

    std::shared_ptr<LinearPath> linearPath(const std::shared_ptr<PxObject>& object, const std::vector<PxPointPtr>& points,
                                           double durationOrSpeed = 1, bool useDuration = true,
                                           rt::Record options = nullptr);
    std::shared_ptr<QuadPath> quadPath(const std::shared_ptr<PxObject>& object, const std::vector<PxPointPtr>& points,
                                       double durationOrSpeed = 1, bool useDuration = true,
                                       rt::Record options = nullptr);

    // ---- the list ----
    template <class T>
    std::shared_ptr<T> add(const std::shared_ptr<T>& tween, bool start = false) {
        // addTween sees only the base type, so the caller's own pointer is returned to keep the
        // concrete type without a cast. The start flag defaults to false, which suits a tween
        // whose configuring call has already started it.
        addTween(tween, start);
        return tween;
    }
    PxTweenPtr addTween(const PxTweenPtr& tween, bool start = false);
    PxTweenPtr remove(const PxTweenPtr& tween, bool destroy = true);
    void clear();
    void completeAll();
    void forEach(const TweenFunction& function);
    void cancelTweensOf(const rt::Dynamic& object, const std::vector<std::string>& fieldPaths = {});
    void completeTweensOf(const rt::Dynamic& object, const std::vector<std::string>& fieldPaths = {});
    // The paths have no default because the callback follows them; a caller that names no field
    // passes an empty vector.
    void forEachTweensOf(const rt::Dynamic& object, const std::vector<std::string>& fieldPaths,
                         const TweenFunction& function);
    // This is the live list and not a copy, so adding or removing tweens while looping over it can
    // invalidate the loop's iterators.
    const std::vector<PxTweenPtr>& tweens() const { return _tweens; }

    void update(double elapsed) override;
    void destroy() override;

    // Registers clear() with the state-switch signal (the facade owns the signal); destroy
    // unregisters it.
    void listenToStateSwitch(const std::shared_ptr<PxSignal0>& preStateSwitch);

    std::vector<PxTweenPtr> _tweens;

private:
    // Runs one step of one tween; an error it raises is traced and the tween removed, so one
    // broken tween neither stops the others nor escapes the game loop. True when it failed.
    template <class Step>
    bool guarded(const PxTweenPtr& tween, Step&& step);

    // These are shared pointers too, so a tween left in here stays alive even after it has gone
    // from _tweens.
    std::vector<PxTweenPtr> _finishedScratch;
    // Lock this before use, since the signal's owner may have released it before the manager goes
    // away.
    std::weak_ptr<PxSignal0> _stateSwitch;
    rt::Function _clearListener;
};
