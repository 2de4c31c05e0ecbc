// Title screen, main menu, free play, story menu, the menu lettering, check box, achievement
// icons and the loading picture.
#include "tools/art/Atlas.h"
#include "tools/art/Content.h"
#include "tools/art/Draw.h"
#include "tools/art/Figures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

namespace {

namespace fs = std::filesystem;
const std::string kBold = "DejaVu Sans Bold ";

// ---- lettering ---------------------------------------------------------------------------

// A glyph with its baseline at `baseline`, starting at x (ink box), filled and outlined; its
// outline narrowed to `squeeze` of its width (the rim keeps its width all round).
void glyph(cairo_t* cr, const std::string& s, const std::string& font, double x, double baseline, Rgb fill,
           double outline, double angle, double squeeze) {
    PangoLayout* layout = makeLayout(cr, s, font);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    double base = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    cairo_save(cr);
    // Turned about its middle, the glyph's top and bottom swing half as far out of its frame as
    // about the baseline.
    const double middle = (base - ink.y) / 2.0;
    cairo_translate(cr, x + ink.width * squeeze / 2.0, baseline - middle);
    cairo_rotate(cr, angle);
    cairo_translate(cr, 0, middle);
    cairo_save(cr);
    cairo_scale(cr, squeeze, 1);
    cairo_move_to(cr, -ink.width / 2.0 - ink.x, -base);
    pango_cairo_layout_path(cr, layout);
    cairo_restore(cr);
    fillOverOutline(cr, fill, outline);
    cairo_restore(cr);
    g_object_unref(layout);
}

struct GlyphMetrics {
    double width, ascent, descent;
};
GlyphMetrics metrics(const std::string& s, const std::string& font, double squeeze) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = makeLayout(cr, s, font);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    double base = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    GlyphMetrics m{std::ceil(ink.width * squeeze), base - ink.y, ink.y + ink.height - base};
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return m;
}

void alphabet(const fs::path& images) {
    Atlas a;
    const std::string letters = "abcdefghijklmnopqrstuvwxyz", digits = "0123456789",
                      symbols = "|~#$%()*+-:;<=>@[]^_.,'!?";
    // Condensed and narrowed further, so that the lines the screens set in the places they give
    // fit: a settings label with its value 80 px on, the modifier menu's rows at 0.8, the note
    // colour page's header inside its 870-px band, the editor hub's longest row.
    // DejaVu's condensed faces are semi-condensed, and are asked for as what they are.
    const std::string boldFont = "DejaVu Sans Semi-Condensed Bold 46", normalFont = "DejaVu Sans Semi-Condensed Bold 40";
    const double boldSqueeze = 0.86, normalSqueeze = 0.86;
    // Bold: one frame height and one baseline for every glyph, white with a dark rim. The game
    // moves a few symbols by fixed amounts after placing them; their frames are padded and their
    // baselines shifted so that they still land on the line and in step with their neighbours.
    // The title's intro stacks bold lines 60 pixels apart: capitals and rim stay under that.
    struct BoldFrame {
        int padLeft = 6, padRight = 6, baseline = 66, height = 80;
    };
    // Each glyph's frame width, by the character it sets, in each alphabet.
    std::map<char, int> boldWidths, normalWidths;
    auto bold = [&](const std::string& prefix, const std::string& ch, BoldFrame f = {}) {
        GlyphMetrics m = metrics(ch, boldFont, boldSqueeze);
        int w = static_cast<int>(m.width) + f.padLeft + f.padRight;
        boldWidths[ch[0]] = w;
        // Descenders and their rim hang out of the frame below, as the normal glyphs' do.
        a.animation(prefix, 3, w, f.height + 30, [ch, boldFont, boldSqueeze, f](cairo_t* cr, int i) {
            glyph(cr, ch, boldFont, f.padLeft, f.baseline, {1, 1, 1}, 5, (i - 1) * 0.02, boldSqueeze);
        }, f.height);
    };
    for (char c : letters) bold(std::string(1, static_cast<char>(std::toupper(c))) + " bold", std::string(1, static_cast<char>(std::toupper(c))));
    for (char c : digits) bold("bold" + std::string(1, c), std::string(1, c));
    for (char c : symbols) {
        std::string s(1, c), prefix;
        BoldFrame frame;
        switch (c) {
            case '!': prefix = "EXCLAMATION POINT bold"; break;
            case '\'': prefix = "APOSTRAPHIE bold", frame.baseline = 86, frame.height = 100; break;  // raised 20
            case '.': prefix = "PERIOD bold", frame.baseline = 21; break;                            // lowered 45
            case '?': prefix = "QUESTION MARK bold"; break;
            case '-': prefix = "bold -", frame.baseline = 46; break;                                 // lowered 20
            case '(': prefix = "bold (", frame = {18, 69, 71, 80}; break;  // 65 left, drawn 58 right, raised 5
            case ')': prefix = "bold )", frame = {43, 6, 71, 80}; break;   // 20 left, drawn 12 left, raised 5
            default: prefix = "bold " + s;
        }
        bold(prefix, s, frame);
    }
    // Normal: dark glyphs. The game stands each frame's bottom on the line, so a frame reaches
    // from above its ink down to 5 pixels under the baseline; descenders hang out of the frame
    // below the line. A symbol the game raises by a fixed amount has its frame that much
    // shorter, so that it comes back to its place (its ink hangs out of the frame too).
    auto normal = [&](const std::string& prefix, const std::string& ch, int raised = 0) {
        GlyphMetrics m = metrics(ch, normalFont, normalSqueeze);
        const double ascent = std::max(0.0, m.ascent);
        const int w = static_cast<int>(m.width) + 6;
        normalWidths[ch[0]] = w;
        const int listed = std::max(1, static_cast<int>(ascent) + 10 - raised);
        const int h = std::max(listed, static_cast<int>(ascent + 5 + std::ceil(std::max(0.0, m.descent))) + 2);
        const double baseline = ascent + 5;
        a.animation(prefix, 2, w, h, [ch, normalFont, normalSqueeze, baseline](cairo_t* cr, int f) {
            glyph(cr, ch, normalFont, 3, baseline, hex(0x101018), 0, (f - 0.5) * 0.04, normalSqueeze);
        }, listed);
    };
    for (char c : letters) {
        normal(std::string(1, c) + " lowercase", std::string(1, c));
        std::string up(1, static_cast<char>(std::toupper(c)));
        normal(up + " capital", up);
    }
    for (char c : digits) normal(std::string(1, c), std::string(1, c));
    for (char c : symbols) {
        std::string s(1, c), prefix = s;
        int raised = 0;
        switch (c) {
            case '!': prefix = "exclamation point"; break;
            case '#': prefix = "hashtag"; break;
            case '\'': prefix = "apostraphie", raised = 20; break;
            case ',': prefix = "comma"; break;
            case '.': prefix = "period"; break;
            case '?': prefix = "question mark"; break;
            case '-': raised = 16; break;
            default: break;
        }
        normal(prefix, s, raised);
    }
    // The screens' lines were laid out for these widths (frames side by side, as the game sets
    // them; spaces are the game's own). Another font, or another make of this one, would move
    // the lines out of the places given them: the build stops instead.
    const struct {
        const char* alphabet;
        const std::map<char, int>& widths;
        const std::string& font;
        std::string text;
        int width;
    } measured[] = {
        {"bold", boldWidths, boldFont, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG", 1537},
        {"normal", normalWidths, normalFont, "Hue Saturation Brightness", 640},
        {"normal", normalWidths, normalFont, "the quick brown fox jumps over the lazy dog", 1023},
    };
    for (const auto& m : measured) {
        int width = 0;
        for (char c : m.text)
            if (c != ' ') width += m.widths.at(c);
        if (std::abs(width - m.width) > m.width / 100)
            throw std::runtime_error("the " + std::string(m.alphabet) + " alphabet sets \"" + m.text + "\" " +
                                     std::to_string(width) + " px wide, and the screens were laid out for " +
                                     std::to_string(m.width) + " px: \"" + m.font +
                                     "\" is not the font they were measured with");
    }
    a.write(images / "alphabet");
}

// ---- title -------------------------------------------------------------------------------

void logo(cairo_t* cr, double cx, double cy, double k) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, k, k);
    glow(cr, 0, 0, 420, hex(0xFF40B0), 0.35);
    cairo_save(cr);
    cairo_rotate(cr, -0.06);
    text(cr, "KELVOR", kBold + "150", 8, -40 + 10, kInk, 16);
    text(cr, "KELVOR", kBold + "150", 0, -40, hex(0xFFE04A), 14, hex(0xC0206A));
    roundedRect(cr, -330, 60, 660, 90, 30);
    fillOutlined(cr, hex(0x2CC6F2), 10);
    text(cr, "RHYTHM NIGHTS", kBold + "52", 0, 105, {1, 1, 1}, 6);
    cairo_restore(cr);
    cairo_restore(cr);
}

void titleScreen(const fs::path& images) {
    Atlas bump;
    bump.animation("logo bumpin", 8, 900, 640, [](cairo_t* cr, int f) {
        double k = f == 0 ? 1.0 : 0.94 + 0.06 * (f / 7.0);
        logo(cr, 450, 320, k * 0.95);
    });
    bump.write(images / "logoBumpin");

    Atlas enter;
    enter.animation("Press Enter to Begin", 12, 1200, 110, [](cairo_t* cr, int f) {
        Rgb c = hex(0x40F0E0).mix(hex(0xFFFFFF), 0.5 + 0.5 * std::sin(f / 12.0 * 2 * M_PI));
        text(cr, "PRESS ENTER TO BEGIN", kBold + "60", 600, 55, c, 7);
    });
    enter.animation("ENTER PRESSED", 6, 1200, 110, [](cairo_t* cr, int f) {
        Rgb c = f % 2 ? Rgb{1, 1, 1} : hex(0xFFE04A);
        text(cr, "PRESS ENTER TO BEGIN", kBold + "60", 600, 55, c, 7, f % 2 ? hex(0xFF40B0) : kInk);
    });
    enter.write(images / "titleEnter");

    image(images / "blue_gradiant", 1280, 720, [](cairo_t* cr) {
        linearSource(cr, 0, 0, 0, 720, {0.1, 0.2, 0.6}, 0, {0.1, 0.3, 0.9}, 0.55);
        cairo_paint(cr);
    });
    // The title backdrop: the three friends on a stage under the lights.
    image(images / "titleBG", 1280, 720, [](cairo_t* cr) {
        verticalGradient(cr, 0, 0, 1280, 720, hex(0x1C0E36), hex(0x4A1C5A));
        for (int i = 0; i < 5; ++i) glow(cr, 160 + i * 240, 0, 380, i % 2 ? hex(0x40F0E0) : hex(0xFF40B0), 0.18);
        stageFloor(cr, 1280, 600, 120);
        cairo_save(cr);
        cairo_translate(cr, 1050, 640);
        cairo_scale(cr, 0.75, 0.75);
        drawSpeaker(cr, 0, -195, 300, 195, 1);
        drawFigure(cr, styleFor("gf"), heyPose(0.3), 0, -195);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, 200, 650);
        cairo_scale(cr, 0.8, 0.8);
        Style bf = styleFor("bf");
        bf.facesLeft = false;
        drawFigure(cr, bf, singPose(bf, "UP", 1), 0, 0);
        cairo_restore(cr);
    });
    image(images / "quarrygate_logo", 360, 300, [](cairo_t* cr) {
        polygon(cr, {{40, 250}, {130, 70}, {180, 150}, {230, 90}, {320, 250}});
        fillOutlined(cr, hex(0x8A7A6A), 8);
        roundedRect(cr, 130, 170, 100, 80, 10);
        fillOutlined(cr, hex(0xF0C040), 6);
        text(cr, "quarrygate", kBold + "30", 180, 278, {1, 1, 1}, 4);
    });
}

// ---- main menu ---------------------------------------------------------------------------

void mainMenu(const fs::path& images) {
    const fs::path dir = images / "mainmenuAssets";
    // Big enough that, squeezed and zoomed out as the menu draws it, it still fills the view.
    image(dir / "background", 2160, 1860, [](cairo_t* cr) {
        verticalGradient(cr, 0, 0, 2160, 1860, hex(0x2A1E3A), hex(0x140E1E));
        for (int i = 0; i < 24; ++i) {  // wooden desk planks
            cairo_rectangle(cr, 0, 900 + i * 40, 2160, 36);
            setColor(cr, hex(0x5A3422).mix(hex(0x3A2016), (i % 3) / 3.0));
            cairo_fill(cr);
        }
    });
    image(dir / "files", 1800, 1400, [](cairo_t* cr) {
        std::vector<std::pair<double, double>> spots = {{300, 900}, {620, 980}, {980, 880}, {1350, 1000}, {500, 1180}, {1150, 1200}};
        for (size_t i = 0; i < spots.size(); ++i) {
            cairo_save(cr);
            cairo_translate(cr, spots[i].first, spots[i].second);
            cairo_rotate(cr, (static_cast<double>(i % 3) - 1) * 0.15);
            roundedRect(cr, -170, -120, 340, 240, 8);
            fillOutlined(cr, i % 2 ? hex(0xE8DCC0) : hex(0xD8C898), 6);
            for (int l = 0; l < 5; ++l) {
                line(cr, -130, -70 + l * 34, 110 - (l % 2) * 60, -70 + l * 34);
            }
            setColor(cr, hex(0x6A5A48));
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    });
    image(dir / "magnifying_glass", 700, 700, [](cairo_t* cr) {
        line(cr, 420, 420, 640, 640);
        strokeOutlined(cr, hex(0x6A3A20), 50, 8);
        cairo_arc(cr, 300, 300, 200, 0, 2 * M_PI);
        fillOutlined(cr, hex(0xC0E8FF).mix({1, 1, 1}, 0.2), 30, hex(0xB08A40));
        cairo_arc(cr, 240, 240, 60, M_PI, 1.5 * M_PI);
        setColor(cr, {1, 1, 1}, 0.8);
        cairo_set_line_width(cr, 16);
        cairo_stroke(cr);
    });
    // The lamp hangs left of the middle, clear of the buttons' column (which starts 56 pixels
    // right of the middle); its light falls from it.
    const double lampX = 220;
    image(dir / "light", 2133, 1200, [lampX](cairo_t* cr) {
        const double shift = lampX - 300;  // both pictures are centred and drawn at 0.6
        polygon(cr, {{966 + shift, 0}, {1166 + shift, 0}, {2000 + shift, 1200}, {133 + shift, 1200}});
        linearSource(cr, 0, 0, 0, 1200, {1, 0.9, 0.6}, 0.35, {1, 0.9, 0.6}, 0.05);
        cairo_fill(cr);
    });
    image(dir / "lamp", 600, 700, [lampX](cairo_t* cr) {
        line(cr, lampX, 0, lampX, 300);
        strokeOutlined(cr, hex(0x404048), 16, 5);
        cairo_move_to(cr, lampX - 120, 520);
        cairo_curve_to(cr, lampX - 104, 330, lampX + 104, 330, lampX + 120, 520);
        cairo_close_path(cr);
        fillOutlined(cr, hex(0x2A6A4A), 10);
        cairo_arc(cr, lampX, 530, 50, 0, M_PI);
        fillOutlined(cr, hex(0xFFF4C0), 6);
    });
    image(dir / "effect", 1300, 720, [](cairo_t* cr) {
        radialSource(cr, 650, 360, 180, 780, {0, 0, 0}, 0, {0.05, 0, 0.1}, 0.75);
        cairo_paint(cr);
    });
    image(dir / "mouse_texture", 32, 32, [](cairo_t* cr) {
        polygon(cr, {{3, 3}, {3, 26}, {10, 20}, {15, 29}, {19, 27}, {15, 18}, {24, 18}});
        fillOutlined(cr, {1, 1, 1}, 2.5);
    });
    image(dir / "arrow", 64, 64, [](cairo_t* cr) {
        polygon(cr, {{60, 32}, {20, 6}, {20, 22}, {4, 22}, {4, 42}, {20, 42}, {20, 58}});
        fillOutlined(cr, hex(0xFFE04A), 5);
    });
    // The menu centres each button's frame on its own spot and hovers by the frame, while the
    // pointer arrow stands at fixed places: each frame is tall enough, and its button drawn at
    // the place, that the button shows just left of its arrow and the pointer over a button
    // picks that button (a later button wins where frames overlap).
    // The buttons' left ends line up; "more" stands 35 pixels further left than the others and
    // its arrow 29, so its button is drawn further into its frame and shorter.
    struct Button {
        const char *file, *prefix, *label;
        Rgb colour;
        int frameH, x, y;  // frame height; where the button's 640 x 130 box sits in the frame
        int width = 600;   // the button within its box, from 20 in
    };
    const Button buttons[] = {{"menu_story_mode", "story mode", "STORY MODE", hex(0xFF7040), 330, 6, 15},
                              {"menu_freeplay", "freeplay", "FREEPLAY", hex(0x40C8F0), 280, 6, 47},
                              {"menu_option", "options", "OPTIONS", hex(0x60D060), 200, 6, 25},
                              {"menu_more", "more", "MORE", hex(0xC060E0), 160, 76, 23, 542}};
    for (const Button& b : buttons) {
        Atlas a;
        auto draw = [b](cairo_t* cr, int f, bool white) {
            double wob = std::sin(f / 3.0 * 2 * M_PI) * 3;
            cairo_translate(cr, b.x, b.y);
            roundedRect(cr, 20, 14 + wob, b.width, 102, 40);
            fillOutlined(cr, white ? Rgb{1, 1, 1} : b.colour, 10);
            text(cr, b.label, kBold + "58", 20 + b.width / 2.0, 66 + wob, white ? b.colour : Rgb{1, 1, 1}, 6);
        };
        a.animation(std::string(b.prefix) + " basic", 3, 664, b.frameH, [draw](cairo_t* cr, int f) { draw(cr, f, false); });
        a.animation(std::string(b.prefix) + " white", 3, 664, b.frameH, [draw](cairo_t* cr, int f) { draw(cr, f, true); });
        a.write(dir / b.file);
    }
}

// ---- free play and story menu ------------------------------------------------------------

void freeplayAndStory(const fs::path& images) {
    // Light and plain: free play tints it with each song's colour.
    image(images / "freeplay_bg", 1280, 720, [](cairo_t* cr) {
        verticalGradient(cr, 0, 0, 1280, 720, hex(0xF4F4F8), hex(0xB8B8C8));
        for (int i = -8; i < 20; ++i) {
            cairo_move_to(cr, i * 120, 0);
            cairo_line_to(cr, i * 120 + 60, 0);
            cairo_line_to(cr, i * 120 + 60 + 400, 720);
            cairo_line_to(cr, i * 120 + 400, 720);
            cairo_close_path(cr);
            setColor(cr, {1, 1, 1}, 0.25);
            cairo_fill(cr);
        }
    });
    // Grey, for pages that tint it in their own colour.
    image(images / "menuDesat", 1280, 720, [](cairo_t* cr) {
        verticalGradient(cr, 0, 0, 1280, 720, hex(0xE8E8E8), hex(0x9A9A9A));
        for (int i = 0; i < 9; ++i) {
            cairo_arc(cr, 140 + i * 150, 360 + (i % 2 ? 120 : -120), 90, 0, 2 * M_PI);
            setColor(cr, {1, 1, 1}, 0.18);
            cairo_fill(cr);
        }
    });
    Atlas ui;
    ui.animation("lock", 1, 70, 90, [](cairo_t* cr, int) {
        cairo_arc(cr, 35, 38, 20, M_PI, 2 * M_PI);
        cairo_set_line_width(cr, 10);
        setColor(cr, kInk);
        cairo_stroke(cr);
        roundedRect(cr, 8, 38, 54, 46, 8);
        fillOutlined(cr, hex(0xF0C040), 6);
    });
    auto arrowShape = [](cairo_t* cr, bool left, bool pushed) {
        cairo_save(cr);
        if (left) {
            cairo_translate(cr, 60, 0);
            cairo_scale(cr, -1, 1);
        }
        double k = pushed ? 0.85 : 1.0;
        cairo_translate(cr, 30, 45);
        cairo_scale(cr, k, k);
        cairo_move_to(cr, 26, 0);
        cairo_line_to(cr, -20, -36);
        cairo_line_to(cr, -20, 36);
        cairo_close_path(cr);
        cairo_restore(cr);
        fillOutlined(cr, pushed ? Rgb{1, 1, 1} : hex(0xFFE04A), 6);
    };
    ui.animation("arrow left", 1, 60, 90, [arrowShape](cairo_t* cr, int) { arrowShape(cr, true, false); });
    ui.animation("arrow push left", 1, 60, 90, [arrowShape](cairo_t* cr, int) { arrowShape(cr, true, true); });
    ui.animation("arrow right", 1, 60, 90, [arrowShape](cairo_t* cr, int) { arrowShape(cr, false, false); });
    ui.animation("arrow push right", 1, 60, 90, [arrowShape](cairo_t* cr, int) { arrowShape(cr, false, true); });
    ui.write(images / "campaign_menu_UI_assets");

    image(images / "Menu_Tracks", 220, 50, [](cairo_t* cr) { text(cr, "TRACKS", kBold + "34", 110, 25, hex(0xE85090), 3); });
    image(images / "menubackgrounds" / "menu_stage", 1280, 400, [](cairo_t* cr) {
        verticalGradient(cr, 0, 0, 1280, 400, hex(0xF9CF51), hex(0xF0A030));
        for (int i = 0; i < 6; ++i) glow(cr, 120 + i * 210, 40, 160, {1, 1, 1}, 0.35);
        cairo_rectangle(cr, 0, 330, 1280, 70);
        setColor(cr, hex(0xC07830));
        cairo_fill(cr);
    });
    struct Difficulty {
        const char *file, *label;
        Rgb colour;
    };
    for (const Difficulty& d : {Difficulty{"easy", "EASY", hex(0x60E060)}, Difficulty{"normal", "NORMAL", hex(0xFFE04A)},
                                Difficulty{"hard", "HARD", hex(0xFF4060)}})
        image(images / "menudifficulties" / d.file, 320, 90, [d](cairo_t* cr) { text(cr, d.label, kBold + "56", 160, 45, d.colour, 6); });
    // The difficulty selector stands right of the first week's title (centred on the screen),
    // its right arrow 386 pixels further and 60 wide: a title up to 360 wide keeps it on screen.
    for (const auto& week : std::vector<std::pair<std::string, std::string>>{{"tutorial", "TUTORIAL"}, {"week1", "WEEK 1"}}) {
        const std::string font = kBold + "42";
        double tw = 0, th = 0;
        textSize(week.second, font, tw, th);
        const int w = std::min(360, static_cast<int>(tw) + 30);
        image(images / "storymenu" / week.first, w, 100, [&week, font, w](cairo_t* cr) {
            text(cr, week.second, font, w / 2.0, 50, hex(0x40F0E0), 6);
        });
    }
}

// ---- small pieces ------------------------------------------------------------------------

void checkBox(const fs::path& images) {
    // The game scales a 160-pixel frame to 144, stands the box 130 px left of and 30 px below its
    // label's top-left corner and shifts each pose by its own drawing offset. Each pose is drawn
    // where that puts a 38-px box on screen: left of the label's first letter with room between,
    // level with the capitals of a settings label, so the transitions do not jump either.
    Atlas a;
    constexpr double kScale = 0.9, kInset = 8;  // (160 - 144) / 2: the scaled frame's margin
    constexpr double kSide = 38, kRight = -16, kMiddle = 86;  // on screen, from the label's corner
    auto box = [=](cairo_t* cr, double offsetX, double offsetY, double tick, double squash) {
        const double cx = (kRight - kSide / 2 + 130 - kInset + offsetX) / kScale;
        const double cy = (kMiddle - 30 - kInset + offsetY) / kScale;
        const double side = kSide / kScale;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 1 + 0.08 * squash, 1 - 0.08 * squash);
        roundedRect(cr, -side / 2, -side / 2, side, side, 7);
        cairo_restore(cr);
        fillOutlined(cr, {1, 1, 1}, 5);
        if (tick <= 0) return;
        const double u = side / 2;
        const double first = std::min(1.0, tick * 2), second = std::max(0.0, tick - 0.5) * 2;
        cairo_move_to(cr, cx - 0.55 * u, cy);
        cairo_line_to(cr, cx - 0.55 * u + 0.45 * u * first, cy + 0.45 * u * first);
        if (second > 0) cairo_line_to(cr, cx - 0.1 * u + 0.7 * u * second, cy + 0.45 * u - 0.95 * u * second);
        strokeOutlined(cr, hex(0x30C050), 8, 2);
    };
    a.animation("checkbox", 1, 160, 160, [box](cairo_t* cr, int) { box(cr, 0, 2, 0, 0); });
    a.animation("checkbox anim", 8, 160, 160, [box](cairo_t* cr, int f) { box(cr, 34, 25, f / 7.0, std::sin(f / 7.0 * M_PI)); });
    a.animation("checkbox anim reverse", 8, 160, 160,
                [box](cairo_t* cr, int f) { box(cr, 25, 28, 1 - f / 7.0, std::sin(f / 7.0 * M_PI)); });
    a.animation("checkbox finish", 1, 160, 160, [box](cairo_t* cr, int) { box(cr, 3, 12, 1, 0); });
    a.write(images / "checkboxanim");
}

void achievements(const fs::path& images) {
    // Sixteen 150 x 150 icons, four to a row: a trophy in a colour of its own each.
    image(images / "achievementgrid", 600, 600, [](cairo_t* cr) {
        for (int i = 0; i < 16; ++i) {
            double x = (i % 4) * 150, y = (i / 4) * 150;
            Rgb c = hex(0xFF4060).mix(hex(0x40C8F0), i / 15.0);
            roundedRect(cr, x + 8, y + 8, 134, 134, 20);
            fillOutlined(cr, c.scaled(0.5), 6);
            cairo_move_to(cr, x + 45, y + 35);
            cairo_line_to(cr, x + 105, y + 35);
            cairo_curve_to(cr, x + 105, y + 85, x + 90, y + 95, x + 75, y + 95);
            cairo_curve_to(cr, x + 60, y + 95, x + 45, y + 85, x + 45, y + 35);
            fillOutlined(cr, hex(0xF0C040), 5);
            cairo_rectangle(cr, x + 55, y + 105, 40, 14);
            fillOutlined(cr, hex(0xF0C040), 4);
            text(cr, std::to_string(i + 1), kBold + "18", x + 75, y + 62, kInk);
        }
    });
    image(images / "lockedachievement", 150, 150, [](cairo_t* cr) {
        roundedRect(cr, 8, 8, 134, 134, 20);
        fillOutlined(cr, hex(0x303040), 6);
        text(cr, "?", kBold + "80", 75, 75, hex(0x9090A8), 5);
    });
}

void loadingPicture(const fs::path& images) {
    image(images / "kelvay", 1280, 720, [](cairo_t* cr) {
        verticalGradient(cr, 0, 0, 1280, 720, hex(0x2A1248), hex(0x0C0618));
        logo(cr, 640, 300, 0.8);
        text(cr, "LOADING...", kBold + "40", 640, 600, {1, 1, 1}, 4);
    });
}

}  // namespace

void makeMenus(const fs::path& assets) {
    const fs::path images = assets / "images";
    alphabet(images);
    titleScreen(images);
    mainMenu(images);
    freeplayAndStory(images);
    checkBox(images);
    achievements(images);
    loadingPicture(images);
}

}  // namespace art
