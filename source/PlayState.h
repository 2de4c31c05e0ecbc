#pragma once
// What the menus and the loading step know of the song being chosen: its chart, whether it was
// started from the story menu, the week and the difficulty.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class PlayState : public rt::Object {
    RT_CLASS(PlayState)

public:
    PlayState() = default;
    // The chart record of the song about to be played (fields "song", "needsVoices"), or null.
    static rt::Dynamic SONG;
    static bool isStoryMode;
    static int32_t storyWeek;
    static int32_t storyDifficulty;

    // The current stage uses pixel art, drawn at daPixelZoom.
    static bool isPixelStage;
    static double daPixelZoom;
    // Start x of the strum lines, without and with middle scroll.
    static int32_t STRUM_X;
    static int32_t STRUM_X_MIDDLESCROLL;
    // The running play state, or null.
    static PlayState* instance;
    double songSpeed = 1;

    // A text field of the loaded chart ("arrowSkin", "splashSkin"); none when absent or not text.
    static std::optional<std::string> chartText(std::string_view key);

    // ---- scene set-up, HUD, chart to notes, countdown and song start ----

    // ---- end of set-up block ----


    // ---- per-frame update, key input, judgement, end of song, beat and step ----

    // ---- end of update block ----


    // ---- stages, chart events, characters, script bridge, cutscenes, sub-screens ----

    // ---- end of stage block ----
};
