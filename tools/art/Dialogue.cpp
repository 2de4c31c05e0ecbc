// The speech bubble of dialogue cutscenes (calm and shouting, with the tail at the side or in
// the middle, each opening and then resting) and the speakers' dialogue portraits.
#include "tools/art/Atlas.h"
#include "tools/art/Content.h"
#include "tools/art/Draw.h"
#include "tools/art/Figures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace art {

namespace {

// Where the dialogue box shows the bubble on the 1280 x 720 screen: it draws a frame of w x h at
// 0.9 scale about the frame's middle, from (70, 370) less its draw offset, so the frame's top-left
// corner lands at (70 - ox + 0.05 w, 370 - oy + 0.05 h). For a speaker on the left the frame is
// mirrored and drawn 10 pixels lower.
constexpr double kBoxX = 70, kBoxY = 370, kBoxScale = 0.9, kFlippedDrop = 10;
// The text the bubble holds, on the screen: from its first glyph to the farthest a wrapped row
// reaches (a word begun just short of the wrap width, then a long word), from the top of the
// first of three rows to the foot of the third; and the clear margin kept round it.
constexpr double kTextLeft = 182, kTextRight = 1231, kTextTop = 479, kTextBottom = 641, kTextMargin = 10;
constexpr double kOutline = 8, kCorner = 40;
// A shouted bubble's spikes reach out by kSpikeSide at the sides, where the screen's edge is near,
// by kSpikeSide + kSpikeTop above and by kSpikeSide + kSpikeBelow below, where the screen's foot
// is near (the left speaker's bubble sits kFlippedDrop lower), every other one half as far, 15%
// more or less as it shakes; its tail stands taller, to show above them.
constexpr double kSpikeSide = 16, kSpikeTop = 18, kSpikeBelow = 8, kSpikeShake = 0.15;
constexpr double kScreenHeight = 720;
double tailHeight(bool angry) { return angry ? 72 : 48; }
constexpr int kOpenFrames = 4, kRestFrames = 2;

// The bubble's body: the rounded rectangle its fill holds the text in, centred in its frame so
// that the mirrored bubble holds it too.
struct Body {
    double cx, cy, a, b;  // middle and half sizes, in frame pixels
};

Body bodyFor(int w, int h, double ox, double oy) {
    const double x0 = kBoxX - ox + (1 - kBoxScale) / 2 * w;
    const double y0 = kBoxY - oy + (1 - kBoxScale) / 2 * h;
    // The text in frame pixels, as drawn unflipped and mirrored.
    const double u0 = (kTextLeft - kTextMargin - x0) / kBoxScale, u1 = (kTextRight + kTextMargin - x0) / kBoxScale;
    const double v0 = (kTextTop - kTextMargin - y0 - kFlippedDrop) / kBoxScale;
    const double v1 = (kTextBottom + kTextMargin - y0) / kBoxScale;
    const double p = std::max(w / 2.0 - u0, u1 - w / 2.0), q = (v1 - v0) / 2;
    // The fill is the body less its outline; its rounded corners clear the text's corners when
    // the body reaches a little past the text at the sides and more above and below.
    const double rf = kCorner - kOutline, ax = 4;
    const double ay = rf - std::sqrt(rf * rf - (rf - ax) * (rf - ax)) + 1;
    return {w / 2.0, (v0 + v1) / 2, p + kOutline + ax, q + kOutline + ay};
}

// The point of a rounded rectangle's edge (half sizes a, b, corner r, about the origin) at arc
// length t clockwise from the top's middle, and its outward normal.
struct EdgePoint {
    double x, y, nx, ny;
};
EdgePoint roundedEdge(double a, double b, double r, double t) {
    const double sx = a - r, sy = b - r, arc = M_PI / 2 * r;
    // Half the top, then each corner and side in turn round to the top's other half.
    const double lengths[] = {sx, arc, 2 * sy, arc, 2 * sx, arc, 2 * sy, arc, sx};
    int i = 0;
    while (i < 8 && t > lengths[i]) t -= lengths[i++];
    switch (i) {
        case 0: return {t, -b, 0, -1};
        case 2: return {a, -sy + t, 1, 0};
        case 4: return {sx - t, b, 0, 1};
        case 6: return {-a, sy - t, -1, 0};
        case 8: return {-sx + t, -b, 0, -1};
        default: {
            const double cornerX[] = {sx, sx, -sx, -sx}, cornerY[] = {-sy, sy, sy, -sy};
            const double angle = -M_PI / 2 + M_PI / 2 * (i / 2) + t / r;
            const double nx = std::cos(angle), ny = std::sin(angle);
            return {cornerX[i / 2] + r * nx, cornerY[i / 2] + r * ny, nx, ny};
        }
    }
}

// The bubble's outline, its body grown by `grow` (0..1) about its middle. The tail points up to
// the speaker: at the right (the box mirrors the bubble for left speakers) or in the middle. A
// shouted bubble's edge is jagged: spikes stand out from the body, longest above, shortest at the
// sides, where the screen's edges are near.
void bubblePath(cairo_t* cr, const Body& body, bool angry, bool middle, double grow, double wobble) {
    const double a = body.a * grow, b = body.b * grow, r = kCorner * grow;
    cairo_new_path(cr);
    if (angry) {
        const double perimeter = 4 * (a - r) + 4 * (b - r) + 2 * M_PI * r;
        const int spikes = 2 * int(std::lround(perimeter / 200));  // an even count alternates long and short
        const int steps = 8;                                        // per half spike
        for (int i = 0; i < spikes * 2 * steps; ++i) {
            const int spike = i / (2 * steps);
            const double rise = 1 - std::abs(double(i % (2 * steps)) / steps - 1);  // 0 at a notch, 1 at a tip
            const EdgePoint e = roundedEdge(a, b, r, perimeter * i / (spikes * 2 * steps));
            const double vertical = e.ny < 0 ? kSpikeTop : kSpikeBelow;
            const double reach = (kSpikeSide + vertical * std::abs(e.ny)) * (spike % 2 ? 0.5 : 1.0) *
                                 (1 + kSpikeShake * std::sin(wobble + spike));
            const double out = rise * reach * grow;
            cairo_line_to(cr, body.cx + e.x + e.nx * out, body.cy + e.y + e.ny * out);
        }
        cairo_close_path(cr);
    } else {
        roundedRect(cr, body.cx - a, body.cy - b, 2 * a, 2 * b, r);
    }
    const double tailX = middle ? body.cx : body.cx + 0.56 * a, top = body.cy - b, half = (angry ? 50 : 40) * grow;
    cairo_move_to(cr, tailX - half, top + 10);
    cairo_line_to(cr, tailX + (middle ? 0 : 30) * grow, top - tailHeight(angry) * grow);
    cairo_line_to(cr, tailX + half, top + 10);
    cairo_close_path(cr);
}

void drawBubble(cairo_t* cr, const Body& body, bool angry, bool middle, double grow, double wobble) {
    bubblePath(cr, body, angry, middle, grow, wobble);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The outline goes under the fill, so body and tail read as one shape.
    fillOverOutline(cr, angry ? hex(0xFFF4E8) : hex(0xFFFFFF), kOutline);
}

void speechBubble(const std::filesystem::path& images) {
    // Each look with the draw offset the box gives it (the y one for the bubble unflipped) and
    // its frame's height; the frame is as wide as puts its middle under the text's.
    struct Look {
        const char* rest;
        const char* open;
        bool angry, middle;
        double ox, oy;
        int h;
    };
    const Look looks[] = {
        {"speech bubble normal", "Speech Bubble Normal Open", false, false, 10, 10, 360},
        {"AHH speech bubble", "speech bubble loud open", true, false, 50, 75, 450},
        {"speech bubble middle", "Speech Bubble Middle Open", false, true, 10, 10, 360},
        {"AHH Speech Bubble middle", "speech bubble Middle loud open", true, true, 50, 40, 450},
    };
    Atlas a;
    for (const Look& l : looks) {
        const int w = int(std::ceil(kTextLeft + kTextRight - 2 * (kBoxX - l.ox)));
        const Body body = bodyFor(w, l.h, l.ox, l.oy);
        const double shake = 1 + kSpikeShake, side = kOutline + (l.angry ? kSpikeSide * shake : 0);
        const double above = kOutline + (l.angry ? (kSpikeSide + kSpikeTop) * shake : 0);
        const double below = kOutline + (l.angry ? (kSpikeSide + kSpikeBelow) * shake : 0);
        if (body.a + side > w / 2.0 - 2 || body.cy - body.b - std::max(above, tailHeight(l.angry) + kOutline) < 2 ||
            body.cy + body.b + below > l.h - 2)
            throw std::runtime_error(std::string("the bubble \"") + l.rest + "\" does not fit its frame");
        // The lower, mirrored bubble's foot on the screen, outline and all.
        const double foot = kBoxY - l.oy + kFlippedDrop + (1 - kBoxScale) / 2 * l.h + kBoxScale * (body.cy + body.b + below);
        if (foot > kScreenHeight - 2)
            throw std::runtime_error(std::string("the bubble \"") + l.rest + "\" runs past the screen's foot");
        a.animation(l.open, kOpenFrames, w, l.h, [l, body](cairo_t* cr, int f) {
            drawBubble(cr, body, l.angry, l.middle, 0.4 + 0.6 * (f + 1) / kOpenFrames, 0);
        });
        a.animation(l.rest, kRestFrames, w, l.h,
                    [l, body](cairo_t* cr, int f) { drawBubble(cr, body, l.angry, l.middle, 1.0, f * M_PI); });
    }
    a.write(images / "speech_bubble");
}

// A speaker's head and shoulders, talking (mouth moving) and resting, facing the middle of the
// screen from the speaker's side: frames "TAG Portrait talk" and "TAG Portrait idle". The frames
// are listed 500 px square, which places them; the body hangs on below that, out of the screen
// where the dialogue box puts a portrait, so the picture never ends in a cut beside the bubble.
void portrait(const std::filesystem::path& images, const std::string& character, const std::string& tag,
              bool onLeft) {
    constexpr int kListed = 500, kDrawn = 1000;
    Style s = styleFor(character);
    s.facesLeft = !onLeft;
    const auto draw = [s](cairo_t* cr, Face face, double mouth) {
        cairo_save(cr);
        roundedRect(cr, 110, 330, 280, kDrawn - 330 + 80, 80);  // its rounded foot falls outside
        fillOutlined(cr, s.top, 8);
        cairo_restore(cr);
        // Hair and cap brim reach out farther behind the head than the face does in front: the
        // head sits a little toward the way it faces, so that the frame holds both.
        drawHead(cr, s, face, s.facesLeft ? 230 : 270, 220, 170, mouth);
    };
    Atlas a;
    a.animation(tag + " Portrait talk", 4, kListed, kDrawn,
                [draw](cairo_t* cr, int f) { draw(cr, Face::Singing, f % 2 ? 0.2 : 0.9); }, kListed);
    a.animation(tag + " Portrait idle", 2, kListed, kDrawn,
                [draw](cairo_t* cr, int f) { draw(cr, Face::Normal, f * 0.05); }, kListed);
    a.write(images / "dialogue" / character);
}

}  // namespace

void makeDialogue(const std::filesystem::path& assets) {
    const std::filesystem::path images = assets / "images";
    std::filesystem::create_directories(images / "dialogue");
    speechBubble(images);
    portrait(images, "bf", "BF", false);
    portrait(images, "gf", "GF", true);
}

}  // namespace art
