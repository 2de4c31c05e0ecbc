#pragma once
// PxG.vcr: the two flags by which the game object pauses its frames and runs them one at a
// time. Pausing shows the platform cursor (so it can be used while the game stands still)
// unless the mouse already uses the system cursor.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>

class VCRFrontEnd : public rt::Object {
    RT_CLASS(VCRFrontEnd)

public:
    VCRFrontEnd() = default;

    // Both do nothing when already in the state asked for.
    void pause();
    void resume();

    bool paused = false;
    // While paused, the game object runs one frame and clears this.
    bool stepRequested = false;
};

using VCRFrontEndPtr = std::shared_ptr<VCRFrontEnd>;
