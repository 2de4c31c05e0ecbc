#pragma once
// One row of the completion list: a background that shows whether it is selected, and a label
// cut at the row's width.

#include "platform/display/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Bitmap;
class BitmapData;
class TextField;
}

class CompletionListEntry : public platform::Sprite {
public:
    static constexpr int WIDTH = 150;
    static constexpr int HEIGHT = 20;
    static constexpr uint32_t COLOR_NORMAL = 0xFF5F5F5F;
    static constexpr uint32_t COLOR_HIGHLIGHT = 0xFF6D6D6D;
    static constexpr int GUTTER = 4;
    // Shared by every row of every list, made by the first row.
    static std::shared_ptr<platform::BitmapData> normalBitmapData;
    static std::shared_ptr<platform::BitmapData> highlightBitmapData;

    CompletionListEntry();

    void initBitmapDatas();
    void setItem(const std::string& text);
    bool set_selected(bool value);

    bool selected = false;
    std::shared_ptr<platform::Bitmap> background;
    std::shared_ptr<platform::TextField> label;
};
