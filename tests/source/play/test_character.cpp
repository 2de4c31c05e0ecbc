/*
 * Drives characters through small JSON files and a generated atlas, checking which animation
 * shows, at which offset, and when the automatic moves replace it. CharacterTest writes files into
 * a scratch tree, builds a character by name, plays an animation and steps time by hand; finished
 * animations and expired timers are acted on in the character's own update, so a test must call it
 * after running an animation out. DefaultContentCharacters repeats the basics on the built
 * content. The last part feeds mutated character files to the fuzz target and counts exceptions.
 */
#include "tests/source/CharacterFixtures.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "runtime/Json.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/play/Conductor.h"
#include "tests/support/ContentTree.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using gametest::GameTest;

std::string curName(const Character& c) {
    const auto& cur = c.animation->get_curAnim();
    // Covers both no current animation and one without a name, so a comparison fails with readable
    // text instead of dereferencing null.
    return cur && cur->name ? *cur->name : std::string("<none>");
}

// Plays the current animation to its end on the test's own frame steps.
void runToEnd(Character& c) {
    // Moves the animation alone: hold and hey timers stand still, and the character does not react
    // until its next update. The cap of 200 steps of 0.05 s, 10 s in all, ends the loop for an
    // animation that never finishes.
    for (int i = 0; i < 200 && c.animation->get_curAnim() && !c.animation->get_curAnim()->finished; ++i)
        c.animation->update(0.05);
}

// The fixture atlas "chars/fix" and character files over it.
struct CharacterTest : GameTest {
    void SetUp() override {
        GameTest::SetUp();
        Conductor::changeBPM(100);  // a step is 150 ms
        // Frame counts tell the animations apart: "BF idle dance" has three frames where "Fix
        // idle" has two, so a count of 3 shows that the built-in idle prefix was used.
        chartest::writeAtlas(dir, "chars/fix",
                             {{"Fix idle", 2}, {"Fix left", 2}, {"Fix right", 2}, {"Fix up", 2}, {"Fix down", 2},
                              {"Fix miss", 2}, {"Fix hey", 2}, {"Fix heyloop", 2}, {"Fix dance", 6},
                              {"Fix die", 2}, {"Fix dead", 2}, {"BF idle dance", 3}});
        // The default character the missing and broken files fall back to.
        writeCharacter("assets/characters/bf.json", R"("animations":[{"anim":"idle","name":"Fix idle","fps":24,"offsets":[7,8]}])");
    }
    void TearDown() override {
        // The default name is static and would carry over into later tests.
        Character::DEFAULT_CHARACTER = "bf";
        GameTest::TearDown();
    }
    // A character file whose image is the fixture atlas; `body` adds keys.
    void writeCharacter(const std::string& path, const std::string& body) {
        // The body is pasted in last, as bare keys without outer braces. A key it repeats replaces
        // the one before it: a body with "sing_duration":2 gives 2, not 4.
        dir.write(path, R"({"image":"chars/fix","scale":1,"sing_duration":4,"healthicon":"fix",)" + body + "}");
    }
    // Offsets and extra are raw JSON text. Extra must bring its own leading comma, as in
    // ,"loop":true, or the record does not parse.
    static std::string anim(const char* name, const char* prefix, const char* offsets = "[0,0]", const char* extra = "") {
        return std::string(R"({"anim":")") + name + R"(","name":")" + prefix + R"(","fps":24,"offsets":)" + offsets +
               extra + "}";
    }
    // Has a plain idle and no dance pair, one miss pose, and a "hey-loop" to follow "hey". The
    // non-zero offsets differ, so a stale offset from the previous animation shows up.
    std::string singer() const {
        return R"("animations":[)" + anim("idle", "Fix idle", "[1,2]") + "," + anim("singLEFT", "Fix left", "[-5,3]") +
               "," + anim("singRIGHT", "Fix right") + "," + anim("singUP", "Fix up") + "," + anim("singDOWN", "Fix down") +
               "," + anim("singDOWNmiss", "Fix miss", "[4,4]") + "," + anim("hey", "Fix hey") + "," +
               anim("hey-loop", "Fix heyloop", "[9,9]", R"(,"loop":true)") + "," + anim("cheer", "Fix hey") + "," +
               anim("firstDeath", "Fix die") + "," + anim("deathLoop", "Fix dead") + "]";
    }
    // Both dances cut three frames each out of the same six-frame animation, and there is no idle,
    // which makes this a character that alternates left and right.
    std::string dancer() const {
        return R"("animations":[)" + anim("danceLeft", "Fix dance", "[0,0]", R"(,"indices":[0,1,2])") + "," +
               anim("danceRight", "Fix dance", "[3,0]", R"(,"indices":[3,4,5])") + "," + anim("singLEFT", "Fix left") +
               "," + anim("singRIGHT", "Fix right") + "," + anim("singUP", "Fix up") + "]";
    }
};

TEST_F(CharacterTest, PlayingAnAnimationAppliesItsOffset) {
    writeCharacter("mods/characters/singer.json", singer());
    Character c(0, 0, "singer");
    struct Case {
        const char* play;
        const char* shows;
        double x, y;
    };
    // The rows share one character, so their order matters. "singRIGHT" must bring the offset back
    // to 0,0 after idle's 1,2, and the unknown "nothing" must leave "singRIGHT" showing.
    for (const Case& k : {Case{"singLEFT", "singLEFT", -5, 3}, Case{"idle", "idle", 1, 2},
                          Case{"singRIGHT", "singRIGHT", 0, 0}, Case{"nothing", "singRIGHT", 0, 0},
                          Case{"singDOWNmiss", "singDOWNmiss", 4, 4}}) {
        c.playAnim(k.play);
        EXPECT_EQ(curName(c), k.shows) << k.play;
        EXPECT_DOUBLE_EQ(c.offset->x, k.x) << k.play;
        EXPECT_DOUBLE_EQ(c.offset->y, k.y) << k.play;
    }
    EXPECT_TRUE(c.hasMissAnimations);
    EXPECT_FALSE(c.danceIdle);
    EXPECT_EQ(c.healthIcon.asString(), "fix");
}

TEST_F(CharacterTest, ASungPoseHoldsForItsStepsThenDances) {
    writeCharacter("mods/characters/singer.json", singer());
    for (bool player : {false, true}) {
        SCOPED_TRACE(player);
        Character c(0, 0, "singer", player);
        c.playAnim("singLEFT");
        // The pose lasts sing_duration 4 times a step of 150 ms, 0.6 s. The updates add up to 0.3,
        // 0.59 and 0.61 s, so the first two stay below the limit and the third passes it.
        c.update(0.3);
        EXPECT_EQ(curName(c), "singLEFT");
        c.update(0.29);
        EXPECT_EQ(curName(c), "singLEFT");
        c.update(0.02);  // 0.61 s >= 4 steps of 150 ms
        EXPECT_EQ(curName(c), player ? "singLEFT" : "idle");
        // Zero for two reasons: the opponent's timer starts over when it dances, while a plain
        // Character on the player's side does not count at all. Boyfriend does its own counting.
        EXPECT_DOUBLE_EQ(c.holdTimer, 0.0);
    }
}

TEST_F(CharacterTest, SpecialAnimationsEndOnTheirTimerOrTheirLastFrame) {
    writeCharacter("mods/characters/singer.json", singer());
    struct Case {
        const char* anim;
        bool special;
        double timer;
        const char* after;
    };
    // When the 0.6 s run out, a special "hey" and any "cheer" go back to the dance. A "hey" that
    // is not special is left alone by the timer and, having played out, goes on with "hey-loop".
    for (const Case& k : {Case{"hey", true, 0.6, "idle"}, Case{"cheer", false, 0.6, "idle"},
                          Case{"hey", false, 0.6, "hey-loop"}}) {
        SCOPED_TRACE(std::string(k.anim) + (k.special ? " special" : ""));
        Character c(0, 0, "singer", true);
        c.playAnim(k.anim);
        c.specialAnim = k.special;
        c.heyTimer = k.timer;
        c.dance();
        EXPECT_EQ(curName(c), k.special ? k.anim : "idle") << "dance leaves a special animation alone";
        // Set up afresh, since dance has just moved the two rows without the flag to idle.
        c.playAnim(k.anim);
        c.specialAnim = k.special;
        // Two frames at 24 fps last about 0.083 s, so "hey" is long over at 0.5 s but still
        // showing. The second update brings the total to 0.65 s, past the timer.
        c.update(0.5);
        EXPECT_EQ(curName(c), k.anim);
        c.update(0.15);
        EXPECT_EQ(curName(c), k.after);
        EXPECT_DOUBLE_EQ(c.heyTimer, 0.0);
    }
    // Without a timer a special animation ends when it has played out.
    Character c(0, 0, "singer", true);
    c.playAnim("singUP");
    c.specialAnim = true;
    runToEnd(c);
    // A step of zero adds no time; it only lets the character notice that the animation has
    // finished and drop the flag.
    c.update(0);
    EXPECT_EQ(curName(c), "idle");
    EXPECT_FALSE(c.specialAnim);
}

TEST_F(CharacterTest, AFinishedAnimationGoesOnWithItsLoop) {
    writeCharacter("mods/characters/singer.json", singer());
    Character c(0, 0, "singer", true);
    c.playAnim("hey");
    // Nothing has played yet, so the existence of a "-loop" partner alone must not trigger the
    // change.
    c.update(0);
    EXPECT_EQ(curName(c), "hey");
    runToEnd(c);
    c.update(0);
    EXPECT_EQ(curName(c), "hey-loop");
    // The loop's own offset of 9 shows that the change goes through the offset table too, not just
    // the animation controller.
    EXPECT_DOUBLE_EQ(c.offset->x, 9);
}

TEST_F(CharacterTest, DancePairsAlternateAndGirlfriendsKeepInStepWithSinging) {
    writeCharacter("mods/characters/gf-fix.json", dancer());
    writeCharacter("mods/characters/pair.json", dancer());
    Character gf(0, 0, "gf-fix");
    EXPECT_TRUE(gf.danceIdle);
    // Construction already dances once, which leaves the pair on its right half, so the next dance
    // is left.
    EXPECT_EQ(curName(gf), "danceRight");
    const std::vector<int32_t> right{3, 4, 5};
    EXPECT_EQ(gf.animation->get_curAnim()->get_frames().size(), right.size());
    gf.dance();
    EXPECT_EQ(curName(gf), "danceLeft");
    gf.dance();
    EXPECT_EQ(curName(gf), "danceRight");
    struct Case {
        const char* sing;
        const char* nextDance;
    };
    // Singing left sets the danced flag to true and the next dance flips it to false, which shows
    // "danceLeft". Singing right sets it to false, and the flip gives "danceRight".
    for (const Case& k : {Case{"singLEFT", "danceLeft"}, Case{"singRIGHT", "danceRight"}}) {
        for (Character* c : {&gf}) {
            c->playAnim(k.sing);
            c->dance();
            EXPECT_EQ(curName(*c), k.nextDance) << k.sing;
        }
    }
    // Up inverts: after "danceRight" (danced true) up makes it false, so the next dance is right again.
    gf.playAnim("singUP");
    gf.dance();
    EXPECT_EQ(curName(gf), "danceRight");
    // Other names do not touch the alternation.
    Character pair(0, 0, "pair");
    // The same file under a name that does not begin with "gf": the pair started on the right, so
    // the plain alternation gives left.
    pair.playAnim("singLEFT");
    pair.dance();
    EXPECT_EQ(curName(pair), "danceLeft");
}

TEST_F(CharacterTest, DebugModeFreezesTheAutomaticMoves) {
    writeCharacter("mods/characters/singer.json", singer());
    Character c(0, 0, "singer");
    c.debugMode = true;
    c.playAnim("singLEFT");
    c.heyTimer = 0.5;
    // One second is past both the 0.5 s hey timer and the 0.6 s hold, so either would have acted
    // if debug mode let it run. The direct dance call below must be ignored as well.
    c.update(1.0);
    c.dance();
    EXPECT_EQ(curName(c), "singLEFT");
    EXPECT_DOUBLE_EQ(c.holdTimer, 0.0);
    EXPECT_DOUBLE_EQ(c.heyTimer, 0.5);
}

TEST_F(CharacterTest, BoyfriendReturnsFromMissesAndRunsItsDeath) {
    writeCharacter("mods/characters/singer.json", singer());
    Boyfriend bf(0, 0, "singer");
    // No player argument is passed: Boyfriend puts itself on the player's side.
    EXPECT_TRUE(bf.isPlayer);
    bf.playAnim("singDOWNmiss");
    runToEnd(bf);
    bf.update(0);
    EXPECT_EQ(curName(bf), "idle");
    EXPECT_EQ(bf.animation->get_curAnim()->curFrame, 1) << "frame 10 asked of a two-frame idle clamps to its last";
    bf.playAnim("singLEFT");
    // Far beyond the 0.6 s hold. Unlike a plain Character on the player's side, the timer does
    // count up here, but it starts no dance.
    bf.update(5.0);
    EXPECT_EQ(curName(bf), "singLEFT") << "the player's side holds until its owner dances";
    EXPECT_DOUBLE_EQ(bf.holdTimer, 5.0);
    bf.playAnim("firstDeath");
    runToEnd(bf);
    // The death animation has finished, yet it must wait: only startedDeath lets the next update
    // go on to "deathLoop".
    bf.update(0);
    EXPECT_EQ(curName(bf), "firstDeath");
    bf.startedDeath = true;
    bf.update(0);
    EXPECT_EQ(curName(bf), "deathLoop");
}

TEST_F(CharacterTest, RecordKeysAndTheirFallbacks) {
    struct Case {
        const char* name;
        std::string body;
        double jsonScale, singDuration;
        std::vector<int32_t> colors;
        bool flipX;
    };
    // Two colours instead of three give the default red, and a numeric flip_x of 0.4 counts as
    // false but 2 as true. A null scale and a text duration both read as 0.
    const Case cases[] = {
        {"plain", R"("scale":1,"healthbar_colors":[1,2,3],"flip_x":true)", 1, 4, {1, 2, 3}, true},
        {"half", R"("scale":0.5,"healthbar_colors":[1,2],"flip_x":0.4)", 0.5, 4, {255, 0, 0}, false},
        {"noscale", R"("scale":null,"sing_duration":"x","flip_x":2)", 0, 0, {255, 0, 0}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        dir.write(std::string("mods/characters/") + k.name + ".json",
                  R"({"image":"chars/fix","sing_duration":4,)" + k.body + "}");
        Character c(0, 0, k.name);
        EXPECT_DOUBLE_EQ(c.jsonScale, k.jsonScale);
        EXPECT_DOUBLE_EQ(c.singDuration, k.singDuration);
        EXPECT_EQ(c.healthColorArray, k.colors);
        EXPECT_EQ(c.flipX, k.flipX);
        EXPECT_EQ(c.originalFlipX, k.flipX);
        EXPECT_TRUE(c.positionArray.isNull()) << "a missing key leaves the field null";
        EXPECT_EQ(curName(c), "idle") << "no animations: the one idle from the default prefix";
        EXPECT_EQ(c.animation->get_curAnim()->get_numFrames(), 3);
        // Atlas frames are 10 wide, so a scale of 0.5 gives 5. The null scale is recorded as 0 but
        // not applied to the sprite, which keeps its full width.
        EXPECT_DOUBLE_EQ(c.width, k.jsonScale == 0.5 ? 5 : 10);
    }
    // One offset entry is not an offset; indices pick exactly those frames in order.
    writeCharacter("mods/characters/odd.json",
                   R"("animations":[)" + anim("idle", "Fix dance", "[5]", R"(,"indices":[4,0,2])") + "]");
    Character odd(0, 0, "odd", true);
    EXPECT_FALSE(odd.animOffsets->exists("idle"));
    EXPECT_EQ(odd.animation->get_curAnim()->get_numFrames(), 3);
    // The file has no flip_x, so the mirroring comes from the player's side alone; originalFlipX
    // keeps the file's own value apart from it.
    EXPECT_TRUE(odd.flipX) << "the player's side mirrors an unmirrored file";
    EXPECT_FALSE(odd.originalFlipX);
}

TEST_F(CharacterTest, ModFilesWinAndMissingOnesFallBackToTheDefault) {
    // The same name in three trees, with durations 1, 2 and 3 telling which file was read. The
    // active mod folder comes first, then mods/, then assets/; a folder without the file, such as
    // "other", falls through to 2.
    writeCharacter("assets/characters/both.json", R"("sing_duration":1)");
    writeCharacter("mods/characters/both.json", R"("sing_duration":2)");
    writeCharacter("mods/active/characters/both.json", R"("sing_duration":3)");
    struct Case {
        const char* modFolder;
        const char* name;
        double singDuration;
    };
    for (const Case& k : {Case{"", "both", 2}, Case{"active", "both", 3}, Case{"other", "both", 2},
                          Case{"", "gf-nowhere", 4}}) {
        Paths::currentModDirectory = k.modFolder;
        Character c(0, 0, k.name);
        EXPECT_DOUBLE_EQ(c.singDuration, k.singDuration) << k.name << " in " << k.modFolder;
        // The requested name is kept even when the default file had to stand in for it.
        EXPECT_EQ(c.curCharacter, k.name);
    }
    Paths::currentModDirectory.clear();
    Character missing(0, 0, "gf-nowhere");
    EXPECT_DOUBLE_EQ(missing.offset->x, 7) << "the default file's idle";
    EXPECT_TRUE(dir.traced({"\"gf-nowhere\"", "characters/gf-nowhere.json", "using bf"})) << "a missing file is reported";
}

TEST_F(CharacterTest, BrokenFilesAndUnsafeNamesAreTracedAndStandInTheDefault) {
    // A well-formed file that "../../outside" would reach from mods/characters/. Its duration of 9
    // would show if it were read; the default file gives 4.
    dir.write("outside.json", R"({"image":"chars/fix","sing_duration":9})");
    struct Case {
        const char* name;
        const char* content;  // written as mods/characters/<name>.json when set
        const char* traced;
    };
    const Case cases[] = {
        {"bad", "{\"image\": \"chars/fix\",", "mods/characters/bad.json"},
        {"list", "[1, 2, 3]", "mods/characters/list.json"},
        {"empty", "", "mods/characters/empty.json"},
        {"../../outside", nullptr, "../../outside"},
        {"/etc/hostname", nullptr, "/etc/hostname"},
        {"a/../../outside", nullptr, "a/../../outside"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each row expects the default file's path in the trace, so lines left from the row before
        // would satisfy the check.
        dir.traces.clear();
        if (k.content) dir.write(std::string("mods/characters/") + k.name + ".json", k.content);
        Character c(0, 0, k.name);
        EXPECT_TRUE(dir.traced({k.traced, "assets/characters/bf.json"}));
        EXPECT_DOUBLE_EQ(c.singDuration, 4) << "the default file";
        EXPECT_EQ(c.curCharacter, k.name);
    }
    // Nothing to fall back to: the error names the default file.
    dir.write("assets/characters/bf.json", "{oops");
    try {
        Character c(0, 0, "bad");
        ADD_FAILURE() << "a broken default file must throw";
    } catch (const rt::Error& e) {
        EXPECT_NE(std::string(e.what()).find("assets/characters/bf.json"), std::string::npos) << e.what();
    }
}

TEST_F(CharacterTest, AnImageOutsideTheTreesIsRefused) {
    dir.write("mods/characters/sneaky.json", R"({"image":"../../../outside","sing_duration":4})");
    Character c(0, 0, "sneaky");
    EXPECT_TRUE(dir.traced({"../../../outside", "sneaky"}));
    // Unlike a bad character file, a refused image brings in no default: the character is built
    // without frames.
    EXPECT_EQ(c.frames, nullptr);
    EXPECT_EQ(c.imageFile.asString(), "../../../outside") << "kept for writing the file back";
}

TEST_F(CharacterTest, ByNameAccess) {
    writeCharacter("mods/characters/singer.json", singer());
    // Scripts reach the class by name, with the constructor's arguments in order: x, y, character,
    // player side.
    const rt::Dynamic args[] = {rt::Dynamic(0.0), rt::Dynamic(0.0), rt::Dynamic("singer"), rt::Dynamic(true)};
    const rt::Dynamic made(rt::resolveClass("Character")->create(args));
    ASSERT_TRUE(made.isObject());
    EXPECT_EQ(made.field("curCharacter").asString(), "singer");
    EXPECT_TRUE(made.field("isPlayer").asBool());
    const rt::Dynamic sing[] = {rt::Dynamic("singLEFT")};
    // The method taken from the object is already bound to it, so it is invoked with the animation
    // name alone.
    made.field("playAnim").asFunction().invoke(sing);
    const auto offsets = made.field("animOffsets").asObject<rt::StringMap>();
    ASSERT_TRUE(offsets);
    EXPECT_EQ(offsets->get("singLEFT").toString(), "[-5,3]");
    EXPECT_EQ(rt::Dynamic(rt::resolveClass("Character")).field("DEFAULT_CHARACTER").asString(), "bf");
    EXPECT_TRUE(rt::resolveClass("Boyfriend"));
}

// The characters of the default content, read from the built tree with its libraries.
struct DefaultContentCharacters : ::testing::Test {
    void SetUp() override {
        gametest::resetGameStatics();
        // Held as a member because the content tree must stay in place for the whole test body;
        // TearDown lets go of it.
        content = std::make_unique<testsupport::ContentTreeScope>();
        Paths::setCurrentLevel("shared");
        Conductor::changeBPM(100);
    }
    void TearDown() override {
        content.reset();
        gametest::resetGameStatics();
    }
    std::unique_ptr<testsupport::ContentTreeScope> content;
};

TEST_F(DefaultContentCharacters, DanceAndSingWithTheirFilesOffsets) {
    for (const char* name : {"bf", "gf", "brass", "vex"}) {
        SCOPED_TRACE(name);
        // The file is read a second time as plain JSON and serves as the expected side, so changed
        // offsets in the content need no change here.
        const rt::Dynamic file = rt::json::parse(*Paths::readFile(std::string("assets/characters/") + name + ".json"));
        Character c(0, 0, name, std::string(name) == "bf");
        ASSERT_NE(c.frames, nullptr);
        EXPECT_GT(c.width, 0);
        EXPECT_EQ(c.healthIcon.asString(), file.field("healthicon").asString());
        for (const rt::Dynamic& a : *file.field("animations").asArray()) {
            const std::string anim = a.field("anim").asString();
            ASSERT_TRUE(c.animation->exists(anim)) << anim << " has frames in the atlas";
            c.playAnim(anim, true);
            EXPECT_EQ(curName(c), anim);
            EXPECT_DOUBLE_EQ(c.offset->x, a.field("offsets").asArray()->at(0).asFloat()) << anim;
            EXPECT_DOUBLE_EQ(c.offset->y, a.field("offsets").asArray()->at(1).asFloat()) << anim;
        }
        // A sung pose, then the dance: the player holds, the others go back once the steps pass.
        c.playAnim("singUP");
        c.holdTimer = 0;
        // Goes 0.01 s past the hold: with four steps at 100 bpm that is 150 * 0.001 * 4 + 0.01 =
        // 0.61 s.
        c.update(Conductor::stepCrochet * 0.001 * c.singDuration + 0.01);
        const bool holds = c.isPlayer;
        // Compares two truths: the player must still show "singUP" and the others must not. What
        // they go back to is left open, since some idle and some dance in pairs.
        EXPECT_EQ(curName(c) == "singUP", holds);
    }
}

}  // namespace

#include "tests/fuzz/CharacterFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

#include <random>

namespace {

TEST(CharacterFileFuzzCorpus, MutatedCharacterFilesNeverFault) {
    gametest::ScratchDir dir;  // refused images trace; keep the lines out of the output
    // A fixed seed makes the same mutants on each run, so a reported input can be reproduced.
    std::mt19937 rng(20261216);
    int faults = 0, accepted = 0;
    for (const char* seed : {"singer.json", "dancer.json", "huge-fps.json"}) {
        const auto sample = Paths::readFile(std::string(KELVOR_SOURCE_DIR) + "/tests/fuzz/corpus/fuzz_character_file/" + seed);
        ASSERT_TRUE(sample) << seed;
        // The unmutated sample must parse to a record, or its mutants would say little about the
        // code behind the parser.
        ASSERT_TRUE(Character::parseCharacterFile(*sample, seed).isRecord()) << seed;
        // The fault count is shared by the three samples: after five faults no more mutants are
        // tried, which keeps the output short.
        for (int i = 0; i < 300 && faults < 5; ++i) {
            const std::string m = testsupport::mutateAfterModeByte(*sample, rng, "{}[]\",:\\ 0-9.eE-anulte", 16);
            try {
                // The target's result is added up, so accepted counts the mutants that got
                // through, out of at most 900.
                accepted += fuzz::characterFile(reinterpret_cast<const uint8_t*>(m.data()), m.size());
            } catch (const std::exception& e) {
                ++faults;
                ADD_FAILURE() << e.what() << " on input: " << m;
            }
        }
    }
    EXPECT_GT(accepted, 50) << "enough mutants must reach the builder";
}

}  // namespace
