#pragma once
// A video cutscene over the whole game: a VlcBitmap sized to the stage at 16:9, just below the
// mouse-cursor layer, with its volume following the game's volume and mute on every frame. When
// the video ends, fails, or a frame cannot be copied, the bitmap is stopped, released and taken
// off the display list, and finishCallback runs once. The window-focus hooks pause and resume it.
//
// Only files inside the assets and mods trees are played; any other name fails the cutscene
// (traced) through the same finish road.

#include "engine/PxBasic.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>
#include <string>

class VlcBitmap;
namespace platform { class Event; }

class PxVideo : public PxBasic {
    RT_CLASS(PxVideo)

public:
    // Builds the cutscene and starts the video (the file's path, relative to the game's folder).
    static std::shared_ptr<PxVideo> make(const std::string& name);
    // Use make(): the bitmap's callbacks keep the cutscene alive until it ends.
    PxVideo();

    // The absolute path of a video name inside the assets or mods tree; none for anything else.
    static std::optional<std::string> checkFile(const std::string& name);
    void fixVolume();
    void onVLCComplete();
    void onVLCError();
    // Resumes the video that is playing, if any.
    static void onFocus();
    // Pauses the video that is playing, if any.
    static void onFocusLost();
    // The volume the rule gives for the game's volume and mute flag.
    static double volumeFor(bool muted, double gameVolume);

    rt::Function finishCallback;
    // The bitmap of the most recent cutscene (null once it has ended).
    static std::shared_ptr<VlcBitmap> vlcBitmap;

private:
    void start(const std::string& name);
    void finish();
    void endVideo();
    std::shared_ptr<VlcBitmap> bitmap_;
    std::shared_ptr<struct PxVideoVolumeListener> volumeListener_;
    bool finished_ = false;
};

using PxVideoPtr = std::shared_ptr<PxVideo>;
