#pragma once
// The pause menu over a paused song: the song's name, difficulty and deaths over a darkened
// screen, its own quiet music, and rows to resume, restart, change the difficulty, toggle the
// play modifiers (chart-editor runs only) or leave for the menus.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Dynamic.h"
#include "source/screens/MusicBeatSubstate.h"

#include <cstdint>
#include <memory>
#include <string>

class Alphabet;
class PxCamera;
class PxSound;
class PxText;

class PauseSubState : public MusicBeatSubstate {
    RT_CLASS(PauseSubState)

public:
    // The play state passes the player character's screen position; the menu does not use it.
    PauseSubState(double x = 0, double y = 0);

    void destroy() override;
    void update(double elapsed) override;
    void regenMenu();
    void changeSelection(int32_t change = 0);
    // Restarts the play state, through the fades or (noFade) straight away.
    static void restartSong(bool noFade = false);

    std::shared_ptr<PxTypedGroup<Alphabet>> grpMenuShit;
    // The list shown: the very array of menuItemsOG or of difficultyChoices.
    rt::Array menuItems;
    rt::Array menuItemsOG;
    rt::Array difficultyChoices;
    int32_t curSelected = 0;
    std::shared_ptr<PxSound> pauseMusic;
    std::shared_ptr<PxText> practiceText;

    // Never set by the game itself (scripts may): the camera of the fade after a difficulty change.
    static std::shared_ptr<PxCamera> transCamera;

private:
    void choose(const std::string& row);
    void buildRows();
};
