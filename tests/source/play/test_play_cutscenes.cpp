// Cutscenes holding the song: dialogues and videos that hand over to the countdown, the dialogue
// hooks, and the pixel school intro's timeline.
#include "tests/source/play/PlayStateFixture.h"

#include "source/cutscenes/DialogueBox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Handing over to the countdown is seen through a script: it logs the request and answers
// Function_Stop, so the tests count "countdown asked" lines and no real countdown begins.
struct PlayCutscenesTest : playtest::ScriptedPlayStateFixture {
    void SetUp() override {
        // The base set-up has to run first, because the script is added to the play state it
        // prepares.
        ScriptedPlayStateFixture::SetUp();
        // The countdown's first hook tells that a cutscene handed over; the script keeps it from
        // building the receptors, which this fixture has no HUD for.
        script("countdown", "function onStartCountdown() debugPrint('countdown asked') return Function_Stop end\n"
                            "function onNextDialogue(n) debugPrint('next ', n) end\n"
                            "function onSkipDialogue(n) debugPrint('skip ', n) end");
    }
    bool isMember(const PxBasicPtr& object) const {
        const auto members = play->membersValue();
        return std::find(members.begin(), members.end(), object) != members.end();
    }
    // Members present (a removed one leaves an empty slot).
    size_t present() const {
        const auto members = play->membersValue();
        return static_cast<size_t>(std::count_if(members.begin(), members.end(), [](const PxBasicPtr& m) { return m != nullptr; }));
    }
    // This replaces the whole static SONG with a record that holds nothing but the name, so a test
    // that needs other chart fields must set them itself.
    void song(const std::string& name) { PlayState::SONG = rt::Dynamic(rt::makeRecord({{"song", name}})); }
};

// Whatever keeps a cutscene from running, be it no lines, no file or a refused name, must still
// ask for the countdown, or the song would never begin. The count goes up by one per case, from 1
// to 3.
TEST_F(PlayCutscenesTest, AnEmptyDialogueOrAMissingVideoHandsOverAtOnce) {
    const size_t members = present();
    play->startDialogue(rt::Dynamic(rt::makeRecord({{"dialogue", rt::Dynamic(rt::makeArray())}})));
    EXPECT_EQ(traced("countdown asked"), 1);
    EXPECT_FALSE(play->orvelDialogue);
    EXPECT_EQ(traced("next"), 0) << "no hook for a dialogue that never ran";

    play->startVideo("nowhere");
    EXPECT_EQ(traced("countdown asked"), 2);
    EXPECT_EQ(present(), members) << "no backdrop without a file";
    play->startVideo("../../etc/passwd");
    EXPECT_EQ(traced("countdown asked"), 3);
    EXPECT_EQ(traced("Video name refused"), 1);
}

// Starting a line first raises the count and then passes it to the hook, so two lines report 1 and
// 2. A skip passes the current count, still 2, and leaves it as it is.
TEST_F(PlayCutscenesTest, DialogueLinesCountBeforeTheirHookAndSkipsDoNot) {
    play->startNextDialogue();
    play->startNextDialogue();
    play->skipDialogue();
    EXPECT_EQ(play->dialogueCount, 2);
    EXPECT_EQ(traced("next 1"), 1);
    EXPECT_EQ(traced("next 2"), 1);
    EXPECT_EQ(traced("skip 2"), 1);
}

TEST_F(PlayCutscenesTest, TheSchoolIntroShowsTheBoxAfterTheBlackFadeEvenWhenTheBlackIsHidden) {
    song("Roses");
    const auto box = std::make_shared<DialogueBox>(false, std::vector<std::string>{":bf:hello"});
    const size_t members = present();
    play->schoolIntro(box);
    EXPECT_TRUE(play->inCutscene);
    EXPECT_EQ(present(), members) << "on roses the black screen is taken off at once";
    // Six fade steps end at 1.8 s and the seventh at 2.1 s. At 2.0 s the box must still be absent,
    // and at 2.3 s it must be there. The fade keeps stepping although the black screen is no
    // longer a member.
    run(2.0);
    EXPECT_FALSE(isMember(box));
    run(0.3);
    EXPECT_TRUE(isMember(box)) << "seven 0.3 s steps of the black fade";
    EXPECT_EQ(traced("countdown asked"), 0) << "the box's own finish continues the song";
}

TEST_F(PlayCutscenesTest, TheSchoolIntroWithoutABoxCountsIn) {
    song("Senpai");
    const size_t members = present();
    play->schoolIntro(nullptr);
    EXPECT_EQ(present(), members + 1) << "the black screen covers the stage";
    // 2.3 s is past the seventh step at 2.1 s. With no box to show, that step asks for the
    // countdown itself.
    run(2.3);
    EXPECT_EQ(traced("countdown asked"), 1);
    EXPECT_EQ(present(), members) << "and is gone afterwards";
}

TEST_F(PlayCutscenesTest, ThornsHidesTheHudBehindTheRedScreen) {
    song("Thorns");
    const size_t members = present();
    play->schoolIntro(std::make_shared<DialogueBox>(false, std::vector<std::string>{":bf:hello"}));
    EXPECT_FALSE(play->camHUD->visible);
    EXPECT_EQ(present(), members + 1) << "the red screen instead of the black one";
    // Exactly two more members than at the start, the red screen and the spirit, also means that
    // the dialogue box has not been added yet.
    run(2.3);
    EXPECT_EQ(present(), members + 2) << "the spirit comes in over the red screen";
    EXPECT_FALSE(play->camHUD->visible);
}

}  // namespace
