#pragma once
// One event of a button: a callback and a sound, both optional, read at the moment it fires.

#include "engine/util/IPxDestroyable.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <functional>
#include <memory>

class PxSound;

class PxButtonEvent : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxButtonEvent)

public:
    explicit PxButtonEvent(std::function<void()> callback = nullptr, std::shared_ptr<PxSound> sound = nullptr);

    // The callback, then the sound restarted from its beginning.
    void fire();
    // The event owns its sound: destroying the event destroys it.
    void destroy() override;

    std::function<void()> callback;
    std::shared_ptr<PxSound> sound;
};

using PxButtonEventPtr = std::shared_ptr<PxButtonEvent>;
