#pragma once
// The flashing-lights warning of a first start: accept switches flashing effects off and saves
// the choice, back leaves them on (the warning then returns at the next start); either way the
// title screen comes back, without fades.

#include "source/screens/MusicBeatState.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>

class PxText;

class FlashingState : public MusicBeatState {
    RT_CLASS(FlashingState)

public:
    FlashingState() = default;
    void update(double elapsed) override;
    void create() override;
    void draw() override;

    // A start-up notice's screen: black, with the text centred in the game's font.
    static std::shared_ptr<PxText> buildNotice(MusicBeatState& screen, const std::string& text);

    std::shared_ptr<PxText> warnText;
    static bool leftState;
};
