// Every frame of every Sparrow atlas the content tools make holds its whole drawing: a drawing
// that was cut when its frame was drawn shows solid ink along the frame's edge, a straight line
// where the picture stops (a cap's visor or a shock of hair cut off beside a speech bubble).
#include "ContentRoot.h"

#include "platform/image/Png.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A cut leaves the drawing's solid body on the edge; a drawing that ends inside its frame leaves
// at most the smoothed, see-through rim of its outline there.
constexpr uint32_t kOpaque = 255;

// Drawings that are meant to go on past an edge of their frame, and why.
struct Allowed {
    const char* atlas;  // file name below assets/
    const char* part;   // frames whose name holds it
    const char* side;
    const char* why;
};
const Allowed kAllowed[] = {
    {"shared/images/NOTE_assets.xml", "hold piece", "top", "a held note's trail is its pieces stacked end to end"},
    {"shared/images/NOTE_assets.xml", "hold piece", "bottom", "a held note's trail is its pieces stacked end to end"},
    {"shared/images/NOTE_assets.xml", "hold end", "top", "a trail's end goes on from the last piece"},
    {"shared/images/NOTE_assets.xml", "end hold", "top", "a trail's end goes on from the last piece"},
    {"images/alphabet.xml", "bold", "bottom", "a glyph stands on its frame's bottom, its descender hangs below it"},
};

bool allowed(const std::string& atlas, const std::string& frame, const std::string& side) {
    for (const Allowed& a : kAllowed)
        if (atlas == a.atlas && frame.find(a.part) != std::string::npos && side == a.side) return true;
    return false;
}

std::string animationOf(const std::string& frame) {
    std::size_t end = frame.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(frame[end - 1]))) --end;
    return frame.substr(0, end);
}

TEST(FrameEdges, NoDrawingOfAnAtlasIsCutByTheEdgeOfItsFrame) {
    content::Problems problems;
    int atlases = 0, frames = 0;
    const fs::path assets = content::root() / "assets";
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        if (entry.path().extension() != ".xml") continue;
        pugi::xml_document doc;
        if (!doc.load_file(entry.path().c_str()) || !doc.child("TextureAtlas")) continue;
        const std::string atlas = fs::relative(entry.path(), assets).generic_string();
        platform::DecodedImage sheet;
        try {
            sheet = platform::loadPngFile((entry.path().parent_path() / doc.child("TextureAtlas").attribute("imagePath").value()).string());
        } catch (const std::exception& e) {
            problems.add(atlas + ": " + e.what());
            continue;
        }
        ++atlases;
        // The worst edge of each animation, one line each.
        std::map<std::string, std::string> cut;
        for (pugi::xml_node t : doc.child("TextureAtlas").children("SubTexture")) {
            ++frames;
            const std::string name = t.attribute("name").value();
            const int x = t.attribute("x").as_int(), y = t.attribute("y").as_int();
            const int w = t.attribute("width").as_int(), h = t.attribute("height").as_int();
            if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > sheet.width || y + h > sheet.height) {
                problems.add(atlas + ": \"" + name + "\" leaves its sheet");
                continue;
            }
            // Where the kept part lies in the frame as drawn (an untrimmed frame is the kept part).
            const int left = -t.attribute("frameX").as_int(0), top = -t.attribute("frameY").as_int(0);
            const int frameW = t.attribute("frameWidth").as_int(w), frameH = t.attribute("frameHeight").as_int(h);
            auto inkAlong = [&](int x0, int y0, int dx, int dy, int n) {
                int ink = 0;
                for (int i = 0; i < n; ++i)
                    ink += (sheet.argb[std::size_t(y0 + dy * i) * sheet.width + (x0 + dx * i)] >> 24) == kOpaque;
                return ink;
            };
            // Only an edge the kept part reaches can cut it; one it runs on past was drawn on past it.
            const struct {
                const char* side;
                bool reached;
                int ink;
            } edges[] = {
                {"left", left == 0, left == 0 ? inkAlong(x, y, 0, 1, h) : 0},
                {"right", left + w == frameW, left + w == frameW ? inkAlong(x + w - 1, y, 0, 1, h) : 0},
                {"top", top == 0, top == 0 ? inkAlong(x, y, 1, 0, w) : 0},
                {"bottom", top + h == frameH, top + h == frameH ? inkAlong(x, y + h - 1, 1, 0, w) : 0},
            };
            for (const auto& e : edges) {
                if (!e.reached || e.ink == 0 || allowed(atlas, name, e.side)) continue;
                std::string& line = cut[animationOf(name) + " " + e.side];
                if (line.empty())
                    line = atlas + ": \"" + name + "\" is cut at its " + e.side + " edge (" + std::to_string(e.ink) +
                           " opaque pixels on it, frame " + std::to_string(frameW) + " x " + std::to_string(frameH) + ")";
            }
        }
        for (const auto& [key, line] : cut) problems.add(line);
    }
    EXPECT_GE(atlases, 20);
    EXPECT_GT(frames, 500);
    EXPECT_TRUE(problems.list.empty()) << problems.text();
}

}  // namespace
