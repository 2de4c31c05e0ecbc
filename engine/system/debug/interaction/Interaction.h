#pragma once
// The debugger window "Tools": the selection of game objects, the pointer in world coordinates,
// the button and key states the tools read, the tool bar and the custom cursor that stands in
// for the system cursor while a tool is active. After each draw it lets the tools draw and
// outlines the selection (in blit rendering).

#include "engine/system/debug/Window.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/math/PxPoint.h"
#include "runtime/Function.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform { class Graphics; }
class PxBasic;
class PxPointer;
class PxState;
class PxRect;
class Tool;

class Interaction : public Window {
public:
    using Selection = PxTypedGroup<PxBasic>;

    explicit Interaction(const std::shared_ptr<platform::Sprite>& container);
    ~Interaction() override;

    void addTool(const std::shared_ptr<Tool>& tool);
    template <class T>
    std::shared_ptr<T> getTool() const {
        for (const auto& t : _tools)
            if (auto found = std::dynamic_pointer_cast<T>(t)) return found;
        return nullptr;
    }
    // None asks for no tool; the active tool asks for none.
    void setActiveTool(Tool* tool);
    void clearSelection();
    int32_t countToolsWithUIButton() const;
    bool keyPressed(int32_t keyCode) const;
    bool keyJustPressed(int32_t keyCode) const;
    bool isActive() const;
    bool isInUse() const;
    void findItemsWithinState(std::vector<std::shared_ptr<PxBasic>>& items, const std::shared_ptr<PxState>& state,
                              const PxRect& area) const;
    void findItemsWithinArea(std::vector<std::shared_ptr<PxBasic>>& items,
                             const std::vector<std::shared_ptr<PxBasic>>& members, const PxRect& area) const;
    platform::Graphics* getDebugGraphics() const;
    void registerCustomCursor(const std::string& name, const std::shared_ptr<platform::BitmapData>& icon);
    void updateCustomCursors();
    void setSystemCursorVisibility(bool visible);
    void setToolsCursorVisibility(bool visible);
    void saveSystemCursorInfo();
    void restoreSystemCursor();
    static bool belongsToDebugger(const platform::DisplayObject* object);
    void postDraw();
    void drawItemsSelection();

    void updateMouse(platform::Event& event);
    void handleMouseClick(platform::Event& event);
    void handleKeyEvent(platform::Event& event);
    void handleMouseInDebugger(platform::Event& event);
    void handleDebuggerVisibilityChanged();

    void update() override;
    void toggleVisible() override;
    void destroy() override;

    std::shared_ptr<Tool> activeTool;
    std::shared_ptr<Selection> selectedItems;
    PxPointPtr enginePointer;
    bool pointerJustPressed = false;
    bool pointerJustReleased = false;
    bool pointerPressed = false;
    bool shouldDrawItemsSelection = true;
    std::shared_ptr<platform::Sprite> _container;
    std::shared_ptr<platform::Sprite> _customCursor;
    std::vector<std::shared_ptr<Tool>> _tools;
    int32_t _turn = 2;
    std::map<int32_t, bool> _keysDown;
    std::map<int32_t, int32_t> _keysUp;
    bool _wasMouseVisible = false;
    bool _wasUsingSystemCursor = false;
    bool _debuggerInteraction = false;
    std::shared_ptr<PxPointer> _enginePointer;

private:
    void listen(bool on);
    std::weak_ptr<platform::DisplayObject> stage_;
    rt::Function postDrawFn_;
    rt::Function visibilityFn_;
    bool listening_ = false;
};
