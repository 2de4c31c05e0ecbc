/*
 * Makes a set of sprites behave as one sprite. Members live in an inner group and hold world
 * coordinates: add and insert put the group's position on them, and remove takes it off. Setters
 * pass a change on to the members first and then store it on the group, as a difference for
 * position and angle, usually as a ratio for alpha, and as the plain value for the rest.
 * Operations that handle the members themselves wrap their own state changes in withoutRelay, so
 * that no change arrives twice. Once destroy has dropped the inner group, the forwarding methods
 * return null, -1 or their argument.
 */
#include "engine/group/PxSpriteGroup.h"

#include "engine/animation/PxAnimationController.h"
#include "engine/PxCamera.h"
#include "engine/group/PxTypedGroupIterator.h"
#include "engine/util/PxDestroyUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

PxSpriteGroup::PxSpriteGroup(double px, double py, int32_t maxSize) : PxSprite(px, py) {
    _plainPosition = false;  // moving the group moves its members
    // The sprite part made its own helpers; a group keeps none of them.
    if (animation) animation->destroy();
    animation.reset();
    colorTransform.reset();
    // Runs before the inner group exists, so any relay set off by the initial values finds no
    // members.
    initVars();
    group = std::make_shared<Inner>(maxSize);
    // Refers to the inner group's own list, so members added there are seen by the loops here.
    _sprites = group->members;
}

// Swaps the four points made by the sprite part for callback points, so that writing to
// group.scale, for example, reaches the members without a setter on the group.
void PxSpriteGroup::initVars() {
    engineType = TYPE_SPRITEGROUP;
    offset = PxDestroyUtil::put(offset);
    origin = PxDestroyUtil::put(origin);
    scale = PxDestroyUtil::put(scale);
    scrollFactor = PxDestroyUtil::put(scrollFactor);
    auto callbackPoint = [this](void (PxSpriteGroup::*callback)(PxPoint&)) {
        // Captures this as a raw pointer, so these points must not be changed after the group is
        // gone. One relay serves all three callbacks, because the members get both coordinates
        // whichever one fires.
        auto relay = [this, callback](PxPoint& p) { (this->*callback)(p); };
        return std::make_shared<PxCallbackPoint>(relay, relay, relay);
    };
    offset = callbackPoint(&PxSpriteGroup::offsetCallback);
    origin = callbackPoint(&PxSpriteGroup::originCallback);
    scale = callbackPoint(&PxSpriteGroup::scaleCallback);
    scrollFactor = callbackPoint(&PxSpriteGroup::scrollFactorCallback);
    scale->set(1, 1);
    scrollFactor->set(1, 1);
    // The motion points stay those of the object part: pooled, (0, 0) and (10000, 10000).
    if (!velocity) initMotionVars();
}

// Null for an index past the end, an empty slot or a member that is not a sprite, so each loop
// must test the result.
PxSprite* PxSpriteGroup::spriteAt(size_t index) const {
    if (!_sprites || index >= _sprites->size()) return nullptr;
    return dynamic_cast<PxSprite*>((*_sprites)[index].get());
}

// Uses the setters rather than the fields, because a member that is itself a group has callback
// points here and must pass the change further down.
void PxSpriteGroup::copyPointValues(const PxPointPtr& target, const PxPoint& source) {
    if (!target) return;
    target->set_x(source.x);
    target->set_y(source.y);
}

// The values are copied before the source is put back, since it may be reused from then on. A null
// source leaves the target as it is.
void PxSpriteGroup::copyPoint(const PxPointPtr& target, const PxPointPtr& source) {
    if (!source) return;
    copyPointValues(target, *source);
    source->putWeak();
}

// ---- members ----

void PxSpriteGroup::preAdd(const PxSpritePtr& sprite) {
    if (!sprite) return;
    // Turns the sprite's position from group-relative into world coordinates: a sprite at (10, 5)
    // added to a group at (100, 50) ends at (110, 55). Alpha is combined as a product, so 0.5 in a
    // group at 0.8 becomes 0.4.
    sprite->set_x(sprite->x + x);
    sprite->set_y(sprite->y + y);
    sprite->set_alpha(sprite->alpha * alpha);
    if (sprite->scrollFactor && scrollFactor) {
        // Replaces the sprite's own scroll factor instead of combining the two.
        sprite->scrollFactor->set_x(scrollFactor->x);
        sprite->scrollFactor->set_y(scrollFactor->y);
    }
    sprite->set_cameras(_cameras);
    // Must follow the position change, as the member's clip is worked out from its world position.
    if (clipRect) clipRectTransform(*sprite, clipRect);
}

// The sprite's position must be relative to the group at the time of the call, because preAdd
// shifts it before the inner group receives it.
PxSpritePtr PxSpriteGroup::add(const PxSpritePtr& sprite) {
    if (!sprite || !group) return nullptr;
    preAdd(sprite);
    return group->add(sprite);
}

PxSpritePtr PxSpriteGroup::insert(int32_t position, const PxSpritePtr& sprite) {
    if (!sprite || !group) return nullptr;
    preAdd(sprite);
    return group->insert(position, sprite);
}

// Undoes the position from preAdd and clears the camera list; alpha, scroll factor and clip stay
// as the group left them. The sprite must be a member, since the group's position is subtracted
// without a check.
PxSpritePtr PxSpriteGroup::remove(const PxSpritePtr& sprite, bool splice) {
    if (!sprite || !group) return nullptr;
    sprite->set_x(sprite->x - x);
    sprite->set_y(sprite->y - y);
    sprite->set_cameras(nullptr);
    return group->remove(sprite, splice);
}

// Neither sprite goes through preAdd or its reverse: newSprite keeps the position, alpha and
// cameras it has, so the caller gives it world coordinates.
PxSpritePtr PxSpriteGroup::replace(const PxSpritePtr& oldSprite, const PxSpritePtr& newSprite) {
    return group ? group->replace(oldSprite, newSprite) : nullptr;
}

// Does not call preAdd either, so the caller places the returned sprite in world coordinates.
PxSpritePtr PxSpriteGroup::recycle(const Inner::TypedFactory& objectFactory, bool force, bool revive,
                                   const rt::ClassInfo* objectClass) {
    return group ? group->recycle(objectFactory, force, revive, objectClass) : nullptr;
}

// The qualified call picks the base version, whose comparator takes plain PxBasic pointers. An
// empty comparator leaves the order alone.
void PxSpriteGroup::sort(const PxTypedGroupBase::Comparator& function, int32_t order) {
    if (group && function) group->PxTypedGroupBase::sort(function, order);
}

// Unlike remove, takes no group position off the members.
void PxSpriteGroup::clear() {
    if (group) group->clear();
}

PxSpritePtr PxSpriteGroup::getFirstAlive() const { return group ? group->getFirstAlive() : nullptr; }
PxSpritePtr PxSpriteGroup::getFirstDead() const { return group ? group->getFirstDead() : nullptr; }
PxSpritePtr PxSpriteGroup::getFirstExisting() const { return group ? group->getFirstExisting() : nullptr; }
// -1 here, as in the two counts below, is also the answer when the inner group is gone.
int32_t PxSpriteGroup::getFirstNull() const { return group ? group->getFirstNull() : -1; }
PxSpritePtr PxSpriteGroup::getFirstAvailable(const rt::ClassInfo* objectClass, bool force) const {
    return group ? group->getFirstAvailable(objectClass, force) : nullptr;
}
PxSpritePtr PxSpriteGroup::getRandom(int32_t startIndex, int32_t length) const {
    return group ? group->getRandom(startIndex, length) : nullptr;
}
int32_t PxSpriteGroup::countDead() const { return group ? group->countDead() : -1; }
int32_t PxSpriteGroup::countLiving() const { return group ? group->countLiving() : -1; }

// Returns a null pointer, not an empty iterator, when there is no inner group.
std::shared_ptr<PxTypedGroupIterator> PxSpriteGroup::iterator(PxTypedGroupBase::Filter filter) const {
    return group ? group->iterator(std::move(filter)) : nullptr;
}

// Without an inner group the size is only handed back and stored nowhere.
int32_t PxSpriteGroup::set_maxSize(int32_t size) {
    if (!group) return size;
    return group->set_maxSize(size);
}

// ---- relays ----

void PxSpriteGroup::alphaTransform(PxSprite& sprite, double factor) {
    // A member at alpha 0 would stay at 0 under any factor, so it gets 1 / factor instead: a group
    // going from 0.2 to 0.8 has factor 4, and such a member gets 0.25. The test for a zero factor
    // keeps that division from being by zero.
    if (sprite.alpha != 0 || factor == 0)
        sprite.set_alpha(sprite.alpha * factor);
    else
        sprite.set_alpha(1 / factor);
}

// The rect is given relative to the group, but a member's clip is relative to the member. For a
// group at x 100 and a member at 110, a rect at x 0 becomes -10. Moving the group and its members
// together leaves this difference unchanged; moving one member alone does not, so the clip must
// then be set again. Each member gets a rect of its own.
void PxSpriteGroup::clipRectTransform(PxSprite& sprite, const PxRectPtr& rect) const {
    if (!rect) {
        sprite.set_clipRect(nullptr);
        return;
    }
    sprite.set_clipRect(PxRect::get(rect->x - sprite.x + x, rect->y - sprite.y + y, rect->width, rect->height));
}

// This and the next three callbacks copy the group's values over the members' own. With scale, a
// member at 2 in a group set to 1.5 ends at 1.5, not 3.
void PxSpriteGroup::offsetCallback(PxPoint& point) {
    transformChildren([](PxSprite& s, PxPoint* p) { copyPointValues(s.offset, *p); }, &point);
}
void PxSpriteGroup::originCallback(PxPoint& point) {
    transformChildren([](PxSprite& s, PxPoint* p) { copyPointValues(s.origin, *p); }, &point);
}
void PxSpriteGroup::scaleCallback(PxPoint& point) {
    transformChildren([](PxSprite& s, PxPoint* p) { copyPointValues(s.scale, *p); }, &point);
}
void PxSpriteGroup::scrollFactorCallback(PxPoint& point) {
    transformChildren([](PxSprite& s, PxPoint* p) { copyPointValues(s.scrollFactor, *p); }, &point);
}

// ---- life cycle ----

void PxSpriteGroup::destroy() {
    // The callback points go first because they call back into this group; with the fields null,
    // the base destroy below cannot reach them.
    offset = PxDestroyUtil::destroy(offset);
    origin = PxDestroyUtil::destroy(origin);
    scale = PxDestroyUtil::destroy(scale);
    scrollFactor = PxDestroyUtil::destroy(scrollFactor);
    offset.reset();
    origin.reset();
    scale.reset();
    scrollFactor.reset();
    // Members are destroyed before the base part. With _sprites null, spriteAt finds nothing, so
    // setters run by PxSprite::destroy have no member to act on.
    if (group) group->destroy();
    group.reset();
    _sprites.reset();
    PxSprite::destroy();
}

// Only the group's own flags change inside withoutRelay; the members are then left to the inner
// group's kill, instead of also receiving alive and exists through the setters.
void PxSpriteGroup::kill() {
    withoutRelay([this] { PxBasic::kill(); });
    if (group) group->kill();
}

// Same split as in kill: own flags first, then the inner group for the members.
void PxSpriteGroup::revive() {
    withoutRelay([this] { PxBasic::revive(); });
    if (group) group->revive();
}

// Members update before the group's own motion is applied. PxSprite::update is not called, as the
// constructor dropped the group's animation.
void PxSpriteGroup::update(double elapsed) {
    if (group) group->update(elapsed);
    if (moves) updateMotion(elapsed);
}

// The group has no image of its own to draw, only its members.
void PxSpriteGroup::draw() {
    if (group) group->draw();
}

PxSpriteGroupPtr PxSpriteGroup::makeEmpty(double px, double py, int32_t size) const {
    return std::make_shared<PxSpriteGroup>(px, py, size);
}

// Carries over the position, the size limit and clones of the members, but not the group's alpha,
// angle or flags. Each clone passes through add, so it also gets the copy's position and scroll
// factor. Empty slots are skipped, so indices can differ from the source.
PxSpritePtr PxSpriteGroup::clone() {
    PxSpriteGroupPtr copy = makeEmpty(x, y, get_maxSize());
    for (size_t i = 0; _sprites && i < _sprites->size(); ++i) {
        PxSprite* member = spriteAt(i);
        if (member) copy->add(member->clone());
    }
    return copy;
}

void PxSpriteGroup::reset(double px, double py) {
    for (size_t i = 0; _sprites && i < _sprites->size(); ++i) {
        PxSprite* member = spriteAt(i);
        // member->x - x is the member's place within the group, so the group's own x and y must
        // keep their old values until the loop ends. With a group going from 100 to 20, a member
        // at 110 is reset to 30.
        if (member) member->reset(px + member->x - x, py + member->y - y);
    }
    // The members have already moved; a relay from set_x or set_y would shift them a second time.
    withoutRelay([&] {
        touching = NONE;
        wasTouching = NONE;
        set_x(px);
        set_y(py);
        if (velocity) velocity->set(0, 0);
        PxBasic::revive();
    });
}

void PxSpriteGroup::setPosition(double px, double py) {
    using Move = void (*)(PxSprite&, double);
    // Each function pairs with the value at the same index. A group going from (100, 50) to (130,
    // 40) passes 30 for x and -10 for y.
    static const std::vector<Move> moves = {&xTransform, &yTransform};
    multiTransformChildren(moves, {px - x, py - y});
    // As in reset, the group's own coordinates change without moving the members again.
    withoutRelay([&] {
        set_x(px);
        set_y(py);
    });
}

// ---- queries over the members ----

bool PxSpriteGroup::isOnScreen(const PxCameraPtr& camera) {
    // Here and in the two point tests below, members that do not exist or are hidden are skipped
    // and the first hit ends the search, so an empty group answers false. The group's own flags
    // play no part.
    for (size_t i = 0; _sprites && i < _sprites->size(); ++i) {
        PxSprite* member = spriteAt(i);
        if (member && member->exists && member->visible && member->isOnScreen(camera)) return true;
    }
    return false;
}

bool PxSpriteGroup::overlapsPoint(const PxPointPtr& point, bool inScreenSpace, const PxCameraPtr& camera) {
    for (size_t i = 0; _sprites && i < _sprites->size(); ++i) {
        PxSprite* member = spriteAt(i);
        if (member && member->exists && member->visible && member->overlapsPoint(point, inScreenSpace, camera))
            return true;
    }
    return false;
}

bool PxSpriteGroup::pixelsOverlapPoint(const PxPointPtr& point, int32_t mask, PxCameraPtr camera) {
    for (size_t i = 0; _sprites && i < _sprites->size(); ++i) {
        PxSprite* member = spriteAt(i);
        if (member && member->exists && member->visible && member->pixelsOverlapPoint(point, mask, camera))
            return true;
    }
    return false;
}

// Recolours every sprite member, hidden ones included. When positions are wanted, the members'
// lists are joined in member order, and finding none gives an empty list; when they are not
// wanted, the result has no value.
std::optional<std::vector<PxPointPtr>> PxSpriteGroup::replaceColor(int32_t color, int32_t newColor,
                                                                   bool fetchPositions) {
    std::optional<std::vector<PxPointPtr>> positions;
    if (fetchPositions) positions.emplace();
    for (size_t i = 0; _sprites && i < _sprites->size(); ++i) {
        PxSprite* member = spriteAt(i);
        if (!member) continue;
        auto found = member->replaceColor(color, newColor, fetchPositions);
        if (fetchPositions && found) positions->insert(positions->end(), found->begin(), found->end());
    }
    return positions;
}

// ---- size ----

double PxSpriteGroup::get_width() const {
    // Without members the infinities below would be subtracted from each other.
    if (get_length() == 0) return 0;
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; _sprites && i < _sprites->size(); ++i) {
        PxSprite* member = spriteAt(i);
        if (!member) continue;
        left = std::min(left, member->x);
        // Measures from the leftmost edge to the rightmost: members at x 10, width 20 and x 50,
        // width 10 give 60 - 10 = 50. The group's own x does not count, while hidden members do.
        right = std::max(right, member->x + member->get_width());
    }
    return right - left;
}

// Works like get_width, on y and the members' heights.
double PxSpriteGroup::get_height() const {
    if (get_length() == 0) return 0;
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; _sprites && i < _sprites->size(); ++i) {
        PxSprite* member = spriteAt(i);
        if (!member) continue;
        top = std::min(top, member->y);
        bottom = std::max(bottom, member->y + member->get_height());
    }
    return bottom - top;
}

// ---- accessors that relay ----

double PxSpriteGroup::set_x(double value) {
    // Relays the distance moved, which needs the old x, so the base setter that stores the new one
    // comes afterwards. While the group does not exist, only its own x changes.
    if (exists && x != value) transformChildren(&xTransform, value - x);
    return PxObject::set_x(value);
}

double PxSpriteGroup::set_y(double value) {
    if (exists && y != value) transformChildren(&yTransform, value - y);
    return PxObject::set_y(value);
}

// Passes on the turn rather than the angle: going from 10 to 30 sends 20 to each member.
double PxSpriteGroup::set_angle(double value) {
    if (exists && angle != value) transformChildren(&angleTransform, value - angle);
    return PxObject::set_angle(value);
}

double PxSpriteGroup::set_alpha(double value) {
    // NaN reads as fully transparent, as on a single sprite.
    value = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    // Normally the members are scaled by new over old, keeping their proportions: from 0.8 to 0.4
    // the factor is 0.5, and a member at 0.6 goes to 0.3. From 0 there is no ratio to take, so
    // members get the value itself, as they do whenever directAlpha is set.
    if (exists && alpha != value) {
        if (!directAlpha && alpha != 0)
            transformChildren(&alphaTransform, alpha > 0 ? value / alpha : 0.0);
        else
            transformChildren(&directAlphaTransform, value);
    }
    return alpha = value;
}

// From here on the members receive the value itself, so differences between them are lost whenever
// the group's value changes.
int32_t PxSpriteGroup::set_facing(int32_t direction) {
    if (exists && facing != direction) transformChildren(&facingTransform, direction);
    return facing = direction;
}

bool PxSpriteGroup::set_flipX(bool value) {
    if (exists && flipX != value) transformChildren(&flipXTransform, value);
    return flipX = value;
}

bool PxSpriteGroup::set_flipY(bool value) {
    if (exists && flipY != value) transformChildren(&flipYTransform, value);
    return flipY = value;
}

bool PxSpriteGroup::set_moves(bool value) {
    if (exists && moves != value) transformChildren(&movesTransform, value);
    return PxObject::set_moves(value);
}

bool PxSpriteGroup::set_immovable(bool value) {
    if (exists && immovable != value) transformChildren(&immovableTransform, value);
    return PxObject::set_immovable(value);
}

// Compared through the getter instead of a field, and still before the base setter changes the
// answer.
bool PxSpriteGroup::set_solid(bool value) {
    if (exists && get_solid() != value) transformChildren(&solidTransform, value);
    return PxObject::set_solid(value);
}

// An unset value differs from false, so going from unset to false is relayed.
bool PxSpriteGroup::set_pixelPerfectRender(std::optional<bool> value) {
    if (exists && pixelPerfectRender != value) transformChildren(&pixelPerfectTransform, value);
    return PxObject::set_pixelPerfectRender(value);
}

// Stored straight in the field, as the group keeps no colour transform of its own to update.
int32_t PxSpriteGroup::set_color(int32_t value) {
    if (exists && color != value) transformChildren(&gColorTransform, value);
    return color = value;
}

PxSprite::Blend PxSpriteGroup::set_blend(Blend value) {
    if (exists && blend != value) transformChildren(&blendTransform, value);
    return blend = value;
}

// Has no test for an equal value: the same rect object may hold new numbers, and setting it again
// brings the members up to date.
PxRectPtr PxSpriteGroup::set_clipRect(PxRectPtr rect) {
    if (exists) transformChildren([this](PxSprite& s, const PxRectPtr& r) { clipRectTransform(s, r); }, rect);
    return PxSprite::set_clipRect(rect);
}

bool PxSpriteGroup::set_visible(bool value) {
    if (exists && visible != value) transformChildren(&visibleTransform, value);
    return PxBasic::set_visible(value);
}

bool PxSpriteGroup::set_active(bool value) {
    if (exists && active != value) transformChildren(&activeTransform, value);
    return PxBasic::set_active(value);
}

// Unlike the setters above, this one and set_exists do not require the group to exist. Otherwise
// switching exists from false to true would never reach the members.
bool PxSpriteGroup::set_alive(bool value) {
    if (alive != value) transformChildren(&aliveTransform, value);
    return PxBasic::set_alive(value);
}

bool PxSpriteGroup::set_exists(bool value) {
    if (exists != value) transformChildren(&existsTransform, value);
    return PxBasic::set_exists(value);
}

PxCameraPtr PxSpriteGroup::set_camera(PxCameraPtr value) {
    if (get_camera() != value) transformChildren(&cameraTransform, value);
    return PxBasic::set_camera(value);
}

// A null list is a valid value: remove passes one to each sprite it lets go.
PxCameraList PxSpriteGroup::set_cameras(PxCameraList value) {
    if (get_cameras() != value) transformChildren(&camerasTransform, value);
    return PxBasic::set_cameras(value);
}

// ---- reflection ----

RT_REGISTER_CLASS(PxSpriteGroup)

void PxSpriteGroup::describe(rt::ClassBuilder<PxSpriteGroup>& c) {
    using G = PxSpriteGroup;
    using OptI = std::optional<int32_t>;
    using OptB = std::optional<bool>;
    // The lambdas below stand in for C++ default arguments, since callers by name may leave
    // optional ones out.
    c.name("engine.group.PxSpriteGroup").parent<PxSprite>();
    c.constructor<double, double, int32_t>({"x", "y", "maxSize"}, {0.0, 0.0, 0});
    c.field("group", &G::group);
    // Registered without a setter, like _sprites below, which reads the same value.
    c.property("members", &G::membersValue);
    c.property("length", &G::get_length);
    c.property("maxSize", &G::get_maxSize, &G::set_maxSize);
    c.field("directAlpha", &G::directAlpha);
    c.field("_skipTransformChildren", &G::_skipTransformChildren);
    c.property("_sprites", &G::membersValue);

    c.method("add", [](G& g, PxSpritePtr s) { return g.add(s); });
    c.method("insert", [](G& g, int32_t position, PxSpritePtr s) { return g.insert(position, s); });
    c.method("preAdd", [](G& g, PxSpritePtr s) { g.preAdd(s); });
    c.method("remove", [](G& g, PxSpritePtr s, OptB splice) { return g.remove(s, splice.value_or(false)); });
    c.method("replace", [](G& g, PxSpritePtr a, PxSpritePtr b) { return g.replace(a, b); });
    // The argument order differs from the C++ method: here the class comes first, there it comes
    // last. A missing factory stays an empty function, and revive defaults to true while force
    // defaults to false.
    c.method("recycle", [](G& g, const rt::ClassInfo* cls, rt::Function factory, OptB force, OptB revive) {
        Inner::TypedFactory f;
        if (factory) f = [factory]() { return factory().asObject<PxSprite>(); };
        return g.recycle(f, force.value_or(false), revive.value_or(true), cls);
    });
    c.method("sort", [](G& g, rt::Function f, OptI order) {
        if (!f) return;
        // The comparator's dynamic result is read as an integer.
        g.sort([f](int32_t o, const PxBasicPtr& a, const PxBasicPtr& b) { return f(o, a, b).asInt(); },
               order.value_or(PxTypedGroupBase::ASCENDING));
    });
    c.method("clear", [](G& g) { g.clear(); });
    // Builds the wrapper shared by the four walks that take only a callback and a recurse flag.
    // The callback is captured by reference, which holds as long as the walk finishes before the
    // wrapper returns.
    auto each = [](auto walk) {
        return [walk](G& g, rt::Function f, OptB recurse) {
            if (g.group && f) walk(*g.group, [&f](const PxBasicPtr& m) { f(m); }, recurse.value_or(false));
        };
    };
    c.method("forEach", each([](Inner& i, auto fn, bool r) { i.PxTypedGroupBase::forEach(fn, r); }));
    c.method("forEachAlive", each([](Inner& i, auto fn, bool r) { i.PxTypedGroupBase::forEachAlive(fn, r); }));
    c.method("forEachDead", each([](Inner& i, auto fn, bool r) { i.PxTypedGroupBase::forEachDead(fn, r); }));
    c.method("forEachExists", each([](Inner& i, auto fn, bool r) { i.PxTypedGroupBase::forEachExists(fn, r); }));
    // Registered separately from the other walks because of its extra class argument.
    c.method("forEachOfType", [](G& g, const rt::ClassInfo* cls, rt::Function f, OptB recurse) {
        if (g.group && f)
            g.group->forEachOfType(cls, [&f](const PxBasicPtr& m) { f(m); }, recurse.value_or(false));
    });
    c.method("getFirstAlive", [](G& g) { return g.getFirstAlive(); });
    c.method("getFirstDead", [](G& g) { return g.getFirstDead(); });
    c.method("getFirstExisting", [](G& g) { return g.getFirstExisting(); });
    c.method("getFirstNull", [](G& g) { return g.getFirstNull(); });
    c.method("getFirstAvailable", [](G& g, const rt::ClassInfo* cls, OptB force) {
        return g.getFirstAvailable(cls, force.value_or(false));
    });
    c.method("getRandom", [](G& g, OptI start, OptI length) { return g.getRandom(start.value_or(0), length.value_or(0)); });
    c.method("countDead", [](G& g) { return g.countDead(); });
    c.method("countLiving", [](G& g) { return g.countLiving(); });
    c.method("iterator", [](G& g, rt::Function filter) {
        PxTypedGroupBase::Filter f;
        // Captured by value, unlike in the walks, because the iterator goes on using the filter
        // after this call has returned.
        if (filter) f = [filter](const PxBasicPtr& m) { return filter(m).isTruthy(); };
        return g.iterator(f);
    });
    c.method("transformChildren", [](G& g, rt::Function f, rt::Dynamic value) {
        if (!f) return;
        // The callback needs an owning handle, so one is made from the reference; this requires
        // the member to be held by a shared_ptr already.
        g.transformChildren(
            [&f](PxSprite& s, const rt::Dynamic& v) { f(rt::Dynamic(std::static_pointer_cast<PxSprite>(s.shared_from_this())), v); },
            value);
    });
    c.method("multiTransformChildren", [](G& g, std::vector<rt::Function> fs, std::vector<double> values) {
        std::vector<std::function<void(PxSprite&, double)>> calls;
        for (const auto& f : fs)
            calls.push_back([f](PxSprite& s, double v) {
                // An empty function is kept as a call that does nothing, so the remaining
                // functions stay paired with their values.
                if (f) f(rt::Dynamic(std::static_pointer_cast<PxSprite>(s.shared_from_this())), v);
            });
        g.multiTransformChildren(calls, values);
    });
    c.method("setPosition", [](G& g, std::optional<double> px, std::optional<double> py) {
        // A missing coordinate means 0, not the current one: passing only 5 moves the group to (5,
        // 0).
        g.setPosition(px.value_or(0), py.value_or(0));
    });
    c.method("reset", [](G& g, double px, double py) { g.reset(px, py); });
    c.method("clone", [](G& g) { return g.clone(); });
    c.method("kill", [](G& g) { g.kill(); });
    c.method("revive", [](G& g) { g.revive(); });
    c.method("destroy", [](G& g) { g.destroy(); });
    c.method("update", [](G& g, double e) { g.update(e); });
    c.method("draw", [](G& g) { g.draw(); });

    // Transforms by name: (member, value).
    c.method("xTransform", [](G&, PxSpritePtr s, double v) { if (s) xTransform(*s, v); });
    // These wrappers ignore a null member, and most leave the group argument unnamed because the
    // transform does not depend on it.
    c.method("yTransform", [](G&, PxSpritePtr s, double v) { if (s) yTransform(*s, v); });
    c.method("angleTransform", [](G&, PxSpritePtr s, double v) { if (s) angleTransform(*s, v); });
    c.method("alphaTransform", [](G&, PxSpritePtr s, double v) { if (s) alphaTransform(*s, v); });
    c.method("directAlphaTransform", [](G&, PxSpritePtr s, double v) { if (s) directAlphaTransform(*s, v); });
    c.method("facingTransform", [](G&, PxSpritePtr s, int32_t v) { if (s) facingTransform(*s, v); });
    c.method("flipXTransform", [](G&, PxSpritePtr s, bool v) { if (s) flipXTransform(*s, v); });
    c.method("flipYTransform", [](G&, PxSpritePtr s, bool v) { if (s) flipYTransform(*s, v); });
    c.method("movesTransform", [](G&, PxSpritePtr s, bool v) { if (s) movesTransform(*s, v); });
    // Takes an optional, so a member can be set back to having no value of its own.
    c.method("pixelPerfectTransform", [](G&, PxSpritePtr s, OptB v) { if (s) pixelPerfectTransform(*s, v); });
    c.method("gColorTransform", [](G&, PxSpritePtr s, int32_t v) { if (s) gColorTransform(*s, v); });
    c.method("immovableTransform", [](G&, PxSpritePtr s, bool v) { if (s) immovableTransform(*s, v); });
    c.method("visibleTransform", [](G&, PxSpritePtr s, bool v) { if (s) visibleTransform(*s, v); });
    c.method("activeTransform", [](G&, PxSpritePtr s, bool v) { if (s) activeTransform(*s, v); });
    c.method("solidTransform", [](G&, PxSpritePtr s, bool v) { if (s) solidTransform(*s, v); });
    c.method("aliveTransform", [](G&, PxSpritePtr s, bool v) { if (s) aliveTransform(*s, v); });
    c.method("existsTransform", [](G&, PxSpritePtr s, bool v) { if (s) existsTransform(*s, v); });
    c.method("cameraTransform", [](G&, PxSpritePtr s, PxCameraPtr v) { if (s) cameraTransform(*s, v); });
    c.method("offsetTransform", [](G&, PxSpritePtr s, PxPointPtr v) { if (s) offsetTransform(*s, v); });
    c.method("originTransform", [](G&, PxSpritePtr s, PxPointPtr v) { if (s) originTransform(*s, v); });
    c.method("scaleTransform", [](G&, PxSpritePtr s, PxPointPtr v) { if (s) scaleTransform(*s, v); });
    c.method("scrollFactorTransform", [](G&, PxSpritePtr s, PxPointPtr v) { if (s) scrollFactorTransform(*s, v); });
    // Blend modes by name go through the member's own by-name writer, which knows their names.
    c.method("blendTransform", [](G&, PxSpritePtr s, rt::Dynamic v) {
        if (s) rt::Dynamic(s).field("set_blend").asFunction()(v);
    });
    // Needs the group itself, because the member's clip depends on the group's position.
    c.method("clipRectTransform", [](G& g, PxSpritePtr s, PxRectPtr v) { if (s) g.clipRectTransform(*s, v); });
}
