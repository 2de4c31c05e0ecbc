// The default content frames its songs: wherever a song's camera looks, at the zoom it looks
// with, the view shows opaque stage art to its edges; the character the camera is on stands
// whole in the view; and no character's drawing is cut by the edge of its atlas cell.
//
// The places and zooms are the play screen's fixed rules worked out from the content's own
// files (stage positions, character positions, sizes and camera offsets, the charts): a move of
// a character or a change of an image size in the content is seen here.
#include "ContentRoot.h"

#include "platform/image/Png.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace stageframing {

using nlohmann::json;

constexpr double kViewW = 1280, kViewH = 720;

using content::Problems;

std::string num(double v) {
    std::ostringstream s;
    s << std::round(v * 10) / 10;
    return s.str();
}

// ---- atlases --------------------------------------------------------------------------------

struct AtlasFrame {
    std::string name;
    double w, h;           // the kept (trimmed) part
    double left, top;      // where it stands in the listed frame
    double frameW, frameH; // the listed frame
};

std::vector<AtlasFrame> readAtlas(const std::string& key) {
    std::vector<AtlasFrame> frames;
    pugi::xml_document doc;
    if (!doc.load_file((content::root() / (key + ".xml")).c_str())) return frames;
    for (pugi::xml_node t : doc.child("TextureAtlas").children("SubTexture")) {
        AtlasFrame f{t.attribute("name").value(), t.attribute("width").as_double(), t.attribute("height").as_double(),
                     -t.attribute("frameX").as_double(), -t.attribute("frameY").as_double(),
                     t.attribute("frameWidth").as_double(), t.attribute("frameHeight").as_double()};
        if (!t.attribute("frameX")) f.left = f.top = 0, f.frameW = f.w, f.frameH = f.h;
        frames.push_back(f);
    }
    return frames;
}

// ---- characters -----------------------------------------------------------------------------

struct Box {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void add(double ax, double ay, double bx, double by) {
        x0 = std::min(x0, ax), y0 = std::min(y0, ay), x1 = std::max(x1, bx), y1 = std::max(y1, by);
    }
    bool empty() const { return x0 > x1; }
};

// A character as the play screen places it: its sprite's size is its atlas's first frame
// (scaled), its drawing is every frame of its animations in play, moved by their offsets.
struct Figure {
    std::string name;
    bool loaded = false;
    double scale = 1, posX = 0, posY = 0, camX = 0, camY = 0, w = 0, h = 0;
    bool flipX = false;
    Box ink;  // relative to the sprite's position
};

Figure readFigure(const std::string& name, bool isPlayer, Problems& problems) {
    Figure f;
    f.name = name;
    auto file = content::readJson("assets/characters/" + name + ".json");
    if (!file) {
        problems.add("no readable character file for " + name);
        return f;
    }
    const json& c = *file;
    auto pair = [&](const char* key, double& a, double& b) {
        if (c.contains(key) && c[key].is_array() && c[key].size() >= 2) a = c[key][0].get<double>(), b = c[key][1].get<double>();
    };
    pair("position", f.posX, f.posY);
    pair("camera_position", f.camX, f.camY);
    f.scale = c.value("scale", 1.0);
    f.flipX = c.value("flip_x", false) != isPlayer;
    const auto frames = readAtlas("assets/shared/images/" + c.value("image", ""));
    if (frames.empty()) {
        problems.add(name + ": no atlas");
        return f;
    }
    f.w = frames.front().frameW * f.scale;
    f.h = frames.front().frameH * f.scale;
    // A frame is mirrored within itself, then scaled about the sprite's origin: the centre of
    // the first frame.
    const double ox = frames.front().frameW / 2, oy = frames.front().frameH / 2;
    for (const json& a : c.value("animations", json::array())) {
        // The death animations play on the game-over screen, under its own camera.
        const std::string anim = a.value("anim", "");
        if (anim == "firstDeath" || anim == "deathLoop" || anim == "deathConfirm") continue;
        const std::string prefix = a.value("name", "");
        double offX = 0, offY = 0;
        if (a.contains("offsets") && a["offsets"].is_array() && a["offsets"].size() >= 2)
            offX = a["offsets"][0].get<double>(), offY = a["offsets"][1].get<double>();
        for (const AtlasFrame& fr : frames) {
            if (fr.name.rfind(prefix, 0) != 0) continue;
            const double l = f.flipX ? fr.frameW - fr.left - fr.w : fr.left, r = l + fr.w;
            auto sx = [&](double v) { return ox + (v - ox) * f.scale - offX; };
            auto sy = [&](double v) { return oy + (v - oy) * f.scale - offY; };
            f.ink.add(sx(l), sy(fr.top), sx(r), sy(fr.top + fr.h));
        }
    }
    f.loaded = !f.ink.empty();
    if (!f.loaded) problems.add(name + ": its animations name no frames");
    return f;
}

// ---- stages ---------------------------------------------------------------------------------

struct Layer {
    std::string image;
    double x, y, scroll, scale;
};

// The built-in stages' opaque layers as the play screen lays them out (the lights are
// see-through and cover nothing).
const std::map<std::string, std::vector<Layer>>& stageLayers() {
    static const std::map<std::string, std::vector<Layer>> layers = {
        {"stage",
         {{"stageback", -600, -200, 0.9, 1}, {"stagefront", -650, 600, 0.9, 1.1}, {"stagecurtains", -500, -300, 1.3, 0.9}}}};
    return layers;
}

struct Picture {
    platform::DecodedImage pixels;
    bool opaqueAt(double x, double y) const {
        if (!(x >= 0 && y >= 0 && x < pixels.width && y < pixels.height)) return false;
        return (pixels.argb[static_cast<size_t>(y) * pixels.width + static_cast<size_t>(x)] >> 24) == 255;
    }
};

const Picture& picture(const std::string& image) {
    static std::map<std::string, Picture> cache;
    auto it = cache.find(image);
    if (it == cache.end()) {
        Picture p;
        try {
            p.pixels = platform::loadPngFile((content::root() / "assets/shared/images" / (image + ".png")).string());
        } catch (const std::exception&) {
        }
        it = cache.emplace(image, std::move(p)).first;
    }
    return it->second;
}

// What the camera does in one song: the points it centres on, with the lowest and highest zoom
// it has there.
struct Focus {
    std::string what;
    double x, y, zoom, closest;
    const Figure* on = nullptr;  // the character it looks at, if any
};

// The view of a camera centred on (cx, cy) at `zoom`, in the coordinates of something that moves
// at `scroll` of the camera.
Box viewAt(double cx, double cy, double zoom, double scroll) {
    const double mx = scroll * (cx - kViewW / 2) + kViewW / 2, my = scroll * (cy - kViewH / 2) + kViewH / 2;
    Box b;
    b.add(mx - kViewW / 2 / zoom, my - kViewH / 2 / zoom, mx + kViewW / 2 / zoom, my + kViewH / 2 / zoom);
    return b;
}

// Screen points (every 8 pixels and the far edges) that no opaque layer covers.
std::vector<std::pair<int, int>> uncovered(const std::vector<Layer>& layers, double cx, double cy, double zoom) {
    std::vector<std::pair<int, int>> holes;
    auto steps = [](int size) {
        std::vector<int> v;
        for (int i = 0; i < size; i += 8) v.push_back(i);
        v.push_back(size - 1);
        return v;
    };
    for (int sy : steps(static_cast<int>(kViewH)))
        for (int sx : steps(static_cast<int>(kViewW))) {
            bool covered = false;
            for (const Layer& l : layers) {
                const Box v = viewAt(cx, cy, zoom, l.scroll);
                const double wx = v.x0 + (sx + 0.5) / zoom, wy = v.y0 + (sy + 0.5) / zoom;
                if (picture(l.image).opaqueAt((wx - l.x) / l.scale, (wy - l.y) / l.scale)) {
                    covered = true;
                    break;
                }
            }
            if (!covered) holes.emplace_back(sx, sy);
        }
    return holes;
}

double pairAt(const json& v, int i) { return v.is_array() && v.size() > static_cast<size_t>(i) ? v[i].get<double>() : 0; }

struct Song {
    std::string chart;
    json song;
};

std::vector<Song> defaultSongs(Problems& problems) {
    std::vector<Song> songs;
    auto weekList = content::readText("assets/weeks/weekList.txt");
    if (!weekList) return songs;
    std::istringstream weeks(*weekList);
    for (std::string name; std::getline(weeks, name);) {
        if (name.empty()) continue;
        auto week = content::readJson("assets/weeks/" + name + ".json");
        if (!week) continue;
        for (const json& entry : week->value("songs", json::array())) {
            const std::string folder = content::songPath(entry[0].get<std::string>());
            for (const char* suffix : {"-easy", "", "-hard"}) {
                const std::string path = "assets/data/" + folder + "/" + folder + suffix + ".json";
                auto chart = content::readJson(path);
                if (!chart || !(*chart)["song"].is_object()) {
                    problems.add("no readable chart " + path);
                    continue;
                }
                songs.push_back({path, (*chart)["song"]});
            }
        }
    }
    return songs;
}

// The highest zoom the song's beats and zoom events add on top of the camera's own.
double zoomBumps(const json& song) {
    double events = 0;
    for (const json& e : song.value("events", json::array()))
        for (const json& t : e[1])
            if (t[0] == "Add Camera Zoom") {
                const std::string v = t[1].get<std::string>();
                events = std::max(events, v.empty() ? 0.015 : std::atof(v.c_str()));
            }
    return 0.015 + events;
}

TEST(StageFraming, EveryCameraViewOfTheDefaultSongsIsCoveredByStageArtAndShowsItsCharacterWhole) {
    Problems problems;
    const std::vector<Song> songs = defaultSongs(problems);
    ASSERT_GE(songs.size(), 12u) << problems.text();
    int views = 0;
    for (const Song& s : songs) {
        const json& song = s.song;
        const std::string stageName = song.value("stage", "");
        auto stage = content::readJson("assets/stages/" + stageName + ".json");
        auto layers = stageLayers().find(stageName);
        if (!stage || layers == stageLayers().end()) {
            problems.add(s.chart + ": no built-in stage \"" + stageName + "\" with a stage file");
            continue;
        }
        const double zoom = stage->value("defaultZoom", 0.9);
        const json bfAt = (*stage)["boyfriend"], gfAt = (*stage)["girlfriend"], dadAt = (*stage)["opponent"];
        // Each side's character stands at the stage's place for its side plus its own position;
        // an opponent named gf... takes the girlfriend's place as it is.
        Figure bf = readFigure(song.value("player1", ""), true, problems);
        Figure dad = readFigure(song.value("player2", ""), false, problems);
        Figure gf = readFigure(song.value("gfVersion", ""), false, problems);
        if (!bf.loaded || !dad.loaded || !gf.loaded) continue;
        const bool dadIsGf = dad.name.rfind("gf", 0) == 0;
        bf.posX += pairAt(bfAt, 0), bf.posY += pairAt(bfAt, 1);
        gf.posX += pairAt(gfAt, 0), gf.posY += pairAt(gfAt, 1);
        if (dadIsGf) dad.posX = pairAt(gfAt, 0), dad.posY = pairAt(gfAt, 1);
        else dad.posX += pairAt(dadAt, 0), dad.posY += pairAt(dadAt, 1);

        const bool tutorial = content::songPath(song.value("song", "")) == "tutorial";
        const double bumps = zoomBumps(song);
        bool gfSections = false;
        for (const json& section : song.value("notes", json::array())) gfSections = gfSections || section.value("gfSection", false);

        std::vector<Focus> focus;
        focus.push_back({"the song's start", gf.posX + gf.w / 2 + gf.camX, gf.posY + gf.h / 2 + gf.camY, zoom, zoom, nullptr});
        focus.push_back({"the opponent", dad.posX + dad.w / 2 + 150 + dad.camX, dad.posY + dad.h / 2 - 100 + dad.camY,
                         zoom, (tutorial ? 1.3 : zoom) + bumps, &dad});
        focus.push_back({"the player", bf.posX + bf.w / 2 - 100 - bf.camX, bf.posY + bf.h / 2 - 100 + bf.camY, zoom,
                         (tutorial ? 1.0 : zoom) + bumps, &bf});
        if (gfSections)
            focus.push_back({"the girlfriend", gf.posX + gf.w / 2 + gf.camX, gf.posY + gf.h / 2 + gf.camY, zoom,
                             (tutorial ? 1.3 : zoom) + bumps, &gf});
        // The camera glides from one place to another: the places on the way are looked at too.
        const size_t places = focus.size();
        for (size_t a = 0; a < places; ++a)
            for (size_t b = a + 1; b < places; ++b)
                for (double t : {0.25, 0.5, 0.75})
                    focus.push_back({"between " + focus[a].what + " and " + focus[b].what,
                                     focus[a].x + (focus[b].x - focus[a].x) * t, focus[a].y + (focus[b].y - focus[a].y) * t,
                                     zoom, zoom, nullptr});

        for (const Focus& f : focus) {
            ++views;
            const auto holes = uncovered(layers->second, f.x, f.y, f.zoom);
            if (!holes.empty())
                problems.add(s.chart + ": the camera on " + f.what + " (" + num(f.x) + ", " + num(f.y) + ") at zoom " +
                             num(f.zoom) + " shows no stage art at " + std::to_string(holes.size()) +
                             " screen points, the first (" + std::to_string(holes.front().first) + ", " +
                             std::to_string(holes.front().second) + ")");
            if (!f.on) continue;
            // The characters stand in their groups, which move with the camera.
            const Box v = viewAt(f.x, f.y, f.closest, 1);
            const Figure& c = *f.on;
            const Box ink{c.posX + c.ink.x0, c.posY + c.ink.y0, c.posX + c.ink.x1, c.posY + c.ink.y1};
            if (ink.x0 < v.x0 || ink.y0 < v.y0 || ink.x1 > v.x1 || ink.y1 > v.y1)
                problems.add(s.chart + ": at zoom " + num(f.closest) + " the camera on " + f.what + " sees " + num(v.x0) +
                             ".." + num(v.x1) + " x " + num(v.y0) + ".." + num(v.y1) + ", but " + c.name + " reaches " +
                             num(ink.x0) + ".." + num(ink.x1) + " x " + num(ink.y0) + ".." + num(ink.y1));
        }
    }
    EXPECT_GE(views, 12 * 12) << "every song was looked at";
    EXPECT_TRUE(problems.list.empty()) << problems.text();
}

// A drawing that reaches its cell's edge was cut there when the atlas was drawn.
TEST(StageFraming, NoCharacterFrameIsCutByTheEdgeOfItsAtlasCell) {
    Problems problems;
    std::set<std::string> atlases;
    for (const auto& entry : std::filesystem::directory_iterator(content::root() / "assets/characters")) {
        if (entry.path().extension() != ".json") continue;
        auto c = content::readJson("assets/characters/" + entry.path().filename().string());
        if (c) atlases.insert("assets/shared/images/" + c->value("image", ""));
    }
    ASSERT_GE(atlases.size(), 4u);
    int frames = 0;
    for (const std::string& key : atlases) {
        std::set<std::string> reported;
        for (const AtlasFrame& f : readAtlas(key)) {
            ++frames;
            std::string edges;
            if (f.left <= 0) edges += " left";
            if (f.top <= 0) edges += " top";
            if (f.left + f.w >= f.frameW) edges += " right";
            if (f.top + f.h >= f.frameH) edges += " bottom";
            const std::string animation = f.name.substr(0, f.name.size() > 4 ? f.name.size() - 4 : 0);
            if (!edges.empty() && reported.insert(animation).second)
                problems.add(key + ": \"" + f.name + "\" touches its cell's" + edges + " edge");
        }
    }
    EXPECT_GT(frames, 100);
    EXPECT_TRUE(problems.list.empty()) << problems.text();
}

}  // namespace stageframing

namespace hudfit {

platform::DecodedImage load(const std::string& relative) {
    try {
        return platform::loadPngFile((content::root() / relative).string());
    } catch (const std::exception&) {
        return {};
    }
}

// The play screen and the story menu stand these pictures at fixed places: the health icons 75
// pixels above the bar with the score line 107 pixels below their top, combo digits 43 pixels
// apart at half size, the difficulty arrows right of the first week's title.
TEST(HudFit, IconsDigitsAndWeekTitlesFitTheirFixedPlaces) {
    content::Problems problems;
    int icons = 0;
    for (const auto& entry : std::filesystem::directory_iterator(content::root() / "assets/images/icons")) {
        if (entry.path().extension() != ".png") continue;
        ++icons;
        const auto image = load("assets/images/icons/" + entry.path().filename().string());
        int lowest = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.argb[static_cast<size_t>(y) * image.width + x] >> 24) lowest = y;
        if (image.height == 0 || lowest >= 105)
            problems.add(entry.path().filename().string() + " reaches row " + std::to_string(lowest) +
                         ": over the score line below the bar");
    }
    EXPECT_GE(icons, 5);
    for (int d = 0; d <= 9; ++d) {
        const std::string name = "assets/shared/images/num" + std::to_string(d) + ".png";
        const auto image = load(name);
        if (image.width == 0 || image.width / 2.0 >= 43) problems.add(name + " is " + std::to_string(image.width) + " wide");
    }
    auto weekList = content::readText("assets/weeks/weekList.txt");
    ASSERT_TRUE(weekList);
    const std::string first = weekList->substr(0, weekList->find('\n'));
    const auto title = load("assets/images/storymenu/" + first + ".png");
    // Centred title, arrow 10 right of it, the right arrow 376 further and 60 wide.
    const double rightEnd = (1280 + title.width) / 2.0 + 10 + 376 + 60;
    if (title.width == 0 || rightEnd > 1280)
        problems.add("the first week's title is " + std::to_string(title.width) + " wide: the right arrow ends at " +
                     std::to_string(rightEnd));
    EXPECT_TRUE(problems.list.empty()) << problems.text();
}

}  // namespace hudfit
