/*
 * Edits one sprite of the selection through four handles. Activation picks the sprite; each update
 * then places the outline and handles around it, tests the pointer against them and, while a drag
 * runs, applies the rotation or scale and shows the result in a tooltip. Outline, handles and the
 * stored pointer position are kept relative to the camera scroll, while the sprite's own position
 * is in world coordinates. The sprite is held by a shared pointer, which a state switch or destroy
 * releases.
 */
#include "engine/system/debug/interaction/tools/Transform.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/math/PxAngle.h"
#include "engine/math/PxMath.h"
#include "engine/system/debug/DebuggerIcons.h"
#include "engine/system/debug/Tooltip.h"
#include "engine/system/debug/TooltipOverlay.h"
#include "engine/system/debug/interaction/Interaction.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/util/PxSpriteUtil.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/text/TextField.h"
#include "runtime/Num.h"

#include <cmath>
#include <numbers>

namespace {
// Without a camera or its scroll point the offset is 0, so world and view coordinates coincide.
double transformScrollX() { return PxG::camera && PxG::camera->scroll ? PxG::camera->scroll->x : 0; }
double transformScrollY() { return PxG::camera && PxG::camera->scroll ? PxG::camera->scroll->y : 0; }
}  // namespace

Transform::Transform() {
    _mouseCursor = std::make_shared<PxPoint>(0, 0);
    _actionScaleDirection = std::make_shared<PxPoint>(0, 0);
    _actionStartPoint = std::make_shared<PxPoint>(0, 0);
    _actionTargetStartScale = std::make_shared<PxPoint>(0, 0);
}

// Covers a tool released without destroy. The signal's handler captures this tool, so it must be
// taken off before the memory goes; destroy empties the field, which prevents a second removal.
Transform::~Transform() {
    if (stateSwitchFn_ && PxG::signals) PxG::signals->preStateSwitch.remove(stateSwitchFn_);
}

Tool& Transform::init(Interaction& brain) {
    Tool::init(brain);
    _name = "Transform";
    setButton(GraphicTransformTool::bitmapClass());
    setCursor(std::make_shared<GraphicTransformCursorDefault>(0, 0));
    brain.registerCustomCursor(CURSOR_ROTATE, std::make_shared<GraphicTransformCursorRotate>(0, 0));
    brain.registerCustomCursor(CURSOR_SCALE_X, std::make_shared<GraphicTransformCursorScaleX>(0, 0));
    brain.registerCustomCursor(CURSOR_SCALE_Y, std::make_shared<GraphicTransformCursorScaleY>(0, 0));
    brain.registerCustomCursor(CURSOR_SCALE_XY, std::make_shared<GraphicTransformCursorScaleXY>(0, 0));
    // Added without an owner object: this tool places, shows and hides the tooltip itself.
    _tooltip = Tooltip::add(nullptr, "");
    _tooltip->textField->setWordWrap(false);
    // update and draw index these four points directly, so they must exist before either runs;
    // they are moved later, not replaced.
    for (int i = 0; i < 4; ++i) _markers.push_back(std::make_shared<PxPoint>(0, 0));
    // Called after the tooltip is made, so that it starts hidden.
    stopAction();
    // Drops the sprite before the state changes, so the tool neither edits nor keeps alive an
    // object of the old state.
    if (PxG::signals) stateSwitchFn_ = PxG::signals->preStateSwitch.add([this] { _target = nullptr; });
    return *this;
}

void Transform::destroy() {
    if (stateSwitchFn_ && PxG::signals) PxG::signals->preStateSwitch.remove(stateSwitchFn_);
    stateSwitchFn_ = {};
    if (_tooltip) {
        // The tooltip is found by identity and leaves the shared list before it is destroyed, so
        // the list does not keep a dead entry.
        for (auto it = Tooltip::_tooltips.begin(); it != Tooltip::_tooltips.end(); ++it)
            if (*it == _tooltip) {
                Tooltip::_tooltips.erase(it);
                break;
            }
        _tooltip->destroy();
        if (auto* p = _tooltip->parent()) p->removeChild(_tooltip.get());
        _tooltip = nullptr;
    }
    _target = nullptr;
    Tool::destroy();
}

// Chooses the target once, on activation; a later change of the selection is not followed. With
// nothing selected it returns early and the window's own selection drawing stays as it was.
void Transform::activate() {
    _target = nullptr;
    if (!_brain->selectedItems || _brain->selectedItems->length == 0) return;
    for (const auto& member : _brain->selectedItems->membersValue()) {
        auto object = std::dynamic_pointer_cast<PxObject>(member);
        if (!object || !object->exists || !object->scrollFactor || !object->isOnScreen()) continue;
        // The search ends at the first existing, on-screen object with a scroll factor. If that
        // object is not a PxSprite the cast gives null, and update and draw then do nothing.
        _target = std::dynamic_pointer_cast<PxSprite>(member);
        break;
    }
    _brain->shouldDrawItemsSelection = false;
}

void Transform::deactivate() { _brain->shouldDrawItemsSelection = true; }

// The order matters: the area comes from the sprite, the markers from the area, and the hit test
// from the markers. The action runs last, so the markers take up its change at the next update.
void Transform::update() {
    if (!isActive() || !_target) return;
    _mouseCursor->set(_brain->enginePointer->x - transformScrollX(), _brain->enginePointer->y - transformScrollY());
    updateTargetArea();
    updateMarkersPosition();
    handleInteractionsWithMarkersUI();
    if (_actionHappening) {
        updateAction();
        // Tested after updateAction, so the pointer's position at release still counts.
        if (_brain->pointerJustReleased) stopAction();
    }
}

void Transform::updateTargetArea() {
    if (!_target) {
        _targetArea.set(0, 0, 0, 0);
        return;
    }
    _targetArea.set(_target->x - transformScrollX(), _target->y - transformScrollY(), _target->width, _target->height);
}

// Places the markers clockwise from the top left, with the padding on both sides. An area at (100,
// 50) of 32 by 32 gives a 42 by 42 outline with corners (95, 45), (137, 45), (137, 87) and (95,
// 87).
void Transform::updateMarkersPosition() {
    const double left = _targetArea.x - OUTLINE_PADDING, top = _targetArea.y - OUTLINE_PADDING;
    const double w = _targetArea.width + 2 * OUTLINE_PADDING, h = _targetArea.height + 2 * OUTLINE_PADDING;
    _markers[0]->set(left, top);
    _markers[1]->set(left + w, top);
    _markers[2]->set(left + w, top + h);
    _markers[3]->set(left, top + h);
    if (_target && _target->angle != 0) updateMarkersRotation(w, h);
}

// Turns the corners about the centre of the outline. With y pointing down a positive angle turns
// clockwise: at 90 degrees, offset (-21, -21) becomes about (21, -21), the place of the next
// marker.
void Transform::updateMarkersRotation(double width, double height) {
    const double a = _target->angle * std::numbers::pi / 180;
    // Taken before the loop, because the loop overwrites the first marker.
    const double cx = _markers[0]->x + width * 0.5, cy = _markers[0]->y + height * 0.5;
    const double c = PxMath::fastCos(a), s = PxMath::fastSin(a);
    for (auto& p : _markers) {
        const double dx = p->x - cx, dy = p->y - cy;
        p->set(cx + dx * c - dy * s, cy + dx * s + dy * c);
    }
}

// While only hovering, the loop goes on and the last marker in reach names the cursor; on a press
// the first one in reach starts its action. During a drag the early return keeps the cursor chosen
// at the start.
void Transform::handleInteractionsWithMarkersUI() {
    if (_actionHappening) return;
    std::string cursorName;
    for (int32_t i = 0; i < static_cast<int32_t>(_markers.size()); ++i) {
        if (_markers[i]->distanceTo(_mouseCursor) > MARKER_INTERACTION_DISTANCE) continue;
        cursorName = getCursorNameByMarker(i);
        if (_brain->pointerJustPressed) {
            startAction(i);
            break;
        }
    }
    if (cursorName.empty()) useDefaultCursor();
    else setCursorInUse(cursorName);
}

std::string Transform::getCursorNameByMarker(int32_t marker) {
    switch (marker) {
    case MARKER_ROTATE: return CURSOR_ROTATE;
    case MARKER_SCALE_X: return CURSOR_SCALE_X;
    case MARKER_SCALE_XY: return CURSOR_SCALE_XY;
    case MARKER_SCALE_Y: return CURSOR_SCALE_Y;
    default: return "";
    }
}

// Records the values a drag is measured from. Scaling works from this start scale rather than
// adding to the last result, so repeated updates do not accumulate.
void Transform::startAction(int32_t marker) {
    if (_actionHappening || !_target) return;
    _actionMarker = marker;
    _actionHappening = true;
    _actionStartPoint->set(_brain->enginePointer->x - transformScrollX(), _brain->enginePointer->y - transformScrollY());
    _actionTargetStartAngle = PxAngle::angleBetweenPoint(_target, _markers[0], true);
    _actionTargetStartScale->set(_target->scale->x, _target->scale->y);
}

// Also resets the marker to -1, which updateAction treats as no action.
void Transform::stopAction() {
    _actionHappening = false;
    _actionMarker = -1;
    if (_tooltip) _tooltip->setVisible(false);
}

void Transform::updateAction() {
    if (!_actionHappening || _actionMarker < 0 || !_target) return;
    if (_actionMarker == MARKER_ROTATE) updateRotateAction();
    else updateScaleAction();
}

// The new angle is the pointer's direction from the sprite less the stored start angle, in
// degrees. A direction of 120 with a start of 30 sets 90, shown in radians as 1.571 at three
// decimals.
void Transform::updateRotateAction() {
    const double angle = PxAngle::angleBetweenPoint(_target, _brain->enginePointer, true) - _actionTargetStartAngle;
    _target->set_angle(angle);
    showTooltip("deg: " + formatFloat(angle) + "\nrad: " + formatFloat(angle * std::numbers::pi / 180));
}

void Transform::updateScaleActionDirection() {
    _actionScaleDirection->set(_mouseCursor->x - _actionStartPoint->x >= 0 ? 1 : -1,
                               _mouseCursor->y - _actionStartPoint->y >= 0 ? 1 : -1);
}

// Every RESIZE_STEP pixels of drag change the scale by 1. From a start scale of 1, moving 5 pixels
// right gives 1.5 and 5 pixels left gives 0.5.
void Transform::updateScaleAction() {
    updateScaleActionDirection();
    const double dx = std::fabs(_mouseCursor->x - _actionStartPoint->x) * _actionScaleDirection->x / RESIZE_STEP;
    const double dy = std::fabs(_mouseCursor->y - _actionStartPoint->y) * _actionScaleDirection->y / RESIZE_STEP;
    // Starts from the current scale, so an axis the handle does not control keeps its value.
    double sx = _target->scale->x, sy = _target->scale->y;
    if (_actionMarker == MARKER_SCALE_X || _actionMarker == MARKER_SCALE_XY) sx = _actionTargetStartScale->x + dx;
    if (_actionMarker == MARKER_SCALE_XY || _actionMarker == MARKER_SCALE_Y) sy = _actionTargetStartScale->y + dy;
    _target->scale->set(sx, sy);
    _target->updateHitbox();
    // The origin is half the unscaled frame, so a 64 by 32 frame has it at (32, 16) whatever the
    // scale.
    _target->origin->set(_target->frameWidth * 0.5, _target->frameHeight * 0.5);
    showTooltip("w: " + formatFloat(_target->width) + "\nh: " + formatFloat(_target->height));
}

void Transform::showTooltip(const std::string& message) {
    if (!_tooltip) return;
    if (!_tooltip->visible()) _tooltip->setVisible(true);
    _tooltip->setX(_target->x - transformScrollX());
    _tooltip->setY(_target->y - transformScrollY());
    _tooltip->setText(message);
}

// Rounds to the debugger's precision, or to 3 decimals without a debugger: 1.23456 becomes 1.235.
std::string Transform::formatFloat(double value) {
    const int32_t precision = PxG::debugger ? PxG::debugger->get_precision() : 3;
    return rt::floatToText(PxMath::roundDecimal(value, precision));
}

void Transform::draw() {
    // Checked first: asking for the shared surface clears what the other tools drew there.
    if (!_brain || !_target || !isActive()) return;
    platform::Graphics* gfx = _brain->getDebugGraphics();
    if (!gfx) return;
    drawTargetAreaOutline(*gfx);
    drawMarkers(*gfx);
    if (PxG::renderBlit && PxG::camera && PxG::camera->buffer)
        PxG::camera->buffer->draw(*PxSpriteUtil::flashGfxSprite());
}

namespace {
void transformOutlineStyle(platform::Graphics& gfx) {
    gfx.lineStyle(0.9, 0xFF00FF, 1, false, platform::LineScaleMode::NORMAL, platform::CapsStyle::SQUARE);
}
}  // namespace

// The loop's first line ends where the pen already is; the final lineTo closes the outline.
void Transform::drawTargetAreaOutline(platform::Graphics& gfx) {
    transformOutlineStyle(gfx);
    gfx.moveTo(_markers[0]->x, _markers[0]->y);
    for (const auto& p : _markers) gfx.lineTo(p->x, p->y);
    gfx.lineTo(_markers[0]->x, _markers[0]->y);
}

void Transform::drawMarkers(platform::Graphics& gfx) {
    transformOutlineStyle(gfx);
    gfx.beginFill(0xFF00FF);
    gfx.drawCircle(_markers[0]->x, _markers[0]->y, MARKER_SIZE * 0.9);
    // Starts at 1 because the circle above marks the rotate handle. Half the size is taken off to
    // centre each square on its corner; the squares stay upright when the outline is turned.
    for (size_t i = 1; i < _markers.size(); ++i)
        gfx.drawRect(_markers[i]->x - MARKER_SIZE / 2, _markers[i]->y - MARKER_SIZE / 2, MARKER_SIZE, MARKER_SIZE);
    gfx.endFill();
}
