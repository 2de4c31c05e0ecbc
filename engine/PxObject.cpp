/*
 * Gives game objects their box, their motion, their overlap tests and the response to collisions.
 * Each update stores the position in last before moving, and the pairwise functions compare the
 * two to learn how far and which way each object went, so they belong after the update of both
 * objects and before the next one. computeOverlapX and computeOverlapY measure the depth and mark
 * the touched sides; separateX and separateY then push the pair apart and change velocities. Tile
 * maps take over any test they are part of, unless both sides are maps. Points and rectangles come
 * from pools, and several scratch ones are reused from call to call.
 */
#include "engine/PxObject.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/util/PxPath.h"
#include "engine/group/PxTypedGroupBase.h"
#include "engine/math/PxMath.h"
#include "engine/math/PxVelocity.h"
#include "engine/util/PxDestroyUtil.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <cmath>

// Slack added to the movement of both objects when separation decides whether an overlap is
// shallow enough to be this frame's collision.
double PxObject::SEPARATE_BIAS = 4;
bool PxObject::defaultPixelPerfectPosition = false;
// Scratch boxes shared by every pair and both axes: their contents mean something only within one
// computeOverlapX or computeOverlapY call.
PxRectPtr PxObject::_firstSeparatePxRect = PxRect::get();
PxRectPtr PxObject::_secondSeparatePxRect = PxRect::get();

namespace {

constexpr int32_t kDebugPrecision = 3;

bool boxesOverlap(const PxRect& a, const PxRect& b) {
    // Strict comparisons, so boxes that merely share an edge do not overlap: one spanning 0 to 10
    // and one spanning 10 to 20 give false.
    return a.x + a.width > b.x && a.x < b.x + b.width && a.y + a.height > b.y && a.y < b.y + b.height;
}

bool isTilemap(const PxObjectPtr& o) { return o && o->engineType == PxBasic::TYPE_TILEMAP; }

}  // namespace

PxObject::PxObject(double px, double py, double pwidth, double pheight)
    : _point(PxPoint::get()), _rect(PxRect::get()) {
    // Inside a constructor the derived part does not exist yet, so a subclass's own setters are
    // not reached. initVars comes last because it copies x and y into last.
    PxObject::set_x(px);
    PxObject::set_y(py);
    PxObject::set_width(pwidth);
    PxObject::set_height(pheight);
    PxObject::initVars();
}

void PxObject::initVars() {
    engineType = TYPE_OBJECT;
    // Starting at the current position means a new object shows no movement to the collision tests
    // before its first update.
    last = PxPoint::get(x, y);
    // A factor of 1 moves the object fully with the camera scroll; 0 would pin it to the screen.
    scrollFactor = PxPoint::get(1, 1);
    pixelPerfectPosition = defaultPixelPerfectPosition;
    initMotionVars();
}

void PxObject::initMotionVars() {
    velocity = PxPoint::get();
    acceleration = PxPoint::get();
    drag = PxPoint::get();
    // The limit is set per axis, and updateMotion hands it to computeVelocity for a moving axis.
    maxVelocity = PxPoint::get(10000, 10000);
}

PxObjectPtr PxObject::selfObject() {
    // Gives null while no shared_ptr owns the object, which includes the time its constructor
    // runs.
    return std::static_pointer_cast<PxObject>(weak_from_this().lock());
}

void PxObject::update(double elapsed) {
    // Must come before the path and the motion: the difference between x and last is what the
    // separation code takes as this frame's movement.
    setPoint(*last, x, y);
    // The path steers by velocity, so it runs before the motion.
    if (path && path->active) path->update(elapsed);
    if (moves) updateMotion(elapsed);
    // Collision checks made after this update fill touching afresh, while wasTouching keeps the
    // previous result for justTouched.
    wasTouching = touching;
    touching = NONE;
}

void PxObject::prefetchFor(bool drawing, int stage) const {
    // Stage 0 fetches the object itself. Stage 1 reads its pointers to fetch what they lead to, so
    // it pays off only after stage 0 has had time to land. Drawing and updating touch different
    // points, hence the two lists; other stages do nothing.
    if (stage == 0) {
        prefetchLines<sizeof(PxObject)>(this);
    } else if (stage == 1) {
        if (drawing) {
            prefetchBlock(scrollFactor);
            prefetchBlock(_point);
            prefetchBlock(_rect);
        } else {
            prefetchBlock(last);
            prefetchBlock(velocity);
            prefetchBlock(acceleration);
            prefetchBlock(drag);
        }
    }
}

void PxObject::updateMotion(double elapsed) {
    // An axis standing still, with no negative drag or time to start it moving, keeps a zero
    // velocity: its step is not computed and its limit not read. Most objects stand still on
    // every axis, a turning one on all but its angle. The writes still run, so setters see
    // every step.
    const bool forward = elapsed >= 0;
    const auto still = [forward](double v, double a, double dragValue) {
        return forward && v == 0 && a == 0 && dragValue >= 0;
    };
    // Turning at a steady rate within the limit, the step is zero too (a sprite spinning on its own).
    const bool coasting = angularAcceleration == 0 && angularDrag == 0 && std::isfinite(angularVelocity) &&
                          (maxAngular == 0 || (angularVelocity <= maxAngular && angularVelocity >= -maxAngular));
    // Half of the change is added before the move and half after it, so the position advances at
    // the average speed. If computeVelocity turns 100 into 120 over 0.1 seconds, d is 10, the
    // angle moves by 110 * 0.1 = 11 and the velocity ends at 120. A maxAngular of 0 counts as no
    // limit for coasting, and a velocity that is not finite always takes the full computation
    // unless it is held still.
    double d = coasting || still(angularVelocity, angularAcceleration, angularDrag)
                   ? 0.0
                   : 0.5 * (PxVelocity::computeVelocity(angularVelocity, angularAcceleration, angularDrag,
                                                        maxAngular, elapsed) -
                            angularVelocity);
    angularVelocity += d;
    // Called even when the step is zero, so an overriding setter still sees every update.
    set_angle(angle + angularVelocity * elapsed);
    angularVelocity += d;

    // Half an axis's change of velocity; the limit is read only for a moving axis.
    const auto halfStep = [&](double speed, double a, double dragValue, bool horizontal) {
        return still(speed, a, dragValue)
                   ? 0.0
                   : 0.5 * (PxVelocity::computeVelocity(speed, a, dragValue,
                                                        horizontal ? maxVelocity->x : maxVelocity->y, elapsed) -
                            speed);
    };

    // Plain setters and a plain velocity take the same steps as direct writes.
    if (PxPoint* v = velocity.get(); _plainPosition && plainPoint(v)) {
        // Direct writes replace the setter calls here, which holds only while _plainPosition is
        // true and the velocity is a plain point. A class that overrides the position setters
        // needs the longer route below.
        const auto step = [&](double& speed, double& position, double a, double dragValue, bool horizontal) {
            const double half = halfStep(speed, a, dragValue, horizontal);
            speed += half;
            position += speed * elapsed;
            speed += half;
        };
        step(v->x, x, acceleration->x, drag->x, true);
        step(v->y, y, acceleration->y, drag->y, false);
        return;
    }

    // The half step is worked out once, before the first write, and used twice. The position then
    // reads velocity->x back after its setter ran, so whatever that setter stored is what moves
    // the object.
    d = halfStep(velocity->x, acceleration->x, drag->x, true);
    velocity->set_x(velocity->x + d);
    set_x(x + velocity->x * elapsed);
    velocity->set_x(velocity->x + d);

    // The vertical axis starts only when the horizontal one is finished, the same order as in the
    // direct route above.
    d = halfStep(velocity->y, acceleration->y, drag->y, false);
    velocity->set_y(velocity->y + d);
    set_y(y + velocity->y * elapsed);
    velocity->set_y(velocity->y + d);
}

// Each pooled point and rectangle is handed back and its member takes what put returns. From here
// on the object no longer owns them, so it must not be updated, reset or tested for overlap again.
void PxObject::destroy() {
    PxBasic::destroy();
    velocity = PxDestroyUtil::put(velocity);
    acceleration = PxDestroyUtil::put(acceleration);
    drag = PxDestroyUtil::put(drag);
    maxVelocity = PxDestroyUtil::put(maxVelocity);
    scrollFactor = PxDestroyUtil::put(scrollFactor);
    last = PxDestroyUtil::put(last);
    _point = PxDestroyUtil::put(_point);
    _rect = PxDestroyUtil::put(_rect);
}

std::string PxObject::toString() const {
    auto num = [](std::string& out, double v) { rt::appendFloat(out, PxMath::roundDecimal(v, kDebugPrecision)); };
    std::string out = "(x: ";
    num(out, x);
    out += " | y: ";
    num(out, y);
    out += " | w: ";
    num(out, get_width());
    out += " | h: ";
    num(out, get_height());
    out += " | visible: ";
    out += rt::boolToText(visible);
    out += " | velocity: ";
    // The only member here that is tested for null, so the text can be made for an object without
    // a velocity.
    out += velocity ? velocity->toString() : "null";
    out += ")";
    return out;
}

// ---- box tests ----

bool PxObject::overlapsObject(const PxObject& o, bool inScreenSpace, const PxCameraPtr& camera) {
    // World test on the boxes as they stand, with rotation ignored and shared edges not counted.
    if (!inScreenSpace)
        return o.x + o.get_width() > x && o.x < x + get_width() && o.y + o.get_height() > y &&
               o.y < y + get_height();
    // getScreenPosition is not a const method, hence the cast.
    PxObject& other = const_cast<PxObject&>(o);
    // The other object's position goes into a point of its own and this one's into _point, so the
    // two cannot overwrite each other even when an object is tested against itself. The borrowed
    // point is returned below.
    PxPointPtr s = other.getScreenPosition(nullptr, camera);
    getScreenPosition(_point, camera);
    const bool result = s->x + o.get_width() > _point->x && s->x < _point->x + get_width() &&
                        s->y + o.get_height() > _point->y && s->y < _point->y + get_height();
    s->put();
    return result;
}

bool PxObject::overlaps(const PxBasicPtr& objectOrGroup, bool inScreenSpace, const PxCameraPtr& camera) {
    // For a group the helper walks the members and calls back into overlapsCallback, which leads
    // here again for each one.
    if (PxTypedGroupBase::resolveGroup(objectOrGroup)) {
        return PxTypedGroupBase::overlaps(
            [this](const PxBasicPtr& m, double mx, double my, bool ss, const PxCameraPtr& cam) {
                return overlapsCallback(m, mx, my, ss, cam);
            },
            objectOrGroup, 0, 0, inScreenSpace, camera);
    }
    // Anything without a box (none, or a plain basic) overlaps nothing.
    PxObject* other = dynamic_cast<PxObject*>(objectOrGroup.get());
    if (!other) return false;
    // The tile map runs the test; two tile maps would only hand it back and forth.
    if (other->engineType == TYPE_TILEMAP && engineType != TYPE_TILEMAP)
        return other->overlaps(selfObject(), inScreenSpace, camera);
    return overlapsObject(*other, inScreenSpace, camera);
}

bool PxObject::overlapsAt(double px, double py, const PxBasicPtr& objectOrGroup, bool inScreenSpace,
                          const PxCameraPtr& camera) {
    if (PxTypedGroupBase::resolveGroup(objectOrGroup)) {
        return PxTypedGroupBase::overlaps(
            [this](const PxBasicPtr& m, double mx, double my, bool ss, const PxCameraPtr& cam) {
                return overlapsAtCallback(m, mx, my, ss, cam);
            },
            objectOrGroup, px, py, inScreenSpace, camera);
    }
    PxObject* o = dynamic_cast<PxObject*>(objectOrGroup.get());
    // As in overlaps, something without a box overlaps nothing.
    if (!o) return false;
    // Asking about this object at another place equals shifting the map the opposite way. An
    // object at 10 tested at 15, with the map at 0, becomes the map tested at -5 against the
    // object where it stands.
    if (o->engineType == TYPE_TILEMAP && engineType != TYPE_TILEMAP)
        return o->overlapsAt(o->x - (px - x), o->y - (py - y), selfObject(), inScreenSpace, camera);
    if (inScreenSpace) return overlapsObject(*o, true, camera);
    return o->x + o->get_width() > px && o->x < px + get_width() && o->y + o->get_height() > py &&
           o->y < py + get_height();
}

bool PxObject::overlapsPoint(const PxPointPtr& point, bool inScreenSpace, const PxCameraPtr& camera) {
    if (!point) return false;
    // The left and top edges belong to the box, the right and bottom ones do not: a box at 10 with
    // width 5 holds 10 but not 15. Neighbouring boxes therefore never both claim a point on their
    // shared edge.
    if (!inScreenSpace)
        return point->x >= x && point->x < x + get_width() && point->y >= y && point->y < y + get_height();
    // The point is a world point that scrolls fully with the camera: taking the scroll out puts it
    // on the screen, where the object's own scroll factor has already placed the object.
    const PxCameraPtr& cam = camera ? camera : PxG::camera;
    const bool scrolled = cam && cam->scroll;
    const double px = point->x - (scrolled ? cam->scroll->x : 0.0);
    const double py = point->y - (scrolled ? cam->scroll->y : 0.0);
    getScreenPosition(_point, cam);
    point->putWeak();
    return px >= _point->x && px < _point->x + get_width() && py >= _point->y && py < _point->y + get_height();
}

bool PxObject::overlapsCallback(const PxBasicPtr& objectOrGroup, double, double, bool inScreenSpace,
                                const PxCameraPtr& camera) {
    // The offsets the group helper passes are dropped, because overlaps tests the object where it
    // stands.
    return overlaps(objectOrGroup, inScreenSpace, camera);
}

bool PxObject::overlapsAtCallback(const PxBasicPtr& objectOrGroup, double px, double py, bool inScreenSpace,
                                  const PxCameraPtr& camera) {
    // Only the order of arguments changes: the helper passes the member first, overlapsAt wants
    // the position first.
    return overlapsAt(px, py, objectOrGroup, inScreenSpace, camera);
}

bool PxObject::overlapsWithCallback(const PxObjectPtr&, PairFunction, bool, const PxPointPtr&) {
    // Reached when an object calls itself TYPE_TILEMAP without overriding this method, since the
    // pairwise functions choose this call by engineType alone.
    throw rt::Error("overlapsWithCallback must be implemented");
}

// ---- position, bounds and screen ----

std::shared_ptr<PxPath> PxObject::set_path(std::shared_ptr<PxPath> value) {
    // Setting the same path again changes nothing. Otherwise the old path is released before the
    // new one is bound, and the new one receives null if no shared_ptr owns this object yet.
    if (value == path) return value;
    if (path) path->set_object(nullptr);
    if (value) value->set_object(selfObject());
    path = value;
    return value;
}

PxPointPtr PxObject::getScreenPosition(PxPointPtr point, const PxCameraPtr& camera) {
    // A null argument takes a point from the pool, which the caller should put back; a given one
    // is filled and returned. getPosition, getMidpoint, getHitbox and getRotatedBounds treat their
    // argument the same way.
    if (!point) point = PxPoint::get();
    screenPositionInto(*point, camera);
    return point;
}

void PxObject::screenPositionInto(PxPoint& point, const PxCameraPtr& camera) {
    // With x at 100, a scroll of 40 and a scroll factor of 0.5, the screen position is 100 - 20 =
    // 80. A null camera means PxG::camera, and with neither the world position is the result.
    point.set(x, y);
    if (pixelPerfectPosition) point.floor();
    // Floored before the scroll, so a fractional scroll still gives a fractional position.
    const PxCameraPtr& cam = camera ? camera : PxG::camera;
    if (cam && cam->scroll) point.subtract(cam->scroll->x * scrollFactor->x, cam->scroll->y * scrollFactor->y);
}

PxPointPtr PxObject::getPosition(PxPointPtr point) const {
    if (!point) point = PxPoint::get();
    point->set(x, y);
    return point;
}

PxPointPtr PxObject::getMidpoint(PxPointPtr point) {
    if (!point) point = PxPoint::get();
    point->set(x + get_width() * 0.5, y + get_height() * 0.5);
    return point;
}

PxRectPtr PxObject::getHitbox(PxRectPtr rect) {
    if (!rect) rect = PxRect::get();
    rect->set(x, y, get_width(), get_height());
    return rect;
}

PxRectPtr PxObject::getRotatedBounds(PxRectPtr rect) {
    if (!rect) rect = PxRect::get();
    rect->set(x, y, get_width(), get_height());
    // The rectangle is both the source and the target of the call, so no second one is needed.
    return rect->getRotatedBounds(angle, nullptr, rect);
}

PxRectPtr PxObject::getBoundingBox(const PxCameraPtr& camera) {
    // The result lives in _rect, which belongs to the object: the next call overwrites it, so a
    // caller who needs it longer has to copy it, and must not put it back in the pool.
    getScreenPosition(_point, camera);
    _rect->set(_point->x, _point->y, get_width(), get_height());
    if (const PxCameraPtr& cam = camera ? camera : PxG::camera) cam->transformRect(*_rect);
    if (isPixelPerfectRender(camera)) _rect->floor();
    return _rect;
}

bool PxObject::isOnScreen(const PxCameraPtr& camera) {
    // With no camera there is no screen to be on.
    const PxCameraPtr& cam = camera ? camera : PxG::camera;
    if (!cam) return false;
    getScreenPosition(_point, cam);
    return cam->containsPoint(_point, get_width(), get_height());
}

bool PxObject::isPixelPerfectRender(const PxCameraPtr& camera) const {
    // A value set on the object wins either way, so an explicit false holds even against a camera
    // that asks for pixel-perfect rendering.
    if (pixelPerfectRender) return *pixelPerfectRender;
    // Otherwise the camera's own flag decides; without a camera nothing asks for it.
    const PxCameraPtr& cam = camera ? camera : PxG::camera;
    return cam && cam->pixelPerfectRender;
}

bool PxObject::inWorldBounds() const {
    // Without bounds the answer is false. With them, a partial overlap is enough, but touching the
    // border from outside is not.
    if (!PxG::worldBounds) return false;
    const PxRect& b = *PxG::worldBounds;
    return x + get_width() > b.x && x < b.x + b.width && y + get_height() > b.y && y < b.y + b.height;
}

PxObject& PxObject::screenCenter(PxAxes axes) {
    // On a game 640 wide, an object of width 40 lands at x = 300. An axis that is not asked for
    // keeps its position.
    if (axes == PxAxes::X || axes == PxAxes::XY) set_x((PxG::width - get_width()) * 0.5);
    if (axes == PxAxes::Y || axes == PxAxes::XY) set_y((PxG::height - get_height()) * 0.5);
    return *this;
}

void PxObject::reset(double px, double py) {
    touching = wasTouching = NONE;
    setPosition(px, py);
    // Copied from x and y after the setters, so the jump is not mistaken for movement by the next
    // collision test, and any change an overriding setter made is included. Acceleration, drag and
    // angle are left as they were.
    last->set(x, y);
    velocity->set(0, 0);
    revive();
}

void PxObject::setPosition(double px, double py) {
    set_x(px);
    set_y(py);
}

void PxObject::setSize(double pwidth, double pheight) {
    set_width(pwidth);
    set_height(pheight);
}

void PxObject::hurt(double damage) {
    health = health - damage;
    // Reaching exactly 0 also kills. Negative damage adds health, and nothing here caps it or
    // revives the object.
    if (health <= 0) kill();
}

// directions is a set of side bits, and one matching side is enough.
bool PxObject::isTouching(int32_t directions) const { return (touching & directions) > 0; }

bool PxObject::justTouched(int32_t directions) const {
    // The whole mask is compared, not each side: asked about LEFT and RIGHT together, an object
    // that touched LEFT last time and RIGHT now gives false.
    return (touching & directions) > 0 && (wasTouching & directions) <= 0;
}

// The setters return the value they stored. Motion, separation and screenCenter go through them,
// so an override sees those changes, apart from the direct writes in updateMotion.
double PxObject::set_x(double value) { return x = value; }
double PxObject::set_y(double value) { return y = value; }
double PxObject::set_width(double value) { return width = value; }
double PxObject::set_height(double value) { return height = value; }
double PxObject::get_width() const { return width; }
double PxObject::get_height() const { return height; }
bool PxObject::set_moves(bool value) { return moves = value; }
bool PxObject::set_immovable(bool value) { return immovable = value; }
bool PxObject::set_pixelPerfectRender(std::optional<bool> value) {
    pixelPerfectRender = value;
    // An unset value returns false but is stored as unset, so isPixelPerfectRender still asks the
    // camera.
    return value.value_or(false);
}

bool PxObject::set_solid(bool value) {
    // There is no separate solid flag: turning it on opens every side and overwrites a one-sided
    // setting, while get_solid is true as soon as a single side is open.
    allowCollisions = value ? ANY : NONE;
    return value;
}

bool PxObject::get_solid() const { return (allowCollisions & ANY) != NONE; }
int32_t PxObject::set_allowCollisions(int32_t value) { return allowCollisions = value; }

// ---- pairwise overlap and separation ----

double PxObject::computeOverlapX(const PxObjectPtr& object1, const PxObjectPtr& object2, bool checkMaxOverlap) {
    const double d1 = object1->x - object1->last->x;
    const double d2 = object2->x - object2->last->x;
    // With equal movement there is no telling which one ran into the other, so nothing is
    // reported. Two resting objects that already overlap are therefore left as they are.
    if (d1 == d2) return 0;
    const double w1 = object1->get_width(), w2 = object2->get_width();
    PxRect& r1 = *_firstSeparatePxRect;
    PxRect& r2 = *_secondSeparatePxRect;
    // Each box is stretched over the path of this frame, so a fast object cannot skip past a thin
    // one. An object of width 20 that moved from 90 to 100 gets x = 90 and width 30. The old y is
    // used so that only the horizontal movement is judged here.
    r1.set(object1->x - std::max(d1, 0.0), object1->last->y, w1 + std::abs(d1), object1->get_height());
    r2.set(object2->x - std::max(d2, 0.0), object2->last->y, w2 + std::abs(d2), object2->get_height());
    if (!boxesOverlap(r1, r2)) return 0;
    // With movements of 3 and -1 and a bias of 4 the limit is 8; an overlap of 12 is then ignored
    // rather than corrected with a jump.
    const double maxOverlap = checkMaxOverlap ? std::abs(d1) + std::abs(d2) + SEPARATE_BIAS : 0;
    if (d1 > d2) {
        // Object1 moved further right, so its right side meets object2's left. At 100 with width
        // 20 against an object at 115, the depth is 5.
        const double overlap = object1->x + w1 - object2->x;
        if ((checkMaxOverlap && overlap > maxOverlap) || !(object1->allowCollisions & RIGHT) ||
            !(object2->allowCollisions & LEFT))
            return 0;
        // Written only after the depth and both open sides have passed, so a refused pair leaves
        // no touch marks.
        object1->touching |= RIGHT;
        object2->touching |= LEFT;
        return overlap;
    }
    if (d1 < d2) {
        // The mirrored case gives a negative depth: 100 - 20 - 85 = -5 for object1 at 100 and an
        // object2 of width 20 at 85. The sign lets separateX use one formula for both directions.
        const double overlap = object1->x - w2 - object2->x;
        if ((checkMaxOverlap && -overlap > maxOverlap) || !(object1->allowCollisions & LEFT) ||
            !(object2->allowCollisions & RIGHT))
            return 0;
        object1->touching |= LEFT;
        object2->touching |= RIGHT;
        return overlap;
    }
    return 0;
}

double PxObject::computeOverlapY(const PxObjectPtr& object1, const PxObjectPtr& object2, bool checkMaxOverlap) {
    const double d1 = object1->y - object1->last->y;
    const double d2 = object2->y - object2->last->y;
    if (d1 == d2) return 0;
    const double h1 = object1->get_height(), h2 = object2->get_height();
    PxRect& r1 = *_firstSeparatePxRect;
    PxRect& r2 = *_secondSeparatePxRect;
    // Uses the current x, not the old one: separate resolves the horizontal axis first, and a pair
    // it has already pushed apart should not collide vertically as well.
    r1.set(object1->x, object1->y - std::max(d1, 0.0), object1->get_width(), h1 + std::abs(d1));
    r2.set(object2->x, object2->y - std::max(d2, 0.0), object2->get_width(), h2 + std::abs(d2));
    if (!boxesOverlap(r1, r2)) return 0;
    const double maxOverlap = checkMaxOverlap ? std::abs(d1) + std::abs(d2) + SEPARATE_BIAS : 0;
    if (d1 > d2) {
        // y grows downwards, so this is object1 landing on object2: a positive depth, with DOWN
        // marked on the first and UP on the second.
        const double overlap = object1->y + h1 - object2->y;
        if ((checkMaxOverlap && overlap > maxOverlap) || !(object1->allowCollisions & DOWN) ||
            !(object2->allowCollisions & UP))
            return 0;
        object1->touching |= DOWN;
        object2->touching |= UP;
        return overlap;
    }
    if (d1 < d2) {
        // Object1 rose into object2 or was caught by it from above, which gives a negative depth
        // as in the horizontal case.
        const double overlap = object1->y - h2 - object2->y;
        if ((checkMaxOverlap && -overlap > maxOverlap) || !(object1->allowCollisions & UP) ||
            !(object2->allowCollisions & DOWN))
            return 0;
        object1->touching |= UP;
        object2->touching |= DOWN;
        return overlap;
    }
    return 0;
}

namespace {

// The exchanged velocity of one object when both move: momentum carried over by mass.
double exchanged(double otherVelocity, double otherMass, double ownMass) {
    // The square root loses the sign, so it is put back from the other object's velocity. A speed
    // of 30 from a mass of 4 onto a mass of 1 gives sqrt(900 * 4) = 60. A resting partner passes
    // on zero.
    return std::sqrt(otherVelocity * otherVelocity * otherMass / ownMass) * (otherVelocity > 0 ? 1 : -1);
}

}  // namespace

bool PxObject::separateX(const PxObjectPtr& object1, const PxObjectPtr& object2) {
    if (!object1 || !object2) return false;
    // Neither could be moved, so the overlap is not computed and no touch marks are set.
    if (object1->immovable && object2->immovable) return false;
    // The map receives this same function to use on its tiles. The last argument is true when the
    // map was the second object, so that the override can keep the original order of the pair.
    if (isTilemap(object1)) return object1->overlapsWithCallback(object2, &PxObject::separateX, false);
    if (isTilemap(object2)) return object2->overlapsWithCallback(object1, &PxObject::separateX, true);
    const double overlap = computeOverlapX(object1, object2, true);
    if (overlap == 0) return false;
    // Both velocities are read before anything is written, since each new one depends on both.
    const double vel1 = object1->velocity->x;
    const double vel2 = object2->velocity->x;
    if (!object1->immovable && !object2->immovable) {
        // Each object takes half: a depth of 5 moves them by -2.5 and +2.5, and a negative depth
        // reverses the directions.
        object1->set_x(object1->x - overlap * 0.5);
        object2->set_x(object2->x + overlap * 0.5);
        const double new1 = exchanged(vel2, object2->mass, object1->mass);
        const double new2 = exchanged(vel1, object1->mass, object2->mass);
        // Elasticity blends between sharing one speed and a full exchange. With equal masses and
        // velocities of 100 and 0, the exchanged values are 0 and 100 and the average is 50:
        // elasticity 0 leaves both at 50, and 1 leaves them at 0 and 100.
        const double average = (new1 + new2) * 0.5;
        object1->velocity->set_x(average + (new1 - average) * object1->elasticity);
        object2->velocity->set_x(average + (new2 - average) * object2->elasticity);
    } else if (!object1->immovable) {
        // The immovable partner stays put, so this object takes the whole correction. Hitting a
        // resting wall at 50 with elasticity 0.5 sends it back at -25; with elasticity 0 it takes
        // on the partner's velocity.
        object1->set_x(object1->x - overlap);
        object1->velocity->set_x(vel2 - vel1 * object1->elasticity);
    } else {
        object2->set_x(object2->x + overlap);
        object2->velocity->set_x(vel1 - vel2 * object2->elasticity);
    }
    return true;
}

bool PxObject::separateY(const PxObjectPtr& object1, const PxObjectPtr& object2) {
    if (!object1 || !object2) return false;
    if (object1->immovable && object2->immovable) return false;
    if (isTilemap(object1)) return object1->overlapsWithCallback(object2, &PxObject::separateY, false);
    if (isTilemap(object2)) return object2->overlapsWithCallback(object1, &PxObject::separateY, true);
    const double overlap = computeOverlapY(object1, object2, true);
    if (overlap == 0) return false;
    // Both movements are taken before the separation writes y, because the platform check below
    // needs the values from before the correction.
    const double d1 = object1->y - object1->last->y;
    const double d2 = object2->y - object2->last->y;
    const double vel1 = object1->velocity->y;
    const double vel2 = object2->velocity->y;
    if (!object1->immovable && !object2->immovable) {
        object1->set_y(object1->y - overlap * 0.5);
        object2->set_y(object2->y + overlap * 0.5);
        const double new1 = exchanged(vel2, object2->mass, object1->mass);
        const double new2 = exchanged(vel1, object1->mass, object2->mass);
        const double average = (new1 + new2) * 0.5;
        object1->velocity->set_y(average + (new1 - average) * object1->elasticity);
        object2->velocity->set_y(average + (new2 - average) * object2->elasticity);
    } else if (!object1->immovable) {
        object1->set_y(object1->y - overlap);
        object1->velocity->set_y(vel2 - vel1 * object1->elasticity);
        // Riding a moving platform: carried along by its horizontal movement of this frame.
        if (object1->collisonXDrag && object2->active && object2->moves && d1 > d2)
            object1->set_x(object1->x + object2->x - object2->last->x);
    } else {
        object2->set_y(object2->y + overlap);
        object2->velocity->set_y(vel1 - vel2 * object2->elasticity);
        // The same ride with the roles swapped: object2 came down onto object1. If the platform
        // went from 200 to 203 this frame, the rider is shifted by 3 as well. The platform has to
        // be active and have moves on.
        if (object2->collisonXDrag && object1->active && object1->moves && d1 < d2)
            object2->set_x(object2->x + object1->x - object1->last->x);
    }
    return true;
}

bool PxObject::separate(const PxObjectPtr& object1, const PxObjectPtr& object2) {
    // Both axes run in any case, so the results are kept in variables instead of being joined by
    // an || that would skip the second call. The horizontal one goes first, since computeOverlapY
    // relies on the corrected x.
    const bool separatedX = separateX(object1, object2);
    const bool separatedY = separateY(object1, object2);
    return separatedX || separatedY;
}

bool PxObject::updateTouchingFlagsX(const PxObjectPtr& object1, const PxObjectPtr& object2) {
    if (!object1 || !object2) return false;
    if (isTilemap(object1)) return object1->overlapsWithCallback(object2, &PxObject::updateTouchingFlagsX, false);
    if (isTilemap(object2)) return object2->overlapsWithCallback(object1, &PxObject::updateTouchingFlagsX, true);
    // Marks the touched sides without moving anything. The depth limit is off, so overlaps too
    // deep for separateX still count as touching here.
    return computeOverlapX(object1, object2, false) != 0;
}

bool PxObject::updateTouchingFlagsY(const PxObjectPtr& object1, const PxObjectPtr& object2) {
    if (!object1 || !object2) return false;
    if (isTilemap(object1)) return object1->overlapsWithCallback(object2, &PxObject::updateTouchingFlagsY, false);
    if (isTilemap(object2)) return object2->overlapsWithCallback(object1, &PxObject::updateTouchingFlagsY, true);
    return computeOverlapY(object1, object2, false) != 0;
}

bool PxObject::updateTouchingFlags(const PxObjectPtr& object1, const PxObjectPtr& object2) {
    // Both calls are made before the results are joined, so a horizontal touch does not hide a
    // vertical one.
    const bool touchedX = updateTouchingFlagsX(object1, object2);
    const bool touchedY = updateTouchingFlagsY(object1, object2);
    return touchedX || touchedY;
}

RT_REGISTER_CLASS(PxObject)

void PxObject::describe(rt::ClassBuilder<PxObject>& c) {
    // Makes the class reachable by name at run time. Entries added with property name a setter, so
    // a write by name has the same side effects as one from code; entries added with field name
    // the bare member.
    c.name("engine.PxObject").parent<PxBasic>();
    // All four arguments default to zero, so an object can be created by name without any.
    c.constructor<double, double, double, double>({"x", "y", "width", "height"}, {0.0, 0.0, 0.0, 0.0});
    c.property("x", &PxObject::x, &PxObject::set_x);
    c.property("y", &PxObject::y, &PxObject::set_y);
    c.property("width", &PxObject::get_width, &PxObject::set_width);
    c.property("height", &PxObject::get_height, &PxObject::set_height);
    c.property("pixelPerfectRender", &PxObject::pixelPerfectRender, &PxObject::set_pixelPerfectRender);
    c.field("pixelPerfectPosition", &PxObject::pixelPerfectPosition);
    c.property("angle", &PxObject::angle, &PxObject::set_angle);
    c.property("moves", &PxObject::moves, &PxObject::set_moves);
    c.property("immovable", &PxObject::immovable, &PxObject::set_immovable);
    c.property("solid", &PxObject::get_solid, &PxObject::set_solid);
    c.field("scrollFactor", &PxObject::scrollFactor);
    c.field("velocity", &PxObject::velocity);
    c.field("acceleration", &PxObject::acceleration);
    c.field("drag", &PxObject::drag);
    c.field("maxVelocity", &PxObject::maxVelocity);
    c.field("last", &PxObject::last);
    c.property("path", &PxObject::path, &PxObject::set_path);
    c.field("mass", &PxObject::mass);
    c.field("elasticity", &PxObject::elasticity);
    c.field("angularVelocity", &PxObject::angularVelocity);
    c.field("angularAcceleration", &PxObject::angularAcceleration);
    c.field("angularDrag", &PxObject::angularDrag);
    c.field("maxAngular", &PxObject::maxAngular);
    c.field("health", &PxObject::health);
    c.field("touching", &PxObject::touching);
    c.field("wasTouching", &PxObject::wasTouching);
    c.property("allowCollisions", &PxObject::allowCollisions, &PxObject::set_allowCollisions);
    c.field("collisonXDrag", &PxObject::collisonXDrag);
    c.field("_point", &PxObject::_point);
    c.field("_rect", &PxObject::_rect);
    c.staticField("SEPARATE_BIAS", &PxObject::SEPARATE_BIAS);
    c.staticField("defaultPixelPerfectPosition", &PxObject::defaultPixelPerfectPosition);
    c.staticField("_firstSeparatePxRect", &PxObject::_firstSeparatePxRect);
    c.staticField("_secondSeparatePxRect", &PxObject::_secondSeparatePxRect);

    c.method("initVars", [](PxObject& o) { o.initVars(); });
    c.method("initMotionVars", [](PxObject& o) { o.initMotionVars(); });
    c.method("updateMotion", [](PxObject& o, double e) { o.updateMotion(e); });
    // No camera can be passed by name here or in the next few methods, so the declared default
    // applies.
    c.method("overlaps", [](PxObject& o, PxBasicPtr other, bool ss) { return o.overlaps(other, ss); });
    c.method("overlapsAt", [](PxObject& o, double x, double y, PxBasicPtr other, bool ss) {
        return o.overlapsAt(x, y, other, ss);
    });
    c.method("overlapsPoint", [](PxObject& o, PxPointPtr p, bool ss) { return o.overlapsPoint(p, ss); });
    c.method("getScreenPosition", [](PxObject& o, PxPointPtr p) { return o.getScreenPosition(p); });
    c.method("getPosition", [](PxObject& o, PxPointPtr p) { return o.getPosition(p); });
    c.method("getMidpoint", [](PxObject& o, PxPointPtr p) { return o.getMidpoint(p); });
    c.method("getHitbox", [](PxObject& o, PxRectPtr r) { return o.getHitbox(r); });
    c.method("getRotatedBounds", [](PxObject& o, PxRectPtr r) { return o.getRotatedBounds(r); });
    c.method("inWorldBounds", [](PxObject& o) { return o.inWorldBounds(); });
    c.method("screenCenter", [](PxObject& o, rt::Dynamic axes) {
        PxAxes a = PxAxes::XY;
        // Null keeps both axes, as preset on the line above; anything else is converted.
        if (!axes.isNull()) rt::Convert<PxAxes>::from(axes, a);
        o.screenCenter(a);
        // Hands back a shared pointer instead of the C++ reference, so the object has to be owned
        // by a shared_ptr when this is called.
        return std::static_pointer_cast<PxObject>(o.shared_from_this());
    });
    c.method("reset", [](PxObject& o, double x, double y) { o.reset(x, y); });
    c.method("setPosition", [](PxObject& o, double x, double y) { o.setPosition(x, y); });
    c.method("setSize", [](PxObject& o, double w, double h) { o.setSize(w, h); });
    c.method("hurt", [](PxObject& o, double d) { o.hurt(d); });
    c.method("isTouching", [](PxObject& o, int32_t d) { return o.isTouching(d); });
    c.method("justTouched", [](PxObject& o, int32_t d) { return o.justTouched(d); });
    c.method("set_x", [](PxObject& o, double v) { return o.set_x(v); });
    c.method("set_y", [](PxObject& o, double v) { return o.set_y(v); });
    c.method("set_width", [](PxObject& o, double v) { return o.set_width(v); });
    c.method("set_height", [](PxObject& o, double v) { return o.set_height(v); });
    c.method("get_width", [](PxObject& o) { return o.get_width(); });
    c.method("get_height", [](PxObject& o) { return o.get_height(); });
    c.method("set_solid", [](PxObject& o, bool v) { return o.set_solid(v); });
    c.method("get_solid", [](PxObject& o) { return o.get_solid(); });
    c.method("set_angle", [](PxObject& o, double v) { return o.set_angle(v); });
    c.method("set_moves", [](PxObject& o, bool v) { return o.set_moves(v); });
    c.method("set_immovable", [](PxObject& o, bool v) { return o.set_immovable(v); });
    c.method("set_allowCollisions", [](PxObject& o, int32_t v) { return o.set_allowCollisions(v); });
    c.method("toString", [](PxObject& o) { return o.toString(); });
    c.staticFunction("computeOverlapX", [](PxObjectPtr a, PxObjectPtr b, rt::Dynamic check) {
        // computeOverlapX uses both objects without testing them, so null is caught here and gives
        // 0. A check argument left null counts as true, which keeps the depth limit on.
        return a && b ? PxObject::computeOverlapX(a, b, check.isNull() || check.isTruthy()) : 0.0;
    });
    c.staticFunction("computeOverlapY", [](PxObjectPtr a, PxObjectPtr b, rt::Dynamic check) {
        return a && b ? PxObject::computeOverlapY(a, b, check.isNull() || check.isTruthy()) : 0.0;
    });
    // Registered without a wrapper, like the five below: they return false for a null object
    // themselves.
    c.staticFunction("separate", &PxObject::separate);
    c.staticFunction("separateX", &PxObject::separateX);
    c.staticFunction("separateY", &PxObject::separateY);
    c.staticFunction("updateTouchingFlags", &PxObject::updateTouchingFlags);
    c.staticFunction("updateTouchingFlagsX", &PxObject::updateTouchingFlagsX);
    c.staticFunction("updateTouchingFlagsY", &PxObject::updateTouchingFlagsY);
}
