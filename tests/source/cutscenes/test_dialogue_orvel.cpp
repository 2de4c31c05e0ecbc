// The speech-bubble dialogue box and its portraits: the bubble each line gets, the defaults a
// line is given, portraits sliding and fading by side, the accept road to the finish callback,
// and portrait and dialogue files that are missing, broken or unsafe.
#include "tests/source/cutscenes/DialogueFixtures.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "runtime/Error.h"
#include "source/screens/Alphabet.h"
#include "source/cutscenes/DialogueBoxOrvel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using dialoguetest::DialogueGame;

// The animations argument is spliced in as ready JSON objects with commas between them, and
// nothing is escaped, so the arguments must hold no quotes or backslashes of their own. Scale 1
// and position 0, 0 leave the side alone to decide where a portrait rests.
std::string portraitFile(const std::string& image, const std::string& side, const std::string& animations) {
    return "{\"image\": \"" + image + "\", \"dialogue_pos\": \"" + side +
           "\", \"scale\": 1, \"position\": [0, 0], \"animations\": [" + animations + "]}";
}

// Two expressions with eight different offsets, so an offset read back tells which run was played.
// "talk" has separate talking and idle frames; "calm" names the same frames for both, the case in
// which the idle run is played even for a talking portrait.
const char* const kTalkAndCalm =
    "{\"anim\": \"talk\", \"loop_name\": \"P talk\", \"loop_offsets\": [1, 2], \"idle_name\": \"P idle\", "
    "\"idle_offsets\": [3, 4]},"
    "{\"anim\": \"calm\", \"loop_name\": \"P idle\", \"loop_offsets\": [5, 6], \"idle_name\": \"P idle\", "
    "\"idle_offsets\": [7, 8]}";

// A line of dialogue in which a null argument leaves its field out altogether, so the box has to
// supply the default. An empty text is not null and is stored as an empty string, which makes it a
// separate case from no text at all.
rt::Dynamic line(const std::string& portrait, rt::Dynamic text = rt::Dynamic("Hi"), rt::Dynamic boxState = rt::Dynamic(),
                 rt::Dynamic speed = rt::Dynamic()) {
    auto r = rt::makeRecord({{"portrait", rt::Dynamic(portrait)}, {"expression", rt::Dynamic("talk")}});
    if (!text.isNull()) r->set("text", text);
    if (!boxState.isNull()) r->set("boxState", boxState);
    if (!speed.isNull()) r->set("speed", speed);
    return rt::Dynamic(r);
}

// Wraps the lines in the record shape the box's constructor takes, the same one parseDialogue
// returns for a file: an object whose "dialogue" field is the array of lines.
rt::Dynamic dialogueOf(std::vector<rt::Dynamic> lines) {
    return rt::Dynamic(rt::makeRecord({{"dialogue", rt::Dynamic(rt::makeArray(std::move(lines)))}}));
}

// Gives each test a scratch folder with one bubble atlas, one portrait atlas and a portrait file
// named after each side, so that line("left") is spoken by a portrait standing on the left. The
// callbacks of every box made by build() add to the same three counters, so a test with two boxes
// sees their sum.
struct OrvelDialogueTest : DialogueGame {
    void SetUp() override {
        DialogueGame::SetUp();
        // Eight runs of three frames: normal and loud, beside and in the middle, each with its
        // opening. The box's animation names, such as "center-angryOpen", are checked against
        // these.
        chartest::writeAtlas(dir, "speech_bubble",
                             {{"speech bubble normal", 3}, {"Speech Bubble Normal Open", 3}, {"AHH speech bubble", 3},
                              {"speech bubble loud open", 3}, {"speech bubble middle", 3},
                              {"Speech Bubble Middle Open", 3}, {"AHH Speech Bubble middle", 3},
                              {"speech bubble Middle loud open", 3}});
        chartest::writeAtlas(dir, "dialogue/pic", {{"P talk", 2}, {"P idle", 2}});
        // "up" is no side the box knows. It is there to show what a portrait gets when its file
        // names an odd one.
        for (const char* side : {"left", "right", "center", "up"})
            dir.write(std::string("mods/images/dialogue/") + side + ".json", portraitFile("pic", side, kTalkAndCalm));
        // This is the default portrait, which stands in for a name that has no file of its own.
        // Its side, "right", is how the tests recognise it.
        dir.write("assets/images/dialogue/bf.json", portraitFile("pic", "right", kTalkAndCalm));
    }
    // The constructor already shows the first line, so callbacks set here miss it and `started`
    // counts from the second line on. The box is not added to the state: a test that needs it to
    // update, type or slide has to add it itself.
    std::shared_ptr<DialogueBoxOrvel> build(std::vector<rt::Dynamic> lines) {
        auto box = std::make_shared<DialogueBoxOrvel>(dialogueOf(std::move(lines)));
        box->finishThing = rt::func([this] { ++finished; });
        box->nextDialogueThing = rt::func([this] { ++started; });
        box->skipDialogueThing = rt::func([this] { ++skipped; });
        return box;
    }
    // Gives null when no portrait of that name was built, so a test should assert on the result
    // before reading through it.
    static DialogueCharacterPtr portrait(const DialogueBoxOrvel& box, const std::string& name) {
        for (const auto& p : box.arrayCharacters)
            if (p->curCharacter == name) return p;
        return nullptr;
    }
    // An empty string stands for a sprite that plays nothing, so a comparison fails with a
    // readable message instead of following a null pointer.
    static std::string animName(const PxSpritePtr& s) {
        const auto& a = s->animation->get_curAnim();
        return a && a->name ? *a->name : std::string();
    }
    int finished = 0, started = 0, skipped = 0;
};

// Walks one box through six lines that change the speaker, the bubble type, or neither. A new
// speaker gets the opening run; the same speaker with another type goes straight to the resting
// run of that type.
TEST_F(OrvelDialogueTest, TheBubbleOpensForANewSpeakerSwitchesTypeInPlaceAndMirrorsOnTheLeft) {
    struct Step {
        const char* portrait;
        const char* state;
        const char* anim;
        bool flipped;
        double ox, oy;
    };
    // The offsets depend on the type, the side and the flip. A normal bubble has 10, 10 on the
    // right but 10, 0 when mirrored for the left, and an angry one has 50, 65 on the left but 50,
    // 40 in the middle. "up" gets the unflipped bubble of the right side.
    const std::vector<Step> steps = {
        {"left", "normal", "normalOpen", true, 10, 0},
        {"left", "angry", "angry", true, 50, 65},  // same speaker: straight to the looping bubble
        {"left", "angry", "angry", true, 50, 65},  // nothing changes
        {"right", "normal", "normalOpen", false, 10, 10},
        {"center", "angry", "center-angryOpen", false, 50, 40},
        {"up", "normal", "normalOpen", false, 10, 10},
    };
    std::vector<rt::Dynamic> lines;
    for (const Step& s : steps) lines.push_back(line(s.portrait, rt::Dynamic("Hi"), rt::Dynamic(s.state)));
    auto box = build(lines);
    for (size_t i = 0; i < steps.size(); ++i) {
        // Row 0 is on show as soon as the box is built; advancing before checking it would compare
        // each row with the line after it.
        if (i > 0) box->startNextDialog();
        const Step& s = steps[i];
        EXPECT_EQ(animName(box->box), s.anim) << i;
        EXPECT_EQ(box->box->flipX, s.flipped) << i;
        EXPECT_DOUBLE_EQ(box->box->offset->x, s.ox) << i;
        EXPECT_DOUBLE_EQ(box->box->offset->y, s.oy) << i;
        EXPECT_TRUE(box->box->visible);
    }
    EXPECT_EQ(started, int(steps.size()) - 1) << "the first line shows before the callback is set";
}

// The box fills in the line's own record, so the defaults can be read back from the line
// afterwards. The typing delay also sets the frame rate of the portrait's talking animation.
TEST_F(OrvelDialogueTest, ALineGetsItsDefaultsWrittenBackAndItsSpeedSetsTheTalkingRate) {
    struct Case {
        rt::Dynamic text, state, speed;
        const char* shownText;
        const char* storedState;
        double storedSpeed, rate;
        const char* bubble;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rates fall by 96 for each second of delay, starting from 24 at the default 0.05: a delay
    // of 0.1 gives 24 - 96 * 0.05 = 19.2, 0.175 gives 24 - 96 * 0.125 = 12, and -0.2 gives 24 + 96
    // * 0.25 = 48. An unknown state such as "weird" stays in the record but shows the normal
    // bubble, and a NaN delay is replaced by the default.
    const std::vector<Case> cases = {
        {rt::Dynamic(""), rt::Dynamic(), rt::Dynamic(), " ", "normal", 0.05, 24, "normalOpen"},
        {rt::Dynamic(), rt::Dynamic("weird"), rt::Dynamic(nan), " ", "weird", 0.05, 24, "normalOpen"},
        {rt::Dynamic("Yo"), rt::Dynamic("angry"), rt::Dynamic(0.1), "Yo", "angry", 0.1, 19.2, "angryOpen"},
        {rt::Dynamic("Yo"), rt::Dynamic(), rt::Dynamic(0.175), "Yo", "normal", 0.175, 12, "normalOpen"},
        {rt::Dynamic("Yo"), rt::Dynamic(), rt::Dynamic(-0.2), "Yo", "normal", -0.2, 48, "normalOpen"},
    };
    for (const Case& c : cases) {
        // This value and the one inside the box refer to the same record. That sharing is what
        // lets the checks below see what the box wrote.
        rt::Dynamic l = line("right", c.text, c.state, c.speed);
        auto box = build({l});
        EXPECT_EQ(l.field("text").toString(), c.shownText);
        EXPECT_EQ(box->textToType, c.shownText);
        EXPECT_EQ(l.field("boxState").toString(), c.storedState);
        EXPECT_DOUBLE_EQ(l.field("speed").asFloat(), c.storedSpeed);
        EXPECT_EQ(animName(box->box), c.bubble);
        const auto& talking = portrait(*box, "right")->animation->get_curAnim();
        ASSERT_TRUE(talking);
        EXPECT_NEAR(talking->frameRate, c.rate, 1e-9) << c.storedSpeed;
    }
}

// Follows one box from its first line to its end: a press while letters are still coming completes
// the line, a press on a complete line moves on, and a press on the last complete line starts the
// closing.
TEST_F(OrvelDialogueTest, AcceptCompletesThenAdvancesThenClosesAndFinishesOnceEverythingHasLeft) {
    auto box = build({line("left", rt::Dynamic("Hello there friend")), line("right", rt::Dynamic("Bye"))});
    current()->add(box);
    // This press is swallowed: neither the skip callback nor the text reacts to it. Without it the
    // next press would be the one lost, and every count below would be one press behind.
    pressAccept();  // the first update only clears its flag
    EXPECT_FALSE(box->ignoreThisFrame);
    EXPECT_EQ(skipped, 0);
    EXPECT_FALSE(box->daText->finishedText);

    pressAccept();
    EXPECT_EQ(skipped, 1);
    EXPECT_TRUE(box->daText->finishedText) << "the whole line at once";
    // The index already points at the next line to show, so it is 1 while the first line is on
    // screen and completing that line leaves it alone.
    EXPECT_EQ(box->currentText, 1);
    EXPECT_EQ(started, 0);

    pressAccept();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(box->currentText, 2);
    // The last speaker is kept as an index into arrayCharacters, so the expected value is the
    // position of the right portrait there and not its name.
    EXPECT_EQ(box->lastCharacter, int32_t(std::find(box->arrayCharacters.begin(), box->arrayCharacters.end(),
                                                    portrait(*box, "right")) - box->arrayCharacters.begin()));
    // Two seconds at 60 steps a second: long enough for the three letters of "Bye" and for both
    // portraits to reach the exact ends of their slides.
    steps(120);
    ASSERT_TRUE(box->daText->finishedText);
    const auto right = portrait(*box, "right"), left = portrait(*box, "left");
    EXPECT_DOUBLE_EQ(right->x, right->startingPos) << "the speaker slid in";
    EXPECT_DOUBLE_EQ(right->alpha, 1);
    EXPECT_DOUBLE_EQ(left->x, left->startingPos + box->offsetPos) << "the other slid out";
    EXPECT_NEAR(left->alpha, 0.00001, 1e-12);
    EXPECT_NEAR(box->bgFade->alpha, 0.5, 1e-12);

    pressAccept();
    EXPECT_TRUE(box->dialogueEnded);
    EXPECT_EQ(box->daText, nullptr);
    // Each pass counts as one whether it presses accept or only steps. The limit of 200 ends the
    // loop if the callback never comes, and the check after it then reports the failure.
    int stepsToFinish = 0;
    while (finished == 0 && stepsToFinish < 200) {
        if (stepsToFinish % 7 == 0) pressAccept();  // ignored while closing
        else step();
        ++stepsToFinish;
        if (finished == 0) {
            EXPECT_TRUE(box->box || box->bgFade) << "finishing waits for bubble and overlay";
        }
    }
    EXPECT_EQ(finished, 1);
    EXPECT_GE(stepsToFinish, 55) << "the overlay takes up to a second to clear";
    EXPECT_LE(stepsToFinish, 70);
    EXPECT_TRUE(box->arrayCharacters.empty());
    EXPECT_FALSE(box->exists);
    EXPECT_EQ(started, 1);
    // Half a second more after the box has stopped existing: the callback must not run a second
    // time.
    steps(30);
    EXPECT_EQ(finished, 1);
}

// Checks where each side's portrait starts, where it moves when it speaks and where it goes when
// another does. For the left and right portraits startingPos is a horizontal place, for the centre
// one a vertical place.
TEST_F(OrvelDialogueTest, PortraitsRestAndHideBySide) {
    auto box = build({line("left"), line("right"), line("center"), line("up")});
    const auto left = portrait(*box, "left"), right = portrait(*box, "right"), center = portrait(*box, "center"),
               up = portrait(*box, "up");
    ASSERT_TRUE(left && right && center && up);
    EXPECT_DOUBLE_EQ(left->width, 7) << "0.7 of the frame at scale 1";
    EXPECT_DOUBLE_EQ(left->startingPos, -60);
    EXPECT_DOUBLE_EQ(left->x, -660);
    // The right portrait rests 100 pixels short of the window's right edge: 1280 - 7 - 100 = 1173.
    // It waits 600 further out, at 1773, as the left one waits 600 beyond its -60, at -660.
    EXPECT_DOUBLE_EQ(right->startingPos, 1280 - 7 - 100);
    EXPECT_DOUBLE_EQ(right->x, right->startingPos + 600);
    EXPECT_DOUBLE_EQ(center->startingPos, 60);
    // The centre portrait is built at 770, ten pixels above the hidden place at 60 + 720 = 780
    // that it moves to once the box updates.
    EXPECT_DOUBLE_EQ(center->y, 770);
    EXPECT_DOUBLE_EQ(up->x, -660);
    for (const auto& p : box->arrayCharacters) EXPECT_NEAR(p->alpha, 0.00001, 1e-12);

    current()->add(box);
    steps(40);  // left speaks
    EXPECT_DOUBLE_EQ(left->x, -60);
    EXPECT_DOUBLE_EQ(center->y, 60 + 720) << "a silent centre portrait drifts to its hidden place";
    // No step runs between these calls, so the right and centre portraits never get time to slide
    // in. The next 40 steps move only for the fourth line, whose speaker is "up".
    box->startNextDialog();
    box->startNextDialog();
    box->startNextDialog();  // the odd side speaks: it only fades in
    steps(40);
    EXPECT_DOUBLE_EQ(up->x, -660);
    EXPECT_DOUBLE_EQ(up->alpha, 1);
    EXPECT_FALSE(box->box->flipX);
    EXPECT_DOUBLE_EQ(left->x, -660);
}

// Uses portraits without a box. The name of the animation that plays gets the "-IDLE" suffix for
// the idle run, and animationIsLoop() is true only for the talking run.
TEST_F(OrvelDialogueTest, ExpressionsPlayTalkingOrIdleWithTheirOffsets) {
    DialogueCharacter p(0, 0, std::string("left"));
    struct Case {
        std::optional<std::string> name;
        bool idle;
        const char* anim;
        double ox, oy;
    };
    for (const Case& c : {Case{"talk", false, "talk", 1, 2}, Case{"talk", true, "talk-IDLE", 3, 4},
                          Case{"calm", false, "calm-IDLE", 7, 8}}) {
        p.playAnim(c.name, c.idle);
        EXPECT_EQ(*p.animation->get_curAnim()->name, c.anim);
        EXPECT_DOUBLE_EQ(p.offset->x, c.ox) << c.anim;
        EXPECT_DOUBLE_EQ(p.offset->y, c.oy) << c.anim;
        EXPECT_EQ(p.animationIsLoop(), std::string(c.anim).find("-IDLE") == std::string::npos) << c.anim;
    }
    std::set<std::string> seen;
    // Without a name an expression is drawn at random. If both are equally likely, the chance that
    // 60 draws miss one of them is 2 / 2^60, so the check does not depend on luck in practice.
    // "calm" still turns into its idle run here.
    for (int i = 0; i < 60; ++i) {
        p.playAnim(std::nullopt, false);
        seen.insert(*p.animation->get_curAnim()->name);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"talk", "calm-IDLE"})) << "a random expression of the two";

    // A file with no list of animations gives an empty list and not a null one, so the size can be
    // read directly.
    dir.write("mods/images/dialogue/plain.json", "{\"image\": \"pic\", \"dialogue_pos\": \"left\"}");
    DialogueCharacter plain(0, 0, std::string("plain"));
    EXPECT_EQ(plain.dialogueAnimations->size(), 0u);
    EXPECT_FALSE(plain.animationIsLoop()) << "no animation at all";
    // A non-zero offset set beforehand shows that an expression without offsets puts it back to
    // zero instead of keeping the old one.
    plain.offset->set(9, 9);
    plain.playAnim(std::string("happy"));
    EXPECT_DOUBLE_EQ(plain.offset->x, 0);
    EXPECT_TRUE(dir.traced({"Offsets not found! Dialogue character is badly formatted, anim: happy, loop anim"}));
}

// A portrait that cannot be found falls back to the default's file, one that cannot be parsed is
// dropped from the box, and a dialogue file that cannot be read or parsed throws an error naming
// its path.
TEST_F(OrvelDialogueTest, MissingBrokenOrUnsafePortraitsAndDialogueFiles) {
    DialogueCharacter missing(0, 0, std::string("nobody"));
    EXPECT_EQ(missing.curCharacter, "nobody") << "keeps its name";
    EXPECT_EQ(missing.side(), "right") << "the default's file";
    // A name that climbs out of the portrait folder gets the default's side, just like a name with
    // no file.
    DialogueCharacter unsafe(0, 0, std::string("../../../etc/passwd"));
    EXPECT_EQ(unsafe.side(), "right");

    dir.write("mods/images/dialogue/broken.json", "{ not json");
    // The first line's speaker is the broken one, so this also shows that the box can be built and
    // can show a line for which it has no portrait.
    auto box = build({line("broken"), line("left")});
    EXPECT_EQ(box->arrayCharacters.size(), 1u) << "the broken portrait is left out";
    EXPECT_TRUE(dir.traced({"broken"}));

    dir.write("data/good.json", "{\"dialogue\": [{\"portrait\": \"left\", \"text\": \"A\"}]}");
    EXPECT_EQ(DialogueBoxOrvel::parseDialogue("data/good.json").field("dialogue").asArray()->size(), 1u);
    dir.write("data/bad.json", "[1, 2");
    for (const char* path : {"data/none.json", "data/bad.json"}) {
        try {
            DialogueBoxOrvel::parseDialogue(path);
            ADD_FAILURE() << path;
        } catch (const rt::Error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

// A line of a file whose typing speed is a delay shorter than any frame (5e-324 s) types at the
// shortest bound and finishes within a few frames, instead of stopping after its first letter.
TEST_F(OrvelDialogueTest, ALineOfATypingSpeedPastItsBoundTypesToItsEnd) {
    // 5e-324 is the smallest positive double. The text has 11 letters, which at the default 0.05 s
    // would need 0.55 s, more than the 30 steps run below, so a fall back to the default would not
    // pass either.
    dir.write("mods/data/talk/dialogue.json",
              R"({"dialogue":[{"portrait":"right","expression":"talk","text":"Hello there","speed":5e-324}]})");
    const rt::Dynamic record = DialogueBoxOrvel::parseDialogue("mods/data/talk/dialogue.json");
    // The trace is checked before a box exists, so the delay is already caught while the file is
    // being read.
    EXPECT_TRUE(dir.traced({"mods/data/talk/dialogue.json", "typing speed"}));
    auto box = std::make_shared<DialogueBoxOrvel>(record);
    current()->add(box);
    ASSERT_TRUE(box->daText);
    steps(30);
    EXPECT_TRUE(box->daText->finishedText) << "the whole line typed within half a second";
    EXPECT_EQ(box->currentText, 1);
}

// Null entries still count in the index: the box passes over entry 0, shows entry 1 and ends up at
// 2. A list that holds nothing but nulls ends in the constructor, yet its finish callback still
// runs, because that waits for the closing updates.
TEST_F(OrvelDialogueTest, NullLinesAreSkippedAndADialogueWithoutLinesCloses) {
    auto box = build({rt::Dynamic(), line("left", rt::Dynamic("A")), rt::Dynamic()});
    EXPECT_EQ(box->textToType, "A");
    EXPECT_EQ(box->currentText, 2);
    current()->add(box);
    step();
    pressAccept();
    pressAccept();
    EXPECT_TRUE(box->dialogueEnded) << "no line left after the nulls";
    steps(90);
    EXPECT_EQ(finished, 1);

    auto empty = build({rt::Dynamic()});
    EXPECT_TRUE(empty->dialogueEnded);
    current()->add(empty);
    steps(90);
    EXPECT_EQ(finished, 2);
}

}  // namespace

#include "tests/fuzz/DialogueFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

#include <random>

namespace {

// Feeds altered copies of two dialogue files to the box. An input may be turned down, but an
// exception that escapes is a fault. The generator starts from a fixed seed, so a failure comes
// back on the next run.
TEST(DialogueFileFuzzCorpus, MutatedDialogueFilesNeverFault) {
    gametest::ScratchDir dir;  // missing portraits trace; keep the lines out of the output
    std::mt19937 rng(20261216);
    int faults = 0, accepted = 0;
    for (const char* seed : {"lines.json", "one.json"}) {
        const auto sample = Paths::readFile(std::string(KELVOR_SOURCE_DIR) + "/tests/fuzz/corpus/fuzz_dialogue_file/" + seed);
        ASSERT_TRUE(sample) << seed;
        // The unaltered sample has to be accepted first; otherwise its mutants would mostly test
        // the rejection of a bad file.
        ASSERT_TRUE(fuzz::dialogueFile(reinterpret_cast<const uint8_t*>(sample->data()), sample->size())) << seed;
        // The fault count runs across both samples, so after five faults no further mutants are
        // tried from either.
        for (int i = 0; i < 200 && faults < 5; ++i) {
            const std::string m = testsupport::mutateAfterModeByte(*sample, rng, "{}[]\",:\\ 0-9.eE-anulte", 16);
            try {
                accepted += fuzz::dialogueFile(reinterpret_cast<const uint8_t*>(m.data()), m.size());
            } catch (const std::exception& e) {
                ++faults;
                ADD_FAILURE() << e.what() << " on input: " << m;
            }
        }
    }
    EXPECT_GT(accepted, 50) << "enough mutants must reach the box";
}

TEST(DialogueFileFuzzCorpus, MutatedPortraitsAndPlainLinesNeverFault) {
    gametest::ScratchDir dir;  // the portraits are written into it
    std::mt19937 rng(20261217);
    int accepted = 0;
    // Drops the result that the mutation helper has no use for, but counts it first, so the check
    // below can tell that portraits were really built.
    const auto portrait = [&accepted](const uint8_t* data, size_t size) { accepted += fuzz::dialoguePortrait(data, size); };
    for (const char* name : {"portrait-bf.json", "portrait-gf.json"}) {
        const std::string seed = testsupport::fuzzSeed("fuzz_dialogue_file", name);
        ASSERT_TRUE(fuzz::dialoguePortrait(reinterpret_cast<const uint8_t*>(seed.data()), seed.size())) << name;
        for (const std::string& fault : testsupport::mutantFaults(seed, rng, "{}[]\",:\\ 0-9.eE-anulte", 16, 150, portrait))
            ADD_FAILURE() << fault;
    }
    EXPECT_GT(accepted, 40) << "enough mutants must be built as portraits";
    const std::string lines = testsupport::fuzzSeed("fuzz_dialogue_file", "plain-lines.txt");
    ASSERT_FALSE(lines.empty());
    // These are plain-text lines, not JSON, so the characters put in are the colon that separates
    // speaker from text and the kinds of white space that trimming and line splitting deal with.
    for (const std::string& fault : testsupport::mutantFaults(lines, rng, ": \t\r\nab", 8, 200, fuzz::plainDialogue))
        ADD_FAILURE() << fault;
}

}  // namespace

#include "runtime/Reflect.h"

namespace {

// Scripts and editors reach the cutscene classes by name.
TEST_F(OrvelDialogueTest, TheCutsceneClassesAreReachedByName) {
    // A class that is not registered under exactly this name resolves to null, and a script asking
    // for it would get nothing.
    for (const char* name : {"DialogueBox", "DialogueBoxOrvel", "DialogueCharacter", "DiscordClient", "vlc.PxVideo"})
        EXPECT_TRUE(rt::resolveClass(name)) << name;
    const rt::Dynamic boxClass(rt::resolveClass("DialogueBoxOrvel"));
    EXPECT_EQ(boxClass.field("DEFAULT_TEXT_Y"), rt::Dynamic(430));
    const rt::Dynamic args[] = {dialogueOf({line("right", rt::Dynamic("By name"))})};
    // The instance comes back as a plain object; the cast shows that the name leads to the real
    // class and that the constructor took its arguments from dynamic values.
    auto made = std::dynamic_pointer_cast<DialogueBoxOrvel>(rt::createInstance(rt::resolveClass("DialogueBoxOrvel"), args));
    ASSERT_TRUE(made);
    EXPECT_EQ(rt::Dynamic(std::static_pointer_cast<rt::Object>(made)).field("textToType"), rt::Dynamic("By name"));

    const rt::Dynamic character(rt::resolveClass("DialogueCharacter"));
    EXPECT_EQ(character.field("IDLE_SUFFIX"), rt::Dynamic("-IDLE"));
    const rt::Dynamic portraitArgs[] = {rt::Dynamic(1.0), rt::Dynamic(2.0), rt::Dynamic("left")};
    auto portrait = std::dynamic_pointer_cast<DialogueCharacter>(
        rt::createInstance(rt::resolveClass("DialogueCharacter"), portraitArgs));
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->side(), "left");

    const rt::Dynamic video(rt::resolveClass("vlc.PxVideo"));
    const rt::Dynamic outside[] = {rt::Dynamic("../x.mp4")};
    // A path that leads out of its folder gives null instead of a file name.
    EXPECT_TRUE(video.field("checkFile").asFunction().invoke(outside).isNull());
}

}  // namespace
