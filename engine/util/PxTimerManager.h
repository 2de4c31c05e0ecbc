#pragma once
// Advances every running timer once per update step, then calls the callbacks of those that
// completed a period, so callbacks may add, start, cancel and remove timers freely.

#include "engine/PxBasic.h"
#include "engine/util/PxTimer.h"

#include <functional>
#include <memory>
#include <vector>

class PxSignal0;

class PxTimerManager : public PxBasic {
    RT_CLASS(PxTimerManager)

public:
    PxTimerManager();
    ~PxTimerManager() override;

    void add(const PxTimerPtr& timer);
    void remove(const PxTimerPtr& timer);
    void clear();
    void completeAll();
    void forEach(const std::function<void(const PxTimerPtr&)>& function);
    const std::vector<PxTimerPtr>& timers() const { return _timers; }

    void update(double elapsed) override;
    void destroy() override;

    // Registers clear() with the state-switch signal (the facade owns the signal); destroy
    // unregisters it.
    void listenToStateSwitch(const std::shared_ptr<PxSignal0>& preStateSwitch);

    std::vector<PxTimerPtr> _timers;

private:
    std::vector<PxTimerPtr> _loopedScratch;
    std::weak_ptr<PxSignal0> _stateSwitch;
    rt::Function _clearListener;
};
