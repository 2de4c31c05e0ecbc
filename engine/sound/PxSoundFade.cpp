/*
 * Runs linear volume fades from one shared list. start adds a fade, and updateAll moves the
 * running ones in a first pass, runs finished callbacks in a second and then removes inactive
 * entries. A fade points at its sound without owning it; a cancel or the sound's destructor clears
 * that pointer.
 */
#include "engine/sound/PxSoundFade.h"

#include "engine/sound/PxSound.h"

#include <algorithm>

std::vector<PxSoundFadePtr>& PxSoundFade::running() {
    static std::vector<PxSoundFadePtr> list;
    return list;
}

std::size_t PxSoundFade::runningCount() { return running().size(); }

PxSoundFadePtr PxSoundFade::start(PxSound* sound, double from, double to, double duration,
                                  rt::Function onComplete) {
    auto fade = std::make_shared<PxSoundFade>();
    fade->_sound = sound;
    fade->onComplete = std::move(onComplete);
    fade->value = fade->_start = from;
    fade->_range = to - from;
    fade->duration = duration;
    // A fade without length never runs, as a tween of zero duration.
    if (!(duration > 0)) return fade;
    fade->active = true;
    running().push_back(fade);
    return fade;
}

void PxSoundFade::update(double elapsed) {
    _secondsSinceStart += elapsed;
    scale = std::max(_secondsSinceStart, 0.0) / duration;
    // Pins the scale so the value ends on its target instead of passing it: from 1 to 0 over a
    // duration of 2 gives 0.75 after 0.5 and 0 after 2.1.
    if (_secondsSinceStart >= duration) {
        scale = 1;
        finished = true;
    }
    value = _start + _range * scale;
    if (_sound) _sound->volumeTween(value);
}

void PxSoundFade::finish() {
    ++executions;
    active = false;
    if (onComplete) onComplete(rt::Dynamic(std::static_pointer_cast<PxSoundFade>(shared_from_this())));
}

void PxSoundFade::cancel() {
    // updateAll does not call finish on an inactive fade, so onComplete stays silent; the list
    // entry goes in the erase that ends updateAll.
    active = false;
    finished = true;
    _sound = nullptr;
}

void PxSoundFade::updateAll(double elapsed) {
    auto& list = running();
    // Fades started by a completion join the list behind the walk and wait for the next step.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count && i < list.size(); ++i) {
        PxSoundFade& f = *list[i];
        if (f.active && !f.finished) f.update(elapsed);
    }
    for (std::size_t i = 0; i < count && i < list.size(); ++i) {
        // Holds a copy of the pointer because a callback that starts a fade can make the list
        // reallocate.
        PxSoundFadePtr f = list[i];
        if (f->active && f->finished) f->finish();
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](const PxSoundFadePtr& f) { return !f->active; }),
               list.end());
}

RT_REGISTER_CLASS(PxSoundFade)

void PxSoundFade::describe(rt::ClassBuilder<PxSoundFade>& c) {
    c.name("engine.sound.PxSoundFade").parent<rt::Object>();
    c.readOnlyField("value", &PxSoundFade::value);
    c.readOnlyField("scale", &PxSoundFade::scale);
    c.readOnlyField("duration", &PxSoundFade::duration);
    c.readOnlyField("active", &PxSoundFade::active);
    c.readOnlyField("finished", &PxSoundFade::finished);
    c.readOnlyField("executions", &PxSoundFade::executions);
    c.field("onComplete", &PxSoundFade::onComplete);
    c.method("cancel", [](PxSoundFade& f) { f.cancel(); });
}
