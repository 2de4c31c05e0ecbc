/*
 * Turns stage events into state that the tools poll. The mouse and key handlers only record
 * positions, flags and turn numbers; update then picks the cursor, runs the tools over that state,
 * advances the turn and clears the one-shot mouse flags. Drawing runs apart from this, off the
 * postDraw signal. Both update and postDraw do nothing unless the debugger and this window are
 * visible. The listeners are registered at the end of construction and withdrawn by destroy or,
 * failing that, by the destructor.
 */
#include "engine/system/debug/interaction/Interaction.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/PxState.h"
#include "engine/PxSubState.h"
#include "engine/input/PxPointer.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxRect.h"
#include "engine/system/debug/DebuggerIcons.h"
#include "engine/system/debug/PxDebugger.h"
#include "engine/system/debug/interaction/tools/Eraser.h"
#include "engine/system/debug/interaction/tools/Mover.h"
#include "engine/system/debug/interaction/tools/Pointer.h"
#include "engine/system/debug/interaction/tools/Transform.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "engine/system/ui/PxSystemButton.h"
#include "engine/util/PxSpriteUtil.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"

#include <algorithm>
#include <cmath>

using platform::EventListener;
using platform::KeyboardEvent;
using platform::MouseEvent;

// The pointer, the selection and the cursor overlay are made before the tools are added, because a
// tool's init may use them: Mover::init reads enginePointer at once.
Interaction::Interaction(const std::shared_ptr<platform::Sprite>& container)
    : Window("Tools", std::make_shared<GraphicInteractive>(0, 0), 40, 25, false) {
    _enginePointer = std::make_shared<PxPointer>();
    enginePointer = std::make_shared<PxPoint>(0, 0);
    selectedItems = std::make_shared<Selection>();
    reposition(2, 100);
    _container = container;
    _customCursor = std::make_shared<platform::Sprite>();
    // The overlay follows the mouse, so if it took mouse events it could become the target of
    // clicks meant for what lies below it.
    _customCursor->setMouseEnabled(false);
    if (_container) _container->addChild(_customCursor);
    addTool(std::make_shared<Pointer>());
    addTool(std::make_shared<Mover>());
    addTool(std::make_shared<Eraser>());
    addTool(std::make_shared<Transform>());
    listen(true);
}

// The callbacks hold a bare this, so they have to be withdrawn before the object goes. After
// destroy this call does nothing, as listening_ is already false.
Interaction::~Interaction() { listen(false); }

void Interaction::listen(bool on) {
    if (on == listening_) return;
    listening_ = on;
    const auto move = EventListener::method<Interaction, &Interaction::updateMouse>(this);
    const auto click = EventListener::method<Interaction, &Interaction::handleMouseClick>(this);
    const auto key = EventListener::method<Interaction, &Interaction::handleKeyEvent>(this);
    const auto hover = EventListener::method<Interaction, &Interaction::handleMouseInDebugger>(this);
    if (on) {
        if (PxG::signals) postDrawFn_ = PxG::signals->postDraw.add([this] { postDraw(); });
        if (PxG::debugger) {
            visibilityFn_ = rt::func([this] { handleDebuggerVisibilityChanged(); });
            PxG::debugger->visibilityChanged->add(visibilityFn_);
        }
        if (platform::Stage* s = PxG::get_stage()) {
            // Held weakly: removal goes to the stage that was registered with, even if PxG returns
            // another by then, and is skipped once that stage is gone.
            stage_ = s->weak_from_this();
            s->addEventListener(MouseEvent::MOUSE_MOVE, move);
            s->addEventListener(MouseEvent::MOUSE_DOWN, click);
            s->addEventListener(MouseEvent::MOUSE_UP, click);
            s->addEventListener(KeyboardEvent::KEY_DOWN, key);
            s->addEventListener(KeyboardEvent::KEY_UP, key);
        }
        if (_container) {
            _container->addEventListener(MouseEvent::MOUSE_OVER, hover);
            _container->addEventListener(MouseEvent::MOUSE_OUT, hover);
        }
        return;
    }
    if (PxG::signals && postDrawFn_) PxG::signals->postDraw.remove(postDrawFn_);
    if (PxG::debugger && visibilityFn_) PxG::debugger->visibilityChanged->remove(visibilityFn_);
    postDrawFn_ = {};
    visibilityFn_ = {};
    if (auto s = stage_.lock()) {
        s->removeEventListener(MouseEvent::MOUSE_MOVE, move);
        s->removeEventListener(MouseEvent::MOUSE_DOWN, click);
        s->removeEventListener(MouseEvent::MOUSE_UP, click);
        s->removeEventListener(KeyboardEvent::KEY_DOWN, key);
        s->removeEventListener(KeyboardEvent::KEY_UP, key);
    }
    stage_.reset();
    if (_container) {
        _container->removeEventListener(MouseEvent::MOUSE_OVER, hover);
        _container->removeEventListener(MouseEvent::MOUSE_OUT, hover);
    }
}

void Interaction::addTool(const std::shared_ptr<Tool>& tool) {
    if (!tool) return;
    tool->init(*this);
    _tools.push_back(tool);
    // A tool without a button still gets updates and draws; it only takes no place in the tool
    // bar.
    if (!tool->button) return;
    const int32_t n = countToolsWithUIButton();
    const int32_t lines = (n + 1) / 2;
    const int32_t slot = n / lines;
    tool->button->setX(slot * 25 - 15);
    tool->button->setY(lines * 20);
    addChild(tool->button);
    resize(std::min(n, 2) * 25 + 10, lines * 25 + 10);
}

// Switches tools in a fixed order: the old one is deactivated first, then the new one is stored,
// shown and activated. Asking for the tool that is already active turns it off.
void Interaction::setActiveTool(Tool* tool) {
    if (activeTool) {
        activeTool->deactivate();
        if (activeTool->button) activeTool->button->set_toggled(true);
    }
    if (tool == activeTool.get()) tool = nullptr;
    std::shared_ptr<Tool> next;
    // Only a registered tool can become active; a pointer not found in _tools ends as no tool.
    for (const auto& t : _tools)
        if (t.get() == tool) next = t;
    activeTool = next;
    if (activeTool) {
        if (PxG::mouse) PxG::mouse->set_useSystemCursor(false);
        _customCursor->setVisible(true);
        if (activeTool->button) activeTool->button->set_toggled(false);
        // activeTool is set before this call because activate may call setActiveTool again, as
        // Eraser does to give itself up. activeTool can therefore be empty afterwards, which
        // updateCustomCursors checks for.
        activeTool->activate();
        updateCustomCursors();
    } else {
        if (PxG::mouse) PxG::mouse->set_useSystemCursor(true);
        if (_customCursor) _customCursor->setVisible(false);
    }
    if (PxG::mouse) PxG::mouse->enabled = !isInUse();
}

void Interaction::clearSelection() {
    if (selectedItems) selectedItems->clear();
}

int32_t Interaction::countToolsWithUIButton() const {
    return static_cast<int32_t>(std::count_if(_tools.begin(), _tools.end(), [](const auto& t) { return t->button; }));
}

bool Interaction::keyPressed(int32_t keyCode) const {
    auto it = _keysDown.find(keyCode);
    return it != _keysDown.end() && it->second;
}

// True for one turn after a release, not while the key goes down. A release during turn 7 stores
// 7; the update of turn 7 sees a difference of 0, that of turn 8 sees 1, and later ones see more.
// A key never released counts as 0, and since _turn starts at 2 it can't give 1.
bool Interaction::keyJustPressed(int32_t keyCode) const {
    auto it = _keysUp.find(keyCode);
    return _turn - (it == _keysUp.end() ? 0 : it->second) == 1;
}

bool Interaction::isActive() const { return PxG::debugger && PxG::debugger->visible && visible(); }

bool Interaction::isInUse() const { return isActive() && activeTool; }

void Interaction::findItemsWithinState(std::vector<std::shared_ptr<PxBasic>>& items,
                                       const std::shared_ptr<PxState>& state, const PxRect& area) const {
    // The chain of substates is bounded by the states themselves; each is visited once.
    for (PxState* s = state.get(); s; s = s->subState.get()) findItemsWithinArea(items, s->membersValue(), area);
}

// Appends to items without clearing it, walking members from last to first, so later members are
// listed earlier. A group is searched, not listed, and a hidden or non-existing one is skipped
// with all it holds.
void Interaction::findItemsWithinArea(std::vector<std::shared_ptr<PxBasic>>& items,
                                      const std::vector<std::shared_ptr<PxBasic>>& members, const PxRect& area) const {
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        const auto& member = *it;
        if (!member || !member->visible || !member->exists) continue;
        if (auto group = PxTypedGroupBase::resolveGroup(member)) {
            findItemsWithinArea(items, group->membersValue(), area);
            continue;
        }
        auto sprite = std::dynamic_pointer_cast<PxSprite>(member);
        if (!sprite) continue;
        auto box = sprite->getHitbox();
        // The comparisons are strict, so boxes that only share an edge don't match: a box from 0
        // to 10 misses an area starting at 10. An area of zero size still matches when it lies
        // strictly inside the box.
        if (box->x + box->width > area.x && area.x + area.width > box->x && box->y + box->height > area.y &&
            area.y + area.height > box->y)
            items.push_back(member);
    }
}

// Each call clears the shared graphics, so whatever was drawn there before must already have been
// copied out. Callers must handle null, which is returned outside blit rendering.
platform::Graphics* Interaction::getDebugGraphics() const {
    if (!PxG::renderBlit) return nullptr;
    platform::Graphics& gfx = PxSpriteUtil::flashGfx();
    gfx.clear();
    return &gfx;
}

// The name is the lookup key: updateCustomCursors shows the holder whose name equals the tool's
// cursorInUse or, if that is empty, the tool's name. The holder stays hidden until then.
void Interaction::registerCustomCursor(const std::string& name, const std::shared_ptr<platform::BitmapData>& icon) {
    if (!icon || !_customCursor) return;
    auto holder = std::make_shared<platform::Sprite>();
    holder->setVisible(false);
    holder->setName(name);
    holder->addChild(platform::Bitmap::create(icon));
    _customCursor->addChild(holder);
}

void Interaction::updateCustomCursors() {
    // Over the debugger's own interface, or for a tool without a cursor, the system cursor is
    // used; the children of the overlay keep their state.
    if (!activeTool || _debuggerInteraction || !activeTool->cursor) {
        if (PxG::mouse) PxG::mouse->set_useSystemCursor(true);
        return;
    }
    const std::string wanted = activeTool->cursorInUse.empty() ? activeTool->getName() : activeTool->cursorInUse;
    for (int i = 0; i < _customCursor->numChildren(); ++i) {
        auto* child = _customCursor->getChildAt(i);
        child->setVisible(child->name() == wanted);
    }
    if (PxG::mouse && PxG::mouse->visible) PxG::mouse->set_visible(false);
}

void Interaction::setSystemCursorVisibility(bool value) {
    if (PxG::mouse) PxG::mouse->set_useSystemCursor(value);
    if (_customCursor) _customCursor->setVisible(!value);
}

// Passing false hides both kinds of cursor. updateCustomCursors may show a child again, but the
// overlay itself stays hidden until it is made visible here, by setSystemCursorVisibility(false)
// or by activating a tool.
void Interaction::setToolsCursorVisibility(bool value) {
    if (PxG::mouse) PxG::mouse->set_useSystemCursor(false);
    if (!_customCursor) return;
    _customCursor->setVisible(value);
    if (!value)
        for (int i = 0; i < _customCursor->numChildren(); ++i) _customCursor->getChildAt(i)->setVisible(false);
}

void Interaction::saveSystemCursorInfo() {
    if (!PxG::mouse) return;
    _wasMouseVisible = PxG::mouse->visible;
    _wasUsingSystemCursor = PxG::mouse->useSystemCursor;
}

void Interaction::restoreSystemCursor() {
    if (PxG::mouse) {
        PxG::mouse->set_useSystemCursor(_wasUsingSystemCursor);
        PxG::mouse->set_visible(_wasMouseVisible);
    }
    if (_customCursor) _customCursor->setVisible(false);
}

bool Interaction::belongsToDebugger(const platform::DisplayObject* object) {
    for (const platform::DisplayObject* o = object; o; o = o->parent())
        if (dynamic_cast<const PxDebugger*>(o)) return true;
    return false;
}

void Interaction::postDraw() {
    if (!isActive()) return;
    // Iterates over a copy, so a tool that changes the tool list while drawing doesn't invalidate
    // the loop.
    for (const auto& t : std::vector<std::shared_ptr<Tool>>(_tools)) t->draw();
    if (shouldDrawItemsSelection) drawItemsSelection();
}

void Interaction::drawItemsSelection() {
    platform::Graphics* gfx = getDebugGraphics();
    if (!gfx || !selectedItems || !PxG::camera) return;
    for (const auto& member : selectedItems->membersValue()) {
        auto object = std::dynamic_pointer_cast<PxObject>(member);
        if (!object || !object->scrollFactor || !object->isOnScreen()) continue;
        gfx->lineStyle(0.9, 0xFF0000);
        // Subtracting the scroll turns world into camera coordinates: an object at x 500 with the
        // camera scrolled to 420 is outlined at 80.
        gfx->drawRect(object->x - PxG::camera->scroll->x, object->y - PxG::camera->scroll->y, object->width,
                      object->height);
    }
    if (PxG::camera->buffer) PxG::camera->buffer->draw(*PxSpriteUtil::flashGfxSprite());
}

void Interaction::updateMouse(platform::Event& event) {
    auto* m = dynamic_cast<MouseEvent*>(&event);
    if (!m) return;
    double ox = 0, oy = 0;
    if (activeTool && activeTool->cursor) {
        const double sx = PxG::scaleMode && PxG::scaleMode->scale ? PxG::scaleMode->scale->x : 1;
        const double sy = PxG::scaleMode && PxG::scaleMode->scale ? PxG::scaleMode->scale->y : 1;
        // Half the cursor's size, divided by the screen scale: a width of 20 at scale 2 gives 5.
        // The same offset goes to the overlay and to enginePointer, so both shift together.
        ox = activeTool->cursor->width() / sx / 2;
        oy = activeTool->cursor->height() / sy / 2;
    }
    if (_customCursor) {
        _customCursor->setX(m->stageX + ox);
        _customCursor->setY(m->stageY + oy);
    }
    _enginePointer->setGlobalScreenPositionUnsafe(m->stageX, m->stageY);
    if (enginePointer) enginePointer->set(_enginePointer->x + ox, _enginePointer->y + oy);
}

void Interaction::handleMouseClick(platform::Event& event) {
    const bool down = event.type() == MouseEvent::MOUSE_DOWN;
    if (down) {
        auto* target = dynamic_cast<const platform::DisplayObject*>(event.target());
        // Only presses are filtered. A release over the debugger still passes, so a drag that
        // began in the game ends there too.
        if (target && belongsToDebugger(target)) return;
    }
    pointerJustPressed = down;
    pointerJustReleased = event.type() == MouseEvent::MOUSE_UP;
    if (pointerJustPressed) pointerPressed = true;
    else if (pointerJustReleased) pointerPressed = false;
}

void Interaction::handleKeyEvent(platform::Event& event) {
    auto* k = dynamic_cast<KeyboardEvent*>(&event);
    if (!k) return;
    if (event.type() == KeyboardEvent::KEY_DOWN) {
        _keysDown[k->keyCode] = true;
    } else if (event.type() == KeyboardEvent::KEY_UP) {
        _keysDown[k->keyCode] = false;
        // Stores the turn, not a flag, so keyJustPressed expires by itself as update advances
        // _turn.
        _keysUp[k->keyCode] = _turn;
    }
}

void Interaction::handleMouseInDebugger(platform::Event& event) {
    if (!isActive()) return;
    if (event.type() == MouseEvent::MOUSE_OVER) _debuggerInteraction = true;
    else if (event.type() == MouseEvent::MOUSE_OUT) _debuggerInteraction = false;
    event.stopPropagation();
}

// The cursor state is saved when the debugger opens, before a tool changes it, and put back when
// it closes.
void Interaction::handleDebuggerVisibilityChanged() {
    if (PxG::debugger && PxG::debugger->visible) saveSystemCursorInfo();
    else restoreSystemCursor();
}

void Interaction::update() {
    if (!isActive()) return;
    updateCustomCursors();
    for (const auto& t : std::vector<std::shared_ptr<Tool>>(_tools)) t->update();
    // Turn and flags change only after every tool has run, so all tools see the same press or
    // release within one update.
    ++_turn;
    pointerJustPressed = false;
    pointerJustReleased = false;
}

void Interaction::toggleVisible() {
    Window::toggleVisible();
    if (!visible()) {
        // This switches the system cursor on, so restoreSystemCursor has to follow it for the
        // saved settings to win.
        setActiveTool(nullptr);
        restoreSystemCursor();
    }
}

void Interaction::destroy() {
    // Has to come first: removing the hover listeners needs _container, which is dropped next.
    listen(false);
    // The container is the overlay that holds this window: keeping it would hold both for ever.
    _container = nullptr;
    if (_customCursor) {
        if (auto* p = _customCursor->parent()) p->removeChild(_customCursor.get());
        _customCursor = nullptr;
    }
    // The active tool is dropped without deactivate; its destroy runs in the loop below with the
    // other tools.
    activeTool = nullptr;
    for (const auto& t : _tools)
        if (t) t->destroy();
    _tools.clear();
    // The selection only lists the state's objects: it lets them go and is destroyed alone.
    if (selectedItems) {
        selectedItems->clear();
        selectedItems->destroy();
        selectedItems = nullptr;
    }
    enginePointer = nullptr;
    _keysDown.clear();
    _keysUp.clear();
    Window::destroy();
}
