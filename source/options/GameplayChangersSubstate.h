#pragma once
// The gameplay-modifier menu, opened with CONTROL over free play and the story menu: scroll speed,
// the health gain and loss multipliers, death on the first miss, practice mode and bot play, over
// the darkened menu. It works like an option page over the gameplay-settings map, and unlike a
// page it saves the settings itself on BACK (no options screen sits below it to do so).

#include "source/options/BaseOptionsMenu.h"

class GameplayChangersSubstate : public BaseOptionsMenu {
    RT_CLASS(GameplayChangersSubstate)

public:
    GameplayChangersSubstate();

    void getOptions();

protected:
    void leave() override;
};
