#pragma once
// The game's characters as posable vector figures: a skeleton of limbs drawn as thick outlined
// strokes, a head per kind, and poses for idling, singing, missing, cheering and dying.
#include "tools/art/Draw.h"

#include <string>

namespace art {

enum class Kind { Kid, Girl, Tall, Robot };
enum class Face { Normal, Happy, Worried, Dead, Singing };

struct Style {
    Kind kind = Kind::Kid;
    double height = 360;     // feet to top of head, in pixels at scale 1
    bool facesLeft = false;  // drawn looking toward the left of the picture
    Rgb skin, hair, top, bottom, shoes, accent;
};

// Angles in radians from straight down; positive turns toward the way the figure faces.
struct Pose {
    double lean = 0, headTilt = 0, crouch = 0, stretch = 1, bob = 0, spread = 0;
    double frontShoulder = 0.35, frontElbow = 0.9, backShoulder = -0.2, backElbow = 0.5;
    double mouth = 0, lift = 0;  // lift: the whole figure off the ground (jumps)
    double lying = 0;            // 0 standing .. 1 lying on the back
    Face face = Face::Normal;
    double tint = 0;  // 0 none .. 1 the cold "missed" colour
    double fade = 1;  // overall opacity
};

Style styleFor(const std::string& character);
// A beat of idle motion, t in 0..1 over one beat.
Pose idlePose(double t);
// dir is one of "LEFT", "DOWN", "UP", "RIGHT" on the screen; strength 1 at the hit, less after.
Pose singPose(const Style& s, const std::string& dir, double strength);
Pose heyPose(double t);

// Draws the figure with its feet centred on (footX, groundY).
void drawFigure(cairo_t* cr, const Style& s, const Pose& p, double footX, double groundY);
// The head alone, centred on (cx, cy) with radius r: health icons and portraits.
void drawHead(cairo_t* cr, const Style& s, Face face, double cx, double cy, double r, double mouth = 0);
// The girlfriend's loudspeaker, its top edge centred at (cx, topY).
void drawSpeaker(cairo_t* cr, double cx, double topY, double w, double h, double pulse);

}  // namespace art
