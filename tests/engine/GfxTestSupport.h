#pragma once
// Shared set-up for the graphics tests: a clean bitmap cache and asset registry per test, a
// temporary "default" library, and images whose pixels name their own coordinates.

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/Assets.h"
#include "runtime/Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace gfxtest {

// Opaque pixel whose colour encodes (x, y), so a read-back shows where a pixel came from.
inline uint32_t coordPixel(int x, int y) { return 0xFF000000u | (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | 0x5Au; }

inline platform::BitmapDataPtr coordImage(int w, int h) {
    auto b = platform::BitmapData::create(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->setPixel32(x, y, coordPixel(x, y));
    return b;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct GfxTest : ::testing::Test {
    std::string root;
    platform::AssetLibraryPtr library;
    std::vector<std::string> traces;
    rt::TraceSink oldSink;
    bool oldTile = false, oldBlit = false;

    void SetUp() override {
        oldTile = PxG::renderTile;
        oldBlit = PxG::renderBlit;
        PxG::bitmap().reset();
        PxG::bitmap()._lastUniqueKeyIndex = 0;
        PxG::renderTile = true;
        PxG::renderBlit = false;
        PxGraphic::defaultPersist = false;
        platform::Assets::reset();
        char tmpl[] = "/tmp/kelvor-gfx-XXXXXX";
        root = ::mkdtemp(tmpl);
        library = std::make_shared<platform::AssetLibrary>("default", root);
        platform::Assets::registerLibrary("default", library);
        oldSink = rt::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    }
    void TearDown() override {
        rt::setTraceSink(oldSink);
        PxG::renderTile = oldTile;
        PxG::renderBlit = oldBlit;
        PxG::bitmap().reset();
        platform::Assets::reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Writes a PNG into the library and lists it under id.
    void addImage(const std::string& id, const platform::BitmapDataPtr& bitmap) {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + id).parent_path());
        ASSERT_TRUE(bitmap->savePng(root + "/" + id));
        library->add({id, id, platform::AssetType::IMAGE});
    }
    void addText(const std::string& id, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + id).parent_path());
        std::ofstream(root + "/" + id, std::ios::binary) << text;
        library->add({id, id, platform::AssetType::TEXT});
    }
    // A fixture file of tests/data/atlas, listed under its own name.
    void addFixture(const std::string& name) {
        addText(name, readFile(std::string(KELVOR_TEST_DATA) + "/atlas/" + name));
    }
    bool traced(const std::string& part) const {
        for (const auto& t : traces)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace gfxtest
