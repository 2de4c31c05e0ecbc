/*
 * Turns mouse and touch state into button states, events and label changes. Each visible update
 * tests the pointers against every camera, lets updateStatus and the handlers change the status,
 * and then plays the matching animation. A mouse-up listener on the stage can complete a click
 * between updates through the same onUpHandler. Handlers run user callbacks that may destroy the
 * button, so the code rechecks _destroyed after them and holds events in local pointers while they
 * fire. The status also indexes the label offsets, label alphas and animation names, so those
 * lists must stay in the same order.
 */
#include "engine/ui/PxTypedButton.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/atlas/PxAtlas.h"
#include "engine/graphics/atlas/PxNode.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/graphics/frames/PxTileFrames.h"
#include "engine/input/PxInput.h"
#include "engine/input/PxPointer.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/mouse/PxMouseButton.h"
#include "engine/input/touch/PxTouch.h"
#include "engine/input/touch/PxTouchManager.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/PxDestroyUtil.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(PxTypedButtonBase)

namespace pxbutton_art {

// The default look: three bevelled 80 by 20 bars stacked top to bottom (normal, highlight,
// pressed), drawn here so the engine needs no image file for it.
std::shared_ptr<platform::BitmapData> drawDefaultButton() {
    constexpr int W = 80, H = 20;
    auto bmp = std::make_shared<platform::BitmapData>(W, H * 3, true, 0);
    struct Face {
        uint32_t top, face, bottom;
    };
    const Face faces[3] = {{0xFFE4E4E4u, 0xFFC8C8C8u, 0xFFA4A4A4u},
                           {0xFFF4F4F4u, 0xFFDCDCDCu, 0xFFB8B8B8u},
                           {0xFF6C6C6Cu, 0xFF989898u, 0xFF8C8C8Cu}};
    for (int f = 0; f < 3; ++f) {
        const int oy = f * H;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // ring is the distance to the nearest edge of the bar: pixel (5,2) gives min(5,
                // 74, 2, 17) = 2, the inner black line. Rings 0 to 2 form the border, so the face
                // starts at row 3 and ends at row 16.
                const int ring = std::min(std::min(x, W - 1 - x), std::min(y, H - 1 - y));
                const bool corner = (x == 0 || x == W - 1) && (y == 0 || y == H - 1);
                uint32_t c;
                // Corners are tested first because they also have ring 0 and would otherwise be
                // painted black instead of transparent.
                if (corner) c = 0;
                else if (ring == 0) c = 0xFF000000u;
                else if (ring == 1) c = 0xFF808080u;
                else if (ring == 2) c = 0xFF000000u;
                else if (y == 3) c = faces[f].top;
                else if (y == H - 4) c = faces[f].bottom;
                else c = faces[f].face;
                bmp->setPixel32(x, oy + y, c);
            }
        }
    }
    return bmp;
}

}  // namespace pxbutton_art

PxTypedButtonBase::PxTypedButtonBase(double x, double y, std::function<void()> onClick)
    : PxSprite(x, y), _onClick(std::move(onClick)) {
    // Entry n of each list belongs to status n: PRESSED (2) moves the label down by 1, sets its
    // alpha factor to 0.5 and plays "pressed".
    labelOffsets = {PxPoint::get(0, 0), PxPoint::get(0, 0), PxPoint::get(0, 1)};
    labelAlphas = {0.8, 1.0, 0.5};
    statusAnimations = {"normal", "highlight", "pressed"};
    mouseButtons = {PxMouseButton::LEFT};
    _point = PxPoint::get();
    _moved = PxPoint::get();
    _plainPosition = false;
}

PxTypedButtonBase::~PxTypedButtonBase() {
    // A button dropped without destroy still leaves the stage.
    if (!_destroyed) listenForRelease(false);
}

// Needs an object already owned by a shared_ptr, because the stage listener is tied to
// weak_from_this(), which is still empty inside the constructor. A repeated call returns at the
// guard, so the events and the listener are set up once.
void PxTypedButtonBase::initButton() {
    if (_built) return;
    _built = true;
    loadDefaultGraphic();
    onUp = std::make_shared<PxButtonEvent>(std::move(_onClick));
    onDown = std::make_shared<PxButtonEvent>();
    onOver = std::make_shared<PxButtonEvent>();
    onOut = std::make_shared<PxButtonEvent>();
    set_status(NORMAL);
    // With a zero scroll factor the button keeps its place on screen while a camera scrolls.
    scrollFactor->set(0, 0);
    listenForRelease(true);
    input = std::make_shared<PxInput>(0);
}

// Adding and removing build the listener with the same owner and number, which identifies it,
// since two lambdas cannot be compared. Without a stage nothing is added and _listeningOn stays
// empty, so a later removal does nothing.
void PxTypedButtonBase::listenForRelease(bool add) {
    const auto listener = platform::EventListener::keyed(this, 0x6275u, [this](platform::Event& e) { onUpEventListener(e); });
    if (add) {
        platform::Stage* stage = PxG::get_stage();
        if (!stage) return;
        auto dispatcher = std::static_pointer_cast<platform::EventDispatcher>(stage->shared_from_this());
        auto tied = listener;
        // Only the added copy is tied to the button's lifetime. The removal path does not need
        // weak_from_this(), which has expired by the time the destructor calls it.
        tied.whileAlive(weak_from_this());
        dispatcher->addEventListener(platform::MouseEvent::MOUSE_UP, tied);
        // Remembering the dispatcher sends the removal to the stage that was actually used, and
        // the weak pointer does not keep that stage alive.
        _listeningOn = dispatcher;
    } else if (const auto dispatcher = _listeningOn.lock()) {
        dispatcher->removeEventListener(platform::MouseEvent::MOUSE_UP, listener);
        _listeningOn.reset();
    }
}

// The bars are drawn only when the key is not cached yet. Both branches cut the image into 80 by
// 20 frames, which gives the three frames graphicLoaded expects.
void PxTypedButtonBase::loadDefaultGraphic() {
    const std::string key = DEFAULT_GRAPHIC_KEY;
    if (PxG::bitmap().checkCache(key)) {
        loadGraphic(PxGraphicAsset(key), true, 80, 20);
    } else {
        loadGraphic(PxGraphicAsset(pxbutton_art::drawDefaultButton()), true, 80, 20, false, key);
    }
}

// The names registered here must match the entries of statusAnimations, which
// updateStatusAnimation plays by name.
void PxTypedButtonBase::graphicLoaded() {
    PxSprite::graphicLoaded();
    setupAnimation("normal", 0);
    setupAnimation("highlight", 1);
    setupAnimation("pressed", 2);
}

// The frame index is clamped to the last frame, so a smaller graphic still works: with one frame
// all three looks use frame 0, with two "pressed" uses frame 1.
void PxTypedButtonBase::setupAnimation(const std::string& name, int32_t frameIndex) {
    if (!animation) return;
    const int32_t last = std::max(0, animation->get_frames() - 1);
    animation->add(name, std::vector<int32_t>{std::min(frameIndex, last)});
}

// A hidden button skips the pointer checks and the animation, but its own input still advances.
// That happens last, after the handlers have had their chance to press or release it.
void PxTypedButtonBase::update(double elapsed) {
    PxSprite::update(elapsed);
    if (_destroyed) return;
    if (visible) {
        updateButton();
        if (_destroyed) return;
        // lastStatus starts at -1, so the first visible update plays an animation even though the
        // status is still NORMAL.
        if (status != lastStatus) {
            updateStatusAnimation();
            lastStatus = status;
        }
    }
    if (input) input->update();
}

// Touches are checked only when no mouse button reports an overlap. A release over the button runs
// onUpHandler, which sets NORMAL and clears currentInput; unless the callback changes the status
// again, the second test then fails and onOut does not fire.
void PxTypedButtonBase::updateButton() {
    bool overlap = checkMouseOverlap();
    if (!overlap) overlap = checkTouchOverlap();
    const auto current = currentInput.lock();
    if (current && current->get_justReleased() && overlap) onUpHandler();
    // Locked again because onUpHandler and its callback may have changed currentInput since the
    // first read.
    const auto after = currentInput.lock();
    if (status != NORMAL && (!overlap || (after && after->get_justReleased()))) onOutHandler();
}

// The loops do not stop at the first overlap, so a fresh press of a later mouse button is still
// noticed. They stop early only when a handler has destroyed the button.
bool PxTypedButtonBase::checkMouseOverlap() {
    bool overlap = false;
    if (!PxG::mouse) return false;
    const PxCameraList cams = get_cameras();
    if (!cams) return false;
    for (const auto& camera : *cams) {
        for (const int32_t id : mouseButtons) {
            const auto button = PxMouseButton::getByID(id);
            if (!button) continue;
            if (checkInput(*PxG::mouse, button, button->justPressedPosition, camera)) overlap = true;
            if (_destroyed) return overlap;
        }
    }
    return overlap;
}

bool PxTypedButtonBase::checkTouchOverlap() {
    bool overlap = false;
    if (!PxG::touches) return false;
    const PxCameraList cams = get_cameras();
    if (!cams) return false;
    for (const auto& camera : *cams) {
        const auto touches = PxG::touches->list;  // a handler may change the list
        for (const auto& touch : touches) {
            if (!touch) continue;
            if (checkInput(*touch, touch, touch->justPressedPosition, camera)) overlap = true;
            if (_destroyed) return overlap;
        }
    }
    return overlap;
}

// The drag limit is measured in screen coordinates, the hit test in the world coordinates of the
// given camera. With a limit of 10, a press at (100,50) now at (112,50) has moved 12: currentInput
// is dropped and this check reports no overlap. The default infinite limit skips the measurement.
bool PxTypedButtonBase::checkInput(const PxPointer& pointer, const std::shared_ptr<IPxInput>& in,
                                   const PxPointPtr& justPressedPosition, const PxCameraPtr& camera) {
    if (!std::isinf(maxInputMovement) && justPressedPosition) {
        pointer.getScreenPosition(nullptr, _moved);
        if (justPressedPosition->distanceTo(_moved) > maxInputMovement && in == currentInput.lock()) {
            currentInput.reset();
            return false;
        }
    }
    pointer.getWorldPosition(camera, _point);
    if (overlapsPoint(_point, true, camera)) {
        updateStatus(in);
        return true;
    }
    return false;
}

// A fresh press takes over currentInput whatever the status is. Otherwise only a NORMAL button
// reacts, which keeps onOver from firing on every update while the pointer rests on it. With
// allowSwiping, a pointer already held down presses the button on entering, without becoming
// currentInput.
void PxTypedButtonBase::updateStatus(const std::shared_ptr<IPxInput>& in) {
    if (in->get_justPressed()) {
        currentInput = in;
        onDownHandler();
    } else if (status == NORMAL) {
        if (allowSwiping && in->get_pressed()) onDownHandler();
        else onOverHandler();
    }
}

// Status, input and currentInput are settled before the event fires, so the callback sees a
// released button. The local pointer keeps the event alive if the callback destroys the button.
void PxTypedButtonBase::onUpHandler() {
    set_status(NORMAL);
    if (input) input->release();
    currentInput.reset();
    if (const auto e = onUp) e->fire();
}

void PxTypedButtonBase::onDownHandler() {
    set_status(PRESSED);
    if (input) input->press();
    if (const auto e = onDown) e->fire();
}

// Without an enabled mouse there is no hover: the button stays NORMAL and onOver does not fire.
void PxTypedButtonBase::onOverHandler() {
    if (!PxG::mouse || !PxG::mouse->enabled) {
        set_status(NORMAL);
        return;
    }
    set_status(HIGHLIGHT);
    if (const auto e = onOver) e->fire();
}

// currentInput is left alone, so a press that slides off and is released back over the button can
// still reach onUpHandler.
void PxTypedButtonBase::onOutHandler() {
    set_status(NORMAL);
    if (input) input->release();
    if (const auto e = onOut) e->fire();
}

// Runs inside the stage's event dispatch, not in update(). Because onUpHandler clears
// currentInput, the next updateButton does not count the same release as a second click.
void PxTypedButtonBase::onUpEventListener(platform::Event&) {
    if (_destroyed) return;
    // A click handler may destroy the button and drop its last owner: it lives until the
    // handler has returned.
    const auto keep = weak_from_this().lock();
    if (visible && exists && active && status == PRESSED) onUpHandler();
}

void PxTypedButtonBase::updateStatusAnimation() {
    if (!animation || status < 0 || status >= static_cast<int32_t>(statusAnimations.size())) return;
    animation->play(statusAnimations[static_cast<size_t>(status)]);
}

void PxTypedButtonBase::draw() {
    PxSprite::draw();
    if (_spriteLabel && _spriteLabel->visible) {
        // The button's cameras are handed over before each draw, so a change of cameras reaches
        // the label as well.
        _spriteLabel->set_cameras(get_cameras());
        _spriteLabel->draw();
    }
}

// Label and button share one scroll factor object, so a later change to it moves both alike. The
// label's former point is given back with put(); the comparison prevents that from happening to
// the shared point when the same label is set again. Null removes the label.
PxSpritePtr PxTypedButtonBase::setSpriteLabel(PxSpritePtr value) {
    if (value && value->scrollFactor != scrollFactor) {
        if (value->scrollFactor) value->scrollFactor->put();
        value->scrollFactor = scrollFactor;
    }
    _spriteLabel = std::move(value);
    updateLabelPosition();
    return _spriteLabel;
}

// With pixelPerfectPosition, a button at (100.6, 50) and the offset (0,1) put the label at (100,
// 51); without it the label's x stays 100.6.
void PxTypedButtonBase::updateLabelPosition() {
    if (!_spriteLabel || status < 0 || status >= static_cast<int32_t>(labelOffsets.size())) return;
    const auto& o = labelOffsets[static_cast<size_t>(status)];
    if (!o) return;
    const double bx = pixelPerfectPosition ? std::floor(x) : x;
    const double by = pixelPerfectPosition ? std::floor(y) : y;
    _spriteLabel->set_x(bx + o->x);
    _spriteLabel->set_y(by + o->y);
}

// The label's alpha is the product of both values: a button at 0.5 in NORMAL (0.8) gives 0.4.
void PxTypedButtonBase::updateLabelAlpha() {
    if (_spriteLabel && status >= 0 && status < static_cast<int32_t>(labelAlphas.size()))
        _spriteLabel->set_alpha(alpha * labelAlphas[static_cast<size_t>(status)]);
}

// Only the label's alpha follows at once; the animation changes in the next visible update, when
// the status differs from lastStatus.
int32_t PxTypedButtonBase::set_status(int32_t value) {
    status = value;
    updateLabelAlpha();
    return status;
}

double PxTypedButtonBase::set_x(double value) {
    PxSprite::set_x(value);
    updateLabelPosition();
    return x;
}

double PxTypedButtonBase::set_y(double value) {
    PxSprite::set_y(value);
    updateLabelPosition();
    return y;
}

double PxTypedButtonBase::set_alpha(double value) {
    PxSprite::set_alpha(value);
    updateLabelAlpha();
    return alpha;
}

// Before initButton and after destroy there is no input, and the button then reads as released.
bool PxTypedButtonBase::get_justReleased() const { return input && input->get_justReleased(); }
bool PxTypedButtonBase::get_released() const { return !input || input->get_released(); }
bool PxTypedButtonBase::get_pressed() const { return input && input->get_pressed(); }
bool PxTypedButtonBase::get_justPressed() const { return input && input->get_justPressed(); }

// The button's own frames are switched before the label is tried, so a false result caused by the
// label still leaves the button drawing from the atlas.
bool PxTypedButtonBase::stampOnAtlas(const std::shared_ptr<PxAtlas>& atlas) {
    if (!atlas || !graphic) return false;
    const auto node = atlas->addNode(PxAssets::Source(graphic->bitmap), graphic->key);
    if (!node) return false;
    const auto tiles = node->getTileFrames(PxPoint::get(frameWidth, frameHeight));
    if (tiles) set_frames(tiles);
    if (!_spriteLabel) return true;
    if (!_spriteLabel->graphic) return false;
    const auto labelNode = atlas->addNode(PxAssets::Source(_spriteLabel->graphic->bitmap), _spriteLabel->graphic->key);
    if (!labelNode) return false;
    if (const auto image = labelNode->getImageFrame()) _spriteLabel->set_frames(image);
    return true;
}

void PxTypedButtonBase::destroy() {
    if (_destroyed) return;
    // Set before anything is torn down, so a nested destroy() returns at once and an update in
    // progress stops at its next check.
    _destroyed = true;
    if (_spriteLabel) _spriteLabel->destroy();
    _spriteLabel = nullptr;
    // Iterates over the addresses of the members, so each field itself receives the result of
    // destroying its event.
    for (auto* e : {&onUp, &onDown, &onOver, &onOut}) *e = PxDestroyUtil::destroy(*e);
    for (auto& p : labelOffsets)
        if (p) p->put();
    labelOffsets.clear();
    labelAlphas.clear();
    currentInput.reset();
    input = nullptr;
    listenForRelease(false);
    PxSprite::destroy();
}

void PxTypedButtonBase::describe(rt::ClassBuilder<PxTypedButtonBase>& c) {
    c.name("engine.ui.PxTypedButton").parent<PxSprite>();
    c.field("allowSwiping", &PxTypedButtonBase::allowSwiping);
    c.field("maxInputMovement", &PxTypedButtonBase::maxInputMovement);
    // Writes by name go through set_status, so they update the label's alpha too.
    c.property("status", &PxTypedButtonBase::get_status, &PxTypedButtonBase::set_status);
    c.field("onUp", &PxTypedButtonBase::onUp);
    c.field("onDown", &PxTypedButtonBase::onDown);
    c.field("onOver", &PxTypedButtonBase::onOver);
    c.field("onOut", &PxTypedButtonBase::onOut);
    c.property("justReleased", &PxTypedButtonBase::get_justReleased);
    c.property("released", &PxTypedButtonBase::get_released);
    c.property("pressed", &PxTypedButtonBase::get_pressed);
    c.property("justPressed", &PxTypedButtonBase::get_justPressed);
    c.method("updateLabelPosition", &PxTypedButtonBase::updateLabelPosition);
    c.method("destroy", &PxTypedButtonBase::destroy);
}
