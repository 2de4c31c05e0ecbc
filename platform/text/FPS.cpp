/*
 * Shows a frame rate by keeping recent frame times in a ring and counting those less than a second
 * old.
 */
#include "platform/text/FPS.h"

#include "platform/app/Timer.h"
#include "platform/events/Event.h"
#include "platform/text/TextFormat.h"

namespace platform {

FPS::FPS(double x, double y, uint32_t color) {
    setX(x);
    setY(y);
    setSelectable(false);
    setMouseEnabled(false);
    setDefaultTextFormat(TextFormat(std::string("_sans"), 12.0, color));
    setWidth(100);
    setText("FPS: ");
    addEventListener(Event::ENTER_FRAME, EventListener([this](Event&) { tick(getTimer()); }));
}

FPS::~FPS() = default;

void FPS::tick(int nowMs) {
    // A full ring gives up its oldest time first, so the count stops at 1024.
    if (count_ == times_.size()) first_ = (first_ + 1) % times_.size(), --count_;
    times_[(first_ + count_++) % times_.size()] = nowMs;
    while (count_ > 0 && times_[first_] <= nowMs - 1000) first_ = (first_ + 1) % times_.size(), --count_;
    currentFPS = static_cast<int>(count_);
    // Skips setting the text when the number is unchanged; shown_ starts at -1, so the first frame
    // always writes it.
    if (currentFPS == shown_) return;
    shown_ = currentFPS;
    setText("FPS: " + std::to_string(currentFPS));
}

}  // namespace platform
