#pragma once
// A frame-rate counter: a text field that shows how many frames the stage ran in the last
// second ("FPS: 60"), updated on each frame while it is on a stage.

#include "platform/text/TextField.h"

#include <cstdint>
#include <array>
#include <memory>

namespace platform {

class FPS : public TextField {
public:
    FPS(double x = 10, double y = 10, uint32_t color = 0x000000);
    ~FPS() override;

    // Records one frame at `nowMs` and refreshes the text when the count changed.
    void tick(int nowMs);
    int currentFPS = 0;

private:
    // Frame times of the last second, as a ring (no allocation per frame).
    std::array<int, 1024> times_{};
    std::size_t first_ = 0, count_ = 0;
    int shown_ = -1;
};

}  // namespace platform
