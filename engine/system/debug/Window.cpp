/*
 * Assembles a debugger window from scaled bitmaps and a title, then runs its dragging, resizing
 * and saved visibility. The constructor cannot count on a stage, so it listens for frames until
 * init finds one and swaps that listener for the mouse listeners. From then on onMouseMove decides
 * what the pointer is over, onMouseDown turns that into a drag or a resize, later moves carry it
 * out and onMouseUp ends it. Windows without a close button share one saved list, indexed by the
 * id taken from a static count.
 */
#include "engine/system/debug/Window.h"

#include "engine/PxG.h"
#include "engine/system/debug/DebuggerIcons.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/ui/PxSystemButton.h"
#include "engine/util/PxSave.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/events/MouseEvent.h"
#include "platform/text/TextField.h"

#include <algorithm>
#include <cmath>

using platform::EventListener;
using platform::MouseEvent;

// destroy does not lower this, so ids follow creation order. Saved states fit the same windows in
// a later run only if these are made in the same order.
int32_t Window::windowAmount = 0;

namespace {

// Close to the largest double, so that a min against it leaves ordinary sizes alone.
constexpr double kWindowNoLimit = 1.79e308;

// Turns -120.7 into 120. The cap is needed because converting a double beyond the int32_t range is
// undefined.
int32_t windowTruncAbs(double v) {
    const double a = std::trunc(std::fabs(v));
    return a >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(a);
}

std::shared_ptr<platform::Bitmap> windowFill(int w, int h, uint32_t color) {
    return platform::Bitmap::create(platform::BitmapData::create(w, h, true, color));
}

// The saved list lives in the "engine" slot. The game binds PxG.save to that slot at start;
// while it is rebound elsewhere the windows keep a slot of their own under the same name.
PxSave& windowEngineSave() {
    // Tested on each call, since the game may bind its save elsewhere at any time; callers should
    // not keep the returned reference.
    if (PxG::save && PxG::save->name && *PxG::save->name == "engine" && PxG::save->data.isRecord())
        return *PxG::save;
    static std::shared_ptr<PxSave> own;
    if (!own || !own->data.isRecord()) {
        own = std::make_shared<PxSave>();
        own->bind("engine");
    }
    return *own;
}

// Null means there is no usable list, either because the save holds no record or because the field
// is not an array.
rt::Array windowSettingsList(PxSave& save) {
    if (!save.data.isRecord()) return nullptr;
    rt::Dynamic list = save.data.field("windowSettings");
    return list.isArray() ? list.asArray() : nullptr;
}

}  // namespace

Window::Window(const std::string& title, const std::shared_ptr<platform::BitmapData>& icon, double width,
               double height, bool resizable, std::optional<platform::Rectangle> bounds, bool closable,
               bool alwaysOnTop) {
    minSize = platform::Point{50, 30};
    _width = windowTruncAbs(width);
    _height = windowTruncAbs(height);
    // Must come before updateSize, which takes its upper limit from the maxSize set here.
    updateBounds(bounds);
    _drag = platform::Point{0, 0};
    _resizable = resizable;
    _closable = closable;
    _alwaysOnTop = alwaysOnTop;

    _shadow = windowFill(1, 2, 0xFF000000);
    _background = windowFill(1, 1, BG_COLOR);
    _header = windowFill(1, HEADER_HEIGHT, HEADER_COLOR);
    // The body begins where the title bar ends; updateSize shortens its height to match.
    _background->setY(_header->height());
    _title = DebuggerUtil::createTextField(2, -1);
    _title->setAlpha(HEADER_ALPHA);
    _title->setText(title);
    addChild(_shadow);
    addChild(_background);
    addChild(_header);
    addChild(_title);

    if (icon) {
        _icon = platform::Bitmap::create(icon);
        _icon->setX(5);
        _icon->setY(2);
        _icon->setAlpha(HEADER_ALPHA);
        _title->setX(_icon->x() + _icon->width() + 2);
        addChild(_icon);
    }
    if (_resizable) {
        _handle = platform::Bitmap::create(std::make_shared<GraphicWindowHandle>(0, 0));
        addChild(_handle);
    }
    if (_closable) {
        // The close button outlives no window: its handler is cleared by destroy.
        _closeButton = std::make_shared<PxSystemButton>(std::make_shared<GraphicCloseButton>(0, 0),
                                                        [this] { close(); }, false);
        _closeButton->setAlpha(HEADER_ALPHA);
        addChild(_closeButton);
    } else {
        // The id is the count before this window is added, so the first gets 0. It must be set
        // before loadSaveData, which looks up the state by it.
        _id = windowAmount;
        loadSaveData();
        ++windowAmount;
    }
    // A window given no size stays at 0 by 0 until resize is called. Otherwise updateSize raises
    // both sides to the minimum: 20 by 100 becomes 50 by 100.
    if (_width != 0 || _height != 0) updateSize();
    bound();
    waitingForStage_ = true;
    addEventListener(platform::Event::ENTER_FRAME, EventListener::method<Window, &Window::init>(this));
}

Window::~Window() { stopListening(); }

void Window::resize(double width, double height) {
    _width = windowTruncAbs(width);
    _height = windowTruncAbs(height);
    updateSize();
}

void Window::reposition(double x, double y) {
    setX(x);
    setY(y);
    bound();
}

// Only records the limits. The window moves or changes size at the next call to bound or
// updateSize.
void Window::updateBounds(std::optional<platform::Rectangle> bounds) {
    _bounds = bounds;
    maxSize = bounds ? platform::Point{bounds->width, bounds->height} : platform::Point{kWindowNoLimit, kWindowNoLimit};
}

void Window::setVisible(bool value) {
    // Comes first, because the saved value and the button state below are read back through
    // visible().
    platform::Sprite::setVisible(value);
    if (!_closable) {
        PxSave& save = windowEngineSave();
        rt::Array list = windowSettingsList(save);
        // The list is gone when something replaced the save data since; it is made again.
        if (!list && save.data.isRecord()) {
            list = rt::makeArray(std::vector<rt::Dynamic>(10, rt::Dynamic(true)));
            save.data.setField("windowSettings", rt::Dynamic(list));
        }
        if (list && _id >= 0) {
            const auto index = static_cast<size_t>(_id);
            // Grows the list for ids past its end: id 12 in a list of 10 makes it 13 long.
            if (list->size() <= index) list->resize(index + 1);
            (*list)[index] = rt::Dynamic(visible());
            save.flush();
        }
    }
    // The button counts as toggled while the window is hidden.
    if (toggleButton) toggleButton->set_toggled(!visible());
    if (visible() && _alwaysOnTop) putOnTop();
}

void Window::toggleVisible() { setVisible(!visible()); }

void Window::putOnTop() {
    // A window outside the display list has nothing to be on top of.
    if (auto* p = parent()) p->addChild(std::static_pointer_cast<platform::DisplayObject>(shared_from_this()));
}

void Window::loadSaveData() {
    PxSave& save = windowEngineSave();
    rt::Array list = windowSettingsList(save);
    if (!list && save.data.isRecord()) {
        list = rt::makeArray(std::vector<rt::Dynamic>(10, rt::Dynamic(true)));
        save.data.setField("windowSettings", rt::Dynamic(list));
        save.flush();
    }
    // Only a stored true shows the window. A missing or non-boolean entry hides it, so with a
    // fresh list of ten, id 10 starts hidden.
    const bool shown = list && _id >= 0 && static_cast<size_t>(_id) < list->size() && (*list)[_id].isBool() &&
                       (*list)[_id].asBool();
    // The base call avoids writing back to the save the value just read from it.
    platform::Sprite::setVisible(shown);
}

// destroy is virtual, so closing also runs a derived window's own cleanup.
void Window::close() { destroy(); }

void Window::bound() {
    if (!_bounds) return;
    const auto& b = *_bounds;
    // In bounds from 0 to 800, a window 200 wide at x 700 moves to 600. The right and bottom
    // limits are applied last and win if the window is larger than its bounds.
    setX(std::min(std::max(x(), b.x), b.x + b.width - _width));
    setY(std::min(std::max(y(), b.y), b.y + b.height - _height));
}

void Window::updateSize() {
    const double minX = minSize ? minSize->x : 0, minY = minSize ? minSize->y : 0;
    const double maxX = maxSize ? maxSize->x : kWindowNoLimit, maxY = maxSize ? maxSize->y : kWindowNoLimit;
    // The maximum is applied after the minimum, so bounds narrower than minSize still limit the
    // window.
    _width = windowTruncAbs(std::min(std::max(static_cast<double>(_width), minX), maxX));
    _height = windowTruncAbs(std::min(std::max(static_cast<double>(_height), minY), maxY));
    if (_header) _header->setScaleX(_width);
    if (_background) {
        _background->setScaleX(_width);
        // The title bar's height is taken off: a window 100 high has a body of 85.
        _background->setScaleY(_height - (_header ? _header->height() : HEADER_HEIGHT));
    }
    if (_shadow) {
        _shadow->setScaleX(_width);
        _shadow->setY(_height);
    }
    if (_title) _title->setWidth(_width - 4);
    if (_resizable && _handle) {
        _handle->setX(_width - _handle->width());
        _handle->setY(_height - _handle->height());
    }
    if (_closeButton) {
        _closeButton->setX(_width - _closeButton->width() - 3);
        _closeButton->setY(3);
    }
}

void Window::init(platform::Event&) {
    platform::Stage* s = stage();
    // Not on a stage yet; the frame listener stays and tries again next frame.
    if (!s) return;
    removeEventListener(platform::Event::ENTER_FRAME, EventListener::method<Window, &Window::init>(this));
    waitingForStage_ = false;
    // Held weakly, so stopListening can skip a stage that is already gone.
    listenStage_ = s->weak_from_this();
    // Tied to the window's life: a window freed without destroy is skipped, not called.
    const auto life = weak_from_this();
    s->addEventListener(MouseEvent::MOUSE_MOVE,
                        EventListener::method<Window, &Window::onMouseMove>(this).whileAlive(life));
    s->addEventListener(MouseEvent::MOUSE_UP,
                        EventListener::method<Window, &Window::onMouseUp>(this).whileAlive(life));
    addEventListener(MouseEvent::MOUSE_DOWN, EventListener::method<Window, &Window::onMouseDown>(this));
}

void Window::onMouseMove(platform::Event&) {
    // The floor at zero matters for resizing: past the top left corner the size could go negative,
    // and windowTruncAbs would make it positive and grow the window again.
    const double mx = std::max(0.0, mouseX());
    const double my = std::max(0.0, mouseY());
    auto* p = parent();
    // With the flags cleared, a press cannot begin a drag or resize while the parent is hidden.
    if (!p || !p->visible()) {
        _overHandle = _overHeader = false;
        return;
    }
    if (_dragging) {
        _overHeader = true;
        // _drag holds where inside the window it was grabbed, so that point stays under the
        // pointer. Grabbed 30 from the left, with the pointer at 230 in the parent, the window
        // goes to x 200.
        setX(p->mouseX() - _drag->x);
        setY(p->mouseY() - _drag->y);
        bound();
    } else if (_resizing) {
        _overHandle = true;
        // Here _drag is the gap between pointer and corner at the press. A window 200 wide pressed
        // at 195 keeps a gap of 5, so a pointer at 250 makes it 255 wide.
        resize(mx + _drag->x, my + _drag->y);
    } else if (mx <= _width && my <= _height) {
        _overHeader = _header && mx <= _header->width() && my <= _header->height();
        if (_resizable && _handle) _overHandle = mx >= _width - _handle->width() && my >= _height - _handle->height();
    } else {
        _overHandle = _overHeader = false;
    }
}

void Window::onMouseDown(platform::Event&) {
    // _drag is empty only after destroy.
    if (!_drag) return;
    // Relies on the flags from the last onMouseMove. The title bar is tested first, so it wins if
    // both are set.
    if (_overHeader) {
        if (_alwaysOnTop) putOnTop();
        _dragging = true;
        _drag = platform::Point{mouseX(), mouseY()};
    } else if (_overHandle) {
        if (_alwaysOnTop) putOnTop();
        _resizing = true;
        _drag = platform::Point{_width - mouseX(), _height - mouseY()};
    }
}

// Heard from the stage, so letting go outside the window also ends the drag or resize.
void Window::onMouseUp(platform::Event&) {
    _dragging = false;
    _resizing = false;
}

// Called by both destroy and the destructor. The cleared flag and the reset stage pointer make the
// second call harmless.
void Window::stopListening() {
    if (waitingForStage_) {
        removeEventListener(platform::Event::ENTER_FRAME, EventListener::method<Window, &Window::init>(this));
        waitingForStage_ = false;
    }
    if (auto s = listenStage_.lock()) {
        s->removeEventListener(MouseEvent::MOUSE_MOVE, EventListener::method<Window, &Window::onMouseMove>(this));
        s->removeEventListener(MouseEvent::MOUSE_UP, EventListener::method<Window, &Window::onMouseUp>(this));
    }
    listenStage_.reset();
    removeEventListener(MouseEvent::MOUSE_DOWN, EventListener::method<Window, &Window::onMouseDown>(this));
}

// The emptied members double as a guard for later calls: bound returns without _bounds,
// onMouseDown without _drag, and updateSize skips the parts that are null.
void Window::destroy() {
    minSize.reset();
    maxSize.reset();
    _bounds.reset();
    for (auto* part : {&_shadow, &_background, &_header, &_handle}) {
        if (*part) removeChild(part->get());
        part->reset();
    }
    if (_title) removeChild(_title.get());
    _title = nullptr;
    _drag.reset();
    if (_closeButton) _closeButton->destroy();
    _closeButton = nullptr;
    stopListening();
}
