/*
 * Gives an overlay its own step and beat count from the song clock. Each update derives the step,
 * then the beat, and calls stepHit on a change before the base update; stepHit passes every fourth
 * step on to beatHit. The counters are separate from those of the screen beneath and can differ
 * from them by the note offset.
 */
#include "source/screens/MusicBeatSubstate.h"

#include "source/play/Conductor.h"
#include "source/input/Controls.h"
#include "source/input/PlayerSettings.h"

#include <cmath>

RT_REGISTER_CLASS(MusicBeatSubstate)

MusicBeatSubstate::MusicBeatSubstate() : PxSubState() {}

std::shared_ptr<Controls> MusicBeatSubstate::get_controls() const {
    // Null while there is no first player.
    return PlayerSettings::player1 ? PlayerSettings::player1->controls : nullptr;
}

void MusicBeatSubstate::update(double elapsed) {
    const int32_t oldStep = curStep;
    updateCurStep();
    // The beat is set before the hooks run, so they see both counters up to date: at step 8
    // beatHit finds `curBeat` at 2.
    curBeat = static_cast<int32_t>(std::floor(curStep / 4.0));
    // A jump of several steps gives one call, for the step landed on.
    if (oldStep != curStep && curStep > 0) stepHit();
    PxSubState::update(elapsed);
}

// An overlay counts steps on the plain song clock, without the note offset.
void MusicBeatSubstate::updateCurStep() { curStep = Conductor::stepAt(Conductor::songPosition, 0); }

void MusicBeatSubstate::stepHit() {
    if (curStep % 4 == 0) beatHit();
}

void MusicBeatSubstate::describe(rt::ClassBuilder<MusicBeatSubstate>& c) {
    c.name("MusicBeatSubstate").parent<PxSubState>();
    c.constructor<>();
    c.field("lastBeat", &MusicBeatSubstate::lastBeat);
    c.field("lastStep", &MusicBeatSubstate::lastStep);
    c.field("curStep", &MusicBeatSubstate::curStep);
    c.field("curBeat", &MusicBeatSubstate::curBeat);
    c.property("controls", &MusicBeatSubstate::get_controls);
    c.method("get_controls", &MusicBeatSubstate::get_controls);
    c.method("update", &MusicBeatSubstate::update);
    c.method("stepHit", &MusicBeatSubstate::stepHit);
    c.method("beatHit", &MusicBeatSubstate::beatHit);
    c.method("updateCurStep", &MusicBeatSubstate::updateCurStep);
}
