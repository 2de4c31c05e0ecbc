// The four characters: their animation atlases, character files, health icons and story-menu
// figures. Every animation of a character shares one frame size with the feet at one point,
// so only the death animations, whose frames are laid out further to the side, need offsets.
#include "tools/art/Atlas.h"
#include "tools/art/Content.h"
#include "tools/art/Figures.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace art {

namespace {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

struct Anim {
    std::string anim, prefix;
    int frames, fps;
    bool loop;
    std::vector<int> indices;   // empty: every frame of the prefix
    std::string frameName;      // the prefix the frames are written under (default: prefix)
    double offsetX = 0, offsetY = 0;
    std::function<void(cairo_t*, int)> draw;
    int w = 0, h = 0;  // the frame size when it differs from the character's
};

struct Character {
    std::string name, image;
    int w, h;
    double posX, posY, camX, camY, singDuration;
    bool flipX;
    std::vector<int> color;
    std::vector<Anim> anims;
};

const char* const kDirs[4] = {"LEFT", "DOWN", "UP", "RIGHT"};
const double kSingStrength[4] = {1.0, 0.93, 0.88, 0.85};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void writeJson(const fs::path& path, const ordered_json& j) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    if (!(out << j.dump(1, '\t') << "\n")) throw std::runtime_error("cannot write \"" + path.string() + "\"");
}

// The box a drawing inks in a w x h frame (the whole frame when it inks nothing).
struct Ink {
    double x0, y0, x1, y1;  // x1 and y1 just past the last inked column and row
    double midX() const { return (x0 + x1) / 2; }
    double midY() const { return (y0 + y1) / 2; }
};

Ink inkBox(int w, int h, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (reinterpret_cast<const uint32_t*>(data + y * stride)[x] >> 24)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    cairo_surface_destroy(surface);
    if (x1 < 0) return {0, 0, double(w), double(h)};
    return {double(x0), double(y0), x1 + 1.0, y1 + 1.0};
}

// The standing character's animations: idle, the four sing poses and, for the player, misses.
void addSinging(Character& c, const Style& s, const std::string& tag, bool misses, double footX, double groundY) {
    for (const char* dir : kDirs) {
        std::string d = dir;
        c.anims.push_back({"sing" + d, tag + " sing " + lower(d), 4, 24, false, {}, "", 0, 0,
                           [s, d, footX, groundY](cairo_t* cr, int f) {
                               drawFigure(cr, s, singPose(s, d, kSingStrength[f]), footX, groundY);
                           }});
        if (!misses) continue;
        c.anims.push_back({"sing" + d + "miss", tag + " miss " + lower(d), 4, 24, false, {}, "", 0, 0,
                           [s, d, footX, groundY](cairo_t* cr, int f) {
                               Pose p = singPose(s, d, 0.6);
                               p.face = Face::Worried;
                               p.mouth = 0;
                               p.tint = 1;
                               drawFigure(cr, s, p, footX + (f % 2 ? 4 : -4), groundY);
                           }});
    }
}

Character player() {
    const Style s = styleFor("bf");
    Character c{"bf", "characters/Kelvor_Player", 460, 480, 80, 220, 0, 0, 4, true, {24, 184, 200}, {}};
    const double fx = 230, gy = 466;
    c.anims.push_back({"idle", "Player idle dance", 10, 24, false, {}, "", 0, 0, [s, fx, gy](cairo_t* cr, int f) {
                           drawFigure(cr, s, idlePose(f / 9.0), fx, gy);
                       }});
    addSinging(c, s, "Player", true, fx, gy);
    c.anims.push_back({"hey", "Player hey", 8, 24, false, {}, "", 0, 0, [s, fx, gy](cairo_t* cr, int f) {
                           drawFigure(cr, s, heyPose(f / 7.0), fx, gy);
                       }});
    // Death: a start, a fall onto the back, lying still, and getting up for another try. The
    // fallen body, the raised arms and the glows need a larger frame than standing, with the
    // feet at (dx, dy) in it. The game-over camera centres on the middle of the standing frame
    // (the character's frame when the screen opens), so the offsets put the middle of the body
    // lying still there; nothing else is drawn on that screen.
    const int dw = 820, dh = 900;  // tall enough for the rise, turned about the body's middle
    const double dx = 170, dy = 570;
    const Ink lying = inkBox(dw, dh, [s, dx, dy](cairo_t* cr) {
        Pose p;
        p.face = Face::Dead;
        p.lying = 1;
        p.frontShoulder = 2.4;
        p.backShoulder = -2.2;
        drawFigure(cr, s, p, dx, dy);
    });
    const double ox = lying.midX() - c.w / 2.0, oy = lying.midY() - c.h / 2.0;
    c.anims.push_back({"firstDeath", "Player dies", 14, 24, false, {}, "", ox, oy, [s, dx, dy](cairo_t* cr, int f) {
                           Pose p;
                           p.face = f < 6 ? Face::Worried : Face::Dead;
                           p.frontShoulder = 2.4;
                           p.backShoulder = -2.2;
                           p.tint = 0.5;
                           p.lying = f < 6 ? 0 : std::min(1.0, (f - 6) / 6.0);
                           p.lift = f < 6 ? 8 * std::sin(f / 5.0 * M_PI) : 0;
                           drawFigure(cr, s, p, dx, dy);
                       }, dw, dh});
    c.anims.push_back({"deathLoop", "Player dead loop", 8, 24, true, {}, "", ox, oy, [s, dx, dy](cairo_t* cr, int f) {
                           Pose p;
                           p.face = Face::Dead;
                           p.lying = 1;
                           p.tint = 0.5;
                           p.frontShoulder = 2.4 + 0.05 * std::sin(f / 8.0 * 2 * M_PI);
                           p.backShoulder = -2.2;
                           drawFigure(cr, s, p, dx, dy);
                           glow(cr, dx + 200, dy - 80 - 6 * std::sin(f / 8.0 * 2 * M_PI), 40, hex(0xFF5070), 0.5);
                       }, dw, dh});
    // Getting up happens where the body lies, on the floor it lies on: each pose of the rise, the
    // standing one too, is drawn across the lying body's middle with its lowest point on the
    // lying body's lowest, in a glow spreading from there.
    const auto confirmPose = [](int f) {
        Pose p = heyPose(f / 7.0);
        p.lying = std::max(0.0, 1 - f / 3.0);
        return p;
    };
    c.anims.push_back({"deathConfirm", "Player dead confirm", 8, 24, false, {}, "", ox, oy,
                       [s, dx, dy, dw, dh, lying, confirmPose](cairo_t* cr, int f) {
                           const Pose p = confirmPose(f);
                           const Ink ink = inkBox(dw, dh, [&](cairo_t* c) { drawFigure(c, s, p, dx, dy); });
                           glow(cr, lying.midX(), lying.midY(), 220, {1, 1, 1}, 0.1 * f);
                           drawFigure(cr, s, p, dx + lying.midX() - ink.midX(), dy + lying.y1 - ink.y1);
                       }, dw, dh});
    return c;
}

void drawGirl(cairo_t* cr, const Style& s, const Pose& p, double pulse, int w, int h) {
    const double speakerH = 195;
    drawSpeaker(cr, w / 2.0, h - speakerH - 6, 300, speakerH, pulse);
    drawFigure(cr, s, p, w / 2.0, h - speakerH - 6);
}

Character girlfriend() {
    const Style s = styleFor("gf");
    // The camera aims 170 pixels under the usual spot when she sings (the tutorial, zoomed in),
    // so that she stands whole in the view, her speaker included.
    Character c{"gf", "characters/Kelvor_Girlfriend", 620, 650, 0, 0, 0, 170, 4, false, {216, 40, 60}, {}};
    const int w = c.w, h = c.h;
    // One beat leaning left, one leaning right, hair and speaker moving with the music.
    auto dance = [s, w, h](cairo_t* cr, int f) {
        double t = (f % 15) / 14.0, side = f < 15 ? -1 : 1;
        Pose p = idlePose(t);
        p.lean = side * 0.12 * std::sin(M_PI * std::min(1.0, t * 1.3));
        p.headTilt = -p.lean * 0.8;
        p.frontShoulder = 0.6 + 0.3 * std::sin(M_PI * t);
        p.face = t < 0.3 ? Face::Happy : Face::Normal;
        drawGirl(cr, s, p, 1 - t, w, h);
    };
    std::vector<int> left, right;
    for (int i = 0; i < 15; ++i) {
        left.push_back(i);
        right.push_back(15 + i);
    }
    c.anims.push_back({"danceLeft", "Girlfriend dancing beat", 30, 24, false, left, "", 0, 0, dance});
    c.anims.push_back({"danceRight", "Girlfriend dancing beat", 30, 24, false, right, "", 0, 0, dance});
    for (const char* dir : kDirs) {
        std::string d = dir;
        c.anims.push_back({"sing" + d, "Girlfriend sing " + lower(d), 4, 24, false, {}, "", 0, 0, [s, d, w, h](cairo_t* cr, int f) {
                               drawGirl(cr, s, singPose(s, d, kSingStrength[f]), 0.5, w, h);
                           }});
    }
    c.anims.push_back({"cheer", "Girlfriend cheer", 8, 24, false, {}, "", 0, 0, [s, w, h](cairo_t* cr, int f) {
                           drawGirl(cr, s, heyPose(f / 7.0), 1, w, h);
                       }});
    c.anims.push_back({"sad", "Girlfriend sad", 8, 24, false, {}, "", 0, 0, [s, w, h](cairo_t* cr, int f) {
                           Pose p;
                           p.face = Face::Worried;
                           p.headTilt = 0.3;
                           p.crouch = 0.2 + 0.02 * (f % 2);
                           p.frontShoulder = 0.2;
                           drawGirl(cr, s, p, 0, w, h);
                       }});
    return c;
}

Character opponent(const std::string& name, const std::string& tag, int w, int h, double posX, double posY,
                   std::vector<int> color, double camY) {
    const Style s = styleFor(name);
    Character c{name, "characters/Kelvor_" + tag, w, h, posX, posY, 20, camY, 6.1, false, color, {}};
    const double fx = w / 2.0, gy = h - 14;
    c.anims.push_back({"idle", tag + " idle dance", 12, 24, false, {}, "", 0, 0, [s, fx, gy](cairo_t* cr, int f) {
                           drawFigure(cr, s, idlePose(f / 11.0), fx, gy);
                       }});
    addSinging(c, s, tag, false, fx, gy);
    return c;
}

void writeCharacter(const fs::path& assets, const Character& c) {
    Atlas atlas;
    std::vector<std::string> drawn;
    for (const Anim& a : c.anims) {
        if (std::find(drawn.begin(), drawn.end(), a.prefix) != drawn.end()) continue;  // indices share frames
        drawn.push_back(a.prefix);
        atlas.animation(a.prefix, a.frames, a.w ? a.w : c.w, a.h ? a.h : c.h, a.draw);
    }
    atlas.write(assets / "shared" / "images" / c.image);
    ordered_json anims = ordered_json::array();
    for (const Anim& a : c.anims)
        anims.push_back({{"anim", a.anim}, {"name", a.prefix}, {"fps", a.fps}, {"loop", a.loop},
                         {"indices", a.indices}, {"offsets", {a.offsetX, a.offsetY}}});
    ordered_json j = {{"animations", anims}, {"image", c.image}, {"scale", 1}, {"sing_duration", c.singDuration},
                      {"healthicon", c.name}, {"position", {c.posX, c.posY}}, {"camera_position", {c.camX, c.camY}},
                      {"flip_x", c.flipX}, {"no_antialiasing", false}, {"healthbar_colors", c.color}};
    writeJson(assets / "characters" / (c.name + ".json"), j);
}

// Two faces side by side, 150 pixels each: as usual, and losing. The play screen stands the
// icons 75 pixels above the health bar's top and the score line 107 pixels below the icons'
// top, so a face sits in the upper part of its square, over the bar and clear of that line
// (also at the beat's 1.2 times pulse about the square's centre).
void writeIcon(const fs::path& images, const std::string& key, Style s) {
    s.facesLeft = false;
    image(images / "icons" / ("icon-" + key), 300, 150, [&](cairo_t* cr) {
        // Her hair hangs below her head and his hat stands above it.
        double r = s.kind == Kind::Tall ? 28 : s.kind == Kind::Girl ? 26 : 34;
        double cy = s.kind == Kind::Tall ? 66 : s.kind == Kind::Girl ? 46 : 62;
        drawHead(cr, s, Face::Normal, 75, cy, r);
        drawHead(cr, s, Face::Worried, 225, cy, r);
    });
}

void writeFaceIcon(const fs::path& images) {
    image(images / "icons" / "icon-face", 300, 150, [](cairo_t* cr) {
        for (int i = 0; i < 2; ++i) {
            double cx = 75 + 150 * i;
            cairo_save(cr);  // drawn about (cx, 75), shown smaller and higher as the heads are
            cairo_translate(cr, cx, 62);
            cairo_scale(cr, 0.6, 0.6);
            cairo_translate(cr, -cx, -75);
            cairo_arc(cr, cx, 75, 58, 0, 2 * M_PI);
            fillOutlined(cr, hex(0xE8E0D0), 6);
            cairo_arc(cr, cx - 20, 62, 8, 0, 2 * M_PI);
            cairo_arc(cr, cx + 20, 62, 8, 0, 2 * M_PI);
            setColor(cr, kInk);
            cairo_fill(cr);
            cairo_set_line_width(cr, 6);
            if (i == 0) cairo_arc(cr, cx, 82, 24, 0.3, M_PI - 0.3);
            else cairo_arc_negative(cr, cx, 112, 24, -0.4, -M_PI + 0.4);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    });
}

// Story-menu figures: a smaller atlas with an idle and, where the week starts, a confirm pose.
void writeMenuCharacter(const fs::path& images, const std::string& name, bool confirm) {
    Style s = styleFor(name);
    const int w = 420, h = 420;
    double scale = 300.0 / (s.kind == Kind::Tall ? 620 : s.kind == Kind::Girl ? 560 : 430);
    std::string tag = "M " + name;
    Atlas a;
    auto figure = [s, w, h, scale](cairo_t* cr, const Pose& p, double pulse) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h - 10);
        cairo_scale(cr, scale, scale);
        if (s.kind == Kind::Girl) {
            drawSpeaker(cr, 0, -195, 300, 195, pulse);
            drawFigure(cr, s, p, 0, -195);
        } else {
            drawFigure(cr, s, p, 0, 0);
        }
        cairo_restore(cr);
    };
    a.animation(tag + " idle", 12, w, h, [figure](cairo_t* cr, int f) { figure(cr, idlePose(f / 11.0), 1 - f / 11.0); });
    if (confirm) a.animation(tag + " confirm", 8, w, h, [figure](cairo_t* cr, int f) { figure(cr, heyPose(f / 7.0), 1); });
    a.write(images / "menucharacters" / ("Menu_" + name));
    ordered_json j = {{"image", "Menu_" + name}, {"scale", 1}, {"position", {0, 0}}, {"idle_anim", tag + " idle"},
                      {"confirm_anim", confirm ? tag + " confirm" : tag + " idle"}};
    writeJson(images / "menucharacters" / (name + ".json"), j);
}

}  // namespace

void makeCharacters(const fs::path& assets) {
    const std::vector<Character> all = {
        player(), girlfriend(), opponent("brass", "Brass", 560, 720, -50, -26, {122, 30, 50}, 150),
        opponent("vex", "Vex", 520, 620, 0, 74, {108, 90, 168}, 100)};
    for (const Character& c : all) {
        writeCharacter(assets, c);
        writeIcon(assets / "images", c.name, styleFor(c.name));
    }
    // The girlfriend a song brings onto the stage is the same character under a name of its own
    // (a change of character to the name she already has changes nothing).
    fs::copy_file(assets / "characters" / "gf.json", assets / "characters" / "gf-onstage.json",
                  fs::copy_options::overwrite_existing);
    writeFaceIcon(assets / "images");
    writeMenuCharacter(assets / "images", "bf", true);
    writeMenuCharacter(assets / "images", "gf", true);
    writeMenuCharacter(assets / "images", "brass", false);
    writeMenuCharacter(assets / "images", "vex", false);
}

}  // namespace art
