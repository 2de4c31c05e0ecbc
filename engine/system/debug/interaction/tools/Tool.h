#pragma once
// The base of the interaction window's tools: belongs to one window (its brain), may have a
// tool-bar button with a tooltip and a cursor image.

#include "engine/util/IPxDestroyable.h"
#include "platform/display/Sprite.h"
#include "runtime/Class.h"

#include <memory>
#include <optional>
#include <string>

namespace platform { class BitmapData; }
class Interaction;
class PxSystemButton;

class Tool : public platform::Sprite, public IPxDestroyable {
public:
    Tool();

    // The window calls it once, from addTool; overrides call the base first.
    virtual Tool& init(Interaction& brain);
    virtual void update() {}
    virtual void draw() {}
    virtual void activate() {}
    virtual void deactivate() {}

    bool isActive() const;
    const std::string& getName() const { return _name; }
    // A button of a new icon of the bitmap class, its handler switching to this tool.
    void setButton(const rt::ClassInfo* iconClass);
    void setCursor(const std::shared_ptr<platform::BitmapData>& icon);
    void setCursorInUse(const std::string& name) { cursorInUse = name; }
    void useDefaultCursor() { cursorInUse.clear(); }
    void onButtonClicked();
    // Releases the button's handler and its tooltip; the tools live as long as their window.
    void destroy() override;

    std::shared_ptr<PxSystemButton> button;
    std::shared_ptr<platform::BitmapData> cursor;
    std::string cursorInUse;
    std::string _name = "(Unknown tool)";
    std::optional<std::string> _shortcut;
    Interaction* _brain = nullptr;
};
