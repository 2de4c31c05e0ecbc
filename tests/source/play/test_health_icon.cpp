/*
 * Checks how a health icon finds its image, cuts it into two faces and places itself. The images
 * are plain generated rectangles, and where the lookup is tested their widths differ, so the frame
 * width, half the image's, tells which file was loaded. The icons are built directly and updated
 * by hand, without a screen around them.
 */
#include "tests/source/CharacterFixtures.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "source/play/HealthIcon.h"

#include <gtest/gtest.h>

namespace {

using gametest::GameTest;

struct HealthIconTest : GameTest {
    void icon(const std::string& key, int w, int h) { dir.write("mods/images/icons/" + key + ".png", chartest::solidPng(w, h)); }
};

TEST_F(HealthIconTest, TheImageIsCutIntoTwoFacesCentredOnTheBox) {
    struct Case {
        const char* key;
        int w, h;
        int frameW, frameH;
        double offset;
    };
    // The frame is half the image width, rounded down, and the offset is half of what that frame
    // has beyond 150: 320 gives 160 and 5, 301 gives 150 and 0, 200 gives 100 and -25. Case b
    // would have a vertical offset of -5 if its height of 140 were used.
    for (const Case& k : {Case{"a", 300, 150, 150, 150, 0}, Case{"b", 320, 140, 160, 140, 5},
                          Case{"c", 301, 150, 150, 150, 0}, Case{"d", 200, 60, 100, 60, -25}}) {
        SCOPED_TRACE(k.key);
        icon(k.key, k.w, k.h);
        HealthIcon i(k.key);
        EXPECT_EQ(i.frameWidth, k.frameW);
        EXPECT_EQ(i.frameHeight, k.frameH);
        EXPECT_EQ(i.numFrames, 2);
        EXPECT_DOUBLE_EQ(i.offset->x, k.offset);
        EXPECT_DOUBLE_EQ(i.offset->y, k.offset) << "the vertical offset comes from the width too";
        ASSERT_TRUE(i.animation->get_curAnim());
        EXPECT_EQ(i.animation->get_curAnim()->curFrame, 0) << "the normal face shows";
        i.animation->get_curAnim()->set_curFrame(1);
        // A full second passes, enough for a running animation to leave the face that was set.
        i.update(1.0);
        EXPECT_EQ(i.animation->get_curAnim()->curFrame, 1) << "the face stays where the owner put it";
        EXPECT_DOUBLE_EQ(i.scrollFactor->x, 0);
        EXPECT_DOUBLE_EQ(i.scrollFactor->y, 0);
    }
}

TEST_F(HealthIconTest, KeysFallBackThroughTheIconPrefixToTheFace) {
    icon("plain", 300, 150);
    icon("icon-prefixed", 320, 140);
    icon("icon-plain", 200, 100);  // the plain key wins over it
    icon("icon-face", 100, 50);
    dir.write("mods/active/images/icons/plain.png", chartest::solidPng(400, 200));
    struct Case {
        const char* modFolder;
        const char* key;
        int frameW;
    };
    // Widths 150, 160, 50 and 200 stand for plain, icon-prefixed, icon-face and the mod's own
    // plain; 100 would mean that icon-plain had been taken. The key that climbs out of the folder
    // ends at the face as well.
    for (const Case& k : {Case{"", "plain", 150}, Case{"", "prefixed", 160}, Case{"", "nothing", 50},
                          Case{"active", "plain", 200}, Case{"", "../../plain", 50}}) {
        Paths::currentModDirectory = k.modFolder;
        Paths::destroyLoadedImages(true);  // mod images are cached by key
        EXPECT_EQ(HealthIcon(k.key).frameWidth, k.frameW) << k.key << " in " << k.modFolder;
    }
    EXPECT_TRUE(dir.traced({"../../plain"}));
}

TEST_F(HealthIconTest, FacesMirrorOnThePlayersSideAndPixelIconsAreNotSmoothed) {
    icon("bf-pixel", 300, 150);
    icon("bf", 300, 150);
    ClientPrefs::globalAntialiasing = true;
    struct Case {
        const char* key;
        bool player, flipped, smooth;
    };
    // The player flag turns the face, while bf-pixel stays unsmoothed even with the global setting
    // on.
    for (const Case& k : {Case{"bf", false, false, true}, Case{"bf", true, true, true}, Case{"bf-pixel", true, true, false}}) {
        HealthIcon i(k.key, k.player);
        EXPECT_EQ(i.animation->get_curAnim()->flipX, k.flipped) << k.key << k.player;
        EXPECT_EQ(i.antialiasing, k.smooth) << k.key;
    }
}

TEST_F(HealthIconTest, ChangingSwappingAndFollowing) {
    icon("bf", 300, 150);
    icon("bf-old", 320, 140);
    HealthIcon i("bf-old");
    EXPECT_TRUE(i.isOldIcon);
    EXPECT_EQ(i.getCharacter(), "bf-old");
    i.swapOldIcon();
    EXPECT_FALSE(i.isOldIcon);
    EXPECT_EQ(i.getCharacter(), "bf");
    EXPECT_EQ(i.frameWidth, 150);
    i.swapOldIcon();
    EXPECT_EQ(i.frameWidth, 160);

    // The same key again is free, even when the file changed in between.
    icon("bf-old", 400, 140);
    // A reload would give 200, half of the new 400.
    i.changeIcon("bf-old");
    EXPECT_EQ(i.frameWidth, 160);

    auto tracked = std::make_shared<PxSprite>(100, 200);
    tracked->width = 50;
    i.sprTracker = tracked;
    // The icon lands 10 past the tracked sprite's right edge and 30 above its top: 100 + 50 + 10
    // is 160, and 200 - 30 is 170.
    i.update(0);
    EXPECT_DOUBLE_EQ(i.x, 160);
    EXPECT_DOUBLE_EQ(i.y, 170);

    HealthIcon empty("");
    EXPECT_EQ(empty.graphic, nullptr) << "an empty key shows nothing";
    EXPECT_EQ(empty.getCharacter(), "");
}

}  // namespace
