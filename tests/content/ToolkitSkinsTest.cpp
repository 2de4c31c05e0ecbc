// The widget toolkit's images: listed in the default library under the ids the toolkit asks
// for, at the sizes its widgets cut them by (frames stacked top to bottom, nine-slice grids
// inside the picture), and with the button looks the widgets rely on.
#include "ContentRoot.h"

#include "platform/image/Png.h"
#include "platform/utils/Assets.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Skin {
    const char* name;
    int width, height, frames;  // frames stacked top to bottom (the tooltip's arrow: side by side)
    int gridRight, gridBottom;  // x2 and y2 of the nine-slice grid the toolkit cuts a frame by, or 0
};

// Buttons have frames of 18 x 18 (three, six for a toggle), the list's arrows three square
// frames, the tooltip's arrow four square frames, the check box and radio a square strip.
const Skin kSkins[] = {
    {"button", 18, 54, 3, 11, 11},        {"button_toggle", 18, 108, 6, 11, 11},
    {"button_thin", 18, 54, 3, 15, 15},   {"tab", 18, 18, 1, 11, 11},
    {"tab_back", 18, 18, 1, 11, 11},      {"chrome", 11, 11, 1, 7, 7},
    {"chrome_flat", 11, 11, 1, 7, 7},     {"chrome_light", 11, 11, 1, 7, 7},
    {"chrome_inset", 11, 11, 1, 7, 7},    {"box", 15, 15, 1, 14, 14},
    {"hilight", 4, 4, 1, 3, 3},           {"invis", 4, 4, 1, 3, 3},
    {"check_box", 16, 16, 1, 0, 0},       {"check_mark", 16, 16, 1, 0, 0},
    {"radio", 16, 16, 1, 0, 0},           {"radio_dot", 16, 16, 1, 0, 0},
    {"dropdown_mark", 10, 10, 1, 0, 0},   {"plus_mark", 8, 8, 1, 0, 0},
    {"minus_mark", 8, 8, 1, 0, 0},        {"swatch", 16, 16, 1, 0, 0},
    {"tooltip_arrow", 60, 15, 4, 0, 0},   {"button_arrow_up", 16, 48, 3, 0, 0},
    {"button_arrow_down", 16, 48, 3, 0, 0}, {"button_arrow_left", 16, 48, 3, 0, 0},
    {"button_arrow_right", 16, 48, 3, 0, 0}, {"finger_small", 12, 12, 1, 0, 0},
    {"finger_big", 20, 20, 1, 0, 0},
};

platform::DecodedImage load(const std::string& name) {
    return platform::loadPngFile((content::root() / "assets/engine/engine-ui/img" / (name + ".png")).string());
}

uint32_t alpha(uint32_t argb) { return argb >> 24; }
int brightness(uint32_t argb) { return static_cast<int>(((argb >> 16) & 255) + ((argb >> 8) & 255) + (argb & 255)); }

TEST(ContentToolkitSkins, EveryImageIsListedUnderItsEngineIdAtTheSizeItsWidgetsCut) {
    content::Problems problems;
    platform::Assets::libraryPaths()["default"] = (content::root() / "manifest/default.json").string();
    ASSERT_TRUE(platform::Assets::hasLibrary("default") || platform::Assets::loadLibrary("default"));
    for (const Skin& s : kSkins) {
        const std::string id = std::string("engine/engine-ui/img/") + s.name + ".png";
        if (!platform::Assets::exists(id, platform::AssetType::IMAGE)) problems.add(id + " is not listed as an image");
        platform::DecodedImage image;
        try {
            image = load(s.name);
        } catch (const std::exception& e) {
            problems.add(id + ": " + e.what());
            continue;
        }
        if (image.width != s.width || image.height != s.height)
            problems.add(id + " is " + std::to_string(image.width) + " x " + std::to_string(image.height));
        if (s.gridRight && (s.gridRight >= image.width || s.gridBottom >= image.height / s.frames))
            problems.add(id + ": its nine-slice grid leaves no right or bottom edge");
        bool drawn = false;
        for (uint32_t p : image.argb) drawn = drawn || alpha(p) != 0;
        if (drawn == (s.name == std::string("invis"))) problems.add(id + (drawn ? " is not clear" : " is empty"));
    }
    EXPECT_TRUE(problems.list.empty()) << problems.text();
}

// Each button frame has clear corners and an outline; the highlight is lighter than the normal
// face and the pressed frame's bevel is the normal one turned over, as are all toggled frames.
TEST(ContentToolkitSkins, ButtonFramesAreRaisedLitAndSunkenAsTheirStatesAre) {
    for (const char* name : {"button", "button_toggle", "button_thin"}) {
        SCOPED_TRACE(name);
        const platform::DecodedImage image = load(name);
        ASSERT_EQ(image.width, 18);
        const auto at = [&](int x, int y) { return image.argb[static_cast<size_t>(y) * 18 + x]; };
        for (int f = 0; f < image.height / 18; ++f) {
            SCOPED_TRACE(f);
            const int top = f * 18;
            EXPECT_EQ(alpha(at(0, top)), 0u) << "a clear corner";
            EXPECT_EQ(alpha(at(17, top + 17)), 0u) << "a clear corner";
            EXPECT_EQ(alpha(at(0, top + 9)), 255u);
            EXPECT_LT(brightness(at(0, top + 9)), 3 * 60) << "a dark outline";
            const bool sunken = f % 3 == 2 || f >= 3;
            // The bevel's first pixel inside the outline, left against right.
            const int left = brightness(at(1, top + 9)), right = brightness(at(16, top + 9));
            if (sunken) EXPECT_LT(left, right);
            else EXPECT_GT(left, right);
            const int face = brightness(at(8, top + 9));
            const int normal = brightness(at(8, (f >= 3 ? 3 : 0) * 18 + 9));
            if (f % 3 == 1) EXPECT_GT(face, normal) << "the highlight's face is lighter";
            else EXPECT_EQ(face, normal);
        }
    }
}

}  // namespace
