#pragma once
// Video playback's focus handling as the screens reach it. No player is built yet, so no video
// is ever playing and there is nothing to pause or resume.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

class PxVideo : public rt::Object {
    RT_CLASS(PxVideo)

public:
    PxVideo() = delete;
    // Resumes the video that is playing, if any.
    static void onFocus() {}
    // Pauses the video that is playing, if any.
    static void onFocusLost() {}
};
