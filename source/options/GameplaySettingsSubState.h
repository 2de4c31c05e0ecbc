#pragma once
// The gameplay page: controller mode, scroll direction, ghost tapping, reset key and the hit windows.

#include "source/options/BaseOptionsMenu.h"

class GameplaySettingsSubState : public BaseOptionsMenu {
    RT_CLASS(GameplaySettingsSubState)

public:
    GameplaySettingsSubState();

};
