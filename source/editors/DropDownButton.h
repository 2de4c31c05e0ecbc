#pragma once
// The button of the game's drop-down list: three looks (normal, highlight, pressed) drawn from
// nine-slice images at the button's size, a label (a text or a sprite) placed by a per-look
// offset and coloured per look, and a handler run when the mouse is released over it. A hidden
// button takes no pointer. The drop-down needs no more of a button than this.

#include "engine/PxSprite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxUI9SliceSprite;
class PxUIText;

class DropDownButton : public PxSprite {
    RT_CLASS(DropDownButton)

public:
    static constexpr int32_t NORMAL = 0;
    static constexpr int32_t HIGHLIGHT = 1;
    static constexpr int32_t PRESSED = 2;

    explicit DropDownButton(double x = 0, double y = 0, PxSpritePtr label = nullptr);
    // A button whose label is a text.
    static std::shared_ptr<DropDownButton> withText(double x, double y, const std::string& text);

    // One image per look, or one image cut into looks of the source size; each painted at
    // width by height with its slice rectangle.
    void loadGraphicSlice9(const std::vector<std::string>& images, int32_t width, int32_t height,
                           const std::vector<std::vector<int32_t>>& slices, int32_t sourceWidth = 0,
                           int32_t sourceHeight = 0);
    void resize(double width, double height);
    void autoCenterLabel();
    void update(double elapsed) override;
    void draw() override;
    void destroy() override;

    std::shared_ptr<PxUIText> textLabel() const;
    std::string labelText() const;
    void setLabelText(const std::string& text);

    std::optional<std::string> name;
    bool broadcastToPxUI = true;
    bool skipButtonUpdate = false;
    std::function<void()> onUp;
    PxSpritePtr label;
    std::vector<PxPointPtr> labelOffsets;
    int32_t up_color = static_cast<int32_t>(0xFF000000u);
    int32_t over_color = static_cast<int32_t>(0xFF000000u);
    int32_t down_color = static_cast<int32_t>(0xFF000000u);
    int32_t status = NORMAL;

private:
    void paintLooks();
    std::vector<std::string> images_;
    std::vector<std::vector<int32_t>> slices_;
    std::vector<std::shared_ptr<PxUI9SliceSprite>> looks_;
    bool pressedHere_ = false;
};

using DropDownButtonPtr = std::shared_ptr<DropDownButton>;
