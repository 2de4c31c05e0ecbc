#pragma once
// One debugger tooltip: a dark box of light text that shows beside the pointer while it is over
// its owner and hides when it leaves; without an owner its user shows, moves and fills it. It
// keeps itself on the stage.

#include "platform/display/Sprite.h"
#include "platform/geom/Point.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Bitmap;
class Event;
class TextField;
}

class TooltipOverlay : public platform::Sprite {
public:
    static constexpr uint32_t BG_COLOR = 0xFF3A3A3A;
    static constexpr double TEXT_ALPHA = 0.8;
    static constexpr double MARGIN_X = 10;
    static constexpr double MARGIN_Y = 10;

    TooltipOverlay(const std::shared_ptr<platform::Sprite>& target, const std::string& text,
                   std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt);
    ~TooltipOverlay() override;

    void setText(const std::string& text);
    void resize(double width, double height);
    void reposition(double x, double y);
    void setVisible(bool value);
    void toggleVisible() { setVisible(!visible()); }
    void putOnTop();
    void updateSize();
    void ensureOnScreen();
    void update() {}
    void destroy();
    void handleMouseEvents(platform::Event& event);

    int32_t _width = 0;
    int32_t _height = 0;
    std::shared_ptr<platform::Bitmap> _background;
    std::shared_ptr<platform::Bitmap> _shadow;
    std::shared_ptr<platform::TextField> textField;
    // Held weakly: the owner keeps its tooltip's listeners, not the tooltip its owner.
    std::weak_ptr<platform::Sprite> owner;
    bool hasOwner = false;
    std::optional<platform::Point> maxSize;

private:
    void unlisten();
};
