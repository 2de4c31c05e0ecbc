#pragma once
// The game-over screen over a stopped song: the player's character plays its death, the camera
// turns to it, the game-over music loops; accept restarts the song, back leaves for the menus.
// The song's scripts keep getting their hooks while it is open.

#include "source/play/Boyfriend.h"
#include "source/screens/MusicBeatSubstate.h"

#include <memory>
#include <string>

class PxObject;
class PxPoint;

class GameOverSubstate : public MusicBeatSubstate {
    RT_CLASS(GameOverSubstate)

public:
    // The two camera coordinates are accepted for the callers' sake and not used.
    GameOverSubstate(double x = 0, double y = 0, double camX = 0, double camY = 0,
                     const std::string& characterName = "bf");

    void update(double elapsed) override;
    void create() override;
    void beatHit() override {}
    void coolStartDeath(double volume = 1);
    void endBullshit();
    static void resetVariables();

    BoyfriendPtr boyfriend;
    std::shared_ptr<PxPoint> camFollow;
    std::shared_ptr<PxObject> camFollowPos;
    bool updateCamera = false;
    bool isFollowingAlready = false;
    bool isEnding = false;

    // Set by the play state (pixel stages) and by scripts; this screen reads the three sounds.
    static std::string characterName;
    static std::string deathSoundName;
    static std::string loopSoundName;
    static std::string endSoundName;
    // The screen that is or was last open; the script host resolves names against it.
    static std::shared_ptr<GameOverSubstate> instance;
};
