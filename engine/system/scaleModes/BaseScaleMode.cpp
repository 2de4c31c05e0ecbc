/*
 * Turns a stage size into a shown game size, scale factors and an offset, then moves the game
 * object there. onMeasure runs the steps in order, each reading what the earlier ones left in the
 * shared points: the scale needs the game size, the offset needs game and device size, the
 * position needs the offset. The alignment setters redo only the offset of their own axis and the
 * position.
 */
#include "engine/system/scaleModes/BaseScaleMode.h"

#include "engine/PxG.h"
#include "engine/PxGame.h"

#include <cmath>

namespace {

// Spare room split by alignment: none before the game, half rounded up, or all of it.
double alignedOffset(PxHorizontalAlign align, double device, double game) {
    // With a device width of 805 and a game width of 800, LEFT gives 0, CENTER ceil(2.5) = 3 and
    // RIGHT 5. A game wider than the device gives a negative offset: 800 and 1000 centred give
    // -100, so both sides are cut equally.
    if (align == PxHorizontalAlign::LEFT) return 0;
    if (align == PxHorizontalAlign::CENTER) return std::ceil((device - game) * 0.5);
    return device - game;
}

double alignedOffset(PxVerticalAlign align, double device, double game) {
    if (align == PxVerticalAlign::TOP) return 0;
    if (align == PxVerticalAlign::CENTER) return std::ceil((device - game) * 0.5);
    return device - game;
}

}  // namespace

// The four points hold 0, the scale included, until the first onMeasure.
BaseScaleMode::BaseScaleMode()
    : deviceSize(PxPoint::get(0, 0)), gameSize(PxPoint::get(0, 0)), scale(PxPoint::get(0, 0)),
      offset(PxPoint::get(0, 0)) {}

// The logical size is put back first because a mode's updateGameSize may read it, as
// RatioScaleMode does for its ratio, and updateScaleOffset divides by it.
void BaseScaleMode::onMeasure(int32_t width, int32_t height) {
    PxG::width = PxG::initialWidth;
    PxG::height = PxG::initialHeight;
    updateGameSize(width, height);
    updateDeviceSize(width, height);
    updateScaleOffset();
    updateGamePosition();
}

void BaseScaleMode::updateGameSize(int32_t width, int32_t height) { gameSize->set(width, height); }

void BaseScaleMode::updateDeviceSize(int32_t width, int32_t height) { deviceSize->set(width, height); }

void BaseScaleMode::updateScaleOffset() {
    // The facade's zoom is 0 until the game object gives one; that stands for 1. Without a
    // logical size (before start-up) the scale stays 1 rather than becoming infinite or NaN,
    // which would reach every pointer position.
    const double zoom = PxG::initialZoom == 0 ? 1.0 : PxG::initialZoom;
    // The scale is relative to the zoom: a game 1280 wide on screen with a logical width of 640
    // gets 2 at zoom 1, but 1 at zoom 2.
    scale->set_x(PxG::width > 0 ? gameSize->x / (PxG::width * zoom) : 1.0);
    scale->set_y(PxG::height > 0 ? gameSize->y / (PxG::height * zoom) : 1.0);
    updateOffsetX();
    updateOffsetY();
}

void BaseScaleMode::updateOffsetX() {
    offset->set_x(alignedOffset(horizontalAlign, deviceSize->x, gameSize->x));
}

void BaseScaleMode::updateOffsetY() {
    offset->set_y(alignedOffset(verticalAlign, deviceSize->y, gameSize->y));
}

// Without a game object the offset is still kept; only the move is skipped.
void BaseScaleMode::updateGamePosition() {
    if (!PxG::game) return;
    PxG::game->setX(offset->x);
    PxG::game->setY(offset->y);
}

// The offset is a public pointer and may be empty; then only the alignment is stored, and it takes
// effect at the next offset update.
PxHorizontalAlign BaseScaleMode::set_horizontalAlign(PxHorizontalAlign value) {
    horizontalAlign = value;
    if (offset) {
        updateOffsetX();
        updateGamePosition();
    }
    return value;
}

PxVerticalAlign BaseScaleMode::set_verticalAlign(PxVerticalAlign value) {
    verticalAlign = value;
    if (offset) {
        updateOffsetY();
        updateGamePosition();
    }
    return value;
}

RT_REGISTER_CLASS(BaseScaleMode)

void BaseScaleMode::describe(rt::ClassBuilder<BaseScaleMode>& c) {
    c.name("engine.system.scaleModes.BaseScaleMode").parent<rt::Object>();
    c.constructor<>();
    c.field("deviceSize", &BaseScaleMode::deviceSize);
    c.field("gameSize", &BaseScaleMode::gameSize);
    c.field("scale", &BaseScaleMode::scale);
    c.field("offset", &BaseScaleMode::offset);
    // The alignments are registered with their setters, so that a write by name also moves the
    // game; a direct write to the member does not.
    c.property("horizontalAlign", &BaseScaleMode::horizontalAlign, &BaseScaleMode::set_horizontalAlign);
    c.property("verticalAlign", &BaseScaleMode::verticalAlign, &BaseScaleMode::set_verticalAlign);
    c.method("onMeasure", &BaseScaleMode::onMeasure);
    c.method("updateGameSize", &BaseScaleMode::updateGameSize);
    c.method("updateDeviceSize", &BaseScaleMode::updateDeviceSize);
    c.method("updateScaleOffset", &BaseScaleMode::updateScaleOffset);
    c.method("updateOffsetX", &BaseScaleMode::updateOffsetX);
    c.method("updateOffsetY", &BaseScaleMode::updateOffsetY);
    c.method("updateGamePosition", &BaseScaleMode::updateGamePosition);
    c.method("set_horizontalAlign", &BaseScaleMode::set_horizontalAlign);
    c.method("set_verticalAlign", &BaseScaleMode::set_verticalAlign);
}
