#pragma once
// The base of the debugger's windows: a panel of platform display objects with a title bar, an
// optional icon, resize grip and close button. It is dragged by its title bar and resized by its
// grip, kept inside its bounds, and a window without a close button remembers whether it is
// shown in the "engine" save slot ("windowSettings", by window id).

#include "platform/display/Sprite.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Bitmap;
class BitmapData;
class Event;
class Stage;
class TextField;
}
class PxSystemButton;

class Window : public platform::Sprite {
public:
    static constexpr uint32_t BG_COLOR = 0xDD5F5F5F;
    static constexpr uint32_t HEADER_COLOR = 0xBB000000;
    static constexpr double HEADER_ALPHA = 0.8;
    static constexpr int HEADER_HEIGHT = 15;

    // Non-closable windows made so far; each takes the count as its id.
    static int32_t windowAmount;

    explicit Window(const std::string& title, const std::shared_ptr<platform::BitmapData>& icon = nullptr,
                    double width = 0, double height = 0, bool resizable = true,
                    std::optional<platform::Rectangle> bounds = std::nullopt, bool closable = false,
                    bool alwaysOnTop = true);
    ~Window() override;

    virtual void destroy();
    virtual void toggleVisible();
    virtual void update() {}

    void resize(double width, double height);
    void reposition(double x, double y);
    void updateBounds(std::optional<platform::Rectangle> bounds);
    void setVisible(bool value);
    void putOnTop();
    void loadSaveData();
    void close();
    void bound();
    void updateSize();

    void init(platform::Event& event);
    void onMouseMove(platform::Event& event);
    void onMouseDown(platform::Event& event);
    void onMouseUp(platform::Event& event);

    int32_t windowWidth() const { return _width; }
    int32_t windowHeight() const { return _height; }

    std::optional<platform::Point> minSize;
    std::optional<platform::Point> maxSize;
    std::shared_ptr<PxSystemButton> toggleButton;

    int32_t _id = -1;
    std::shared_ptr<platform::Bitmap> _shadow;
    std::shared_ptr<platform::Bitmap> _background;
    std::shared_ptr<platform::Bitmap> _header;
    std::shared_ptr<platform::TextField> _title;
    std::shared_ptr<platform::Bitmap> _icon;
    std::shared_ptr<platform::Bitmap> _handle;
    std::shared_ptr<PxSystemButton> _closeButton;
    bool _overHeader = false;
    bool _overHandle = false;
    std::optional<platform::Point> _drag;
    bool _dragging = false;
    bool _resizing = false;
    bool _resizable = true;
    bool _closable = false;
    bool _alwaysOnTop = true;
    std::optional<platform::Rectangle> _bounds;
    int32_t _width = 0;
    int32_t _height = 0;

private:
    void stopListening();
    std::weak_ptr<platform::DisplayObject> listenStage_;
    bool waitingForStage_ = false;
};
