#pragma once
// Frames without drawing for the tests that check state: the game's update steps run as ever,
// but no camera is drawn (the software blit of a 1280x720 screen per frame is most of a screen
// test's time, more so under the sanitizers). Pixel tests do not hold one; a test that reads a
// frame turns drawing on around it.

#include "engine/PxGame.h"

namespace testsupport {

struct DrawingOff {
    DrawingOff() : old_(PxGame::drawing) { PxGame::drawing = false; }
    ~DrawingOff() { PxGame::drawing = old_; }
    DrawingOff(const DrawingOff&) = delete;
    DrawingOff& operator=(const DrawingOff&) = delete;

private:
    bool old_;
};

}  // namespace testsupport
