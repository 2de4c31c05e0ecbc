/*
 * Follows the music and changes screens. Each update derives the step and then the beat from
 * Conductor's song position, calls stepHit on a change, which calls beatHit on every fourth step,
 * and only then runs the base update. switchState opens a closing fade over the running screen and
 * leaves the real switch in the static CustomFadeTransition::finishCallback.
 */
#include "source/screens/MusicBeatState.h"

#include "engine/PxG.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/input/Controls.h"
#include "source/screens/CustomFadeTransition.h"
#include "source/input/PlayerSettings.h"
#include "source/cutscenes/vlc/PxVideo.h"

#include <cmath>

RT_REGISTER_CLASS(MusicBeatState)

MusicBeatState::MusicBeatState(TransitionDataPtr transIn, TransitionDataPtr transOut)
    : PxUIState(std::move(transIn), std::move(transOut)) {}

// Null while there is no first player, so callers test the result before use.
std::shared_ptr<Controls> MusicBeatState::get_controls() const {
    return PlayerSettings::player1 ? PlayerSettings::player1->controls : nullptr;
}

void MusicBeatState::create() {
    // Read before the base create runs and cleared at the end, so one request suppresses one
    // opening fade.
    const bool skip = PxTransitionableState::skipNextTransOut;
    PxUIState::create();
    if (!skip) openSubState(CustomFadeTransition::make(1.0, true));
    PxTransitionableState::skipNextTransOut = false;
}

void MusicBeatState::update(double elapsed) {
    const int32_t oldStep = curStep;
    updateCurStep();
    updateBeat();
    // The hook runs at most once per update, however far the step moved: going from 7 to 9 calls
    // stepHit for 9 and no beatHit for 8. Steps of 0 and below call nothing.
    if (oldStep != curStep && curStep > 0) stepHit();
    PxUIState::update(elapsed);
}

void MusicBeatState::updateCurStep() { curStep = Conductor::stepAt(Conductor::songPosition, ClientPrefs::noteOffset); }

// Rounds down on both sides of zero: step 7 is beat 1 and step -1 is beat -1, where integer
// division would give 0.
void MusicBeatState::updateBeat() { curBeat = static_cast<int32_t>(std::floor(curStep / 4.0)); }

void MusicBeatState::stepHit() {
    if (curStep % 4 == 0) beatHit();
}

void MusicBeatState::onFocus() {
    PxVideo::onFocus();
    PxUIState::onFocus();
}

void MusicBeatState::onFocusLost() {
    PxVideo::onFocusLost();
    PxUIState::onFocusLost();
}

void MusicBeatState::switchState(const PxStatePtr& nextState) {
    const PxStatePtr current = PxG::get_state();
    // The request to skip the fade is used up before the switch, so the next change fades again.
    if (PxTransitionableState::skipNextTransIn) {
        PxTransitionableState::skipNextTransIn = false;
        // Switching to the running screen object itself would hand the engine a destroyed
        // state; a reset makes a fresh one instead.
        if (nextState && nextState == current) PxG::resetState();
        else PxG::switchState(nextState);
        return;
    }
    // With no running screen there is nothing to open the fade on, so the switch is immediate.
    if (!current) {
        PxG::switchState(nextState);
        return;
    }
    current->openSubState(CustomFadeTransition::make(0.7, false));
    if (nextState == current) {
        CustomFadeTransition::finishCallback = rt::func([] { PxG::resetState(); });
    } else {
        // The closure keeps the next screen alive during the fade. There is one finishCallback for
        // all fades, so a second switch made before the first has finished replaces its
        // destination.
        CustomFadeTransition::finishCallback = rt::func([nextState] { PxG::switchState(nextState); });
    }
}

// Passing the running screen itself selects the reset branch of switchState, with the same fade
// and skip rules.
void MusicBeatState::resetState() { switchState(PxG::get_state()); }

std::shared_ptr<MusicBeatState> MusicBeatState::getState() {
    // Null when the running state is not a MusicBeatState.
    return std::dynamic_pointer_cast<MusicBeatState>(PxG::get_state());
}

void MusicBeatState::describe(rt::ClassBuilder<MusicBeatState>& c) {
    c.name("MusicBeatState").parent<PxUIState>();
    c.constructor<TransitionDataPtr, TransitionDataPtr>({"TransIn", "TransOut"}, {rt::Dynamic(), rt::Dynamic()});
    c.field("lastBeat", &MusicBeatState::lastBeat);
    c.field("lastStep", &MusicBeatState::lastStep);
    c.field("curStep", &MusicBeatState::curStep);
    c.field("curBeat", &MusicBeatState::curBeat);
    c.property("controls", &MusicBeatState::get_controls);
    c.method("get_controls", &MusicBeatState::get_controls);
    c.method("create", &MusicBeatState::create);
    c.method("update", &MusicBeatState::update);
    c.method("onFocus", &MusicBeatState::onFocus);
    c.method("onFocusLost", &MusicBeatState::onFocusLost);
    c.method("stepHit", &MusicBeatState::stepHit);
    c.method("beatHit", &MusicBeatState::beatHit);
    c.method("updateBeat", &MusicBeatState::updateBeat);
    c.method("updateCurStep", &MusicBeatState::updateCurStep);
    c.staticFunction("switchState", &MusicBeatState::switchState);
    c.staticFunction("resetState", &MusicBeatState::resetState);
    c.staticFunction("getState", &MusicBeatState::getState);
}
