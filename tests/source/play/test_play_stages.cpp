// The built-in stages: the default stage from the game's own content, and the effects of the
// stages whose art the default content does not carry (their props fall back, traced).
#include "tests/source/play/PlayStateFixture.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "source/content/Achievements.h"
#include "source/play/BGSprite.h"
#include "source/play/BackgroundDancer.h"
#include "source/input/ClientPrefs.h"
#include "source/play/GameOverSubstate.h"
#include "source/content/Paths.h"
#include "tests/support/ContentTree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds one built-in stage at a time on the fixture's PlayState and drives its effects by hand. A
// stage is chosen through the static PlayState::curStage, which buildStage(), the beat effect and
// the stage events consult, so it has to be set first. Beats come from beat(), frames from
// updateStage() and timers from run(), which lets each effect be stepped separately. Tests that
// loop over settings call TearDown() and SetUp() themselves to give each case a fresh state.
struct PlayStagesTest : playtest::PlayStateFixture {
    // curStage is static and would otherwise carry over into the next test.
    void TearDown() override {
        PlayState::curStage = "";
        PlayStateFixture::TearDown();
    }
    // Keeps the members' order, so an index into the result is also the order in which the props
    // were added. Members that are not a BGSprite are skipped.
    std::vector<BGSpritePtr> props() const {
        std::vector<BGSpritePtr> out;
        for (const auto& m : play->membersValue())
            if (auto p = std::dynamic_pointer_cast<BGSprite>(m)) out.push_back(p);
        return out;
    }
    void build(const std::string& stage) {
        PlayState::curStage = stage;
        play->buildStage();
    }
    // Runs one beat of the stage's beat effect.
    void beat(int32_t n) {
        play->curBeat = n;
        play->beatHitStage();
    }
};

TEST_F(PlayStagesTest, TheDefaultStageIsBuiltFromTheGamesOwnArt) {
    struct Prop {
        double x, y, scroll;
        int32_t frameWidth;
        double width;
        bool flipX;
    };
    // Positions and scroll from the stage's table; sizes from the generated images.
    const Prop normal[] = {{-600, -200, 0.9, 2500, 2500, false},
                           {-650, 600, 0.9, 2400, 2640, false},
                           {-125, -100, 0.9, 280, 308, false},
                           {1225, -100, 0.9, 280, 308, true},
                           {-500, -300, 1.3, 2900, 2610, false}};
    for (bool lowQuality : {false, true}) {
        SCOPED_TRACE(lowQuality ? "low quality" : "normal quality");
        // The framework has already run SetUp() once before the body, so the pair is called in
        // this order: close the current state, then open a new one.
        TearDown();
        SetUp();
        testsupport::ContentTreeScope content;
        Paths::setCurrentLevel("shared");  // what the loading step sets for a stage without a folder
        ClientPrefs::lowQuality = lowQuality;
        build("stage");
        const auto built = props();
        // The wall and the floor are the first two rows of the table, so the same index fits both
        // quality settings.
        ASSERT_EQ(built.size(), lowQuality ? 2u : 5u) << "low quality keeps only the wall and the floor";
        for (size_t i = 0; i < built.size(); ++i) {
            SCOPED_TRACE(i);
            const Prop& p = normal[i];
            EXPECT_DOUBLE_EQ(built[i]->scrollFactor->x, p.scroll);
            EXPECT_DOUBLE_EQ(built[i]->scrollFactor->y, p.scroll);
            EXPECT_EQ(built[i]->frameWidth, p.frameWidth) << "the content's picture, not a fallback";
            // The frame width is the picture's own size and the width is the scaled one: 2400 x
            // 1.1 = 2640, 280 x 1.1 = 308 and 2900 x 0.9 = 2610.
            EXPECT_NEAR(built[i]->width, p.width, 1e-9);
            EXPECT_EQ(built[i]->flipX, p.flipX);
            EXPECT_FALSE(built[i]->active) << "still pictures are not updated";
        }
        EXPECT_DOUBLE_EQ(built[0]->x, -600);
        EXPECT_DOUBLE_EQ(built[0]->y, -200);
        EXPECT_FALSE(dir.traced({"Stage image missing"}));
    }
}

TEST_F(PlayStagesTest, StagesWhoseArtIsMissingStillBuildAndTraceTheKeys) {
    build("philly");
    EXPECT_TRUE(dir.traced({"Stage image missing: philly/sky"}));
    EXPECT_TRUE(dir.traced({"Stage image missing: philly/win4"}));
    ASSERT_TRUE(play->phillyCityLights);
    EXPECT_EQ(play->phillyCityLights->length, 5);
    ASSERT_TRUE(play->phillyTrain);
    EXPECT_DOUBLE_EQ(play->phillyTrain->x, 2000);
    // Only the name changes here and the philly props are still present, so it is the stage name
    // that keeps the event's lights from being built.
    PlayState::curStage = "stage";
    play->buildPhillyLightsEvent();
    EXPECT_FALSE(play->phillyCityLightsEvent) << "the event's lights are only built on philly";
}

TEST_F(PlayStagesTest, PhillyLightsANewWindowEveryFourBeatsAndTheTrainWaitsNineBeats) {
    build("philly");
    // The train starts by chance, so a fixed seed makes the run repeatable. The limit of 400 beats
    // ends the loop if it does not start at all.
    PxG::random->set_initialSeed(7);
    int32_t lit = play->curLight;
    int32_t firstTrain = -1;
    for (int32_t b = 1; b <= 400 && firstTrain < 0; ++b) {
        beat(b);
        if (b % 4 == 0) {
            // A new window must differ from the previous one, otherwise the change could not be
            // seen. Exactly one window may be visible afterwards.
            EXPECT_NE(play->curLight, lit) << "beat " << b;
            lit = play->curLight;
            int visible = 0;
            play->phillyCityLights->forEach([&visible](const BGSpritePtr& w) { visible += w->visible ? 1 : 0; });
            EXPECT_EQ(visible, 1);
        }
        if (play->trainMoving) firstTrain = b;
    }
    ASSERT_GT(firstTrain, 0);
    // Beat 4 fits the remainder but falls within the cooldown, so 12 is the first beat that can
    // qualify, followed by 20, 28 and so on.
    EXPECT_GE(firstTrain, 12) << "nine beats of cooldown, then a beat whose number mod 8 is 4";
    EXPECT_EQ(firstTrain % 8, 4);
    // The loop stops on the beat the train starts, so this reads the cooldown just after it was
    // drawn anew from -4 to 0.
    EXPECT_GE(play->trainCooldown, -4);
    EXPECT_LE(play->trainCooldown, 0);

    // The lit window fades at 1.5 x seconds per beat per second: at 120 bpm gone in about 1.33 s.
    auto window = play->phillyCityLights->memberAt(play->curLight);
    // A beat lasts 0.5 s, so each frame takes 1/60 x 0.5 x 1.5 = 0.0125 off the alpha. After 60
    // frames 0.25 is left, which is 20 more frames. The 21st absorbs rounding and shows that the
    // alpha stops at 0.
    PxG::elapsed = 1.0 / 60;
    for (int i = 0; i < 60; ++i) play->updateStage(PxG::elapsed);
    EXPECT_NEAR(window->alpha, 0.25, 1e-6);
    for (int i = 0; i < 21; ++i) play->updateStage(PxG::elapsed);
    EXPECT_DOUBLE_EQ(window->alpha, 0);
}

TEST_F(PlayStagesTest, TheHenchmenSequenceRunsOnceAndReturnsTheLimousine) {
    ClientPrefs::violence = true;
    build("limo");
    ASSERT_TRUE(play->grpLimoDancers && play->grpLimoParticles && play->bgLimo);
    // One particle exists as soon as the stage is built, which is why the final count is 1 + 8.
    EXPECT_EQ(play->grpLimoParticles->length, 1);
    EXPECT_FALSE(play->limoMetalPole->visible);

    play->killHenchmen();
    EXPECT_EQ(play->limoKillingState, 1);
    EXPECT_EQ(Achievements::henchmenDeath, 1);
    play->killHenchmen();
    EXPECT_EQ(Achievements::henchmenDeath, 1) << "no second sequence while one runs";

    bool corpseShown = false, corpseTwoShown = false;
    int frames = 0;
    // The sequence is over when the state returns to 0. The frame limit keeps a sequence that gets
    // stuck from hanging the test.
    for (; frames < 2000 && (frames == 0 || play->limoKillingState != 0); ++frames) {
        play->updateStage(1.0 / 60);
        // Remembered across frames, because a corpse only has to be visible at some point, not at
        // the end.
        corpseShown = corpseShown || play->limoCorpse->visible;
        corpseTwoShown = corpseTwoShown || play->limoCorpseTwo->visible;
    }
    EXPECT_LT(frames, 2000) << "the sequence ends";
    EXPECT_EQ(play->grpLimoParticles->length, 1 + 8) << "dancers 0 and 3 burst into four particles each";
    EXPECT_TRUE(corpseShown && corpseTwoShown) << "dancers 1 and 2 reveal the corpses";
    EXPECT_DOUBLE_EQ(play->bgLimo->x, -150);
    // Dancers stand 370 apart, starting 280 from the limousine: with it back at -150 they are at
    // 130, 500, 870, 1240 and 1610.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(play->grpLimoDancers->memberAt(i)->x, 370 * i - 150 + 280, 1) << "dancers ride the limousine";

    PlayState::curStage = "stage";
    play->killHenchmen();
    EXPECT_EQ(play->limoKillingState, 0) << "only on the limo stage";
}

TEST_F(PlayStagesTest, LightningFollowsTheFlashAndZoomSettings) {
    struct Case {
        bool flashing, zooms;
        double white, zoom;
    };
    for (const Case& c : {Case{true, true, 0.4, 1.015}, Case{false, true, 0, 1.015}, Case{true, false, 0.4, 1}}) {
        SCOPED_TRACE(std::string(c.flashing ? "flash" : "no flash") + (c.zooms ? ", zooms" : ", no zooms"));
        TearDown();
        SetUp();
        ClientPrefs::flashing = c.flashing;
        ClientPrefs::camZooms = c.zooms;
        build("spooky");
        play->camZooming = true;
        play->curBeat = 30;
        play->lightningStrikeShit();
        EXPECT_DOUBLE_EQ(play->halloweenWhite->alpha, c.white);
        // The strike adds 0.015 to a zoom of 1. No time passes before the checks, so they see the
        // values of the strike itself.
        EXPECT_NEAR(play->camGame->get_zoom(), c.zoom, 1e-9);
        EXPECT_EQ(play->lightningStrikeBeat, 30);
        // Each strike records its beat and draws a new offset between 8 and 24.
        EXPECT_GE(play->lightningOffset, 8);
        EXPECT_LE(play->lightningOffset, 24);
        EXPECT_EQ(*play->boyfriend->animation->get_curAnim()->name, "scared") << "the poses come in every case";
    }
}

TEST_F(PlayStagesTest, TheCarDrivesOnlyWhenReadyAndIsBackAfterTwoSeconds) {
    build("limo");
    // The car's speed is derived from the frame length, so elapsed must be set before driving. At
    // 1/60 s the lowest speed is 170 x 60 x 3 = 30600.
    PxG::elapsed = 1.0 / 60;
    play->resetFastCar();
    EXPECT_DOUBLE_EQ(play->fastCar->x, -12600);
    play->fastCarDrive();
    EXPECT_FALSE(play->fastCarCanDrive);
    EXPECT_GE(play->fastCar->velocity->x, 170 * 60 * 3);
    // The two runs stop at 1.9 s and 2.1 s, on either side of the two-second timer that brings the
    // car back.
    run(1.9);
    EXPECT_FALSE(play->fastCarCanDrive);
    run(0.2);
    EXPECT_TRUE(play->fastCarCanDrive);
    EXPECT_EQ(play->carTimer, nullptr);
    EXPECT_DOUBLE_EQ(play->fastCar->velocity->x, 0);

    PxG::elapsed = 0;
    play->fastCarDrive();
    EXPECT_TRUE(std::isfinite(play->fastCar->velocity->x)) << "a frame of no length gives no infinite speed";
}

TEST_F(PlayStagesTest, ACheeringCrowdSkipsItsBeatDancesUntilTheHeyRunsOut) {
    // The art must be written before build(), which loads it. Both animations are needed to tell
    // the cheer from the idle dance.
    chartest::writeAtlas(dir, "christmas/bottomBop", {{"Bottom Level Boppers Idle", 4}, {"Bottom Level Boppers HEY", 4}});
    build("mall");
    const auto boppers = play->bottomBoppers;
    const auto playing = [&boppers] { return *boppers->animation->get_curAnim()->name; };
    // The second value is the length of the cheer in seconds. Two updates of 0.6 make 1.2, past
    // that length, and the timer then reads 0 and not -0.2.
    play->triggerEventNote("Hey!", rt::Dynamic("gf"), rt::Dynamic("1"));
    EXPECT_EQ(playing(), "hey");
    EXPECT_DOUBLE_EQ(play->heyTimer, 1);
    beat(1);
    EXPECT_EQ(playing(), "hey") << "no beat dance while cheering";
    play->updateStage(0.6);
    EXPECT_EQ(playing(), "hey");
    play->updateStage(0.6);
    EXPECT_EQ(playing(), "Bottom Level Boppers Idle") << "back to dancing as soon as the cheer runs out";
    EXPECT_DOUBLE_EQ(play->heyTimer, 0);
}

TEST_F(PlayStagesTest, TheGhoulsShowOnTheirEventAndHideWhenTheirAnimationEnds) {
    chartest::writeAtlas(dir, "weeb/bgGhouls", {{"BG freaks glitch instance", 3}});
    build("schoolEvil");
    ASSERT_TRUE(play->bgGhouls);
    EXPECT_FALSE(play->bgGhouls->visible);
    play->triggerEventNote("Trigger BG Ghouls", rt::Dynamic(""), rt::Dynamic(""));
    EXPECT_TRUE(play->bgGhouls->visible);
    for (int i = 0; i < 30 && play->bgGhouls->visible; ++i) {
        // update() moves the animation on, then updateStage() hides the ghouls once it has ended.
        // The limit of 30 steps leaves ample room for three frames.
        play->bgGhouls->update(1.0 / 24);
        play->updateStage(1.0 / 24);
    }
    EXPECT_FALSE(play->bgGhouls->visible);
}

TEST_F(PlayStagesTest, LowQualityLeavesOutThePropsAndTheirEventsFindNothing) {
    ClientPrefs::lowQuality = true;
    ClientPrefs::violence = true;
    for (const char* stage : {"school", "schoolEvil", "limo", "mall"}) {
        SCOPED_TRACE(stage);
        TearDown();
        SetUp();
        // Has to be set before build(), because the quality decides which props are created at
        // all.
        ClientPrefs::lowQuality = true;
        build(stage);
        EXPECT_FALSE(play->bgGirls);
        EXPECT_FALSE(play->bgGhouls);
        EXPECT_FALSE(play->grpLimoDancers);
        EXPECT_FALSE(play->upperBoppers);
        // All three events are sent on each stage, so they also reach stages they do not belong
        // to. With the props left out, they must do nothing.
        for (const char* event : {"BG Freaks Expression", "Trigger BG Ghouls", "Kill Henchmen"})
            play->triggerEventNote(event, rt::Dynamic(""), rt::Dynamic(""));
        for (int32_t b = 1; b <= 8; ++b) beat(b);
        play->updateStage(1.0 / 60);
        EXPECT_EQ(play->limoKillingState, 0);
    }
    EXPECT_EQ(GameOverSubstate::characterName, "bf-pixel-dead") << "the pixel stages set the pixel game-over names";
    // The game-over names are static and outlast the fixture's restarts, so they are put back for
    // later tests.
    GameOverSubstate::resetVariables();
}

}  // namespace
