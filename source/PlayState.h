#pragma once
// What the menus and the loading step know of the song being chosen: whether it was started from
// the story menu, the week and the difficulty.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>

class PlayState : public rt::Object {
    RT_CLASS(PlayState)

public:
    PlayState() = delete;
    static bool isStoryMode;
    static int32_t storyWeek;
    static int32_t storyDifficulty;
};
