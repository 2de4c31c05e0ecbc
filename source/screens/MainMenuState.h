#pragma once
// The screen between the title and the game's modes: four image buttons over six still layers,
// worked with the mouse. Hovering a button shows the pointer arrow beside it; a click (or accept
// with the pointer on it) flickers it and opens its destination. Back or a right click returns to
// the title; the first debug binding opens the editor hub.

#include "engine/group/PxTypedGroup.h"
#include "source/screens/MusicBeatState.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PxCamera;
class PxSprite;

class MainMenuState : public MusicBeatState {
    RT_CLASS(MainMenuState)

public:
    explicit MainMenuState(TransitionDataPtr transIn = nullptr, TransitionDataPtr transOut = nullptr);

    void create() override;
    void update(double elapsed) override;
    void beatHit() override;
    void changeItem(int32_t step = 0);
    void giveAchievement();

    std::shared_ptr<PxTypedGroup<PxSprite>> menuItems;
    std::shared_ptr<PxCamera> camGame;
    std::shared_ptr<PxCamera> camAchievement;
    std::vector<std::string> optionShit{"story_mode", "freeplay", "options", "more"};
    std::vector<int32_t> debugKeys;
    std::shared_ptr<PxSprite> storyButton;
    std::shared_ptr<PxSprite> freeplayButton;
    std::shared_ptr<PxSprite> optionsButton;
    std::shared_ptr<PxSprite> moreButton;
    std::shared_ptr<PxSprite> menuArrow;
    bool selectedSomethin = false;
    int32_t lastBeatHit = -1;

    static int32_t curSelected;
    static std::string orvelEngineVersion;
    // The community invite address the "more" button opens; scripts cannot write it.
    static const std::string inviteAddress;
    // The local time the achievement check reads (tests put their own clock here).
    static std::function<std::tm()> localTime;

private:
    void buttonHandler(const std::shared_ptr<PxSprite>& button);
    void openDestination(int32_t id);
};
