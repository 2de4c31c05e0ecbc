// The pixel-art dialogue box: its line format, the songs it is built for, and a whole dialogue
// driven frame by frame with the accept key.
#include "tests/source/cutscenes/DialogueFixtures.h"

#include "engine/addons/text/PxTypeText.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/text/PxText.h"
#include "source/cutscenes/DialogueBox.h"
#include "source/play/PlayState.h"

#include <gtest/gtest.h>

namespace {

using dialoguetest::DialogueGame;

// Writes the atlases of the box and both portraits into the scratch folder. Unlike the
// speech-bubble fixture, build() adds the box to the state, and since the first line starts only
// once the box has opened, `started` counts that line too.
struct PixelDialogueTest : DialogueGame {
    void SetUp() override {
        DialogueGame::SetUp();
        // The first prefix also begins the second name, so an opening run chosen by it takes in 3
        // + 5 = 8 frames, a third of a second at 24 per second.
        chartest::writeAtlas(dir, "weeb/pixelUI/dialogueBox-pixel", {{"Text Box Appear", 3}, {"Text Box Appear instance 1", 5}});
        chartest::writeAtlas(dir, "weeb/senpaiPortrait", {{"Senpai Portrait Enter", 2}});
        chartest::writeAtlas(dir, "weeb/bfPortrait", {{"Boyfriend portrait enter", 2}});
    }
    // The song is global and decides what the constructor builds, so it has to be set before the
    // box is made, and each test sets its own.
    static void song(const char* name) { PlayState::SONG = rt::Dynamic(rt::makeRecord({{"song", name}})); }
    std::shared_ptr<DialogueBox> build(std::vector<std::string> lines) {
        auto box = std::make_shared<DialogueBox>(true, lines);
        box->finishThing = rt::func([this] { ++finished; });
        box->nextDialogueThing = rt::func([this] { ++started; });
        box->skipDialogueThing = rt::func([this] { ++skipped; });
        current()->add(box);
        return box;
    }
    int finished = 0, started = 0, skipped = 0;
};

// The speaker is the part between the first and second colon, and the text is what is left after
// dropping the speaker's length plus two characters, then trimmed.
TEST_F(PixelDialogueTest, ALineSplitsIntoItsCharacterAndItsTrimmedText) {
    song("tutorial");
    struct Case {
        const char* line;
        const char* character;
        const char* text;
    };
    // ":dad:Time: 3:00" drops 3 + 2 characters and keeps its later colons. "Hello" has no second
    // part, so it drops 0 + 2 and leaves "llo". "bf:Hi" takes "Hi" as its speaker, drops 4 and
    // leaves "i".
    for (const Case& c : {Case{":bf:Hello there", "bf", "Hello there"}, Case{":dad:Time: 3:00", "dad", "Time: 3:00"},
                          Case{"Hello", "", "llo"}, Case{"bf:Hi", "Hi", "i"}, Case{":bf:  Hi  ", "bf", "Hi"},
                          Case{"", "", ""}}) {
        DialogueBox box(true, std::vector<std::string>{c.line, "next"});
        box.cleanDialog();
        EXPECT_EQ(box.curCharacter, c.character) << c.line;
        EXPECT_EQ(box.dialogueList.front(), c.text) << c.line;
        EXPECT_EQ(box.dialogueList.back(), "next") << "only the first line is cleaned";
    }
}

// For a song without this box the line stays uncleaned in the list, and neither time nor accept
// starts anything, so no callback runs and the box never closes by itself.
TEST_F(PixelDialogueTest, AnotherSongGetsOnlyTheBackdropAndNeverStarts) {
    song("Best Friends");
    auto box = build({":bf:Hi"});
    EXPECT_FALSE(box->hasDialogue());
    EXPECT_EQ(box->get_length(), 1) << "the backdrop alone";
    EXPECT_EQ(box->dialogueList, std::vector<std::string>{":bf:Hi"});
    for (int i = 0; i < 4; ++i) {
        pressAccept();
        steps(30);
    }
    EXPECT_FALSE(box->dialogueStarted);
    EXPECT_EQ(finished + started + skipped, 0);
    EXPECT_TRUE(box->exists);
}

TEST_F(PixelDialogueTest, TheBackdropFadesInFiveStepsUpToSevenTenths) {
    song("senpai");
    auto box = build({":bf:Hi"});
    std::vector<double> alphas;
    // 0.83 s per step at 60 steps a second: read just after each step.
    for (int s = 1; s <= 6; ++s) {
        steps(s == 1 ? 50 : 50);
        alphas.push_back(box->bgFade->alpha);
    }
    // Each step adds 0.7 / 5 = 0.14. Fifty updates are 0.833 s, just over the 0.83 s between
    // steps, so each reading falls shortly after one. The sixth shows that the fade stops at 0.70.
    const std::vector<double> expected{0.14, 0.28, 0.42, 0.56, 0.70, 0.70};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(alphas[i], expected[i], 1e-9) << "step " << i;
}

// Drives two lines from opening to closing. Accept completes a line that is still typing, moves on
// from a complete one, and after the last one starts a fade whose end comes before the finish
// callback.
TEST_F(PixelDialogueTest, LinesTypeCompleteOnAcceptAdvanceAndTheBoxFadesOutBeforeFinishing) {
    song("senpai");
    auto box = build({":dad:Hello there", ":bf:Beep"});
    ASSERT_TRUE(box->hasDialogue());
    EXPECT_FALSE(box->portraitLeft->visible);
    EXPECT_FALSE(box->portraitRight->visible);

    pressAccept();  // before the box has opened: nothing
    EXPECT_FALSE(box->dialogueStarted);
    // The opening needs about 20 updates, so 40 leave time for the first line to start, but not
    // for its eleven letters to finish.
    steps(40);  // eight frames of opening at 24 per second
    ASSERT_TRUE(box->dialogueOpened);
    ASSERT_TRUE(box->dialogueStarted);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(box->curCharacter, "dad");
    EXPECT_TRUE(box->portraitLeft->visible) << "senpai shows the opponent";
    EXPECT_FALSE(box->portraitRight->visible);
    EXPECT_NE(box->swagDialogue->get_text(), "Hello there") << "still typing";

    pressAccept();
    step();
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(box->swagDialogue->get_text(), "Hello there");
    EXPECT_TRUE(box->dialogueEnded);
    EXPECT_TRUE(box->handSelect->visible);
    EXPECT_EQ(box->dropText->get_text(), box->swagDialogue->get_text()) << "the shadow follows";
    EXPECT_EQ(started, 1) << "completing does not advance";

    pressAccept();
    EXPECT_EQ(started, 2);
    EXPECT_EQ(box->curCharacter, "bf");
    EXPECT_FALSE(box->portraitLeft->visible);
    EXPECT_TRUE(box->portraitRight->visible);
    EXPECT_FALSE(box->handSelect->visible);
    // Four letters need only 0.16 s, so the line completes by itself here, without a press and
    // without the skip callback.
    steps(60);  // 0.04 s a letter
    EXPECT_EQ(box->swagDialogue->get_text(), "Beep");
    EXPECT_TRUE(box->dialogueEnded);

    pressAccept();
    EXPECT_TRUE(box->isEnding);
    pressAccept();  // ignored while closing
    std::vector<double> boxAlpha;
    // Twelve updates are 0.2 s, and the box loses 0.2 of its alpha in each such span: 0.8, 0.6,
    // 0.4, 0.2, 0.
    for (int i = 0; i < 5; ++i) {
        steps(12);
        boxAlpha.push_back(box->box->alpha);
    }
    for (size_t i = 0; i < boxAlpha.size(); ++i) EXPECT_NEAR(boxAlpha[i], 0.8 - 0.2 * double(i), 1e-6) << i;
    EXPECT_NEAR(box->box->alpha, 0, 1e-9);
    EXPECT_EQ(finished, 0) << "finishing waits 1.5 s";
    // Together with the 60 updates above this makes 95, about 1.58 s, just past the 1.5 s wait.
    steps(35);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(box->exists);
    steps(60);
    EXPECT_EQ(finished, 1) << "once";
    EXPECT_EQ(started, 2);
}

// Neither box here is given callbacks. The empty list opens and counts as started but never as
// ended, since there is no line to complete; the one-line box must still close and stop existing.
TEST_F(PixelDialogueTest, AnUnsetFinishCallbackOrAnEmptyListDoesNotStopTheGame) {
    song("senpai");
    auto empty = std::make_shared<DialogueBox>(true, std::vector<std::string>{});
    current()->add(empty);
    steps(40);
    pressAccept();
    steps(5);
    EXPECT_TRUE(empty->dialogueStarted);
    EXPECT_FALSE(empty->dialogueEnded) << "no line was shown";

    auto silent = std::make_shared<DialogueBox>(true, std::vector<std::string>{":bf:A"});
    current()->add(silent);
    steps(40);
    pressAccept();
    step();
    pressAccept();
    // Two seconds, enough for the whole closing wait of 1.5 s.
    steps(120);
    EXPECT_FALSE(silent->exists) << "closed and killed without a finish callback";
}

}  // namespace
