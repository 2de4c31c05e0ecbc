#pragma once
// The volume overlay at the top of the window: a dark panel, the caption "VOLUME" and ten bars,
// lit by tenths of the global volume. Shown by the volume hot keys, it stays a second, slides
// up out of view and then saves the volume and mute flag. A display-list sprite, updated by the
// game object with real milliseconds, outside cameras and states.

#include "platform/display/Sprite.h"

#include <memory>
#include <vector>

namespace platform { class Bitmap; }

class PxSoundTray : public platform::Sprite {
public:
    PxSoundTray();

    void show(bool silent = false);
    void update(double ms);
    void screenCenter();
    // The number of bright bars for a volume (0 when muted): tenths, halves rounded up.
    static int litBars(double volume, bool muted);

    bool active = false;
    double _timer = 0;
    std::vector<std::shared_ptr<platform::Bitmap>> _bars;
    int _width = 80;
    double _defaultScale = 2.0;
};
