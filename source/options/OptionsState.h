#pragma once
// The options screen: six page names, the selected one between two markers. ACCEPT opens the
// page, BACK returns to the main menu. The settings are saved when the screen is created and each
// time a page over it closes.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Reflect.h"
#include "source/screens/MusicBeatState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Alphabet;

class OptionsState : public MusicBeatState {
    RT_CLASS(OptionsState)

public:
    explicit OptionsState(TransitionDataPtr transIn = nullptr, TransitionDataPtr transOut = nullptr);

    void create() override;
    void update(double elapsed) override;
    void closeSubState() override;
    void changeSelection(int32_t change = 0);
    void openSelectedSubstate(const std::string& label);

    // Kept from one visit of the screen to the next.
    static int32_t curSelected;

    std::vector<std::string> options = {"Note Colors", "Controls", "Adjust Delay and Combo", "Graphics", "Visuals and UI", "Gameplay"};
    std::shared_ptr<PxTypedGroup<Alphabet>> grpOptions;
    std::shared_ptr<Alphabet> selectorLeft;
    std::shared_ptr<Alphabet> selectorRight;
};
