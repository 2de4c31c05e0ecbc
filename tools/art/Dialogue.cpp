// The speech bubble of dialogue cutscenes (calm and shouting, with the tail at the side or in
// the middle, each opening and then resting) and the speakers' dialogue portraits.
#include "tools/art/Atlas.h"
#include "tools/art/Content.h"
#include "tools/art/Draw.h"
#include "tools/art/Figures.h"

#include <cmath>
#include <string>

namespace art {

namespace {

constexpr int kBubbleW = 1240, kBubbleH = 320;
constexpr int kOpenFrames = 4, kRestFrames = 2;

// The bubble's outline, its body shrunk by `grow` (0..1) about its centre. The tail points up to
// the speaker: at the right (the box is mirrored for left speakers) or in the middle.
void bubblePath(cairo_t* cr, bool angry, bool middle, double grow, double wobble) {
    const double cx = kBubbleW / 2.0, cy = kBubbleH / 2.0 + 30;
    const double w = (kBubbleW - 60) * grow, h = (kBubbleH - 100) * grow;
    const double x = cx - w / 2, y = cy - h / 2;
    if (angry) {
        // A jagged edge: spikes all round the body, their tips no farther out than the calm
        // bubble's edge, so that the frame holds them.
        const int spikes = 28;
        const double tip = 1.14;
        cairo_new_path(cr);
        for (int i = 0; i < spikes; ++i) {
            const double a = 2 * M_PI * i / spikes;
            const double out = ((i % 2 ? 1.0 : 1.12) + 0.02 * std::sin(wobble + i)) / tip;
            cairo_line_to(cr, cx + std::cos(a) * w / 2 * out, cy + std::sin(a) * h / 2 * out);
        }
        cairo_close_path(cr);
    } else {
        roundedRect(cr, x, y, w, h, 60 * grow + 2 * std::sin(wobble));
    }
    const double tailX = middle ? cx : x + w * 0.78;
    const double tailTop = y - 70 * grow;
    cairo_move_to(cr, tailX - 40 * grow, y + 6);
    cairo_line_to(cr, tailX + (middle ? 0 : 30) * grow, tailTop);
    cairo_line_to(cr, tailX + 40 * grow, y + 6);
    cairo_close_path(cr);
}

void drawBubble(cairo_t* cr, bool angry, bool middle, double grow, double wobble) {
    bubblePath(cr, angry, middle, grow, wobble);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The outline goes under the fill, so body and tail read as one shape.
    fillOverOutline(cr, angry ? hex(0xFFF4E8) : hex(0xFFFFFF), 8);
}

void speechBubble(const std::filesystem::path& images) {
    struct Look {
        const char* rest;
        const char* open;
        bool angry, middle;
    };
    const Look looks[] = {
        {"speech bubble normal", "Speech Bubble Normal Open", false, false},
        {"AHH speech bubble", "speech bubble loud open", true, false},
        {"speech bubble middle", "Speech Bubble Middle Open", false, true},
        {"AHH Speech Bubble middle", "speech bubble Middle loud open", true, true},
    };
    Atlas a;
    for (const Look& l : looks) {
        a.animation(l.open, kOpenFrames, kBubbleW, kBubbleH, [l](cairo_t* cr, int f) {
            drawBubble(cr, l.angry, l.middle, 0.4 + 0.6 * (f + 1) / kOpenFrames, 0);
        });
        a.animation(l.rest, kRestFrames, kBubbleW, kBubbleH,
                    [l](cairo_t* cr, int f) { drawBubble(cr, l.angry, l.middle, 1.0, f * M_PI); });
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
