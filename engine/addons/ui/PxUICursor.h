#pragma once
// The keyboard and gamepad widget cursor: a pointing finger beside one widget of a screen that
// moves from widget to widget on direction inputs, within ordered widget lists and between them
// by the widgets' screen positions, follows the mouse onto the widget under it, and clicks the
// current widget by simulating a mouse press and release on it. Every move, press and click is
// reported to its owner as callback(code, widget).

#include "engine/addons/ui/Anchor.h"
#include "engine/addons/ui/PxUISprite.h"
#include "engine/addons/ui/input/PxBaseMultiInput.h"
#include "engine/PxBasic.h"
#include "runtime/Function.h"

#include <algorithm>
#include <memory>
#include <vector>

class PxUI;
class PxUIMouse;

class PxUICursor : public PxUISprite {
    RT_CLASS(PxUICursor)

public:
    static constexpr int32_t KEYS_TAB = 0x1;
    static constexpr int32_t KEYS_WASD = 0x10;
    static constexpr int32_t KEYS_ARROWS = 0x100;
    static constexpr int32_t KEYS_NUMPAD = 0x1000;
    static constexpr int32_t GAMEPAD_DPAD = 0x10000;
    static constexpr int32_t GAMEPAD_LEFT_STICK = 0x100000;
    static constexpr int32_t GAMEPAD_RIGHT_STICK = 0x1000000;
    static constexpr int32_t GAMEPAD_SHOULDER_BUTTONS = 0x10000000;
    static constexpr int32_t INPUT_NONE = 0;
    static constexpr int32_t INPUT_KEYS = 1;
    static constexpr int32_t INPUT_GAMEPAD = 16;

    struct WidgetList {
        int32_t x = 0, y = 0, width = 0, height = 0;
        std::vector<PxSpritePtr> widgets;
    };

    explicit PxUICursor(rt::Function callback = {}, int32_t inputMethod = INPUT_KEYS, int32_t defaultKeys = KEYS_TAB,
                        const PxGraphicAsset& asset = {});

    // ---- widget lists ----
    void addWidget(const PxSpritePtr& widget);
    void addWidgetList(const std::vector<PxSpritePtr>& list);
    void addWidgetsFromUI(const std::shared_ptr<PxUI>& ui);
    bool removeWidget(const PxSpritePtr& widget);
    void clearWidgets();
    void sortWidgets(bool byID = false);
    PxSpritePtr getCurrentWidget() const;

    // ---- position ----
    int32_t get_location() const { return location; }
    int32_t get_listIndex() const { return listIndex; }
    int32_t set_location(int32_t value);
    int32_t set_listIndex(int32_t value);
    bool jumpTo(const PxSpritePtr& widget);
    bool jumpToXY(double px, double py);
    int32_t findVisibleLocation(int32_t start, bool forward = true, bool wrap = true);
    void _doInput(int32_t dx, int32_t dy, int32_t recursion = 0);
    void _updateCursor();
    int32_t _findNextY(int32_t direction, int32_t index, const std::vector<PxSpritePtr>* widgets,
                       const std::vector<WidgetList>* lists) const;
    int32_t _wrapY(int32_t direction, int32_t index, const std::vector<PxSpritePtr>* widgets,
                   const std::vector<WidgetList>* lists) const;
    static int32_t _wrapX(int32_t dx, int32_t index, int32_t count);

    // ---- bindings ----
    void setDefaultKeys(int32_t code);
    std::shared_ptr<PxGamepad> getGamepad(bool exhaustive = true) const;
    std::shared_ptr<PxGamepad> get_gamepad() const { return _gamepad; }
    std::shared_ptr<PxGamepad> set_gamepad(std::shared_ptr<PxGamepad> value);
    bool _clickKeysPressed() const;
    bool _clickKeysJustPressed() const;

    // ---- per frame and clicks ----
    void update(double elapsed) override;
    void _checkKeys();
    PxPointPtr _getWidgetPoint(const PxCameraPtr& camera = nullptr) const;
    void _doMouseMove(PxPointPtr point = nullptr);
    void _doPress(PxPointPtr point = nullptr);
    void _doRelease(PxPointPtr point = nullptr);

    bool set_visible(bool value) override;
    void destroy() override;

    rt::Function callback;
    bool wrap = true;
    int32_t location = -1;
    int32_t listIndex = 0;
    bool ignoreNextInput = false;
    GamepadAutoConnectPreference gamepadAutoConnect;
    std::vector<PxBaseMultiInputPtr> keysUp, keysDown, keysLeft, keysRight, keysClick;
    AnchorPtr anchor;
    bool dispatchEvents = true;
    int32_t inputMethod = INPUT_KEYS;
    std::vector<WidgetList> _lists;
    std::shared_ptr<PxUIMouse> _newMouse;
    double lastMouseX = 0, lastMouseY = 0;
    bool _clickPressed = false;
    int32_t _defaultCode = KEYS_TAB;
    AnchorPtr _rightAnchor, _topAnchor, _leftAnchor, _bottomAnchor;
    double _clickTime = 0;

private:
    // The current widget list: the record the last refresh took it from.
    std::vector<PxSpritePtr>& cur() { return _widgetsAt < _lists.size() ? _lists[_widgetsAt].widgets : _empty; }
    const std::vector<PxSpritePtr>& cur() const { return _widgetsAt < _lists.size() ? _lists[_widgetsAt].widgets : _empty; }
    void _flipAnchor(const std::string& side, PxObject& target);
    void addTo(std::vector<PxSpritePtr>& list, const PxSpritePtr& widget, int32_t depth);
    void addToKeys(std::vector<PxBaseMultiInputPtr>& list, PxBaseMultiInputPtr binding);
    void send(const char* code, const PxSpritePtr& widget);
    void mouseEvent(const char* type, double x, double y);
    std::shared_ptr<PxGamepad> _gamepad;
    size_t _widgetsAt = 0;
    std::vector<PxSpritePtr> _empty;
};
using PxUICursorPtr = std::shared_ptr<PxUICursor>;
