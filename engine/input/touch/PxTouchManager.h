#pragma once
// The program's touch input (PxG.touches): one touch per finger that is down or just lifted,
// looked up by the platform's touch point ID; ended touches are pooled for the next contacts.

#include "engine/input/IPxInputManager.h"
#include "engine/input/touch/PxTouch.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {
class Event;
class EventDispatcher;
}

class PxTouchManager : public rt::Object, public IPxInputManager {
    RT_CLASS(PxTouchManager)

public:
    // For reading only; nothing limits the number of touches by it.
    static int32_t maxTouchPoints;

    // With no stage given, listens on the running application's stage (when there is one).
    PxTouchManager();
    explicit PxTouchManager(const std::shared_ptr<platform::EventDispatcher>& stage);
    ~PxTouchManager() override;

    PxTouchPtr getByID(int32_t touchPointID) const;
    PxTouchPtr getFirst() const;
    // Empties the given array (or a new one) and fills it with the touches in that state.
    std::vector<PxTouchPtr>& justStarted(std::vector<PxTouchPtr>& touchArray) const;
    std::vector<PxTouchPtr> justStarted() const;
    std::vector<PxTouchPtr>& justReleased(std::vector<PxTouchPtr>& touchArray) const;
    std::vector<PxTouchPtr> justReleased() const;

    void update() override;
    void reset() override;
    void onFocus() override {}
    void onFocusLost() override { reset(); }
    // Destroys every touch and detaches the stage listeners.
    void destroy() override;

    void handleTouchBegin(platform::Event& event);
    void handleTouchEnd(platform::Event& event);
    void handleTouchMove(platform::Event& event);

    std::vector<PxTouchPtr> list;
    std::vector<PxTouchPtr> _inactiveTouches;
    std::unordered_map<int32_t, PxTouchPtr> _touchesCache;

private:
    PxTouchPtr add(const PxTouchPtr& touch);
    PxTouchPtr recycle(int32_t x, int32_t y, int32_t pointID);
    std::vector<PxTouchPtr>& collect(std::vector<PxTouchPtr>& out, int32_t state) const;
    void listen(bool add);

    std::weak_ptr<platform::EventDispatcher> _stage;
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};

using PxTouchManagerPtr = std::shared_ptr<PxTouchManager>;
