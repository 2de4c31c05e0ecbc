// Animation controller, frame animations and the prerotated pseudo-animation, played on real
// sprites over named atlas frames.
#include "tests/engine/GfxTestSupport.h"

#include "engine/PxSprite.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/animation/PxPrerotatedAnimation.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/graphics/frames/PxFrame.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Function.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using gfxtest::GfxTest;
using gfxtest::coordImage;

namespace {

using Names = std::vector<std::string>;
using Ints = std::vector<int32_t>;

// Builds sprites whose frame at position i has the i-th given name, so tests can speak of
// positions and names alike. The counter gives every sheet its own key in the bitmap store; a
// reused key would make sprites of one test compete for one entry.
struct AnimTest : GfxTest {
    int sheets = 0;

    // A sprite whose frames carry the given names, in that order.
    PxSpritePtr spriteWith(const Names& names) {
        // One cell more than there are names keeps the image wider than zero even for an empty
        // list.
        auto graphic = PxG::bitmap().add(coordImage(4 * int(names.size() + 1), 4), false,
                                         "anim-sheet-" + std::to_string(sheets++));
        auto atlas = PxFramesCollection::make<PxAtlasFrames>(graphic);
        for (size_t i = 0; i < names.size(); ++i)
            atlas->addAtlasFrame(PxRect::get(double(4 * i), 0, 4, 4), PxPoint::get(4, 4), PxPoint::get(),
                                 names[i]);
        auto sprite = std::make_shared<PxSprite>();
        sprite->set_frames(atlas);
        return sprite;
    }
    PxSpritePtr spriteWithFrames(int count, const std::string& prefix = "f") {
        Names names;
        // Adding 1000 and cutting the first digit pads the number to three places: 3 becomes
        // "1003" and then "003", so the frame is named "f003". This holds for up to 1000 frames.
        for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(1000 + i).substr(1));
        return spriteWith(names);
    }
    // A sprite of `count` frames with the animation "a" over all of them in order.
    PxSpritePtr spriteWithRun(int count, double frameRate, bool looped) {
        auto sprite = spriteWithFrames(count);
        Ints positions;
        for (int i = 0; i < count; ++i) positions.push_back(i);
        sprite->animation->add("a", positions, frameRate, looped);
        return sprite;
    }
    // Translates positions back to names through the sprite's frames. Negative positions, which an
    // animation may keep, must not reach this, because the cast would turn them into huge indexes.
    static Names namesOf(const PxSpritePtr& sprite, const PxAnimationPtr& anim) {
        Names out;
        for (int32_t p : *anim->frames) out.push_back(*sprite->frames->frames[size_t(p)]->name);
        return out;
    }
};

// Records the frame and finish callbacks of a controller as text, in order.
struct CallbackLog {
    std::vector<std::string> events;
    // Both callbacks capture this, so the log has to outlive every later call from the controller
    // and must not be moved after attaching. A callback set on the controller earlier is replaced.
    void attach(PxAnimationController& c) {
        c.callback = rt::func([this](rt::Dynamic name, int32_t frame, int32_t index) {
            // The name is null when a frame is shown with no animation current, and the log spells
            // that out as "null".
            events.push_back("frame " + (name.isNull() ? std::string("null") : name.toString()) + " " +
                             std::to_string(frame) + " " + std::to_string(index));
        });
        c.finishCallback = rt::func([this](rt::Dynamic name) { events.push_back("finish " + name.toString()); });
    }
    int count(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 can match only at the start, so this counts the events that begin
        // with the prefix.
        for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(AnimTest, TimingShowsExactFramesOverEighthSecondSteps) {
    struct Case {
        const char* label;
        int numFrames;
        bool looped;
        bool reversed;
        int32_t startFrame;
        Ints expected;  // curFrame after each 0.125 s update
        int finishAt;   // update (1-based) that finishes the run, 0 for never
    };
    // At 4 frames a second the delay is 0.25, and a frame is left only once the timer exceeds it.
    // Two updates of 0.125 reach exactly 0.25 and do not step; the third does and leaves 0.125
    // over. Changes therefore fall on updates 3, 5 and 7, and on update 7 a three-frame run is at
    // its end and finishes. For a reversed run the start frame counts from the back: 2 of 4 frames
    // gives position 1.
    const Case cases[] = {
        {"forward once", 3, false, false, 0, {0, 0, 1, 1, 2, 2, 2, 2}, 7},
        {"reversed once", 3, false, true, 0, {2, 2, 1, 1, 0, 0, 0, 0}, 7},
        {"looped forward from 2", 4, true, false, 2, {2, 2, 3, 3, 0, 0, 1, 1}, 0},
        {"looped reversed from 1", 4, true, true, 2, {1, 1, 0, 0, 3, 3, 2, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto sprite = spriteWithRun(c.numFrames, 4, c.looped);
        auto& anims = *sprite->animation;
        CallbackLog log;
        log.attach(anims);
        anims.play("a", false, c.reversed, c.startFrame);
        // play shows the start frame and reports it, so the log is emptied to leave only what the
        // updates cause.
        log.events.clear();
        Ints seen;
        int finishedAt = 0;
        for (int u = 1; u <= int(c.expected.size()); ++u) {
            sprite->update(0.125);
            seen.push_back(anims.get_curAnim()->curFrame);
            EXPECT_EQ(anims.frameIndex, anims.get_curAnim()->curFrame) << "the sprite shows the animation's frame";
            // Keeps the first update that reads as finished; later ones stay finished and would
            // overwrite it.
            if (!finishedAt && anims.get_finished()) finishedAt = u;
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(finishedAt, c.finishAt);
        EXPECT_EQ(log.count("finish"), c.finishAt ? 1 : 0);
        EXPECT_EQ(sprite->frame, sprite->frames->frames[size_t(anims.frameIndex)]);
    }
}

TEST_F(AnimTest, OneLongUpdateStepsSeveralFramesAndKeepsTheRemainder) {
    auto sprite = spriteWithFrames(8);
    auto& anims = *sprite->animation;
    // The rate of 4 gives a delay of 0.25, which is exact in binary, so the remainders below can
    // be compared exactly.
    anims.add("run", Ints{0, 1, 2, 3, 4, 5, 6, 7}, 4);
    CallbackLog log;
    log.attach(anims);
    anims.play("run");
    log.events.clear();
    anims.update(0.875);  // 3.5 delays
    // Each frame passed on the way is reported, not just the one the update ends on.
    EXPECT_EQ(log.events, (Names{"frame run 1 1", "frame run 2 2", "frame run 3 3"}));
    EXPECT_DOUBLE_EQ(anims.get_curAnim()->_frameTimer, 0.125);
    anims.update(0.125);
    EXPECT_EQ(anims.frameIndex, 3) << "timer exactly at the delay does not step";
    anims.update(0.001);
    EXPECT_EQ(anims.frameIndex, 4);
}

TEST_F(AnimTest, PlayWithoutForceKeepsAPlayingAnimationAndForceRestartsIt) {
    auto sprite = spriteWithFrames(4);
    auto& anims = *sprite->animation;
    anims.add("a", Ints{0, 1, 2, 3}, 4);
    anims.play("a");
    // 0.3 is one delay of 0.25 and 0.05 over, so the animation stands on frame 1 with a timer that
    // is not zero. That makes a silent restart visible in both values.
    anims.update(0.3);
    auto anim = anims.get_curAnim();
    ASSERT_EQ(anim->curFrame, 1);
    const double timer = anim->_frameTimer;

    anims.play("a", false, false, 3);
    EXPECT_EQ(anim->curFrame, 1) << "the frame argument is ignored while it plays on";
    EXPECT_DOUBLE_EQ(anim->_frameTimer, timer);

    anims.pause();
    anims.play("a");
    EXPECT_FALSE(anim->paused) << "play resumes a paused animation";
    EXPECT_EQ(anim->curFrame, 1);

    // Force restarts even a running animation and clears the timer, so the first frame gets its
    // full delay again.
    anims.play("a", true);
    EXPECT_EQ(anim->curFrame, 0);
    EXPECT_DOUBLE_EQ(anim->_frameTimer, 0);
}

TEST_F(AnimTest, StartFramesArePlayOrderPositions) {
    struct Case {
        bool reversed;
        int32_t frame;
        int32_t expected;
    };
    // Start frames past the run are cut to its last position, so 10 becomes 3. In reverse they
    // count from the end: 3 - 1 is 2, and 0 means position 3.
    for (Case c : {Case{false, 10, 3}, Case{true, 1, 2}, Case{false, 2, 2}, Case{true, 0, 3}}) {
        SCOPED_TRACE(std::to_string(c.reversed) + " " + std::to_string(c.frame));
        auto sprite = spriteWithFrames(4);
        auto& anims = *sprite->animation;
        anims.add("a", Ints{0, 1, 2, 3}, 4);
        anims.play("a", false, c.reversed, c.frame);
        EXPECT_EQ(anims.get_curAnim()->curFrame, c.expected);
        EXPECT_EQ(anims.get_curAnim()->reversed, c.reversed);
    }
    // A negative start frame picks a random one within the run.
    auto sprite = spriteWithFrames(4);
    sprite->animation->add("a", Ints{0, 1, 2, 3}, 4);
    for (int i = 0; i < 20; ++i) {
        // Force is needed here, because a playing animation would ignore the start frame on every
        // pass but the first. The outcome is random, so only the range can be checked.
        sprite->animation->play("a", true, false, -1);
        const int32_t f = sprite->animation->get_curAnim()->curFrame;
        EXPECT_GE(f, 0);
        EXPECT_LE(f, 3);
    }
}

TEST_F(AnimTest, ZeroFrameRateFinishesAtOnceWithTwoFinishCallbacks) {
    // A negative rate behaves like zero here: the delay is 0, and the run counts as finished
    // inside play.
    for (double rate : {0.0, -5.0}) {
        auto sprite = spriteWithFrames(3);
        auto& anims = *sprite->animation;
        anims.add("still", Ints{0, 1, 2}, rate);
        CallbackLog log;
        log.attach(anims);
        anims.play("still", false, false, 1);
        EXPECT_TRUE(anims.get_finished());
        EXPECT_EQ(log.count("finish still"), 2);
        EXPECT_DOUBLE_EQ(anims.get_curAnim()->delay, 0);
        // However much time passes, the requested start frame 1 stays on show, since a finished
        // animation is not advanced.
        anims.update(10);
        EXPECT_EQ(anims.frameIndex, 1);
    }
}

TEST_F(AnimTest, StopResetFinishAndReverse) {
    auto sprite = spriteWithFrames(4);
    auto& anims = *sprite->animation;
    anims.add("a", Ints{0, 1, 2, 3}, 4, false);
    CallbackLog log;
    log.attach(anims);
    anims.play("a");
    // One step is taken, so the animation stands on frame 1 and both the jump to the end and the
    // return to the start are visible changes.
    anims.update(0.3);
    auto anim = anims.get_curAnim();

    log.events.clear();
    // finish jumps to the last frame and also pauses, and reports the finish once.
    anims.finish();
    EXPECT_EQ(anim->curFrame, 3);
    EXPECT_TRUE(anim->finished && anim->paused);
    EXPECT_EQ(log.count("finish"), 1);

    log.events.clear();
    anims.reset();
    EXPECT_EQ(anim->curFrame, 0);
    // The log was cleared just before, so this finish report comes from reset itself, although it
    // goes back to the first frame.
    EXPECT_EQ(log.count("finish"), 1);

    // Reversing a finished animation restarts it from the start of the reversed run.
    anims.reverse();
    EXPECT_TRUE(anim->reversed);
    EXPECT_FALSE(anim->finished);
    EXPECT_EQ(anim->curFrame, 3);

    // Reversing a playing one goes on from where it is.
    anims.update(0.3);
    EXPECT_EQ(anim->curFrame, 2);
    anims.reverse();
    EXPECT_EQ(anim->curFrame, 2);
    // The direction is forward again, so the step leads from 2 back to 3.
    anims.update(0.3);
    EXPECT_EQ(anim->curFrame, 3);

    anims.stop();
    EXPECT_EQ(anims.get_curAnim(), anim) << "a stopped animation stays current";
    // A whole second is four delays at this rate, yet a stopped animation takes no step, although
    // it is still the current one.
    anims.update(1);
    EXPECT_EQ(anim->curFrame, 3);
}

TEST_F(AnimTest, FrameCallbackComesBeforeFinishCallbackAtTheNaturalEnd) {
    auto sprite = spriteWithFrames(2);
    auto& anims = *sprite->animation;
    // The positions run backwards, so the log can tell the frame number from the index: "frame hit
    // 0 1" is frame 0 showing index 1.
    anims.add("hit", Ints{1, 0}, 10, false);
    CallbackLog log;
    log.attach(anims);
    anims.play("hit");
    anims.update(0.15);
    anims.update(0.1);
    // The delay is 0.1. play reports frame 0, the first update steps to frame 1 with 0.05 over,
    // and the second brings the timer to 0.15. There is nothing after frame 1, so that frame is
    // written once more, which explains its repeated report, and then the finish follows.
    EXPECT_EQ(log.events, (Names{"frame hit 0 1", "frame hit 1 0", "frame hit 1 0", "finish hit"}));
}

TEST_F(AnimTest, PlayingByNameNullAndUnknownNames) {
    auto sprite = spriteWithFrames(4);
    auto& anims = *sprite->animation;
    anims.add("a", Ints{0, 1, 2, 3}, 4);
    anims.play("a");
    anims.play("missing");
    ASSERT_TRUE(anims.get_curAnim());
    EXPECT_EQ(anims.get_name(), "a");
    anims.update(0.3);
    EXPECT_EQ(anims.frameIndex, 1) << "an unknown name leaves the current animation playing";

    auto a = anims.get_curAnim();
    // Playing no name stops the current animation and lets go of it, which an unknown name does
    // not do.
    anims.play(std::nullopt);
    EXPECT_EQ(anims.get_curAnim(), nullptr);
    EXPECT_TRUE(a->finished && a->paused);
    EXPECT_EQ(anims.get_name(), std::nullopt);
    EXPECT_TRUE(anims.get_finished()) << "no current animation reads as finished";
    EXPECT_FALSE(anims.get_paused());
}

TEST_F(AnimTest, SwitchingAnimationsStopsTheOldOneAndFlipsMarkTheSpriteDirty) {
    auto sprite = spriteWithFrames(4);
    auto& anims = *sprite->animation;
    // The fifth argument is flipX, so "left" is the animation that needs the sprite redrawn
    // mirrored.
    anims.add("left", Ints{0, 1}, 4, true, true);
    anims.add("right", Ints{2, 3}, 4);
    anims.play("right");
    anims.play("left");
    // Playing another animation finishes the one before it, although that one is looped and would
    // not end by itself.
    EXPECT_TRUE(anims.getByName("right")->finished);
    EXPECT_FALSE(anims.getByName("left")->finished);

    // Playing on without showing a frame: only the flips decide.
    sprite->dirty = false;
    anims.play("left");
    EXPECT_TRUE(sprite->dirty) << "a flipped current animation marks the sprite";
    anims.play("right");
    // Switching to "right" has touched the sprite, so the flag is cleared again before the call
    // under test. Playing on without a flip must leave it clear.
    sprite->dirty = false;
    anims.play("right");
    EXPECT_FALSE(sprite->dirty);
}

TEST_F(AnimTest, AddByPrefixSortsByTheNumberInTheName) {
    struct Case {
        const char* label;
        Names frames;
        std::string prefix;
        Names expected;
    };
    // Names are ordered by the number left between the prefix and the postfix, so 2 comes before
    // 10 whatever the text order. A middle part that is no number weighs the same as 0:
    // "idle-alt0000" and "idle0000" tie and keep the order of the frame list, as the two cases
    // with opposite lists show. "0x10" is read as hexadecimal 16 and so comes after 9.
    const Case cases[] = {
        {"numbers", {"run0002", "run0010", "run0001", "idle0000"}, "run", {"run0001", "run0002", "run0010"}},
        {"postfix from the first", {"run 2.png", "run10.png"}, "run", {"run 2.png", "run10.png"}},
        {"postfix applies to all", {"run10.png", "run 2.png"}, "run", {"run 2.png", "run10.png"}},
        {"no number sorts first", {"idle-alt0000", "idle0003", "idle0000"}, "idle",
         {"idle-alt0000", "idle0000", "idle0003"}},
        {"equal keys keep list order", {"idle0003", "idle0000", "idle-alt0000"}, "idle",
         {"idle0000", "idle-alt0000", "idle0003"}},
        {"case-sensitive", {"Run1", "run2", "run1"}, "run", {"run1", "run2"}},
        {"hex middle", {"a0x10", "a9"}, "a", {"a9", "a0x10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto sprite = spriteWith(c.frames);
        sprite->animation->addByPrefix("anim", c.prefix, 24);
        auto anim = sprite->animation->getByName("anim");
        ASSERT_TRUE(anim);
        // Comparing names and not positions shows the sorted order directly, as the positions
        // depend on where each case puts its frames.
        EXPECT_EQ(namesOf(sprite, anim), c.expected);
        EXPECT_DOUBLE_EQ(anim->frameRate, 24);
    }
}

TEST_F(AnimTest, BuildersThatFindNothingLeaveTheOldAnimationAlone) {
    auto sprite = spriteWith({"idle0000", "idle0001", "walk0000"});
    auto& anims = *sprite->animation;
    anims.addByPrefix("idle", "idle");
    auto old = anims.getByName("idle");
    ASSERT_TRUE(old);
    anims.addByPrefix("idle", "jump");
    anims.addByNames("idle", {"nothing"});
    anims.addByIndices("idle", "jump", {0}, "");
    anims.addByStringIndices("idle", "jump", {"0000"}, "");
    // The sprite has three frames, so both positions are out of range and are dropped. The empty
    // result must not replace the existing entry.
    anims.add("idle", Ints{9, 10});
    // Pointer equality shows that the entry is the very same object, not an equal one built anew.
    EXPECT_EQ(anims.getByName("idle"), old);
    EXPECT_EQ(anims.getNameList(), Names{"idle"});
}

TEST_F(AnimTest, IndexAndNameBuilders) {
    auto sprite = spriteWith({"walk0003.png", "walk0000.png", "walk0001.png", "walk02.png", "walkx.png"});
    auto& anims = *sprite->animation;

    // Indices are matched by value, whatever the padding: 3 finds "walk0003.png" at position 0 and
    // 2 finds "walk02.png" at position 3, while 7 has no frame.
    anims.addByIndices("w", "walk", {3, 0, 3, 7, 2}, ".png");
    EXPECT_EQ(*anims.getByName("w")->frames, (Ints{0, 1, 0, 3})) << "repeats kept, missing skipped";

    // String indices are joined as text between prefix and postfix, so "1" would need a frame
    // "walk1.png" and does not match "walk0001.png".
    anims.addByStringIndices("s", "walk", {"0001", "1", "0003"}, ".png");
    EXPECT_EQ(*anims.getByName("s")->frames, (Ints{2, 0}));

    anims.addByNames("n", {"walkx.png", "missing", "walk0000.png"}, 12, false, true, true);
    auto n = anims.getByName("n");
    // The order of the given names is kept and the unknown one is skipped, with no gap left in its
    // place.
    EXPECT_EQ(*n->frames, (Ints{4, 1}));
    EXPECT_FALSE(n->looped);
    EXPECT_TRUE(n->flipX && n->flipY);

    EXPECT_EQ(anims.findSpriteFrame("walk", 2, ".png"), 3);
    // -1 stands for "not found" here, and getFrameIndex uses it for a null frame too.
    EXPECT_EQ(anims.findSpriteFrame("walk", 5, ".png"), -1);
    EXPECT_EQ(anims.getFrameIndex(sprite->frames->frames[2]), 2);
    EXPECT_EQ(anims.getFrameIndex(nullptr), -1);
}

TEST_F(AnimTest, AddCopiesTheCallersListOnlyWhenItDropsPositions) {
    auto sprite = spriteWithFrames(4);
    auto& anims = *sprite->animation;
    // With four frames the valid positions end at 3, so 5 and 4 are dropped. The shortened list is
    // a new one, and the caller's stays untouched.
    auto given = std::make_shared<Ints>(Ints{0, 5, 1, 4});
    anims.add("cut", given);
    EXPECT_EQ(*anims.getByName("cut")->frames, (Ints{0, 1}));
    EXPECT_EQ(*given, (Ints{0, 5, 1, 4}));

    auto valid = std::make_shared<Ints>(Ints{3, -1, 0});
    anims.add("kept", valid);
    // The comparison is of pointers: nothing had to go, so the animation holds the caller's own
    // list and a later change to it is seen by both.
    EXPECT_EQ(anims.getByName("kept")->frames, valid) << "negative positions are kept and the list shared";
}

TEST_F(AnimTest, AppendersExtendTheAnimationsOwnList) {
    auto sprite = spriteWith({"a0", "a1", "b0", "b1", "c1"});
    auto& anims = *sprite->animation;
    // The frames are a0, a1, b0, b1 and c1 at positions 0 to 4, and the list starts as {0}.
    anims.add("x", Ints{0});
    anims.append("x", {1, 9});
    anims.appendByNames("x", {"b1", "zz"});
    anims.appendByStringIndices("x", "b", {"0"}, "");
    anims.appendByIndices("x", "c", {1}, "");
    anims.appendByPrefix("x", "a");
    anims.appendByPrefix("x", "none");
    anims.append("missing", {0});
    // In order of the calls: 0 from add, 1 with 9 dropped, 3 for "b1", 2 for "b0", 4 for "c1",
    // then 0 and 1 for the prefix "a". A prefix that matches nothing adds nothing.
    EXPECT_EQ(*anims.getByName("x")->frames, (Ints{0, 1, 3, 2, 4, 0, 1}));
    // Appending to an unknown name must not create an animation under it.
    EXPECT_FALSE(anims.exists("missing"));

    // A clone shares the list, so appending to one lengthens both.
    auto twin = std::static_pointer_cast<PxAnimation>(anims.getByName("x")->clone(&anims));
    anims.append("x", {2});
    // The list held seven positions before, so the clone sees the eighth without being touched
    // itself.
    EXPECT_EQ(twin->get_numFrames(), 8);
    EXPECT_TRUE(twin->finished && twin->paused && !twin->reversed);
}

TEST_F(AnimTest, FrameIndexReducesByTheFrameCountAndReportsEachWrite) {
    auto sprite = spriteWithFrames(5);
    auto& anims = *sprite->animation;
    CallbackLog log;
    log.attach(anims);
    // 7 is reduced by the five frames to 2. Writing the same value again reports it again, so a
    // listener hears every write and not just the changes.
    EXPECT_EQ(anims.set_frameIndex(7), 2);
    EXPECT_EQ(sprite->frame, sprite->frames->frames[2]);
    anims.set_frameIndex(7);
    EXPECT_EQ(log.events, (Names{"frame null 2 2", "frame null 2 2"}));

    // The remainder of -1 is still -1, so the index stays negative while the sprite shows frame 0
    // and the frame name follows what is shown.
    EXPECT_EQ(anims.set_frameIndex(-1), -1);
    EXPECT_EQ(sprite->frame, sprite->frames->frames[0]) << "no frame falls back to the first";
    EXPECT_EQ(anims.get_frameName(), "f000");

    anims.set_frameName(std::string("f003"));
    EXPECT_EQ(anims.frameIndex, 3);
    anims.set_frameName(std::string("nope"));
    // An unknown frame name leaves index and sprite as they were.
    EXPECT_EQ(anims.frameIndex, 3);
    EXPECT_EQ(anims.get_frames(), 5);
}

TEST_F(AnimTest, SettingFrameNameStopsTheCurrentAnimation) {
    auto sprite = spriteWithFrames(3);
    auto& anims = *sprite->animation;
    anims.add("a", Ints{0, 1, 2}, 4);
    anims.play("a");
    auto a = anims.get_curAnim();
    anims.set_frameName(std::string("f002"));
    // The current animation is dropped, so its next step cannot overwrite the frame chosen by
    // name.
    EXPECT_EQ(anims.get_curAnim(), nullptr);
    EXPECT_TRUE(a->finished);
    EXPECT_EQ(sprite->frame, sprite->frames->frames[2]);
}

TEST_F(AnimTest, SpriteWithoutFramesIgnoresEverything) {
    auto sprite = std::make_shared<PxSprite>();
    auto& anims = *sprite->animation;
    anims.addByPrefix("a", "f");
    anims.addByNames("a", {"f"});
    anims.add("b", Ints{0});
    // Every way of adding is refused without frames, even a plain position such as 0, because
    // there is nothing it could point to.
    EXPECT_TRUE(anims.getNameList().empty());
    anims.play("a");
    anims.update(1);
    // The write is ignored and the index reads -1, the value it has before a frame was ever shown.
    EXPECT_EQ(anims.set_frameIndex(3), -1);
    EXPECT_EQ(anims.findSpriteFrame("f", 0, ""), -1);
    EXPECT_EQ(anims.get_frameName(), std::nullopt);
}

TEST_F(AnimTest, RenameRemoveAndReAdd) {
    auto sprite = spriteWithFrames(3);
    auto& anims = *sprite->animation;
    anims.add("a", Ints{0, 1}, 4);
    anims.add("b", Ints{2}, 4);
    auto a = anims.getByName("a");

    // A rename that first stored and then removed the entry would lose the animation when both
    // names are equal.
    anims.rename("a", "a");
    EXPECT_EQ(anims.getByName("a"), a) << "renaming to the same name keeps the animation";
    anims.rename("a", "c");
    EXPECT_FALSE(anims.exists("a"));
    EXPECT_EQ(anims.getByName("c"), a);
    EXPECT_EQ(a->name, "c");
    // Renaming an unknown name creates no entry under the new one.
    anims.rename("zz", "yy");
    EXPECT_EQ(anims.getNameList(), (Names{"b", "c"}));

    // Re-adding a current name replaces the entry; the old one stays current until the next play.
    anims.play("c");
    anims.add("c", Ints{2, 1}, 4);
    EXPECT_EQ(anims.get_curAnim(), a);
    // From here there are two objects for "c": the entry in the list and the older one still
    // playing. play looks the name up again and so picks the new one.
    EXPECT_NE(anims.getByName("c"), a);

    // Removing the current animation destroys it and it is never advanced again.
    anims.play("c");
    auto replacement = anims.get_curAnim();
    anims.remove("c");
    // The test's own pointer keeps the object alive after the controller destroyed it, and the
    // null frame list is how the destruction shows.
    EXPECT_EQ(replacement->frames, nullptr);
    EXPECT_EQ(anims.get_curAnim(), nullptr);
    anims.update(1);
    EXPECT_EQ(anims.getNameList(), Names{"b"});
}

TEST_F(AnimTest, SetCurAnimStopsTheOldAndPlaysTheNewWithoutShowingIt) {
    auto sprite = spriteWithFrames(4);
    auto& anims = *sprite->animation;
    anims.add("a", Ints{0, 1}, 4);
    anims.add("b", Ints{3, 2}, 4);
    anims.play("a");
    auto a = anims.get_curAnim();
    auto b = anims.getByName("b");
    // Assigning the property starts the animation without writing its first frame, unlike play.
    anims.set_curAnim(b);
    EXPECT_TRUE(a->finished);
    EXPECT_FALSE(b->finished);
    EXPECT_EQ(anims.frameIndex, 0) << "the new one shows its frame only on its next step";
    anims.update(0.3);
    // The step moves from frame 0 to frame 1 of {3, 2}, so index 2 is shown and index 3 never was.
    EXPECT_EQ(anims.frameIndex, 2);
}

TEST_F(AnimTest, CallbacksMayRemoveOrClearWhileTheAnimationSteps) {
    auto sprite = spriteWithFrames(4);
    auto& anims = *sprite->animation;
    anims.add("a", Ints{0, 1, 2, 3}, 10);
    anims.play("a");
    int calls = 0;
    // The callback is set after play, so the frame shown by play is not counted.
    anims.callback = rt::func([&](rt::Dynamic, int32_t, int32_t) {
        ++calls;
        anims.clearAnimations();
    });
    // Three steps are due at a delay of 0.1. The first one's callback clears the list, so the loop
    // must notice that its animation is gone before taking the next.
    anims.update(0.35);
    EXPECT_EQ(calls, 1) << "a destroyed animation stops stepping";
    EXPECT_EQ(anims.get_curAnim(), nullptr);
}

TEST_F(AnimTest, CallbackMayDestroyTheSpriteWhileItsAnimationSteps) {
    auto sprite = spriteWithFrames(4);
    sprite->animation->add("a", Ints{0, 1, 2, 3}, 10);
    sprite->animation->play("a");
    // The callback is stored in the sprite's own controller. Capturing the shared pointer there
    // would make the sprite keep itself alive, so a raw pointer is used.
    PxSprite* raw = sprite.get();
    int calls = 0;
    sprite->animation->callback = rt::func([&](rt::Dynamic, int32_t, int32_t) {
        ++calls;
        raw->destroy();
    });
    sprite->update(0.35);
    // Three steps were due, yet only the first calls back. The sprite gave up its controller in
    // the middle of the controller's own update, so the step must not rely on the sprite to keep
    // it alive.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sprite->animation, nullptr);
}

// A step of time lands where writing the next frame by hand lands: the same frame, index, shown
// frame, finish state and callbacks, whatever was written to curFrame or looped before it.
TEST_F(AnimTest, AStepShowsWhatWritingItsNextFrameShows) {
    struct Case {
        const char* label;
        bool looped;
        bool reversed;
        int32_t from;  // curFrame written before the step
        int32_t next;  // the frame the step moves to
        bool finishInCallback;
    };
    // Wrapping happens from the end of the list, while a written 6 in a list of four is simply
    // followed by 7. At the limits of a 32-bit integer the step must not overflow: from INT32_MAX
    // it goes to 0, and reversed from INT32_MIN to the last position, 3.
    const Case cases[] = {
        {"looped, mid run", true, false, 1, 2, false},
        {"looped, wraps at the end", true, false, 3, 0, false},
        {"looped reversed, wraps at the start", true, true, 0, 3, false},
        {"looped reversed, mid run", true, true, 2, 1, false},
        {"looped, written past the list", true, false, 6, 7, false},
        {"looped, at the top of Int", true, false, INT32_MAX, 0, false},
        {"looped reversed, at the bottom of Int", true, true, INT32_MIN, 3, false},
        {"looped, a frame callback finishes it", true, false, 1, 2, true},
        {"once, onto the last frame", false, false, 2, 3, false},
        {"once, written past the end", false, false, 5, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Positions out of order, so a frame number and its frame index differ.
        auto make = [&](CallbackLog& log) {
            auto s = spriteWithFrames(5);
            s->animation->add("a", Ints{4, 0, 3, 1}, 10, c.looped);
            s->animation->play("a", true, c.reversed);
            // The plain field is written, not set_curFrame, so nothing is shown or reported and
            // both sprites begin from the same state. The log is attached afterwards and starts
            // empty.
            s->animation->get_curAnim()->curFrame = c.from;
            log.attach(*s->animation);
            if (c.finishInCallback) {
                PxAnimationController* anims = s->animation.get();
                // A copy of the recording callback is kept, because the assignment below replaces
                // it on the controller.
                auto record = anims->callback;
                // finish() shows the last frame, which calls back once more.
                anims->callback = rt::func([anims, record](rt::Dynamic name, int32_t frame, int32_t index) {
                    record(name, frame, index);
                    // The nested callback caused by finish() finds the animation finished and only
                    // records. Without this test the two would call each other without end.
                    if (!anims->get_finished()) anims->finish();
                });
            }
            return s;
        };
        // The logs are declared before the sprites and so are destroyed after them, which keeps
        // the pointers held by the callbacks valid.
        CallbackLog steppedLog, writtenLog;
        auto stepped = make(steppedLog);
        auto written = make(writtenLog);
        // The delay is 0.1, so 0.11 is due for exactly one step, the counterpart of the single
        // set_curFrame on the other sprite.
        stepped->animation->update(0.11);
        written->animation->get_curAnim()->set_curFrame(c.next);

        const PxAnimation& a = *stepped->animation->get_curAnim();
        const PxAnimation& b = *written->animation->get_curAnim();
        EXPECT_EQ(a.curFrame, b.curFrame);
        EXPECT_EQ(a.curIndex, b.curIndex);
        EXPECT_EQ(a.finished, b.finished);
        EXPECT_EQ(stepped->animation->frameIndex, written->animation->frameIndex);
        EXPECT_EQ(stepped->frame.get()->name, written->frame.get()->name);
        EXPECT_EQ(steppedLog.events, writtenLog.events);
        // Two empty logs would also be equal, so this makes sure that something was really
        // reported.
        EXPECT_FALSE(steppedLog.events.empty());
        if (c.finishInCallback) EXPECT_GT(steppedLog.count("finish"), 0);
    }
}

TEST_F(AnimTest, CopyFromDropsPositionsBeyondTheTargetsFrames) {
    auto source = spriteWithFrames(6);
    source->animation->add("long", Ints{0, 5, 2}, 8, false, true);
    source->animation->add("short", Ints{1, 2}, 8);
    source->animation->play("short");
    source->animation->set_curAnim(source->animation->getByName("short"));
    // At 8 frames a second 0.2 passes one delay of 0.125, so "short" stands on its second position
    // and the source shows index 2. The copy has to take that over.
    source->animation->update(0.2);

    auto target = spriteWithFrames(3);
    target->animation->add("gone", Ints{0});
    target->animation->copyFrom(*source->animation);
    auto& anims = *target->animation;
    EXPECT_EQ(anims.getNameList(), (Names{"long", "short"}));
    // The target has three frames, so position 5 is dropped from {0, 5, 2}.
    EXPECT_EQ(*anims.getByName("long")->frames, (Ints{0, 2}));
    EXPECT_TRUE(anims.getByName("long")->flipX);
    // "short" fits the target as it is, and both controllers then hold one and the same list; only
    // a list that had to be shortened is separate.
    EXPECT_EQ(anims.getByName("short")->frames, source->animation->getByName("short")->frames);
    EXPECT_EQ(anims.get_name(), "short");
    EXPECT_EQ(anims.frameIndex, source->animation->frameIndex);
}

TEST_F(AnimTest, DestroyClearsTheControllerAndLaterCallsAreHarmless) {
    auto sprite = spriteWithFrames(3);
    // The test holds its own pointer to the controller, so it can still be called after being
    // destroyed.
    auto controller = sprite->animation;
    controller->add("a", Ints{0, 1}, 4);
    controller->play("a");
    auto a = controller->get_curAnim();
    controller->finishCallback = rt::func([](rt::Dynamic) {});
    controller->destroy();
    EXPECT_EQ(controller->_animations, nullptr);
    EXPECT_EQ(controller->_sprite, nullptr);
    EXPECT_TRUE(controller->finishCallback) << "the finish callback is left as it is";
    EXPECT_EQ(a->frames, nullptr);
    controller->play("a");
    controller->update(1);
    controller->addByPrefix("x", "f");
    // With no sprite left the write is ignored, and the setter returns the index as it stands.
    EXPECT_EQ(controller->set_frameIndex(1), controller->frameIndex);
    EXPECT_FALSE(controller->exists("a"));
}

TEST_F(AnimTest, PrerotatedPicksTheNearestWholeDegreeCopy) {
    struct Case {
        double angle;
        int32_t copy;
    };
    // With copies 22.5 degrees apart the nearest one is chosen: 33.7 / 22.5 is just below 1.5 and
    // gives 1, 34 just above it and gives 2. 350 rounds to copy 16, which wraps to 0. Negative
    // angles are first brought into the circle, so -12 counts as 348 and gives 15, as does -360 *
    // 3 - 23, which counts as 337.
    const Case cases[] = {{0, 0}, {11, 0}, {350, 0}, {12, 1}, {-12, 15}, {359.9, 0}, {360, 0}, {33.7, 1}, {34, 2},
                          {-360 * 3 - 23, 15}, {180, 8}};
    PxPrerotatedAnimation standalone(nullptr, 22.5);
    EXPECT_EQ(standalone.rotations, 16);
    EXPECT_EQ(standalone.name, PxPrerotatedAnimation::PREROTATED);
    for (Case c : cases) {
        SCOPED_TRACE(c.angle);
        standalone.set_angle(c.angle);
        EXPECT_EQ(standalone.curIndex, c.copy);
        // The angle is kept as it was given, also when it lies outside 0 to 360; only the choice
        // of the copy wraps it.
        EXPECT_DOUBLE_EQ(standalone.angle, c.angle);
    }
}

TEST_F(AnimTest, PrerotatedRefusesNaNAndImpossibleBakedAngles) {
    PxPrerotatedAnimation good(nullptr, 45);
    good.set_angle(90);
    try {
        good.set_angle(std::nan(""));
        FAIL() << "NaN accepted";
    } catch (const rt::Error& e) {
        EXPECT_STREQ(e.what(), "angle must not be NaN");
    }
    // The refused value must leave both fields as before: 90 / 45 is copy 2.
    EXPECT_EQ(good.curIndex, 2);
    EXPECT_DOUBLE_EQ(good.angle, 90);

    // None of these yields a usable number of copies; 360 / 800, for example, is less than one.
    // The constructor stands outside the try, so building such an object must succeed, and the
    // error belongs to the first set_angle.
    for (double baked : {0.0, -10.0, 800.0}) {
        PxPrerotatedAnimation bad(nullptr, baked);
        try {
            bad.set_angle(10);
            FAIL() << "baked " << baked << " accepted";
        } catch (const rt::Error& e) {
            EXPECT_STREQ(e.what(), "Mod by 0 Error.");
        }
    }
}

TEST_F(AnimTest, ControllerFollowsTheSpriteAngleWithItsPrerotatedCopies) {
    auto sprite = spriteWithFrames(16);
    auto& anims = *sprite->animation;
    anims.add("a", Ints{0, 1}, 4);
    sprite->bakedRotationAngle = 22.5;
    // Angle and step are set before createPrerotated, which shows the fitting copy at once: 12
    // degrees is nearest to copy 1.
    sprite->angle = 12;
    anims.createPrerotated();
    EXPECT_TRUE(anims.getNameList().empty()) << "prerotation replaces the animations";
    ASSERT_TRUE(anims._prerotated);
    EXPECT_EQ(anims.frameIndex, 1);

    CallbackLog log;
    log.attach(anims);
    sprite->angle = -12;
    // Zero elapsed time is enough, since the copy depends on the sprite's angle and not on a
    // timer.
    anims.update(0);
    anims.update(0);
    EXPECT_EQ(anims.frameIndex, 15);
    EXPECT_EQ(log.events.size(), 1u) << "the same angle twice shows the copy once";

    sprite->angle = std::nan("");
    // set_angle throws on NaN, as the test above shows, so the controller has to keep such an
    // angle away from it during an update.
    EXPECT_NO_THROW(anims.update(0)) << "a NaN angle keeps the copy shown";
    EXPECT_EQ(anims.frameIndex, 15);

    anims.clearPrerotated();
    EXPECT_EQ(anims._prerotated, nullptr);
}

TEST_F(AnimTest, EachStepLeavesTheSpriteAsShowingItsFrameByNameWould) {
    // Frames of different sizes, some repeated, so a step both keeps and changes the size.
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{4, 4}, {6, 2}, {6, 2}, {3, 5}, {4, 4}};
    // The sheet has five slots of 8 pixels, so frame i starts at x = 8 * i whatever its own width.
    auto graphic = PxG::bitmap().add(coordImage(40, 8), false, "sized-sheet");
    // Each case's sprites let go of it; the next case needs it whole.
    graphic->set_destroyOnNoUse(false);
    auto atlas = PxFramesCollection::make<PxAtlasFrames>(graphic);
    for (size_t i = 0; i < std::size(sizes); ++i)
        atlas->addAtlasFrame(PxRect::get(double(8 * i), 0, sizes[i].w, sizes[i].h),
                             PxPoint::get(sizes[i].w, sizes[i].h), PxPoint::get(), "s" + std::to_string(i));

    struct Case {
        const char* label;
        bool clip;
        bool callbackHalfSize;
    };
    const Case cases[] = {
        {"plain", false, false},
        {"clipped", true, false},
        {"half size with callbacks", false, true},
        {"clipped, half size with callbacks", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int stepped = 0, named = 0;
        // Sets up the stepped sprite and the reference in the same way. The listening half-size
        // point goes in after the first set_frames, and each sprite adds to its own counter.
        auto makeSprite = [&](int* halfSizeWrites) {
            auto s = std::make_shared<PxSprite>();
            s->set_frames(atlas);
            if (c.callbackHalfSize)
                s->_halfSize = std::make_shared<PxCallbackPoint>([halfSizeWrites](PxPoint&) { ++*halfSizeWrites; });
            if (c.clip) s->set_clipRect(PxRect::get(1, 0, 4, 3));
            return s;
        };
        auto s = makeSprite(&stepped);
        auto ref = makeSprite(&named);
        s->animation->add("all", Ints{0, 1, 2, 3, 4}, 10);
        s->animation->play("all");
        // Writing "frame" through a Dynamic takes the route a script would take, and this is the
        // reference the stepped sprite is held against.
        const rt::Dynamic byName(std::static_pointer_cast<rt::Object>(ref));
        // Setting up and playing may already have written the half size, so both counts start over
        // here.
        stepped = named = 0;
        for (int step = 1; step <= 5; ++step) {
            SCOPED_TRACE(step);
            const int heardBefore = stepped;
            s->dirty = ref->dirty = false;
            // Each update is due for one step and leaves 0.01 over. After five steps that is 0.05,
            // still short of a second step.
            s->animation->update(0.11);
            // The animation starts on frame 0, so the steps show 1, 2, 3, 4 and then 0 after the
            // wrap.
            const int shown = step % 5;
            // This is fatal on purpose: the checks below use the same index into sizes and frames
            // and would say nothing if the step had gone elsewhere.
            ASSERT_EQ(s->animation->frameIndex, shown);
            byName.setField("frame", rt::Dynamic(std::static_pointer_cast<rt::Object>(atlas->frames[size_t(shown)])));

            EXPECT_EQ(s->frame, atlas->frames[size_t(shown)]);
            EXPECT_EQ(s->frame, ref->frame);
            EXPECT_EQ(s->frameWidth, sizes[shown].w);
            EXPECT_EQ(s->frameHeight, sizes[shown].h);
            EXPECT_DOUBLE_EQ(s->_halfSize->x, 0.5 * sizes[shown].w);
            EXPECT_DOUBLE_EQ(s->_halfSize->y, 0.5 * sizes[shown].h);
            EXPECT_DOUBLE_EQ(s->_flashRect.width, sizes[shown].w);
            EXPECT_DOUBLE_EQ(s->_flashRect.height, sizes[shown].h);
            EXPECT_DOUBLE_EQ(ref->_flashRect.width, sizes[shown].w);
            EXPECT_TRUE(s->dirty);
            EXPECT_TRUE(ref->dirty);
            ASSERT_TRUE(s->_frame && s->_frame->frame);
            if (c.clip) {
                EXPECT_NE(s->_frame, s->frame);
                // The clipped sprite draws from a frame of its own, so the atlas frame shared by
                // both sprites is not cut.
                EXPECT_EQ(s->_frame, s->_ownFrame);
                EXPECT_DOUBLE_EQ(s->_frame->frame->x, 8 * shown + 1);
                // The clip starts one pixel in and is 4 wide: a 6-wide frame gives 4, a 4-wide one
                // 3 and a 3-wide one 2.
                EXPECT_DOUBLE_EQ(s->_frame->frame->width, std::min(4, sizes[shown].w - 1));
                EXPECT_DOUBLE_EQ(s->_frame->frame->height, ref->_frame->frame->height);
            } else {
                EXPECT_EQ(s->_frame, s->frame);
            }
            // Every change writes the half size, so a point that listens hears each one.
            EXPECT_EQ(stepped, named);
            // Frames 1 and 2 are both 6 by 2, so on that step the count rises only if the half
            // size is written even though it does not change.
            if (c.callbackHalfSize) EXPECT_GT(stepped, heardBefore);
        }
    }
}

TEST_F(AnimTest, PropertiesByName) {
    auto sprite = spriteWithFrames(4);
    auto controller = sprite->animation;
    controller->add("a", Ints{0, 1, 2, 3}, 4);
    rt::Dynamic c(controller);
    // Writing the name by reflection plays the animation, just as the setter does.
    c.setField("name", rt::Dynamic("a"));
    EXPECT_EQ(controller->get_name(), "a");
    EXPECT_EQ(c.field("frames").asInt(), 4);
    EXPECT_FALSE(c.field("finished").asBool());
    c.setField("paused", rt::Dynamic(true));
    EXPECT_TRUE(controller->get_curAnim()->paused);
    // The reflected write passes through the setter too, so 6 is reduced by the four frames to 2.
    c.setField("frameIndex", rt::Dynamic(6));
    EXPECT_EQ(controller->frameIndex, 2);
    rt::Dynamic anim = c.field("curAnim");
    EXPECT_EQ(anim.field("numFrames").asInt(), 4);
    anim.setField("frameRate", rt::Dynamic(8.0));
    // Changing the rate recomputes the delay at once: 1 / 8 is 0.125.
    EXPECT_DOUBLE_EQ(controller->get_curAnim()->delay, 0.125);
}


// More frames due in one update than it steps one by one: the animation lands where stepping
// would have led, with one frame callback, and keeps the part of a delay left over.
TEST_F(AnimTest, ManyFramesDueInOneUpdateAreOneJump) {
    const double delay = std::ldexp(1.0, -20);  // exact in binary, so the counts below are exact
    struct Case {
        const char* label;
        int numFrames;
        bool looped;
        bool reversed;
        double due;          // delays in the update, a half left over
        int32_t expected;    // curFrame after it
        bool finished;
    };
    // Whole turns cancel out in a loop: 262147 is 4 * 65536 + 3, so a forward run ends on 3 and a
    // reversed one, which starts on 3, ends on 0. Without a loop 150 steps lead to 150, or in
    // reverse from 299 to 149, and 1000 steps run past the 300 frames and stop at the end.
    const Case cases[] = {
        {"looped forward", 4, true, false, 262147.5, 3},
        {"looped reversed", 4, true, true, 262147.5, 0},
        {"once, within the run", 300, false, false, 150.5, 150},
        {"once, reversed, within the run", 300, false, true, 150.5, 149},
        {"once, past the run", 300, false, false, 1000.5, 299, true},
        {"once, reversed, past the run", 300, false, true, 1000.5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rate is the reciprocal of a power of two and so is exact as well, which gives the
        // animation precisely this delay.
        auto sprite = spriteWithRun(c.numFrames, 1 / delay, c.looped);
        auto& anims = *sprite->animation;
        CallbackLog log;
        log.attach(anims);
        anims.play("a", false, c.reversed);
        log.events.clear();
        anims.update(c.due * delay);
        const auto anim = anims.get_curAnim();
        EXPECT_EQ(anim->curFrame, c.expected);
        EXPECT_EQ(anims.frameIndex, c.expected) << "the sprite shows where it landed";
        // A single report for the landing frame shows that the update jumped and did not walk
        // through every frame due.
        EXPECT_EQ(log.count("frame a"), 1);
        EXPECT_EQ(log.count("finish a"), c.finished ? 1 : 0);
        EXPECT_EQ(anim->finished, c.finished);
        // Whole delays are taken off the timer and the half stays, so jumping loses no time.
        if (!c.finished) EXPECT_DOUBLE_EQ(anim->_frameTimer, delay / 2);
    }
}

// Rates, delays and timers that no one could watch, from the engine's own setter and from writes
// by name: each update does a bounded amount of work, shows a frame of the list and keeps a
// timer it can count with; a run that is not looped finishes at its end.
TEST_F(AnimTest, RatesDelaysAndTimersNoEyeFollowsKeepEachUpdateBounded) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double denormal = std::numeric_limits<double>::denorm_min();
    struct Write {
        const char* field;
        double value;
    };
    struct Case {
        const char* label;
        double rate;
        std::vector<Write> writes;  // by name, after play
        bool moves;                 // time moves it on at all
    };
    // The last flag separates values time can work with from those it cannot. An infinite or NaN
    // rate, like a negative or NaN delay, must leave the animation where it is, while tiny delays
    // and huge timers still move it. The two extreme frame numbers check that stepping from them
    // yields a valid index.
    const std::vector<Case> cases = {
        {"1e308 fps", 1e308, {}, true},
        {"1e12 fps", 1e12, {}, true},
        {"infinite fps", inf, {}, false},
        {"NaN fps", nan, {}, false},
        {"a denormal rate", denormal, {}, false},
        {"a delay written as a denormal", 24, {{"delay", denormal}}, true},
        {"a delay written as 1e-300", 24, {{"delay", 1e-300}}, true},
        {"a negative delay", 24, {{"delay", -1}}, false},
        {"a NaN delay", 24, {{"delay", nan}}, false},
        {"a timer written as 1e308", 24, {{"_frameTimer", 1e308}}, true},
        {"an infinite timer", 24, {{"_frameTimer", inf}}, true},
        {"a huge timer over a denormal delay", 24, {{"delay", denormal}, {"_frameTimer", 1e308}}, true},
        {"the largest frame, looped", 24, {{"curFrame", 2147483647.0}}, true},
        {"the smallest frame", 24, {{"curFrame", -2147483648.0}}, true},
    };
    for (const Case& c : cases) {
        for (bool looped : {true, false}) {
            for (bool reversed : {false, true}) {
                SCOPED_TRACE(std::string(c.label) + (looped ? ", looped" : ", once") + (reversed ? ", reversed" : ""));
                auto sprite = spriteWithRun(4, c.rate, looped);
                auto& anims = *sprite->animation;
                CallbackLog log;
                log.attach(anims);
                anims.play("a", false, reversed);
                rt::Dynamic anim(anims.get_curAnim());
                // The writes come after play, so they hit a running animation with no later setup
                // to correct them.
                for (const Write& w : c.writes) anim.setField(w.field, rt::Dynamic(w.value));
                for (int u = 0; u < 3; ++u) {
                    // Clearing per update makes the limit below apply to each update and not to
                    // the sum of three.
                    log.events.clear();
                    sprite->update(1.0 / 60);
                    EXPECT_LE(log.count("frame"), PxAnimation::kMaxStepsPerUpdate) << "update " << u;
                    EXPECT_GE(anims.frameIndex, 0);
                    EXPECT_LT(anims.frameIndex, 4);
                }
                const auto a = anims.get_curAnim();
                // Only cases that change nothing but the rate are certain to be over. At 24 frames
                // a second the three updates amount to 0.05 seconds, barely more than one delay of
                // about 0.042, so a run with written fields may still be under way.
                if (c.moves && !looped && c.writes.empty()) {
                    EXPECT_TRUE(a->finished);
                    EXPECT_EQ(a->curFrame, reversed ? 0 : 3) << "the run ended at its end";
                }
                if (c.moves && looped) {
                    EXPECT_FALSE(a->finished);
                    // Once infinite, a timer would stay so for good, since taking delays off it
                    // changes nothing.
                    EXPECT_TRUE(std::isfinite(a->_frameTimer));
                }
            }
        }
    }
}

// Writes by name (what scripts do) give no rate that is not a number or faster than a screen
// shows; the playable rate stays. Slow, zero and negative rates keep their meaning.
TEST_F(AnimTest, FrameRatesByNameAreRefusedPastTheCeiling) {
    auto sprite = spriteWithFrames(4);
    // 24 is the rate that has to survive each refusal, and the error message quotes it.
    sprite->animation->add("a", Ints{0, 1, 2, 3}, 24);
    sprite->animation->play("a");
    const rt::Dynamic anim(sprite->animation->get_curAnim());
    const double inf = std::numeric_limits<double>::infinity();
    // 1000.5 lies just above the limit, and negative infinity shows that being below it is not
    // enough: the value has to be finite.
    for (double refused : {1e308, 1e12, 1000.5, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(refused);
        try {
            anim.setField("frameRate", rt::Dynamic(refused));
            // ADD_FAILURE records the failure and goes on, so the remaining rates are still tried;
            // it does not throw, so the catch cannot swallow it.
            ADD_FAILURE() << "accepted";
        } catch (const rt::Error& e) {
            EXPECT_NE(e.message().find("PxAnimation.frameRate"), std::string::npos) << e.message();
            EXPECT_NE(e.message().find("at most 1000 a second; 24 is kept"), std::string::npos) << e.message();
        }
        EXPECT_EQ(sprite->animation->get_curAnim()->frameRate, 24);
        // The delay is checked too, because a refusal that came after it had been recomputed would
        // leave rate and delay at odds.
        EXPECT_DOUBLE_EQ(sprite->animation->get_curAnim()->delay, 1.0 / 24);
    }
    // The limit itself is allowed. Zero and negative rates are stored as written and read back
    // unchanged.
    for (double kept : {1000.0, 0.5, 0.0, -3.0}) {
        anim.setField("frameRate", rt::Dynamic(kept));
        EXPECT_EQ(sprite->animation->get_curAnim()->frameRate, kept);
    }
}

}  // namespace
