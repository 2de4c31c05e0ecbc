/*
 * Draws a fixed background and a handle that updateHandle stretches and moves to match the visible
 * part of a list.
 */
#include "engine/system/debug/completion/CompletionListScrollBar.h"

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"

#include <algorithm>

CompletionListScrollBar::CompletionListScrollBar(int32_t x, int32_t y, int32_t width, int32_t height) {
    setX(x);
    setY(y);
    height_ = height;
    addChild(platform::Bitmap::create(platform::BitmapData::create(width, height, true, BG_COLOR)));
    handle = platform::Bitmap::create(platform::BitmapData::create(width, 1, true, HANDLE_COLOR));
    addChild(handle);
}

// With a height of 100, 20 candidates, 5 rows and lower 10, each candidate takes 5, so the handle
// is 25 long and sits at 50.
void CompletionListScrollBar::updateHandle(int32_t lower, int32_t count, int32_t rows) {
    // No candidates: the handle fills the bar (a division by zero would give no length).
    const double length = count > 0 ? std::min(height_ / count * rows, height_) : height_;
    // The handle's bitmap is one pixel high, so the scale equals its length in pixels.
    handle->setScaleY(length);
    double y = count > 0 ? height_ / count * lower : 0;
    y = std::max(y, 0.0);
    y = std::min(y, height_ - length);
    handle->setY(y);
}
