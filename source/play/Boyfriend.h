#pragma once
// The player's character: always on the player's side, holds its sing poses until told, returns
// from a miss to idle, and runs the two-stage death animation of the game-over screen.

#include "source/play/Character.h"

class Boyfriend : public Character {
    RT_CLASS(Boyfriend)

public:
    explicit Boyfriend(double x = 0, double y = 0, const std::string& character = "bf");

    void update(double elapsed) override;

    bool startedDeath = false;
};

using BoyfriendPtr = std::shared_ptr<Boyfriend>;
