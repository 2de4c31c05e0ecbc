#pragma once
// The base of the game's overlays (pause, game over, option pages, the fade): the step and beat
// tracking of the screens, without the note offset.

#include "engine/PxSubState.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class Controls;

class MusicBeatSubstate : public PxSubState {
    RT_CLASS(MusicBeatSubstate)

public:
    MusicBeatSubstate();

    void update(double elapsed) override;
    void updateCurStep();
    void stepHit();
    virtual void beatHit() {}
    std::shared_ptr<Controls> get_controls() const;

    double lastBeat = 0;
    double lastStep = 0;
    int32_t curStep = 0;
    int32_t curBeat = 0;
};
