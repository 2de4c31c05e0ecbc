/*
 * Drives the title screen, the flashing-lights warning and the outdated notice with simulated keys
 * and frames, then checks their objects and the screen that follows. The fixture moves a manual
 * clock, the audio device and the game together, so the intro's beats follow the music's position.
 * Conductor and FlashingState keep static values that outlive a screen, so the tempo is reset
 * around a test and leftState is cleared to act out a new run. Tests of the title itself save a
 * flashing choice first, or the warning takes its place.
 */
#include "tests/source/screens/MenuScreenFixture.h"

#include "tests/support/DrivenClock.h"

#include "engine/PxCamera.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/PxG.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "platform/text/TextField.h"
#include "engine/util/PxSave.h"
#include "platform/display/BitmapData.h"
#include "platform/media/AudioDevice.h"
#include "source/screens/Alphabet.h"
#include "source/play/Conductor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using TitleLines = TitleState::Lines;

// Line feeds make the outer list and double dashes the inner one. Nothing is trimmed, so spaces
// stay in their part, and a line feed at the end adds a last line holding one empty part.
TEST(TitleIntroText, LinesSplitOnLineFeedsAndDoubleDashesOnly) {
    struct Case {
        const char* text;
        TitleLines lines;
    };
    const Case cases[] = {
        {"a--b", {{"a", "b"}}},
        {"one--two--three\r\nsolo", {{"one", "two", "three\r"}, {"solo"}}},  // a carriage return stays
        {" spaced -- kept ", {{" spaced ", " kept "}}},
        {"x\n", {{"x"}, {""}}},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleState::parseIntroText(c.text), c.lines) << c.text;
}

// The title screen on the manual clock, so the menu music's time (its beat) moves with the frames.
struct TitleTest : menutest::MenuScreenTest {
    testsupport::DrivenClock clock;
    void SetUp() override {
        MenuScreenTest::SetUp();
        // Conductor is static, so an earlier test's tempo would carry over; 100 also differs from
        // the layout's 102, which shows that the title set it.
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
    }
    void TearDown() override {
        if (PxG::sound && PxG::sound->music) PxG::sound->music->stop();
        MenuScreenTest::TearDown();
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
    }
    // One frame of 17 ms. The clock moves first and the audio device follows, so that the game's
    // frame reads a music position that includes this step.
    void step() {
        clock.advance(17);
        platform::AudioDevice::update();
        frame(17);
    }
    // Turns seconds into frames at 60 a second, rounded to the nearest. At 17 ms a frame the time
    // is slightly longer than asked: run(1.1) is 66 frames, or 1122 ms.
    void run(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) step();
    }
    // Press and release each get their own frame, so a call costs 34 ms, which counts in the
    // timing checks after it.
    void key(int code) {
        stage->dispatchKey(true, code, 0, {}, false, false, false, false);
        step();
        stage->dispatchKey(false, code, 0, {}, false, false, false, false);
        step();
    }
    // Must run before the title starts, which looks for this choice. A failing ASSERT here leaves
    // the helper, not the calling test.
    void saveFlashingChoice() {
        PxSave slot;
        ASSERT_TRUE(slot.bind("kelvor", "brasshound42"));
        slot.data.asRecord()->set("flashing", true);
        ASSERT_TRUE(slot.flush());
    }
    // Reads the texts in group order. A null group gives an empty list, and members that are not
    // Alphabet are passed over.
    static std::vector<std::string> shownLines(const TitleState& title) {
        std::vector<std::string> out;
        for (int i = 0; title.textGroup && i < title.textGroup->length; ++i)
            if (auto line = std::dynamic_pointer_cast<Alphabet>(title.textGroup->memberAt(i))) out.push_back(line->text);
        return out;
    }
    static bool onScreen(const TitleState& title, const PxBasicPtr& member) {
        return member && std::find(title.members->begin(), title.members->end(), member) != title.members->end();
    }
};

TEST_F(TitleTest, TheIntroRunsOnTheBeatsThenAcceptRevealsAndConfirms) {
    saveFlashingChoice();
    auto title = start<TitleState>();
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->credGroup) << "nothing of the scene before a second has passed";
    run(1.1);
    ASSERT_TRUE(title->credGroup);
    EXPECT_TRUE(title->persistentUpdate);
    EXPECT_TRUE(TitleState::initialized);
    ASSERT_TRUE(PxG::sound->music);
    EXPECT_LT(PxG::sound->music->get_volume(), 0.2) << "the music fades in from silence";
    EXPECT_DOUBLE_EQ(Conductor::bpm, 102) << "the default title layout's tempo";

    // Beat 1: the engine credit; beat 3: three names below it; beat 4: all gone.
    for (int i = 0; i < 400 && title->sickBeats < 1; ++i) step();
    EXPECT_EQ(shownLines(*title), (std::vector<std::string>{"Orvel Engine by"}));
    auto first = std::dynamic_pointer_cast<Alphabet>(title->textGroup->memberAt(0));
    EXPECT_DOUBLE_EQ(first->y, 200 + 15);
    EXPECT_NEAR(first->x + first->get_width() / 2, 640, 1) << "centred";
    // The limit of 400 frames, 6.8 s, ends the loop if the beat stands still, so the test fails
    // instead of hanging. At 102 BPM a beat lasts about 588 ms, some 35 frames.
    for (int i = 0; i < 400 && title->sickBeats < 3; ++i) step();
    EXPECT_EQ(shownLines(*title).size(), 4u);
    auto third = std::dynamic_pointer_cast<Alphabet>(title->textGroup->memberAt(3));
    // Lines stand 60 px apart: index 0 is at 215 and index 3 at 395.
    EXPECT_DOUBLE_EQ(third->y, 200 + 60 * 3 + 15);
    for (int i = 0; i < 400 && title->sickBeats < 4; ++i) step();
    EXPECT_TRUE(shownLines(*title).empty());
    for (int i = 0; i < 400 && title->sickBeats < 7; ++i) step();
    EXPECT_TRUE(title->ngSpr->visible) << "the portal logo with its line";

    key(PxKey::ENTER);
    EXPECT_TRUE(title->skippedIntro);
    EXPECT_FALSE(onScreen(*title, title->credGroup));
    EXPECT_FALSE(onScreen(*title, title->ngSpr));
    EXPECT_TRUE(PxG::sound->music->get_playing()) << "the music goes on";
    EXPECT_FALSE(title->transitioning) << "the first accept only reveals";
    key(PxKey::ENTER);
    EXPECT_TRUE(title->transitioning);
    EXPECT_EQ(title->titleText->animation->get_curAnim()->name, "press");
    // 54 frames make 918 ms, and with the two frames of key() 952 ms, still short of the second;
    // the next 12 frames carry it to 1156 ms.
    run(0.9);
    EXPECT_FALSE(TitleState::closedState);
    run(0.2);
    EXPECT_TRUE(TitleState::closedState) << "a second after the confirm the switch is asked for";
    run(1);
    EXPECT_TRUE(current<MainMenuState>()) << "after the closing fade";
}

TEST_F(TitleTest, AcceptBeforeTheSceneIsBuiltLeavesNoIntroOverIt) {
    // The visit after the warning comes without a fade, so input is read from the first frame.
    saveFlashingChoice();
    PxTransitionableState::skipNextTransOut = true;
    auto title = start<TitleState>();
    // Two frames, 34 ms, are far short of the second after which the scene is built.
    key(PxKey::ENTER);
    EXPECT_FALSE(title->skippedIntro) << "nothing to reveal yet";
    run(1.1);
    ASSERT_TRUE(title->credGroup);
    EXPECT_TRUE(onScreen(*title, title->credGroup)) << "the intro runs";
    key(PxKey::ENTER);
    EXPECT_TRUE(title->skippedIntro);
    EXPECT_FALSE(onScreen(*title, title->credGroup)) << "and goes with the reveal";
}

TEST_F(TitleTest, LaterVisitsSkipTheIntroAndKeepTheMusic) {
    saveFlashingChoice();
    auto first = start<TitleState>();
    run(1.1);
    const auto music = PxG::sound->music;
    ASSERT_TRUE(music);
    PxG::switchState(std::make_shared<TitleState>());
    run(0.1);
    auto again = current<TitleState>();
    ASSERT_TRUE(again);
    ASSERT_NE(again, first);
    run(1.1);
    EXPECT_TRUE(again->skippedIntro) << "the scene shows at once";
    EXPECT_EQ(PxG::sound->music, music) << "the running music is left alone";
}

TEST_F(TitleTest, ABackgroundOfNoneIsPlainBlackAndAMissingTempoStillLetsAcceptReveal) {
    saveFlashingChoice();
    // The layout is written before the start and has no tempo key; accept must still be able to
    // end the intro.
    dir.write("mods/images/gfDanceTitle.json", R"({"titlex": 0, "titley": 0, "backgroundSprite": "none"})");
    auto title = start<TitleState>();
    run(1.1);
    ASSERT_TRUE(title->credGroup);
    // The first picture of the scene is the background.
    std::shared_ptr<PxSprite> bg;
    for (const auto& member : *title->members)
        if (auto sprite = std::dynamic_pointer_cast<PxSprite>(member); sprite && sprite->get_pixels()) {
            bg = sprite;
            break;
        }
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->frameWidth, 1280);
    EXPECT_EQ(bg->frameHeight, 720);
    EXPECT_EQ(bg->get_pixels()->getPixel32(640, 360), 0xFF000000u);
    key(PxKey::ENTER);
    EXPECT_TRUE(title->skippedIntro);
}

TEST_F(TitleTest, AFirstStartHandsOverToTheWarningWhichIsAnsweredOnce) {
    auto title = start<TitleState>();
    step();
    auto warning = current<FlashingState>();
    ASSERT_TRUE(warning) << "no flashing choice saved: the warning, at once";
    EXPECT_FALSE(warning->subState || warning->_requestedSubState) << "without fades";
    EXPECT_NEAR(warning->warnText->y + warning->warnText->get_height() / 2, 360, 1);
    // Lines that begin with tabs stand centred by what they show: the tabs take no room.
    {
        const auto& field = *warning->warnText->textField;
        const std::string shown = warning->warnText->get_text();
        for (const std::string line : {"Hey, watch out!", "This Mod contains some flashing lights!",
                                       "Press ESCAPE to ignore this message.", "You've been warned!"}) {
            SCOPED_TRACE(line);
            const int first = static_cast<int>(shown.find(line));
            // A line that is not found gives npos, which the cast turns into -1; stopping here
            // keeps a bad index out of the lookups below.
            ASSERT_GE(first, 0);
            const auto a = field.getCharBoundaries(first);
            const auto b = field.getCharBoundaries(first + static_cast<int>(line.size()) - 1);
            ASSERT_TRUE(a && b);
            // The middle between the left edge of the first character and the right edge of the
            // last is compared with half the field's width, with 6 px of slack.
            EXPECT_NEAR((a->x + b->x + b->width) / 2, field.width() / 2, 6);
        }
    }

    // Back leaves the setting and the save alone: the warning returns at the next start.
    key(PxKey::ESCAPE);
    EXPECT_TRUE(FlashingState::leftState);
    // Accept pressed after Back must not count as an answer: the setting stays true and the save's
    // field stays null.
    key(PxKey::ENTER);
    run(1.1);
    ASSERT_TRUE(current<TitleState>()) << "after the text faded out";
    EXPECT_TRUE(ClientPrefs::flashing);
    EXPECT_TRUE(PxG::save->data.field("flashing").isNull());
    run(0.5);
    EXPECT_TRUE(current<TitleState>()) << "not shown twice in one run";

    // The next run shows it again; accept answers it for good.
    FlashingState::leftState = false;
    PxG::switchState(std::make_shared<TitleState>());
    run(0.1);
    ASSERT_TRUE(current<FlashingState>());
    key(PxKey::ENTER);
    EXPECT_FALSE(ClientPrefs::flashing);
    EXPECT_EQ(PxG::save->data.field("flashing"), rt::Dynamic(false));
    run(0.5);
    EXPECT_TRUE(current<FlashingState>()) << "the text flickers first";
    run(1.2);
    ASSERT_TRUE(current<TitleState>());
    // Clearing the flag stands for a new run, so the saved choice alone has to hold the warning
    // back.
    FlashingState::leftState = false;
    PxG::switchState(std::make_shared<TitleState>());
    run(0.5);
    EXPECT_TRUE(current<TitleState>()) << "a saved choice: no warning, also in a new run";
}

TEST_F(TitleTest, TheOutdatedNoticeNamesBothVersions) {
    // Set before the start, because the text is read straight after it with no frame in between.
    TitleState::updateVersion = "";
    auto notice = start<OutdatedState>();
    ASSERT_TRUE(notice && notice->warnText);
    const std::string text = notice->warnText->get_text();
    EXPECT_NE(text.find("Orvel Engine (0.5.1-git),"), std::string::npos);
    EXPECT_NE(text.find("please update to !"), std::string::npos) << "an empty version leaves the gap";
}

}  // namespace
