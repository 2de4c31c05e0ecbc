#pragma once
// The outdated-version notice: names the running engine version and the newer one; accept or
// back opens the release page and goes on to the main menu. Nothing in the game asks for it
// unless the title screen's mustUpdate is set.

#include "source/screens/MusicBeatState.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>

class PxText;

class OutdatedState : public MusicBeatState {
    RT_CLASS(OutdatedState)

public:
    OutdatedState() = default;
    void update(double elapsed) override;
    void create() override;

    std::shared_ptr<PxText> warnText;
    static bool leftState;
    // The engine's release page.
    static const std::string releasePage;
};
