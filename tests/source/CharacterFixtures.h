#pragma once
// Small character fixtures: a Sparrow atlas of solid frames written into the scratch mods tree,
// character files built from a few keys, and a PNG of any size for icons and props.

#include "tests/source/GameTestSupport.h"

#include "platform/image/Png.h"

#include <string>
#include <vector>

namespace chartest {

// A w x h PNG of one colour.
inline std::string solidPng(int w, int h, uint32_t argb = 0xFF3060C0) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), argb);
    const auto png = platform::encodePng(pixels.data(), w, h);
    return std::string(png.begin(), png.end());
}

// An atlas "mods/images/<key>.png/.xml" holding, for each prefix, `count` frames 10 wide and
// 20 high named prefix0000, prefix0001, ...
inline void writeAtlas(const gametest::ScratchDir& dir, const std::string& key,
                       const std::vector<std::pair<std::string, int>>& prefixes) {
    int total = 0;
    for (const auto& p : prefixes) total += p.second;
    std::string xml = "<?xml version=\"1.0\"?>\n<TextureAtlas imagePath=\"" + key + ".png\">\n";
    int x = 0;
    for (const auto& [prefix, count] : prefixes)
        for (int i = 0; i < count; ++i, x += 10) {
            char index[8];
            std::snprintf(index, sizeof index, "%04d", i);
            xml += "  <SubTexture name=\"" + prefix + index + "\" x=\"" + std::to_string(x) +
                   "\" y=\"0\" width=\"10\" height=\"20\"/>\n";
        }
    xml += "</TextureAtlas>\n";
    dir.write("mods/images/" + key + ".png", solidPng(total > 0 ? total * 10 : 10, 20));
    dir.write("mods/images/" + key + ".xml", xml);
}

}  // namespace chartest
