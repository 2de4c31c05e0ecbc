/*
 * Places one object against another: it finds a point on the destination for each axis, moves back
 * by the part of the object that should touch that point, and adds the offset. Side and flush are
 * compared as plain words, so one that an axis does not know, null included, acts as left or top.
 * Flipped copies and clones get their values from the same two points, which destroy() releases.
 */
#include "engine/addons/ui/Anchor.h"

RT_REGISTER_CLASS(Anchor)

Anchor::Anchor(double xOffset, double yOffset, std::string xSide, std::string ySide, std::string xFlush,
               std::string yFlush)
    : x(std::make_shared<AnchorPoint>(xOffset, xSide, xFlush)),
      y(std::make_shared<AnchorPoint>(yOffset, ySide, yFlush)) {}

void Anchor::destroy() {
    x = nullptr;
    y = nullptr;
}

// For a destination at x 100 with width 50 and a thing 20 wide, side "right", flush "left" and
// offset 5 give 100 + 50 + 5 = 155; flush "right" gives 135. After destroy() the call does
// nothing.
void Anchor::anchorThing(PxObject& thing, const PxObject& destination) const {
    if (!x || !y) return;
    const std::string xs = x->side.value_or(""), ys = y->side.value_or("");
    const std::string xf = x->flush.value_or(""), yf = y->flush.value_or("");
    const double dw = destination.get_width(), dh = destination.get_height();
    double px = destination.x;
    if (xs == CENTER) px += dw * 0.5;
    else if (xs == RIGHT) px += dw;
    double py = destination.y;
    if (ys == BOTTOM) py += dh;
    else if (ys == CENTER) py += dh * 0.5;
    if (xf == CENTER) px -= thing.get_width() * 0.5;
    else if (xf == RIGHT) px -= thing.get_width();
    if (yf == BOTTOM) py -= thing.get_height();
    else if (yf == CENTER) py -= thing.get_height() * 0.5;
    thing.set_x(px + x->offset);
    thing.set_y(py + y->offset);
}

// Mirrors an axis by negating its offset and swapping both words: 5, "right", "left" becomes -5,
// "left", "right". Both points must still exist.
AnchorPtr Anchor::getFlipped(bool flipX, bool flipY, AnchorPtr recycledAnchor) {
    auto flip = [](const AnchorPoint::OptString& s, bool on) -> std::string {
        const std::string v = s.value_or("");
        return on ? flipAnchorSide(v) : v;
    };
    // All new values are worked out before anything is written, so an anchor can be passed as its
    // own recycledAnchor.
    const double xo = x->offset * (flipX ? -1 : 1), yo = y->offset * (flipY ? -1 : 1);
    const std::string xs = flip(x->side, flipX), xf = flip(x->flush, flipX);
    const std::string ys = flip(y->side, flipY), yf = flip(y->flush, flipY);
    if (!recycledAnchor) return std::make_shared<Anchor>(xo, yo, xs, ys, xf, yf);
    // A recycled anchor may have been destroyed, so missing points are made again; existing ones
    // are overwritten in place, and anyone sharing them sees the change.
    if (!recycledAnchor->x) recycledAnchor->x = std::make_shared<AnchorPoint>();
    if (!recycledAnchor->y) recycledAnchor->y = std::make_shared<AnchorPoint>();
    *recycledAnchor->x = AnchorPoint(xo, xs, xf);
    *recycledAnchor->y = AnchorPoint(yo, ys, yf);
    return recycledAnchor;
}

// The copy gets its own points. A null word becomes an empty one, which anchorThing() treats
// alike.
AnchorPtr Anchor::clone() const {
    return std::make_shared<Anchor>(x->offset, y->offset, x->side.value_or(""), y->side.value_or(""),
                                    x->flush.value_or(""), y->flush.value_or(""));
}

std::string Anchor::flipAnchorSide(const std::string& side) {
    if (side == LEFT) return RIGHT;
    if (side == RIGHT) return LEFT;
    if (side == TOP) return BOTTOM;
    if (side == BOTTOM) return TOP;
    // "center" and unknown words have no opposite and come back unchanged.
    return side;
}

void Anchor::describe(rt::ClassBuilder<Anchor>& c) {
    c.name("engine.addons.ui.Anchor").parent<rt::Object>();
    c.constructor<double, double, std::string, std::string, std::string, std::string>(
        {"xOffset", "yOffset", "xSide", "ySide", "xFlush", "yFlush"});
    c.field("x", &Anchor::x);
    c.field("y", &Anchor::y);
    for (const char* s : {LEFT, RIGHT, TOP, BOTTOM, CENTER, UNKNOWN}) {
        std::string upper(s);
        // The cast matters because std::toupper is undefined for negative char values.
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        c.constant(upper, std::string(s));
    }
    c.method("destroy", &Anchor::destroy);
    c.method("anchorThing", [](Anchor& a, PxObjectPtr thing, PxObjectPtr dest) {
        if (thing && dest) a.anchorThing(*thing, *dest);
    });
    c.method("getFlipped", &Anchor::getFlipped);
    c.method("clone", &Anchor::clone);
    c.staticFunction("flipAnchorSide", [](std::string s) { return flipAnchorSide(s); });
}
