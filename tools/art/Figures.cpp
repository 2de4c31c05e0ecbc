/*
 * Draws jointed cartoon characters from a Style (build, size, colours) and a Pose (joint angles
 * and offsets). The pose functions turn a time or a sung direction into a Pose, and drawFigure
 * chains the joints from the hips outward, paints the parts back to front and has drawHead add the
 * face. Figures are laid out facing +x, and one negative x scale mirrors those that face left, so
 * angles and offsets never depend on the side. The whole figure is painted into a group first, so
 * that fade and tint act on the finished picture.
 */
#include "tools/art/Figures.h"

#include <cmath>

namespace art {

namespace {

struct Pt {
    double x, y;
};
// The angle is measured from straight down and grows toward +x: 0 is below, pi/2 ahead, pi above.
// From (0, 0), pi/2 and 10 lead to (10, 0), and a negative length walks the other way.
Pt along(Pt from, double angle, double length) { return {from.x + std::sin(angle) * length, from.y + std::cos(angle) * length}; }

struct Proportions {
    double leg, torso, head, upperArm, foreArm, limb, hip, shoulder;
};

// The height is a scale, not the drawn size: an upright kid's leg, torso and head come to 0.30 +
// 0.25 + 0.17 * 1.95, about 0.88 of it, while the tall figure's hat passes 1.0. The head value is
// a radius.
Proportions proportionsOf(const Style& s) {
    const double H = s.height;
    switch (s.kind) {
        case Kind::Kid: return {0.30 * H, 0.25 * H, 0.17 * H, 0.13 * H, 0.12 * H, 0.065 * H, 0.17 * H, 0.21 * H};
        case Kind::Girl: return {0.33 * H, 0.25 * H, 0.14 * H, 0.13 * H, 0.12 * H, 0.05 * H, 0.15 * H, 0.17 * H};
        case Kind::Tall: return {0.40 * H, 0.29 * H, 0.10 * H, 0.16 * H, 0.15 * H, 0.05 * H, 0.13 * H, 0.19 * H};
        case Kind::Robot: return {0.30 * H, 0.30 * H, 0.13 * H, 0.14 * H, 0.13 * H, 0.075 * H, 0.22 * H, 0.28 * H};
    }
    // A kind without a case above gets zero for all its lengths.
    return {};
}

// Look moves the pupil by 0.3 r per unit toward +x, the way the face points before any mirroring.
// The dead and happy faces return early with a cross or an arch; the others get the open eye.
void eye(cairo_t* cr, double x, double y, double r, Face face, double look) {
    if (face == Face::Dead) {
        cairo_set_line_width(cr, r * 0.45);
        setColor(cr, kInk);
        line(cr, x - r, y - r, x + r, y + r);
        line(cr, x - r, y + r, x + r, y - r);
        cairo_stroke(cr);
        return;
    }
    if (face == Face::Happy) {
        cairo_set_line_width(cr, r * 0.5);
        setColor(cr, kInk);
        cairo_arc(cr, x, y + r * 0.4, r, M_PI * 1.1, M_PI * 1.9);
        cairo_stroke(cr);
        return;
    }
    // The scale is undone before the outline is stroked: the path keeps its oval shape, 15 by 22
    // for r 20, while the pen stays round and the line even in width.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 0.75, 1.1);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    fillOutlined(cr, {1, 1, 1}, r * 0.3);
    cairo_arc(cr, x + look * r * 0.3, y + r * 0.1, r * 0.45, 0, 2 * M_PI);
    setColor(cr, kInk);
    cairo_fill(cr);
    cairo_arc(cr, x + look * r * 0.3 + r * 0.15, y - r * 0.1, r * 0.13, 0, 2 * M_PI);
    setColor(cr, {1, 1, 1});
    cairo_fill(cr);
}

// x0 and x1 are the centres of the two eyes. The ends that face each other sit 0.6 r higher than
// the outer ones, which gives the worried slant.
void brows(cairo_t* cr, double x0, double x1, double y, double r, Face face) {
    if (face != Face::Worried) return;
    cairo_set_line_width(cr, r * 0.35);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, kInk);
    line(cr, x0 - r, y - r * 0.2, x0 + r, y - r * 0.8);
    line(cr, x1 - r, y - r * 0.8, x1 + r, y - r * 0.2);
    cairo_stroke(cr);
}

void mouthShape(cairo_t* cr, double x, double y, double w, Face face, double open, Rgb lips) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Singing forces an open mouth, and so does an opening above 0.05 on any face; 0.05 itself
    // still draws the closed shape.
    if (face == Face::Singing || open > 0.05) {
        // The opening counts as at least 0.3 here, so the height runs from 0.46 w up to 0.95 w at
        // 1.
        double h = w * (0.25 + 0.7 * std::max(open, 0.3));
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        fillOutlined(cr, hex(0x6A1030), w * 0.12, lips);
        cairo_arc(cr, x, y + h * 0.25, w * 0.22, 0, 2 * M_PI);
        setColor(cr, hex(0xF06080));
        cairo_fill(cr);
        return;
    }
    setColor(cr, lips);
    cairo_set_line_width(cr, w * 0.16);
    if (face == Face::Worried) {
        // With y pointing down, running backward from -0.3 passes over the top of the circle, so
        // the corners hang and the mouth frowns. The smile below takes the lower part of a circle
        // set above y.
        cairo_arc_negative(cr, x, y + w * 0.45, w * 0.45, -0.3, -M_PI + 0.3);
    } else if (face == Face::Dead) {
        line(cr, x - w * 0.35, y, x + w * 0.35, y);
    } else {
        cairo_arc(cr, x, y - w * 0.25, w * 0.45, 0.35, M_PI - 0.35);
    }
    cairo_stroke(cr);
}

void sweat(cairo_t* cr, double x, double y, double r) {
    cairo_move_to(cr, x, y - r * 1.6);
    cairo_curve_to(cr, x + r, y - r * 0.2, x + r, y + r, x, y + r);
    cairo_curve_to(cr, x - r, y + r, x - r, y - r * 0.2, x, y - r * 1.6);
    fillOutlined(cr, hex(0x9FE4FF), r * 0.25);
}

}  // namespace

// The values are positional: kind, height, facesLeft, then skin, hair, top, bottom, shoes and
// accent, so reordering Style's members would recolour the figures. A name that matches no branch
// gets the player's look, which is how "bf" gets its own.
Style styleFor(const std::string& c) {
    Style s;
    if (c == "gf") {
        s = {Kind::Girl, 330, false, hex(0xF8D2B8), hex(0xD8283C), hex(0xE8305A), hex(0x2A1E3A), hex(0xD8283C), hex(0xFFD040)};
    } else if (c == "brass") {
        s = {Kind::Tall, 560, false, hex(0xE8B894), hex(0x241A18), hex(0x7A1E32), hex(0x281C2C), hex(0x141014), hex(0xF0C040)};
    } else if (c == "vex") {
        s = {Kind::Robot, 470, false, hex(0xA8B0C8), hex(0x5A4A8A), hex(0x6C5AA8), hex(0x3A3460), hex(0x22203A), hex(0x40F0E0)};
    } else {  // the player
        s = {Kind::Kid, 330, true, hex(0xFADCC0), hex(0x18B8C8), hex(0xF07820), hex(0x283A78), hex(0xF4F4F4), hex(0xE02838)};
    }
    return s;
}

Pose idlePose(double t) {
    Pose p;
    // k is 0 at t 0, peaks at 1 near t 0.36 and is back to 0 from about 0.71 on. The dip therefore
    // matches at both ends of the beat, and the last part of it is held still.
    double k = std::sin(M_PI * std::min(1.0, t * 1.4));  // down on the beat, back up after
    p.bob = 10 * (1 - k);
    p.crouch = 0.15 * (1 - k);
    p.headTilt = 0.05 * (1 - k);
    p.frontShoulder = 0.45 + 0.1 * k;
    p.backShoulder = -0.25 - 0.05 * k;
    return p;
}

// Strength scales the main movement, but some angles have a fixed part, so at 0 the arms stay
// raised or bent a little and the mouth stays 0.4 open. At 1 the mouth is fully open.
Pose singPose(const Style& s, const std::string& dir, double strength) {
    Pose p;
    p.face = Face::Singing;
    p.mouth = 0.4 + 0.6 * strength;
    // The screen direction turned into the figure's own: toward its face is "forward".
    bool forward = (dir == "RIGHT") != s.facesLeft;
    if (dir == "UP") {
        p.stretch = 1 + 0.08 * strength;
        p.headTilt = -0.35 * strength;
        // Shoulder angles count from straight down: at full strength 2.7 radians is close to pi,
        // so the arm points almost straight up.
        p.frontShoulder = 2.4 * strength + 0.3;
        p.frontElbow = 0.3;
        p.backShoulder = -1.8 * strength;
        p.backElbow = -0.4;
        p.lift = 6 * strength;
    } else if (dir == "DOWN") {
        p.crouch = 0.55 * strength;
        p.headTilt = 0.3 * strength;
        p.lean = 0.15 * strength;
        p.spread = 0.5 * strength;
        p.frontShoulder = 0.6;
        p.frontElbow = 1.3;
        p.backShoulder = -0.7;
        p.backElbow = -0.8;
    } else if (forward) {
        // RIGHT on a figure facing right and LEFT on one facing left both come here, because the
        // comparison flips with facesLeft. Any name other than UP, DOWN or RIGHT is taken as left.
        p.lean = 0.18 * strength;
        p.headTilt = 0.05;
        p.frontShoulder = 1.65 * strength + 0.2;
        p.frontElbow = 0.15;
        p.backShoulder = -0.5;
        p.spread = 0.4 * strength;
    } else {
        p.lean = -0.2 * strength;
        p.headTilt = -0.1 * strength;
        p.frontShoulder = 0.9;
        p.frontElbow = 1.6;
        p.backShoulder = -1.7 * strength - 0.1;
        p.backElbow = -0.2;
        p.spread = 0.4 * strength;
    }
    return p;
}

Pose heyPose(double t) {
    Pose p;
    p.face = Face::Happy;
    p.mouth = 0.7;
    p.frontShoulder = 2.7;
    // The forearm waves once over t 0 to 1, the elbow swinging between 0 and 0.4.
    p.frontElbow = 0.2 + 0.2 * std::sin(t * M_PI * 2);
    p.backShoulder = -0.6;
    // The hop is over by half time: it peaks at 10 at t 0.25 and stays on the ground from 0.5.
    p.lift = 10 * std::sin(M_PI * std::min(1.0, t * 2));
    p.stretch = 1.04;
    return p;
}

void drawSpeaker(cairo_t* cr, double cx, double topY, double w, double h, double pulse) {
    roundedRect(cr, cx - w / 2, topY, w, h, w * 0.06);
    fillOutlined(cr, hex(0x34303E), 7);
    roundedRect(cr, cx - w / 2 + 14, topY + 14, w - 28, h - 28, w * 0.04);
    fillOutlined(cr, hex(0x24212C), 4);
    for (int side = -1; side <= 1; side += 2) {
        // A pulse of 1 widens the cones by 5%, to about 0.18 w. Their centres are 0.48 w apart, so
        // they still don't touch.
        double x = cx + side * w * 0.24, y = topY + h * 0.55, r = w * 0.17 * (1 + 0.05 * pulse);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        fillOutlined(cr, hex(0x4A4658), 5);
        cairo_arc(cr, x, y, r * 0.55, 0, 2 * M_PI);
        fillOutlined(cr, hex(0x18161E), 4);
        cairo_arc(cr, x - r * 0.12, y - r * 0.12, r * 0.15, 0, 2 * M_PI);
        setColor(cr, hex(0x6A6680));
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, topY + h * 0.2, w * 0.05, 0, 2 * M_PI);
    fillOutlined(cr, hex(0xFFD040), 3);
}

// The head is built about its own centre in multiples of r, with +x as the way it looks; parts
// painted later cover earlier ones, so the order inside a case matters. A caller that has already
// mirrored the context must pass a style with facesLeft off.
void drawHead(cairo_t* cr, const Style& s, Face face, double cx, double cy, double r, double mouth) {
    // The line thins with the head but not below 3, which takes over for a radius under 37.5.
    const double o = std::max(3.0, r * 0.08);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    if (s.facesLeft) cairo_scale(cr, -1, 1);
    switch (s.kind) {
        case Kind::Kid: {
            // Hair tufts at the back, the head, then a cap worn backwards with its brim behind.
            for (int i = 0; i < 3; ++i) {
                double a = M_PI * (0.85 + 0.18 * i);
                cairo_move_to(cr, std::cos(a) * r * 0.7, std::sin(a) * r * 0.7 - r * 0.1);
                cairo_line_to(cr, std::cos(a + 0.15) * r * 1.45, std::sin(a + 0.15) * r * 1.35 - r * 0.2);
                cairo_line_to(cr, std::cos(a + 0.45) * r * 0.8, std::sin(a + 0.45) * r * 0.8 - r * 0.1);
                cairo_close_path(cr);
                fillOutlined(cr, s.hair, o);
            }
            cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
            fillOutlined(cr, s.skin, o);
            cairo_arc(cr, -r * 0.35, r * 0.1, r * 0.2, 0, 2 * M_PI);
            fillOutlined(cr, s.skin.scaled(0.92), o * 0.7);
            cairo_arc(cr, 0, -r * 0.05, r * 1.03, M_PI * 1.03, M_PI * 1.97);
            cairo_close_path(cr);
            fillOutlined(cr, s.hair, o);
            cairo_save(cr);
            // The brim reaches back to 1.5 r, farther than the face does in front. In a portrait
            // facing left, centred at 230 with r 170, that is x 485 plus about 7 of outline in a
            // frame 500 wide, so a longer brim would be cut off.
            cairo_translate(cr, -r * 0.95, -r * 0.2);
            cairo_scale(cr, 0.55, 0.18);
            cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
            cairo_restore(cr);
            fillOutlined(cr, s.hair.scaled(0.8), o);
            // Both eyes sit ahead of the centre, which turns the head toward +x. They rise 0.22 r
            // and the cap's edge is at about -0.15 r, so they have to be painted after the cap.
            eye(cr, r * 0.28, r * 0.0, r * 0.2, face, 1);
            eye(cr, r * 0.68, r * 0.0, r * 0.2, face, 1);
            brows(cr, r * 0.28, r * 0.68, -r * 0.3, r * 0.2, face);
            mouthShape(cr, r * 0.55, r * 0.5, r * 0.36, face, mouth, kInk);
            break;
        }
        case Kind::Girl: {
            // The long hair goes down before the face, which then covers its upper part; the
            // fringe comes after the face for the opposite reason.
            cairo_move_to(cr, -r * 1.0, -r * 0.2);
            cairo_curve_to(cr, -r * 1.5, r * 1.2, -r * 1.2, r * 2.1, -r * 0.4, r * 2.0);
            cairo_line_to(cr, r * 0.5, r * 0.9);
            cairo_line_to(cr, r * 0.9, -r * 0.5);
            cairo_close_path(cr);
            fillOutlined(cr, s.hair, o);
            cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
            fillOutlined(cr, s.skin, o);
            cairo_arc(cr, 0, -r * 0.1, r * 1.05, M_PI * 0.95, M_PI * 1.95);
            cairo_curve_to(cr, r * 0.6, -r * 0.3, r * 0.2, -r * 0.5, -r * 0.2, -r * 0.25);
            cairo_close_path(cr);
            fillOutlined(cr, s.hair, o);
            cairo_arc(cr, -r * 0.2, -r * 1.0, r * 0.22, 0, 2 * M_PI);  // a bow
            fillOutlined(cr, s.accent, o * 0.8);
            eye(cr, r * 0.25, r * 0.1, r * 0.19, face, 1);
            eye(cr, r * 0.65, r * 0.1, r * 0.19, face, 1);
            brows(cr, r * 0.25, r * 0.65, -r * 0.2, r * 0.19, face);
            mouthShape(cr, r * 0.5, r * 0.58, r * 0.3, face, mouth, hex(0xD01848));
            break;
        }
        case Kind::Tall: {
            cairo_save(cr);
            cairo_scale(cr, 0.9, 1.15);
            cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
            cairo_restore(cr);
            fillOutlined(cr, s.skin, o);
            cairo_arc(cr, 0, -r * 0.2, r * 0.98, M_PI * 1.05, M_PI * 1.9);
            cairo_close_path(cr);
            fillOutlined(cr, s.hair, o);
            // Top hat with a gold band.
            cairo_rectangle(cr, -r * 0.75, -r * 2.6, r * 1.5, r * 1.6);
            fillOutlined(cr, hex(0x1A1420), o);
            cairo_rectangle(cr, -r * 0.75, -r * 1.45, r * 1.5, r * 0.3);
            fillOutlined(cr, s.accent, o * 0.7);
            // The brim comes after the crown and the band and hides the crown's lower edge, so the
            // hat reads as one piece.
            roundedRect(cr, -r * 1.2, -r * 1.15, r * 2.4, r * 0.28, r * 0.12);
            fillOutlined(cr, hex(0x1A1420), o);
            eye(cr, r * 0.2, -r * 0.1, r * 0.2, face, 1);
            eye(cr, r * 0.62, -r * 0.1, r * 0.2, face, 1);
            brows(cr, r * 0.2, r * 0.62, -r * 0.4, r * 0.2, face);
            cairo_move_to(cr, r * 0.55, r * 0.05);
            cairo_line_to(cr, r * 1.0, r * 0.35);
            cairo_line_to(cr, r * 0.55, r * 0.4);
            // The nose path is left open: the fill closes it by itself, but the outline doesn't,
            // so no line is inked where the nose joins the face.
            fillOutlined(cr, s.skin.scaled(0.9), o * 0.7);
            mouthShape(cr, r * 0.5, r * 0.75, r * 0.4, face, mouth, kInk);
            cairo_move_to(cr, r * 0.1, r * 0.5);  // moustache
            cairo_curve_to(cr, r * 0.3, r * 0.3, r * 0.7, r * 0.3, r * 0.95, r * 0.55);
            cairo_curve_to(cr, r * 0.7, r * 0.5, r * 0.3, r * 0.5, r * 0.1, r * 0.5);
            fillOutlined(cr, s.hair, o * 0.6);
            break;
        }
        case Kind::Robot: {
            cairo_set_line_width(cr, o);
            setColor(cr, kInk);
            line(cr, -r * 0.1, -r * 0.9, -r * 0.3, -r * 1.6);
            cairo_stroke(cr);
            cairo_arc(cr, -r * 0.3, -r * 1.65, r * 0.17, 0, 2 * M_PI);
            fillOutlined(cr, s.accent, o * 0.7);
            roundedRect(cr, -r, -r * 0.95, r * 2, r * 1.9, r * 0.4);
            fillOutlined(cr, s.skin, o);
            roundedRect(cr, -r * 0.2, -r * 0.5, r * 1.15, r * 0.55, r * 0.2);
            fillOutlined(cr, hex(0x101828), o * 0.7);
            for (int i = 0; i < 2; ++i) {
                double x = r * (0.15 + 0.45 * i), y = -r * 0.22;
                // The robot has its own signs in the visor instead of eye() and brows(). Dead and
                // worried share the cross and differ by colour alone; faces not named here get the
                // glowing dot.
                if (face == Face::Dead || face == Face::Worried) {
                    cairo_set_line_width(cr, r * 0.1);
                    setColor(cr, face == Face::Dead ? hex(0xFF4060) : s.accent);
                    line(cr, x - r * 0.12, y - r * 0.1, x + r * 0.12, y + r * 0.1);
                    line(cr, x - r * 0.12, y + r * 0.1, x + r * 0.12, y - r * 0.1);
                    cairo_stroke(cr);
                } else if (face == Face::Happy) {
                    cairo_set_line_width(cr, r * 0.1);
                    setColor(cr, s.accent);
                    cairo_arc(cr, x, y + r * 0.05, r * 0.12, M_PI, 2 * M_PI);
                    cairo_stroke(cr);
                } else {
                    glow(cr, x, y, r * 0.25, s.accent, 0.8);
                    cairo_arc(cr, x, y, r * 0.09, 0, 2 * M_PI);
                    setColor(cr, {1, 1, 1});
                    cairo_fill(cr);
                }
            }
            // The mouth value counts just while singing, so a happy robot keeps its mouth shut.
            // The bar is 0.155 r high at rest and 0.47 r at full, and lights up in the accent
            // colour above 0.2.
            double open = face == Face::Singing ? std::max(mouth, 0.3) : 0.1;
            roundedRect(cr, r * 0.05, r * 0.35, r * 0.8, r * (0.12 + 0.35 * open), r * 0.06);
            fillOutlined(cr, open > 0.2 ? s.accent : hex(0x303848), o * 0.6);
            break;
        }
    }
    if (face == Face::Worried) sweat(cr, -r * 0.2, -r * 0.5, r * 0.16);
    cairo_restore(cr);
}

// The point (footX, groundY) lies on the ground between the feet and becomes the origin, so
// heights above it are negative y. Lift raises the whole figure from there.
void drawFigure(cairo_t* cr, const Style& s, const Pose& p, double footX, double groundY) {
    const Proportions pr = proportionsOf(s);
    const double o = std::max(4.0, s.height * 0.014);
    // The parts overlap, so fading them one by one would let hidden limbs show through. The group
    // is blended as a single picture at the end.
    cairo_push_group(cr);
    cairo_save(cr);
    cairo_translate(cr, footX, groundY - p.lift);
    if (s.facesLeft) cairo_scale(cr, -1, 1);
    // A negative turn tips the figure toward -x, behind its back; lying at 1 gives 86.4 degrees,
    // just short of flat.
    if (p.lying > 0) {
        // Falling backward: turn about the heels.
        cairo_rotate(cr, -p.lying * M_PI * 0.48);
    }
    const double legLength = pr.leg * (1 - 0.3 * p.crouch);
    // The hips slide back as the torso leans forward, 3.6 pixels for a lean of 0.18, which keeps
    // the figure over its feet. A bob of 10 lowers them by 3.
    const Pt hip = {-p.lean * 20, -legLength + p.bob * 0.3};
    const double torsoAngle = M_PI - p.lean;  // pointing up, leaning forward with positive lean
    const Pt neck = along(hip, torsoAngle, pr.torso * p.stretch);
    const Pt shoulderFront = along(neck, torsoAngle, -pr.torso * 0.12);
    const Pt shoulderBack = {shoulderFront.x - pr.shoulder * 0.25, shoulderFront.y};
    // Subtracting the tilt sends the head forward when it is positive and back when it is
    // negative. At 0.95 of the radius the head slightly overlaps the neck.
    const Pt headCentre = along(neck, torsoAngle - p.headTilt, pr.head * 0.95);

    // One stroke runs through all three points, so the outline stays unbroken and round at the
    // joint.
    auto limb = [&](Pt a, Pt b, Pt c, Rgb color, double width) {
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_line_to(cr, c.x, c.y);
        strokeOutlined(cr, color, width, o);
    };
    auto leg = [&](double side) {
        double footOut = side * (pr.hip * 0.35 + p.spread * pr.hip * 0.5);
        Pt h = {hip.x + side * pr.hip * 0.25, hip.y};
        // The foot is placed from the ground, not from the hip, so it stays put when the hips drop
        // and the knee takes up the difference.
        Pt f = {footOut, -pr.limb * 0.5};
        // The knee is the midpoint pushed forward, by 4 when standing. A kid of height 330 with
        // crouch 0.55 adds 99 * 0.25 * 0.55, about 13.6.
        Pt knee = {(h.x + f.x) / 2 + pr.leg * 0.25 * p.crouch + 4, (h.y + f.y) / 2};
        limb(h, knee, f, s.bottom, pr.limb * (s.kind == Kind::Robot ? 0.8 : 1.0));
        cairo_save(cr);
        cairo_translate(cr, f.x + pr.limb * 0.45, -pr.limb * 0.4);
        cairo_scale(cr, 1.0, 0.55);
        cairo_arc(cr, 0, 0, pr.limb * 0.95, 0, 2 * M_PI);
        cairo_restore(cr);
        fillOutlined(cr, s.shoes, o);
    };
    auto arm = [&](Pt shoulder, double a1, double a2, Rgb sleeve, bool mic) {
        Pt elbow = along(shoulder, a1, pr.upperArm);
        // The elbow angle is relative to the upper arm, so turning the shoulder carries the
        // forearm along.
        Pt hand = along(elbow, a1 + a2, pr.foreArm);
        limb(shoulder, elbow, hand, sleeve, pr.limb * 0.9);
        cairo_arc(cr, hand.x, hand.y, pr.limb * 0.6, 0, 2 * M_PI);
        fillOutlined(cr, s.kind == Kind::Robot ? s.skin.scaled(0.8) : s.skin, o);
        if (mic) {
            // The microphone turns 144 degrees from the forearm's direction, back toward the
            // singer: with the arm at 0.6 + 1.3 it points toward the face and slightly up.
            Pt top = along(hand, a1 + a2 + M_PI * 0.8, pr.limb * 1.4);
            cairo_move_to(cr, hand.x, hand.y);
            cairo_line_to(cr, top.x, top.y);
            strokeOutlined(cr, hex(0x303040), pr.limb * 0.35, o * 0.6);
            cairo_arc(cr, top.x, top.y, pr.limb * 0.5, 0, 2 * M_PI);
            fillOutlined(cr, hex(0x9090A8), o * 0.7);
        }
    };

    // Back to front: back arm, back leg, body, front leg, head, front arm.
    Rgb sleeve = s.kind == Kind::Girl ? s.skin : s.top;
    arm(shoulderBack, p.backShoulder, p.backElbow, sleeve.scaled(0.85), false);
    leg(-1);
    // Body: a tapered block from hips to shoulders (a dress flares out for the girl).
    Pt hl = {hip.x - pr.hip * 0.55, hip.y + pr.limb * 0.3}, hr = {hip.x + pr.hip * 0.55, hip.y + pr.limb * 0.3};
    Pt sl = along(neck, torsoAngle, -pr.torso * 0.05), sr = sl;
    sl.x -= pr.shoulder * 0.5;
    sr.x += pr.shoulder * 0.5;
    // The lower corners move out and a quarter of a leg down, so the same block becomes a skirt.
    if (s.kind == Kind::Girl) {
        hl.x -= pr.hip * 0.5;
        hr.x += pr.hip * 0.5;
        hl.y += pr.leg * 0.25;
        hr.y += pr.leg * 0.25;
    }
    // Both legs are down before the block is painted, so it covers their tops at the hips.
    leg(1);
    cairo_move_to(cr, hl.x, hl.y);
    cairo_line_to(cr, hr.x, hr.y);
    cairo_line_to(cr, sr.x, sr.y);
    cairo_curve_to(cr, sr.x, sr.y - pr.torso * 0.15, sl.x, sl.y - pr.torso * 0.15, sl.x, sl.y);
    cairo_close_path(cr);
    fillOutlined(cr, s.top, o);
    // Details on the body.
    if (s.kind == Kind::Kid) {
        // Measuring details along the torso from the hip keeps them in place on the body as it
        // leans.
        Pt mid = along(hip, torsoAngle, pr.torso * 0.45);
        cairo_arc(cr, mid.x + pr.shoulder * 0.1, mid.y, pr.shoulder * 0.13, 0, 2 * M_PI);
        fillOutlined(cr, s.accent, o * 0.6);
    } else if (s.kind == Kind::Tall) {
        for (int i = 0; i < 3; ++i) {
            Pt b = along(hip, torsoAngle, pr.torso * (0.25 + 0.22 * i));
            cairo_arc(cr, b.x + pr.shoulder * 0.12, b.y, pr.limb * 0.22, 0, 2 * M_PI);
            fillOutlined(cr, s.accent, o * 0.5);
        }
    } else if (s.kind == Kind::Robot) {
        Pt c = along(hip, torsoAngle, pr.torso * 0.55);
        roundedRect(cr, c.x - pr.shoulder * 0.22, c.y - pr.torso * 0.15, pr.shoulder * 0.44, pr.torso * 0.3, 8);
        fillOutlined(cr, hex(0x101828), o * 0.6);
        glow(cr, c.x, c.y, pr.shoulder * 0.18, s.accent, 0.9);
    } else if (s.kind == Kind::Girl) {
        Pt w = along(hip, torsoAngle, pr.torso * 0.1);
        cairo_rectangle(cr, w.x - pr.hip * 0.55, w.y - pr.limb * 0.25, pr.hip * 1.1, pr.limb * 0.5);
        fillOutlined(cr, s.bottom, o * 0.6);
    }
    // The context is mirrored already, so the head gets a copy of the style with facesLeft off; a
    // second flip would turn the face the wrong way.
    drawHead(cr, s.facesLeft ? Style{s.kind, s.height, false, s.skin, s.hair, s.top, s.bottom, s.shoes, s.accent} : s,
             p.face, headCentre.x, headCentre.y, pr.head, p.mouth);
    // This arm goes last so that the hand and microphone can pass in front of the face.
    arm(shoulderFront, p.frontShoulder, p.frontElbow, sleeve, s.kind != Kind::Girl);
    cairo_restore(cr);
    cairo_pattern_t* figure = cairo_pop_group(cr);
    cairo_set_source(cr, figure);
    cairo_paint_with_alpha(cr, p.fade);
    if (p.tint > 0) {
        // Masking with the figure lays the tint just where it has paint, in step with its opacity.
        // Multiplying by fade keeps the tint from outlasting the figure: tint 1 at fade 0.5 gives
        // 0.225.
        cairo_set_source_rgba(cr, 0.32, 0.22, 0.62, 0.45 * p.tint * p.fade);
        cairo_mask(cr, figure);
    }
    // The popped group belongs to this function, and the mask above still needs it, so it is
    // released last.
    cairo_pattern_destroy(figure);
}

}  // namespace art
