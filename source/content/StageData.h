#pragma once
// Stage files: the camera zoom, pixel flag and character positions of a stage, and the asset folder
// the next song must use, decided when its chart is loaded.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <optional>
#include <string>

class StageData : public rt::Object {
    RT_CLASS(StageData)

public:
    StageData() = delete;
    // Set when a chart is loaded; read and cleared by the next switch through the loading step.
    static std::optional<std::string> forceNextDirectory;

    // The stage file "stages/<stage>.json" of the mods tree, else of the assets tree; null when
    // neither exists or the name leaves those trees. Each position is read as [x, y] (missing
    // parts 0). Throws rt::Error naming the file when it is not JSON or not an object.
    static rt::Dynamic getStageFile(const std::string& stage);
    // Decides the chart's stage ("stage" or the song's own) and records its asset folder.
    static void loadDirectory(const rt::Dynamic& SONG);

    // The stage of a song whose chart names none.
    static std::string stageForSong(const std::string& songName);
    // What the play state uses when a stage has no file.
    static rt::Dynamic defaultStageFile();
    // The stage record of a stage file's text (see getStageFile); path names the file in errors.
    static rt::Dynamic parseStageFile(const std::string& text, const std::string& path);
};
