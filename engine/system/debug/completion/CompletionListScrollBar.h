#pragma once
// The completion list's thin scroll bar: a background and a handle whose length and place show
// which part of the candidates the rows show.

#include "platform/display/Sprite.h"

#include <cstdint>
#include <memory>

namespace platform { class Bitmap; }

class CompletionListScrollBar : public platform::Sprite {
public:
    static constexpr uint32_t BG_COLOR = 0xFF444444;
    static constexpr uint32_t HANDLE_COLOR = 0xFF222222;

    CompletionListScrollBar(int32_t x, int32_t y, int32_t width, int32_t height);

    void updateHandle(int32_t lower, int32_t count, int32_t rows);

    std::shared_ptr<platform::Bitmap> handle;

private:
    double height_ = 0;
};
