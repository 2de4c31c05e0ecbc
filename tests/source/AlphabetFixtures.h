#pragma once
// A small "alphabet" atlas in the scratch mods tree whose glyphs have known sizes, so lettering
// positions can be checked to the pixel.

#include "tests/source/CharacterFixtures.h"

#include <string>
#include <vector>

namespace alphatest {

struct Glyph {
    std::string prefix;
    int w, h;
};

// The first glyph is the atlas's first frame, which sets every glyph's base scale.
inline const std::vector<Glyph>& glyphs() {
    static const std::vector<Glyph> list = {
        {"A bold", 40, 70},      {"B bold", 50, 70},        {"C bold", 30, 70},   {"D bold", 44, 70},
        {"N bold", 46, 70},      {"bold -", 20, 70},        {"bold _", 20, 70},   {"bold7", 36, 70},
        {"bold (", 20, 70},      {"PERIOD bold", 12, 70},   {"a lowercase", 20, 30}, {"b lowercase", 22, 44},
        {"B capital", 30, 50},   {"_", 20, 5},              {"-", 16, 8},         {"7", 24, 48},
        {"apostraphie", 8, 14},
    };
    return list;
}

inline void writeAlphabetAtlas(const gametest::ScratchDir& dir) {
    std::string xml = "<?xml version=\"1.0\"?>\n<TextureAtlas imagePath=\"alphabet.png\">\n";
    int x = 0, height = 0;
    for (const Glyph& g : glyphs()) {
        xml += "  <SubTexture name=\"" + g.prefix + "0000\" x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" +
               std::to_string(g.w) + "\" height=\"" + std::to_string(g.h) + "\"/>\n";
        x += g.w;
        height = std::max(height, g.h);
    }
    xml += "</TextureAtlas>\n";
    dir.write("mods/images/alphabet.png", chartest::solidPng(x, height));
    dir.write("mods/images/alphabet.xml", xml);
}

}  // namespace alphatest
