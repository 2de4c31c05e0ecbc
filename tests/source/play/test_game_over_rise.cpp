// The default player's death on the game-over screen, reached as a song reaches it: the figure
// gets up for another try where it lay, in a glow spreading from its middle.
#include "tests/source/play/PlaySceneFixture.h"
#include "tests/source/SpriteInk.h"

#include "engine/PxCamera.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/input/keyboard/PxKey.h"
#include "source/input/PlayerSettings.h"
#include "source/play/Boyfriend.h"
#include "source/play/GameOverSubstate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

struct GameOverRiseTest : playscene::PlaySceneFixture {
    // Holds the key for one frame and runs another after letting go, so two frames of animation
    // have passed when it returns.
    void press(int key) {
        stage->dispatchKey(true, key, 0, {}, false, false, false, false);
        frame(17);
        stage->dispatchKey(false, key, 0, {}, false, false, false, false);
        frame(17);
    }
};

// Gives an empty string while no named animation is current, so a comparison with a name fails
// instead of reading a null pointer.
std::string riseAnim(const PxSprite& s) {
    const auto& cur = s.animation->get_curAnim();
    return cur && cur->name ? *cur->name : "";
}

TEST_F(GameOverRiseTest, TheFigureGetsUpWhereItLayInAGlowFromItsMiddle) {
    auto p = play(playscene::simpleChart(150, 32));
    ASSERT_TRUE(p);
    PlayerSettings::init();  // the player's accept key
    run(1000);
    p->health = 0;
    std::shared_ptr<GameOverSubstate> over;
    // The song opens the screen while it runs, so frames are played until it appears, at most 60
    // of 17 ms or about a second.
    for (int i = 0; i < 60 && !over; ++i) {
        frame(17);
        over = std::dynamic_pointer_cast<GameOverSubstate>(p->subState);
    }
    ASSERT_TRUE(over) << "no health left ends the song on the game-over screen";
    const auto& figure = over->boyfriend;
    for (int i = 0; i < 600 && riseAnim(*figure) != "deathLoop"; ++i) frame(17);
    ASSERT_EQ(riseAnim(*figure), "deathLoop");
    // The opaque texels are the figure's; its glows are see-through.
    const gametest::InkBox lying = gametest::inkOf(*figure, 250);
    ASSERT_FALSE(lying.empty());

    press(PxKey::ENTER);
    ASSERT_EQ(riseAnim(*figure), "deathConfirm");
    std::set<int> seen;
    for (int i = 0; i < 120 && !figure->animation->get_curAnim()->finished; ++i) {
        const int at = figure->animation->get_curAnim()->curFrame;
        // An animation frame can stay up for several game frames; inserting its index makes the
        // measurements run once for it.
        if (seen.insert(at).second) {
            SCOPED_TRACE("confirm frame " + std::to_string(at));
            const gametest::InkBox body = gametest::inkOf(*figure, 250);
            ASSERT_FALSE(body.empty());
            // Measured against the smaller of the two boxes, so a change of size alone does not
            // fail it: a body of 300 inside a lying box of 1000 overlaps by 300, above the 150
            // asked for.
            EXPECT_GT(lying.overlap(body), 0.5 * std::min(lying.area(), body.area()))
                << "the figure at x " << body.left << "-" << body.right << ", y " << body.top << "-" << body.bottom
                << " rises from where it lay, x " << lying.left << "-" << lying.right << ", y " << lying.top << "-"
                << lying.bottom;
            const gametest::InkBox glow = gametest::inkOf(*figure, 1, 200);
            // The first frame may come without a glow, so the middle is checked from frame 1 on.
            if (at > 0) {
                ASSERT_FALSE(glow.empty());
                EXPECT_TRUE(lying.contains(glow.middleX(), glow.middleY()))
                    << "the glow's middle at " << glow.middleX() << ", " << glow.middleY();
            }
        }
        frame(17);
    }
    // Without this, a confirm that ended at once would pass with next to nothing measured.
    EXPECT_GE(seen.size(), 6u) << "every frame of the confirm was looked at";
}

}  // namespace
