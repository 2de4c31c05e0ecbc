/*
 * Keeps one bitmap as a running picture of a group of sprites and shows it as this sprite's own
 * pixels. On every delay-th draw the old picture is faded, the members are painted over it at full
 * strength, and the result is handed to set_pixels; the draws between show the last picture again.
 * Member positions are converted to the area's coordinates, so moving the area does not move what
 * is already painted. Changing the size replaces the bitmap and loses the trail so far.
 */
#include "engine/addons/effects/PxTrailArea.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "platform/display/BitmapData.h"
#include "runtime/Num.h"

#include <numbers>

RT_REGISTER_CLASS(PxTrailArea)

PxTrailArea::PxTrailArea(int32_t x, int32_t y, int32_t width, int32_t height, double alpha, int32_t delayValue,
                         bool simple, bool aa, std::optional<platform::BlendMode> trailBlend)
    : PxSprite(x, y), group(std::make_shared<PxTypedGroup<PxSprite>>()) {
    delay = delayValue;
    simpleRender = simple;
    blendMode = trailBlend;
    set_antialiasing(aa);
    alphaMultiplier = alpha;
    // Sizes of 0 or less become the game's size here.
    setSize(width, height);
    // An area the size of the initial 1 x 1 makes no bitmap in setSize; it still needs one.
    if (!_areaPixels) makeArea(_width, _height);
    set_pixels(_areaPixels);
}

// The bitmap is limited to 1..kMaxSide per side, while _width and _height keep the requested
// values, so the two can differ. The sprite is given the new bitmap at the next repaint in draw.
void PxTrailArea::makeArea(double width, double height) {
    const int w = std::clamp(rt::toInt(width), 1, platform::BitmapData::kMaxSide);
    const int h = std::clamp(rt::toInt(height), 1, platform::BitmapData::kMaxSide);
    _areaPixels = platform::BitmapData::create(w, h, true, 0);
}

void PxTrailArea::setSize(double width, double height) {
    if (width <= 0) width = PxG::width;
    if (height <= 0) height = PxG::height;
    // An unchanged size must leave the bitmap alone, or the trail would be wiped.
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    makeArea(_width, _height);
}

double PxTrailArea::set_width(double value) {
    if (value <= 0) value = PxG::width;
    // Compared with the old _width, which is therefore stored last. The same holds for the height.
    if (value != _width) makeArea(value, _height);
    return _width = value;
}

double PxTrailArea::set_height(double value) {
    if (value <= 0) value = PxG::height;
    if (value != _height) makeArea(_width, value);
    return _height = value;
}

double PxTrailArea::get_width() const { return _width; }
double PxTrailArea::get_height() const { return _height; }

PxSpritePtr PxTrailArea::add(const PxSpritePtr& sprite) { return group ? group->add(sprite) : sprite; }

void PxTrailArea::resetTrail() {
    if (_areaPixels) _areaPixels->fillRect(_areaPixels->rect(), 0);
}

// Paints one member's current frame into the area. With the area at x 100, a member at x 130 with
// offset 5 lands at 25.
void PxTrailArea::paint(PxSprite& member) {
    const double px = member.x - x - member.offset->x;
    const double py = member.y - y - member.offset->y;
    auto bitmap = member.updateFramePixels();
    if (!bitmap) return;
    // The quick way merges the frame by alpha but ignores the member's scale, angle and colour as
    // well as blendMode and antialiasing.
    if (simpleRender) {
        _areaPixels->copyPixels(*bitmap, platform::Rectangle(0, 0, member.frameWidth, member.frameHeight),
                                platform::Point(px, py), nullptr, nullptr, true);
        return;
    }
    _matrix.identity();
    const bool scaled = member.scale->x != 1 || member.scale->y != 1;
    const bool turned = member.angle != 0 && member.bakedRotationAngle <= 0;
    if (scaled || turned) {
        // Moving the origin to 0, 0 first makes scaling and turning pivot on it. At scale 2 with
        // origin 8, x 8 stays at 8 and x 0 goes to -8.
        _matrix.translate(-member.origin->x, -member.origin->y);
        if (scaled) _matrix.scale(member.scale->x, member.scale->y);
        if (turned) _matrix.rotate(member.angle * std::numbers::pi / 180);
        _matrix.translate(member.origin->x, member.origin->y);
    }
    _matrix.translate(px, py);
    _areaPixels->draw(*bitmap, &_matrix, member.colorTransform.get(), blendMode.value_or(platform::BlendMode::NORMAL),
                      nullptr, antialiasing);
}

void PxTrailArea::draw() {
    if (++_counter >= delay && _areaPixels) {
        _counter = 0;
        platform::ColorTransform fade(redMultiplier, greenMultiplier, blueMultiplier, alphaMultiplier, redOffset,
                                      greenOffset, blueOffset, alphaOffset);
        // Fading must come before painting, or the current members would be dimmed too. With
        // alphaMultiplier 0.8 an old opaque pixel falls to 0.8, 0.64, then 0.51 of its alpha.
        _areaPixels->colorTransform(_areaPixels->rect(), fade);
        if (group && group->members)
            for (const auto& m : *group->members) {
                auto sprite = std::dynamic_pointer_cast<PxSprite>(m);
                // Members are tested for exists alone, so one that is not visible still leaves a
                // trail.
                if (sprite && sprite->exists) paint(*sprite);
            }
        // Set again at each repaint, because a change of size may have put a new bitmap in
        // _areaPixels.
        set_pixels(_areaPixels);
        dirty = true;
    }
    PxSprite::draw();
}

void PxTrailArea::destroy() {
    if (group) group->destroy();
    group = nullptr;
    blendMode.reset();
    // A bitmap that the sprite's graphic still holds is left to it. The test reads graphic, so it
    // has to come before PxSprite::destroy.
    if (_areaPixels && !(graphic && graphic->bitmap == _areaPixels)) _areaPixels->dispose();
    _areaPixels = nullptr;
    PxSprite::destroy();
}

void PxTrailArea::describe(rt::ClassBuilder<PxTrailArea>& c) {
    c.name("engine.addons.effects.PxTrailArea").parent<PxSprite>();
    // The blend mode is not among these arguments; an area made by name starts without one and
    // paints with NORMAL.
    c.constructor<int32_t, int32_t, int32_t, int32_t, double, int32_t, bool, bool>(
        {"x", "y", "width", "height", "alphaMultiplier", "delay", "simpleRender", "antialiasing"},
        {0, 0, 0, 0, 0.8, 2, false, false});
    c.field("delay", &PxTrailArea::delay);
    c.field("simpleRender", &PxTrailArea::simpleRender);
    c.field("group", &PxTrailArea::group);
    c.field("redMultiplier", &PxTrailArea::redMultiplier);
    c.field("greenMultiplier", &PxTrailArea::greenMultiplier);
    c.field("blueMultiplier", &PxTrailArea::blueMultiplier);
    c.field("alphaMultiplier", &PxTrailArea::alphaMultiplier);
    c.field("redOffset", &PxTrailArea::redOffset);
    c.field("greenOffset", &PxTrailArea::greenOffset);
    c.field("blueOffset", &PxTrailArea::blueOffset);
    c.field("alphaOffset", &PxTrailArea::alphaOffset);
    c.field("_counter", &PxTrailArea::_counter);
    c.field("_width", &PxTrailArea::_width);
    c.field("_height", &PxTrailArea::_height);
    c.method("add", &PxTrailArea::add);
    c.method("resetTrail", &PxTrailArea::resetTrail);
}
