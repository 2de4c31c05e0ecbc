#pragma once
// The debugger's icon button: a bitmap that dims under the pointer, calls its handler when a
// press on it is released over it, and in toggle mode shows its state by its transparency.

#include "engine/util/IPxDestroyable.h"
#include "platform/display/Sprite.h"

#include <functional>
#include <memory>

namespace platform {
class Bitmap;
class BitmapData;
class Event;
}

class PxSystemButton : public platform::Sprite, public IPxDestroyable {
public:
    using Handler = std::function<void()>;

    explicit PxSystemButton(const std::shared_ptr<platform::BitmapData>& icon, Handler upHandler = {},
                            bool toggleMode = false);
    ~PxSystemButton() override;

    void changeIcon(const std::shared_ptr<platform::BitmapData>& icon);
    bool set_toggled(bool value);
    void destroy() override;

    void onMouseUp(platform::Event& event);
    void onMouseDown(platform::Event& event);
    void onMouseOut(platform::Event& event);
    void onMouseOver(platform::Event& event);

    Handler upHandler;
    bool enabled = true;
    bool toggleMode = false;
    bool toggled = false;
    std::shared_ptr<platform::Bitmap> _icon;
    bool _mouseDown = false;

private:
    void listen(bool on);
    bool listening_ = false;
};
