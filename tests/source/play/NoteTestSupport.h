#pragma once
// Notes, receptors and splashes need a loaded chart, the shared library of the built content
// (their default skins) and sometimes skins of their own: this fixture gives all three, on a
// scratch working directory whose mods/ folder the tests write small skins into.

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/system/FileSystem.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/AssetManifest.h"
#include "platform/utils/Assets.h"
#include "runtime/Json.h"
#include "source/play/Conductor.h"
#include "source/play/PlayState.h"

#include "tests/source/GameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {

// The shared library of the built content as the current level: the default skins.
inline void useDefaultContent() {
    const std::string root = KELVOR_CONTENT_ROOT;
    auto manifest = platform::AssetManifest::fromFile(root + "/manifest/shared.json", root);
    ASSERT_NE(manifest, nullptr);
    platform::Assets::registerLibrary("shared", platform::AssetLibrary::fromManifest(manifest));
    Paths::setCurrentLevel("shared");
}

// The name of a sprite's current animation, "(none)" without one.
inline std::string currentAnim(const PxSprite& s) {
    const auto& a = s.animation->get_curAnim();
    return a ? a->name.value_or("") : "(none)";
}

class NoteSkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameStatics();
        useDefaultContent();
        setChart("");
        Conductor::changeBPM(150);  // a step of 100 ms
        Conductor::safeZoneOffset = 10.0 / 60 * 1000;
        Conductor::songPosition = 0;
        oldWidth_ = PxG::width;
        PxG::width = 1280;
    }
    void TearDown() override {
        PxG::width = oldWidth_;
        PxG::bitmap().reset();
        platform::Assets::reset();
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
        resetGameStatics();
    }

    // A loaded chart whose skin fields are the given texts (null for "-").
    static void setChart(const std::string& arrowSkin, const std::string& splashSkin = "-") {
        rt::Dynamic chart = rt::json::parse(R"({"song": "test", "bpm": 150, "speed": 1})");
        if (arrowSkin != "-") chart.setField("arrowSkin", arrowSkin);
        if (splashSkin != "-") chart.setField("splashSkin", splashSkin);
        PlayState::SONG = chart;
    }

    // A mod skin under images/: one 8x8 cell per frame name, each in its own colour, with its
    // Sparrow atlas.
    void writeSkin(const std::string& key, const std::vector<std::string>& frames) const {
        const int n = static_cast<int>(frames.size());
        auto png = platform::BitmapData::create(8 * n, 8, true, 0xFF808080u);
        std::string xml = "<TextureAtlas imagePath=\"" + key + ".png\">\n";
        for (int i = 0; i < n; ++i)
            xml += "<SubTexture name=\"" + frames[i] + "\" x=\"" + std::to_string(8 * i) +
                   "\" y=\"0\" width=\"8\" height=\"8\"/>\n";
        xml += "</TextureAtlas>\n";
        dir.write("mods/images/" + key + ".xml", xml);
        dir.mkdir("mods/images/" + key.substr(0, key.rfind('/') == std::string::npos ? 0 : key.rfind('/')));
        ASSERT_TRUE(png->savePng(dir.root() + "/mods/images/" + key + ".png"));
    }

    // A mod pixel sheet under images/pixelUI/ of columns x rows cells of the given size.
    void writePixelSheet(const std::string& key, int columns, int rows, int cell) const {
        dir.mkdir("mods/images/pixelUI");
        auto png = platform::BitmapData::create(columns * cell, rows * cell, true, 0xFF808080u);
        ASSERT_TRUE(png->savePng(dir.root() + "/mods/images/pixelUI/" + key + ".png"));
    }

    ScratchDir dir;

private:
    int oldWidth_ = 0;
};

}  // namespace gametest
