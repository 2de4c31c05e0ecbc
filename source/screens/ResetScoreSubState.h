#pragma once
// The yes/no prompt that erases a saved high score: a song's (with its character's icon) or a
// week's, at one difficulty. Left and right switch the choice, accept confirms, back cancels.

#include "source/screens/MusicBeatSubstate.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Alphabet;
class HealthIcon;
class PxSprite;

class ResetScoreSubState : public MusicBeatSubstate {
    RT_CLASS(ResetScoreSubState)

public:
    ResetScoreSubState(const std::string& song, int32_t difficulty, const std::string& character, int32_t week = -1);

    void update(double elapsed) override;
    void updateOptions();

    std::shared_ptr<PxSprite> bg;
    std::vector<std::shared_ptr<Alphabet>> alphabetArray;
    std::shared_ptr<HealthIcon> icon;
    bool onYes = false;
    std::shared_ptr<Alphabet> yesText;
    std::shared_ptr<Alphabet> noText;
    std::string song;
    int32_t difficulty = 0;
    int32_t week = -1;
};
