// The default speech bubble holds the text it shows: the longest text the box wraps lies inside
// the fill of every bubble of the built atlas, calm and shouting, at the offsets and flips the
// box gives it.
#include "tests/source/play/PlaySceneFixture.h"
#include "tests/source/SpriteInk.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/input/PlayerSettings.h"
#include "source/screens/Alphabet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct DialogueBubbleFillTest : playscene::PlaySceneFixture {};

rt::Dynamic dialogueOf(const std::string& text) {
    auto line = rt::makeRecord({{"portrait", rt::Dynamic("bf")}, {"expression", rt::Dynamic("talk")},
                                {"text", rt::Dynamic(text)}, {"boxState", rt::Dynamic("angry")}, {"speed", rt::Dynamic(0)}});
    return rt::Dynamic(rt::makeRecord({{"dialogue", rt::Dynamic(rt::makeArray({rt::Dynamic(line)}))}}));
}

// Where the box's text puts its glyphs' ink on the screen.
gametest::InkBox inkOfText(Alphabet& text) {
    gametest::InkBox all;
    for (const PxBasicPtr& member : text.membersValue()) {
        const auto glyph = std::dynamic_pointer_cast<PxSprite>(member);
        if (!glyph || !glyph->visible) continue;
        const gametest::InkBox ink = gametest::inkOf(*glyph, 1);
        if (ink.empty()) continue;
        all.left = std::min(all.left, ink.left - 0.5);
        all.right = std::max(all.right, ink.right + 0.5);
        all.top = std::min(all.top, ink.top - 0.5);
        all.bottom = std::max(all.bottom, ink.bottom + 0.5);
        all.count += ink.count;
    }
    return all;
}

// A texel of the bubble's fill: opaque and light, where the outline is dark ink and the frame
// around the bubble clear.
bool isFill(uint32_t argb) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return a == 0xFF && std::min({r, g, b}) >= 0xC0;
}

// The screen pixels of a rectangle that the bubble's fill does not cover, and the first of them.
struct Miss {
    int count = 0;
    double x = 0, y = 0;
};

Miss missesInFill(PxSprite& bubble, const gametest::InkBox& r) {
    Miss miss;
    const gametest::FramePlace p = gametest::placeOf(bubble);
    for (double y = std::floor(r.top) + 0.5; y < r.bottom; y += 1)
        for (double x = std::floor(r.left) + 0.5; x < r.right; x += 1) {
            if (isFill(gametest::pixelAt(p, x, y))) continue;
            if (miss.count++ == 0) miss.x = x, miss.y = y;
        }
    return miss;
}

// Each bubble as the box shows it, calm and shouting, at the side and in the middle, resting and
// opening, unflipped and flipped: `visit(name, flipped, frame)` on every frame of each, or only
// on an opening's last one (which the first letters appear on). Returns how many were visited.
template <class Visit>
int forEachBubble(DialogueBoxOrvel& box, bool everyOpeningFrame, Visit visit) {
    PxSprite& bubble = *box.box;
    int visited = 0;
    for (const char* side : {"", "center-"})
        for (const char* type : {"normal", "angry"})
            for (const char* run : {"", "Open"})
                for (bool flip : {false, true}) {
                    const std::string name = std::string(side) + type + run;
                    bubble.animation->play(name, true);
                    bubble.set_flipX(flip);
                    DialogueBoxOrvel::updateBoxOffsets(box.box);
                    const auto& anim = bubble.animation->get_curAnim();
                    EXPECT_TRUE(anim && anim->get_numFrames() > 0) << name;
                    if (!anim) continue;
                    const int frames = anim->get_numFrames();
                    for (int f = *run && !everyOpeningFrame ? frames - 1 : 0; f < frames; ++f, ++visited) {
                        anim->set_curFrame(f);
                        visit(name, flip, f);
                    }
                }
    return visited;
}

TEST_F(DialogueBubbleFillTest, TheLongestWrappedTextLiesInsideTheFillOfEveryBubbleOfEverySideAndFlip) {
    startGame(1280, 720);
    PlayerSettings::init();
    // A row wraps only at the first space past the wrap width: the longest row ends its
    // next-to-last word just short of it and goes on with a long word. Three such rows: the
    // third lifts the whole text, so their rectangle holds those of one and two rows.
    const std::string row = "Jumpy, aren't you? Keep your quirky grip [steady].";
    auto box = std::make_shared<DialogueBoxOrvel>(dialogueOf(row + " " + row + " " + row));
    current()->add(box);
    ASSERT_TRUE(box->daText && box->daText->finishedText);
    gametest::InkBox text = inkOfText(*box->daText);
    ASSERT_GT(text.count, 0);
    ASSERT_GT(text.right, 1200) << "the row reaches past the wrap width";
    ASSERT_GT(text.bottom - text.top, 140) << "three rows";
    constexpr double kMargin = 8;
    text.left -= kMargin, text.right += kMargin, text.top -= kMargin, text.bottom += kMargin;

    // Each side's bubble as the box shows it, and the centre's flipped too: resting, and the
    // opening's last frame, which the first letters appear on.
    PxSprite& bubble = *box->box;
    const int checked = forEachBubble(*box, false, [&](const std::string& name, bool flip, int f) {
        const Miss miss = missesInFill(bubble, text);
        EXPECT_EQ(miss.count, 0) << name << (flip ? " flipped" : "") << ", frame " << f << ": the text ("
                                 << text.left << "-" << text.right << " x " << text.top << "-" << text.bottom
                                 << " with its margin) leaves the fill first at " << miss.x << ", " << miss.y;
    });
    EXPECT_GE(checked, 16);
}

// Every bubble of the built atlas, as the box shows it for a speaker on either side (flipped for
// the left one) and in the middle: the whole of its drawn outline, spike tips and tail included,
// lies inside the 1280 x 720 window.
TEST_F(DialogueBubbleFillTest, EveryBubblesOutlineStaysInsideTheWindowOnEitherSide) {
    startGame(1280, 720);
    PlayerSettings::init();
    auto box = std::make_shared<DialogueBoxOrvel>(dialogueOf("Hi"));
    current()->add(box);
    PxSprite& bubble = *box->box;
    const int checked = forEachBubble(*box, true, [&](const std::string& name, bool flip, int f) {
        const gametest::InkBox ink = gametest::inkOf(bubble, 1);
        ASSERT_FALSE(ink.empty()) << name << ", frame " << f;
        // The box holds texel middles; a texel reaches half the scale further.
        const double half = bubble.scale->x / 2;
        const std::string where = name + (flip ? " flipped" : "") + ", frame " + std::to_string(f);
        EXPECT_GE(ink.left - half, 0) << where;
        EXPECT_LE(ink.right + half, 1280) << where;
        EXPECT_GE(ink.top - half, 0) << where;
        EXPECT_LE(ink.bottom + half, 720) << where;
    });
    EXPECT_GE(checked, 48);
}

}  // namespace
