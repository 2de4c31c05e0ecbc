// The scratch folder of the fuzz targets that read their input from the files the game opens:
// made once per process, it becomes the working folder (the game reads assets/ and mods/ from
// there and its save slots go under it), so the fuzzer must be given its corpus by absolute path
// (scripts/test.sh does). The corpus tests of the normal suite run in a scratch folder of their own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/Png.h"
#include "platform/net/SharedObject.h"
#include "runtime/Trace.h"

namespace fuzz {

inline void enterScratchTree(const char* tag) {
    static const bool ready = [tag] {
        std::string tmpl = std::string("/tmp/kelvor-fuzz-") + tag + "-XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        std::filesystem::current_path(tmpl);
        platform::SharedObject::setStorageRoot(tmpl + "/save");
        // Refused files are traced; the lines would only slow the run.
        rt::setTraceSink([](const std::string&) {});
        return true;
    }();
    (void)ready;
}

// A file under the working folder, its folders made.
inline void writeTreeFile(const std::string& path, std::string_view bytes) {
    if (const auto folder = std::filesystem::path(path).parent_path(); !folder.empty()) std::filesystem::create_directories(folder);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A Sparrow atlas "<key>.png" / "<key>.xml" of two 8 x 8 frames per prefix (prefix0000, prefix0001).
inline void writeTreeAtlas(const std::string& key, const std::vector<std::string>& prefixes) {
    if (std::filesystem::exists(key + ".xml")) return;
    const std::string image = std::filesystem::path(key).filename().string() + ".png";
    std::string xml = "<?xml version=\"1.0\"?>\n<TextureAtlas imagePath=\"" + image + "\">\n";
    int x = 0;
    for (const std::string& prefix : prefixes)
        for (const char* index : {"0000", "0001"}) {
            xml += "  <SubTexture name=\"" + prefix + index + "\" x=\"" + std::to_string(x) + "\" y=\"0\" width=\"8\" height=\"8\"/>\n";
            x += 8;
        }
    xml += "</TextureAtlas>\n";
    const int width = x > 0 ? x : 8;
    const std::vector<uint32_t> pixels(size_t(width) * 8, 0xFF3060C0u);
    const std::vector<uint8_t> png = platform::encodePng(pixels.data(), width, 8);
    writeTreeFile(key + ".png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    writeTreeFile(key + ".xml", xml);
}

}  // namespace fuzz
