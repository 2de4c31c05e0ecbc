#pragma once
// Counts game time down and calls a callback each time a period has passed: once, a number of
// times, or endlessly. A PxTimerManager advances its timers; callbacks run after all advanced.

#include "engine/util/IPxDestroyable.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxTimerManager;
using PxTimerManagerPtr = std::shared_ptr<PxTimerManager>;

class PxTimer : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxTimer)

public:
    // The program's one manager; the plugin list creates it.
    static PxTimerManagerPtr globalManager;

    explicit PxTimer(const PxTimerManagerPtr& manager = nullptr);

    PxTimer* start(double time = 1, rt::Function onComplete = {}, int32_t loops = 1);
    PxTimer* reset(double newTime = -1);
    void cancel();
    void update(double elapsed);
    void onLoopFinished();
    void destroy() override;

    double get_timeLeft() const { return time - _timeCounter; }
    double get_elapsedTime() const { return _timeCounter; }
    int32_t get_loopsLeft() const { return loops - _loopsCounter; }
    int32_t get_elapsedLoops() const { return _loopsCounter; }
    double get_progress() const { return time > 0 ? _timeCounter / time : 0; }
    PxTimerManagerPtr get_manager() const { return manager.lock(); }

    std::weak_ptr<PxTimerManager> manager;
    double time = 0;
    int32_t loops = 0;
    bool active = false;
    bool finished = false;
    rt::Function onComplete;

    double _timeCounter = 0;
    int32_t _loopsCounter = 0;
    bool _inManager = false;
};
using PxTimerPtr = std::shared_ptr<PxTimer>;
