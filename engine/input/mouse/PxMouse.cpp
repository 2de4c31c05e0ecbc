/*
 * Tracks the mouse for the game: pointer position, three buttons, wheel, and the choice between a
 * drawn cursor and the system's. Stage events reach the buttons and the wheel handler between
 * updates, and update then turns the pointer into game coordinates, moves the drawn cursor and
 * advances the buttons. Focus changes hand the pointer to the system cursor and back. For replays,
 * record reports only changes, and playback writes recorded values into the same fields that live
 * input uses. The system cursor hook and its flag are static, so all instances share them.
 */
#include "engine/input/mouse/PxMouse.h"

#include "engine/system/frontEnds/InputFrontEnd.h"
#include "engine/util/PxDestroyUtil.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/MouseEvent.h"
#include "platform/utils/Assets.h"

// May be left empty; setSystemCursor then only updates the flag below.
std::function<void(bool)> PxMouse::systemCursor;
bool PxMouse::systemCursorShown = true;

namespace {

using platform::EventListener;
using platform::MouseEvent;

// The arrow as rows of 24 cells: '#' outline, '.' fill, ' ' clear.
const char* const kArrow[] = {
    "#",           "##",           "#.#",          "#..#",          "#...#",         "#....#",
    "#.....#",     "#......#",     "#.......#",    "#........#",    "#.........#",   "#..........#",
    "#...........#", "#............#", "#.............#", "#..............#", "#...............#",
    "#................#", "#.................#", "#..................#", "#...................#",
    "#....................#", "#......................#", "#.......#.....#########",
    "#......# #.....#", "#.....#   #.....#", "#....#    #.....#", "#...#      #.....#",
    "#..#        #.....#", "#.#          #...#", "##            ###", "#",
};

}  // namespace

// Draws the arrow on a fully transparent 24 by 32 bitmap, so kArrow must keep 32 rows. Cells that
// are blank or past the end of a row stay clear.
std::shared_ptr<platform::BitmapData> PxMouse::defaultCursor() {
    auto data = platform::BitmapData::create(24, 32, true, 0);
    for (int y = 0; y < 32; ++y) {
        const char* row = kArrow[y];
        // A short row ends at its terminating zero, and a full row of 24 cells ends at the width
        // check, so nothing is read past the string.
        for (int x = 0; x < 24 && row[x]; ++x) {
            if (row[x] == '#') data->setPixel32(x, y, 0xFF1A1A1A);
            else if (row[x] == '.') data->setPixel32(x, y, 0xFFF2F2F2);
        }
    }
    return data;
}

PxMouse::PxMouse(std::shared_ptr<platform::Sprite> container) : PxMouse(std::move(container), InputFrontEnd::stage()) {}

PxMouse::PxMouse(std::shared_ptr<platform::Sprite> container, const std::shared_ptr<platform::EventDispatcher>& stage)
    : cursorContainer(std::move(container)), _stage(stage) {
    // The container follows the pointer, so it would otherwise lie under it and become the target
    // of mouse events meant for what is beneath.
    if (cursorContainer) {
        cursorContainer->setMouseChildren(false);
        cursorContainer->setMouseEnabled(false);
    }
    // The buttons must exist before listen(true), which registers their raw pointers as event
    // targets.
    _leftButton = std::make_shared<PxMouseButton>(PxMouseButton::LEFT, this);
    _middleButton = std::make_shared<PxMouseButton>(PxMouseButton::MIDDLE, this);
    _rightButton = std::make_shared<PxMouseButton>(PxMouseButton::RIGHT, this);
    listen(true);
    setSystemCursor(false);
}

// After destroy the stage reference is empty, so listen returns at once and does not touch the
// button pointers, which are released by then.
PxMouse::~PxMouse() { listen(false); }

void PxMouse::listen(bool add) {
    auto stage = _stage.lock();
    if (!stage) return;
    struct Entry {
        const char* type;
        EventListener listener;
    };
    // One table serves both adding and removing, so each listener is removed under the same event
    // type and target it was added with. A new event needs only one entry here.
    const Entry entries[] = {
        {MouseEvent::MOUSE_DOWN, EventListener::method<PxMouseButton, &PxMouseButton::onDown>(_leftButton.get())},
        {MouseEvent::MOUSE_UP, EventListener::method<PxMouseButton, &PxMouseButton::onUp>(_leftButton.get())},
        {MouseEvent::MIDDLE_MOUSE_DOWN, EventListener::method<PxMouseButton, &PxMouseButton::onDown>(_middleButton.get())},
        {MouseEvent::MIDDLE_MOUSE_UP, EventListener::method<PxMouseButton, &PxMouseButton::onUp>(_middleButton.get())},
        {MouseEvent::RIGHT_MOUSE_DOWN, EventListener::method<PxMouseButton, &PxMouseButton::onDown>(_rightButton.get())},
        {MouseEvent::RIGHT_MOUSE_UP, EventListener::method<PxMouseButton, &PxMouseButton::onUp>(_rightButton.get())},
        {platform::Event::MOUSE_LEAVE, EventListener::method<PxMouse, &PxMouse::onMouseLeave>(this)},
        {MouseEvent::MOUSE_WHEEL, EventListener::method<PxMouse, &PxMouse::onMouseWheel>(this)},
    };
    for (Entry e : entries) {
        if (add) stage->addEventListener(e.type, e.listener.whileAlive(_alive));
        else stage->removeEventListener(e.type, e.listener);
    }
}

void PxMouse::setSystemCursor(bool shown) {
    systemCursorShown = shown;
    if (systemCursor) systemCursor(shown);
}

// The previous position is saved before the new one is read; swapping the two would hide all
// movement.
void PxMouse::update() {
    _prevX = x;
    _prevY = y;
    // The pointer is read in the space of the game's sprite. If that is gone the stage is used,
    // and with neither the position is 0, 0.
    std::shared_ptr<platform::DisplayObject> space = game.sprite.lock();
    if (!space) space = std::dynamic_pointer_cast<platform::DisplayObject>(_stage.lock());
    const double mouseX = space ? space->mouseX() : 0;
    const double mouseY = space ? space->mouseY() : 0;
    _globalScreenX = toGame(mouseX, game.scaleX);
    _globalScreenY = toGame(mouseY, game.scaleY);
    updatePositions();
    // The container takes the unconverted coordinates, because it is placed in display space and
    // not in game space.
    if (visible && cursorContainer) {
        cursorContainer->setX(mouseX);
        cursorContainer->setY(mouseY);
    }
    if (_leftButton) _leftButton->update();
    if (_middleButton) _middleButton->update();
    if (_rightButton) _rightButton->update();
    // A wheel value lasts through one update. If a delta of 3 arrives, the next update keeps it
    // and clears the flag, and the update after that sets wheel to 0 unless another event came in.
    if (!_wheelUsed) wheel = 0;
    _wheelUsed = false;
}

// Several wheel events between two updates do not add up: the last delta replaces the earlier
// ones.
void PxMouse::onMouseWheel(platform::Event& event) {
    if (!enabled) return;
    auto* mouseEvent = dynamic_cast<platform::MouseEvent*>(&event);
    if (!mouseEvent) return;
    _wheelUsed = true;
    wheel = mouseEvent->delta;
}

void PxMouse::onMouseLeave(platform::Event& event) {
    // The left button stays down when the pointer leaves the window.
    if (_rightButton) _rightButton->onUp(event);
    if (_middleButton) _middleButton->onUp(event);
}

void PxMouse::reset() {
    if (_leftButton) _leftButton->reset();
    if (_middleButton) _middleButton->reset();
    if (_rightButton) _rightButton->reset();
}

// useSystemCursor is applied before visibility because set_visible decides by it which cursor to
// show. With a drawn cursor that was visible, the first call turns the system cursor off and the
// second brings the container back.
void PxMouse::onFocus() {
    reset();
    set_useSystemCursor(useSystemCursor);
    set_visible(_visibleWhenFocusLost);
}

// Visibility is saved before it is cleared, for onFocus to restore. The system cursor is switched
// on last because hideCursor switches it off.
void PxMouse::onFocusLost() {
    _visibleWhenFocusLost = visible;
    if (visible) {
        hideCursor();
        visible = false;
    }
    setSystemCursor(true);
}

// Setting the value it already has is not idle: showCursor loads a cursor if there is none yet and
// brings the system cursor into line.
void PxMouse::onGameStart() { set_visible(visible); }

// Listeners are removed first, while the stage reference and the button pointers they were
// registered with still exist. Resetting the stage then makes the destructor's own listen call do
// nothing.
void PxMouse::destroy() {
    listen(false);
    _stage.reset();
    cursorContainer = nullptr;
    _cursor = nullptr;
    _leftButton = PxDestroyUtil::destroy(_leftButton);
    _middleButton = PxDestroyUtil::destroy(_middleButton);
    _rightButton = PxDestroyUtil::destroy(_rightButton);
}

// In system cursor mode no picture is loaded. Otherwise one is loaded on first need, so a cursor
// chosen earlier through setCursor is kept.
void PxMouse::showCursor() {
    if (useSystemCursor) {
        setSystemCursor(true);
        return;
    }
    if (!_cursor) load();
    if (cursorContainer) cursorContainer->setVisible(true);
    setSystemCursor(false);
}

// Hides both cursors, whichever of them is in use.
void PxMouse::hideCursor() {
    if (cursorContainer) cursorContainer->setVisible(false);
    setSystemCursor(false);
}

void PxMouse::showSystemCursor() {
    if (cursorContainer) cursorContainer->setVisible(false);
    setSystemCursor(true);
}

// The drawn cursor returns only if the mouse is meant to be visible, so leaving system cursor mode
// does not reveal a hidden pointer.
void PxMouse::hideSystemCursor() {
    setSystemCursor(false);
    if (visible && cursorContainer) cursorContainer->setVisible(true);
}

bool PxMouse::set_visible(bool value) {
    if (value) showCursor();
    else hideCursor();
    visible = value;
    return value;
}

bool PxMouse::set_useSystemCursor(bool value) {
    if (value) showSystemCursor();
    else hideSystemCursor();
    useSystemCursor = value;
    return value;
}

// The cursor must not be null, since it is used without a check. Offsets shift the picture against
// the container, whose origin sits at the pointer: an xOffset of -8 puts the picture's left edge 8
// units left of it. The old picture is removed first, or both would be drawn.
void PxMouse::setCursor(std::shared_ptr<platform::Bitmap> cursor, double scale, int32_t xOffset, int32_t yOffset) {
    if (_cursor) PxDestroyUtil::removeChild(cursorContainer, _cursor);
    _cursor = std::move(cursor);
    _cursor->setX(xOffset);
    _cursor->setY(yOffset);
    _cursor->setScaleX(scale);
    _cursor->setScaleY(scale);
    if (cursorContainer) cursorContainer->addChild(_cursor);
}

void PxMouse::load(std::shared_ptr<platform::BitmapData> graphic, double scale, int32_t xOffset, int32_t yOffset) {
    if (!graphic) graphic = defaultCursor();
    setCursor(platform::Bitmap::create(std::move(graphic)), scale, xOffset, yOffset);
}

// An unknown key leaves the data null, and unlike the overload above this one does not substitute
// the arrow.
void PxMouse::load(const std::string& assetKey, double scale, int32_t xOffset, int32_t yOffset) {
    std::shared_ptr<platform::BitmapData> data;
    if (platform::Assets::exists(assetKey)) data = platform::Assets::getBitmapData(assetKey, false);
    setCursor(platform::Bitmap::create(std::move(data)), scale, xOffset, yOffset);
}

// While the container is showing, the picture is replaced through load so that the pointer does
// not vanish. When it is hidden the picture is dropped, and the next showCursor loads one because
// _cursor is null.
void PxMouse::unload() {
    if (!_cursor) return;
    if (cursorContainer && cursorContainer->visible()) {
        load();
        return;
    }
    PxDestroyUtil::removeChild(cursorContainer, _cursor);
    _cursor = nullptr;
}

// Returns null when position, left button and wheel all equal the last record. A press held still
// gives one record for JUST_PRESSED, another for PRESSED, and then null until something changes.
MouseRecordPtr PxMouse::record() {
    const int32_t button = _leftButton ? _leftButton->current : PxInputStatus::RELEASED;
    if (_globalScreenX == _lastX && _globalScreenY == _lastY && button == _lastLeftButtonState && wheel == _lastWheel)
        return nullptr;
    _lastX = _globalScreenX;
    _lastY = _globalScreenY;
    _lastLeftButtonState = button;
    _lastWheel = wheel;
    return std::make_shared<MouseRecord>(_lastX, _lastY, _lastLeftButtonState, _lastWheel);
}

void PxMouse::playback(const MouseRecord& record) {
    const bool wasDown = _lastLeftButtonState == PxInputStatus::PRESSED || _lastLeftButtonState == PxInputStatus::JUST_PRESSED;
    const bool isUp = record.button == PxInputStatus::RELEASED || record.button == PxInputStatus::JUST_RELEASED;
    // Live listeners wait for a mouse-up event, so one is sent when the replayed button goes from
    // down to up. PRESSED, JUST_RELEASED, RELEASED sends it once, at the second step, because the
    // last state is then no longer down.
    if (wasDown && isUp) {
        if (auto stage = _stage.lock()) {
            MouseEvent release(MouseEvent::MOUSE_UP, true, false, record.x, record.y);
            stage->dispatchEvent(release);
        }
    }
    _lastLeftButtonState = record.button;
    // Written after the dispatch, which can reach the left button's own onUp, so the recorded
    // state is the one that remains.
    if (_leftButton) _leftButton->current = record.button;
    wheel = record.wheel;
    _globalScreenX = record.x;
    _globalScreenY = record.y;
    updatePositions();
}

RT_REGISTER_CLASS(PxMouse)

void PxMouse::describe(rt::ClassBuilder<PxMouse>& c) {
    c.name("engine.input.mouse.PxMouse").parent<PxPointer>();
    c.field("enabled", &PxMouse::enabled);
    c.field("wheel", &PxMouse::wheel);
    c.property("visible", &PxMouse::get_visible, &PxMouse::set_visible);
    c.property("useSystemCursor", &PxMouse::get_useSystemCursor, &PxMouse::set_useSystemCursor);
    c.property("justMoved", &PxMouse::get_justMoved);
    c.property("pressed", &PxMouse::get_pressed);
    c.property("pressedRight", &PxMouse::get_pressedRight);
    c.property("pressedMiddle", &PxMouse::get_pressedMiddle);
    c.property("justPressed", &PxMouse::get_justPressed);
    c.property("justPressedRight", &PxMouse::get_justPressedRight);
    c.property("justPressedMiddle", &PxMouse::get_justPressedMiddle);
    c.property("justReleased", &PxMouse::get_justReleased);
    c.property("justReleasedRight", &PxMouse::get_justReleasedRight);
    c.property("justReleasedMiddle", &PxMouse::get_justReleasedMiddle);
    c.property("justPressedTimeInTicks", &PxMouse::get_justPressedTimeInTicks);
    c.property("justPressedTimeInTicksRight", &PxMouse::get_justPressedTimeInTicksRight);
    c.property("justPressedTimeInTicksMiddle", &PxMouse::get_justPressedTimeInTicksMiddle);
    c.readOnlyField("_leftButton", &PxMouse::_leftButton);
    c.readOnlyField("_middleButton", &PxMouse::_middleButton);
    c.readOnlyField("_rightButton", &PxMouse::_rightButton);
    // Scripts may leave out scale and offsets, which become 1, 0 and 0. A null graphic goes to the
    // bitmap overload and gives the default arrow.
    c.method("load", [](PxMouse& m, rt::Dynamic graphic, std::optional<double> scale, std::optional<int32_t> xOffset,
                        std::optional<int32_t> yOffset) {
        if (graphic.isString())
            m.load(graphic.asString(), scale.value_or(1), xOffset.value_or(0), yOffset.value_or(0));
        else
            m.load(std::shared_ptr<platform::BitmapData>(), scale.value_or(1), xOffset.value_or(0), yOffset.value_or(0));
    });
    c.method("unload", &PxMouse::unload);
    c.method("record", &PxMouse::record);
    // A null record is skipped, as record returns null for a frame without changes.
    c.method("playback", [](PxMouse& self, MouseRecordPtr record) {
        if (record) self.playback(*record);
    });
    c.method("update", &PxMouse::update);
    c.method("reset", &PxMouse::reset);
    c.method("onFocus", &PxMouse::onFocus);
    c.method("onFocusLost", &PxMouse::onFocusLost);
    c.method("destroy", &PxMouse::destroy);
}
