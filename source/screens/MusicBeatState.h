#pragma once
// The base of every game screen: the current step and beat of the music from the song clock,
// the stepHit and beatHit hooks, the first player's controls, and screen changes through a
// closing fade (and an opening fade after create), each skippable once.

#include "engine/addons/ui/PxUIState.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class Controls;

class MusicBeatState : public PxUIState {
    RT_CLASS(MusicBeatState)

public:
    explicit MusicBeatState(TransitionDataPtr transIn = nullptr, TransitionDataPtr transOut = nullptr);

    void create() override;
    void update(double elapsed) override;
    void onFocus() override;
    void onFocusLost() override;

    void updateCurStep();
    void updateBeat();
    virtual void stepHit();
    virtual void beatHit() {}

    std::shared_ptr<Controls> get_controls() const;

    // Every screen change: a 0.7 s closing fade, then the switch (a fresh screen of the same class
    // when nextState is the running screen).
    static void switchState(const PxStatePtr& nextState);
    static void resetState();
    static std::shared_ptr<MusicBeatState> getState();

    double lastBeat = 0;
    double lastStep = 0;
    int32_t curStep = 0;
    int32_t curBeat = 0;
};
