#pragma once
// What the menus and the loading step know of the song being chosen: its chart, whether it was
// started from the story menu, the week and the difficulty.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>

class PlayState : public rt::Object {
    RT_CLASS(PlayState)

public:
    PlayState() = delete;
    // The chart record of the song about to be played (fields "song", "needsVoices"), or null.
    static rt::Dynamic SONG;
    static bool isStoryMode;
    static int32_t storyWeek;
    static int32_t storyDifficulty;
};
