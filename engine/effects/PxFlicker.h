#pragma once
// Makes an object blink: toggles its visibility at an interval for a while, then leaves it with
// a chosen visibility. One flicker per object; records are pooled, each driven by a PxTimer.

#include "engine/util/IPxDestroyable.h"
#include "engine/util/PxPool.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <unordered_map>

class PxObject;
class PxTimer;
class PxFlicker;
using PxFlickerPtr = std::shared_ptr<PxFlicker>;

class PxFlicker : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxFlicker)

public:
    using ObjectPtr = std::shared_ptr<PxObject>;
    using BoundMap = std::unordered_map<const PxObject*, PxFlickerPtr>;

    // Used when neither the interval nor the game step gives a positive one.
    static constexpr double MIN_INTERVAL = 1.0 / 60.0;

    static std::shared_ptr<PxPool<PxFlicker>> _pool;
    static BoundMap _boundObjects;

    static PxFlickerPtr flicker(const ObjectPtr& object, double duration = 1, double interval = 0.04,
                                bool endVisibility = true, bool forceRestart = true,
                                rt::Function completionCallback = {}, rt::Function progressCallback = {});
    static void stopFlickering(const ObjectPtr& object);
    static bool isFlickering(const ObjectPtr& object);

    void start(const ObjectPtr& object, double duration, double interval, bool endVisibility,
               rt::Function completionCallback, rt::Function progressCallback);
    void stop();
    void release();
    void flickerProgress(const std::shared_ptr<PxTimer>& timer);
    void destroy() override;

    ObjectPtr object;
    bool endVisibility = true;
    std::shared_ptr<PxTimer> timer;
    rt::Function completionCallback;
    rt::Function progressCallback;
    double duration = 0;
    double interval = 0;

private:
    // Whether a callback has restarted, stopped or rebound this record since it was started.
    bool stillRuns(const ObjectPtr& boundObject, const std::shared_ptr<PxTimer>& boundTimer) const;
};
