/*
 * Runs a button event's callback, then restarts whatever sound the event holds at that point, so a
 * sound swapped in by the callback is the one that plays.
 */
#include "engine/ui/PxButtonEvent.h"

#include "engine/sound/PxSound.h"
#include "engine/util/PxDestroyUtil.h"

RT_REGISTER_CLASS(PxButtonEvent)

PxButtonEvent::PxButtonEvent(std::function<void()> cb, std::shared_ptr<PxSound> s)
    : callback(std::move(cb)), sound(std::move(s)) {}

void PxButtonEvent::fire() {
    // A callback may replace or drop this event's sound; keep the one read here alive.
    if (callback) {
        // The copy keeps the closure alive while it runs, since the callback may reassign or clear
        // this field.
        const auto run = callback;
        run();
    }
    if (const auto s = sound) s->play(true);
}

void PxButtonEvent::destroy() {
    callback = nullptr;
    sound = PxDestroyUtil::destroy(sound);
}

void PxButtonEvent::describe(rt::ClassBuilder<PxButtonEvent>& c) {
    c.name("engine.ui.PxButtonEvent");
    c.field("sound", &PxButtonEvent::sound);
    c.method("fire", &PxButtonEvent::fire);
    c.method("destroy", &PxButtonEvent::destroy);
}
