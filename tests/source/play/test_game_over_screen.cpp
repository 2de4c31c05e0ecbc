/*
 * Drives the game-over screen through death, loop music, restart and leaving, using small
 * generated characters. The fixture installs a recording play state as the current one and starts
 * a host screen, which open() then covers with the screen under test. Time advances by the frames
 * a test runs, so the checks depend on how many came before them. Results are read from the
 * screen's fields, the camera, the sounds played and the recorded script calls.
 */
#include "tests/source/MenusBFixture.h"

#include "engine/PxCamera.h"
#include "engine/PxObject.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/PxTimer.h"

#include <gtest/gtest.h>


// A play state whose script bridge records what the screens send.
struct HookPlay : PlayState {
    RT_CLASS(HookPlay)

public:
    // The arguments' text is joined straight onto the event name, so a call without arguments is
    // kept as onGameOverStart[] and one with a flag as onGameOverConfirm[true]. count() compares
    // whole entries, so it needs that text too.
    void callOnLuas(const std::string& event, const rt::Dynamic& args) { hooks.push_back(event + rt::Dynamic(args).toString()); }
    void setOnLuas(const std::string& name, const rt::Dynamic& value) { globals.push_back(name + "=" + value.toString()); }
    std::vector<std::string> hooks, globals;
    int count(const std::string& hook) const { return static_cast<int>(std::count(hooks.begin(), hooks.end(), hook)); }
};
RT_REGISTER_CLASS(HookPlay)
void HookPlay::describe(rt::ClassBuilder<HookPlay>& c) {
    c.name("tests.HookPlay").parent<PlayState>();
    c.method("callOnLuas", &HookPlay::callOnLuas);
    c.method("setOnLuas", &HookPlay::setOnLuas);
}

namespace {

std::string animName(const Character& c) {
    const auto& cur = c.animation->get_curAnim();
    return cur && cur->name ? *cur->name : "";
}

struct GameOverTest : menustest::MenusFixture {
    std::shared_ptr<HookPlay> play = std::make_shared<HookPlay>();
    std::shared_ptr<CountedScreen> host;
    std::shared_ptr<GameOverSubstate> over;

    void SetUp() override {
        MenusFixture::SetUp();
        // A raw pointer is handed over, so the play member has to keep the object alive for the
        // whole test. It must be set before a screen is built, because building one already
        // reports inGameOver.
        PlayState::instance = play.get();
        // firstDeath has `frames` frames at 24 per second.
        writeDead("bf", 14);
        writeDead("short", 10, R"(,"position":[30,-20])");
        start<CountedScreen>();
        host = current<CountedScreen>();
        ASSERT_TRUE(host);
    }
    // Writes an atlas and the character file that maps the game's animation names onto it, such as
    // firstDeath onto the die frames. The extra text is pasted after the animations array, so it
    // must start with its own comma.
    void writeDead(const std::string& name, int frames, const std::string& extra = "") {
        chartest::writeAtlas(dir, "chars/" + name, {{"idle", 2}, {"die", frames}, {"dead", 2}, {"confirm", 4}});
        const auto anim = [](const char* a, const char* p, bool loop) {
            return std::string(R"({"anim":")") + a + R"(","name":")" + p + R"(","fps":24,"offsets":[0,0],"loop":)" +
                   (loop ? "true" : "false") + "}";
        };
        dir.write("assets/characters/" + name + ".json",
                  R"({"image":"chars/)" + name + R"(","scale":1,"sing_duration":4,"healthicon":"bf","animations":[)" +
                      anim("idle", "idle", false) + "," + anim("firstDeath", "die", false) + "," + anim("deathLoop", "dead", true) +
                      "," + anim("deathConfirm", "confirm", false) + "]" + extra + "}");
    }
    void open(const std::string& character = "bf", double x = 100, double y = 200) {
        over = std::make_shared<GameOverSubstate>(x, y, 5, 6, character);
        host->openSubState(over);
        // The screen is checked as the host's substate after one frame has run. A failed assertion
        // here returns from this helper alone, not from the calling test.
        frame(17);
        ASSERT_EQ(host->subState, over);
    }
};

TEST_F(GameOverTest, TheDyingCharacterStandsWhereThePlayerStoodAndTheScreenStartsItsSequence) {
    struct Case {
        const char* character;
        double x, y;
    };
    // The second character's own position of 30, -20 is added to the place given, so 100, 200
    // becomes 130, 180.
    for (const Case& c : {Case{"bf", 100, 200}, Case{"short", 130, 180}}) {
        SCOPED_TRACE(c.character);
        // Clock, tempo, scroll and camera target start from other values, so the checks below can
        // see them reset: 5000 to 0, 180 to 100, 40 to 0.
        Conductor::songPosition = 5000;
        Conductor::changeBPM(180);
        PxG::camera->scroll->set(40, 50);
        auto target = std::make_shared<PxObject>();
        PxG::camera->follow(target);
        GameOverSubstate screen(100, 200, 0, 0, c.character);
        EXPECT_EQ(screen.boyfriend->x, c.x);
        EXPECT_EQ(screen.boyfriend->y, c.y);
        EXPECT_EQ(screen.camFollow->x, c.x + 5) << "the midpoint of its 10 x 20 frame";
        EXPECT_EQ(screen.camFollow->y, c.y + 10);
        EXPECT_EQ(Conductor::songPosition, 0);
        EXPECT_EQ(Conductor::bpm, 100);
        EXPECT_EQ(PxG::camera->scroll->x, 0);
        EXPECT_EQ(PxG::camera->target, nullptr);
        EXPECT_EQ(screen.camFollowPos->x, 640) << "the centre of the view";
        EXPECT_EQ(screen.camFollowPos->y, 360);
        EXPECT_EQ(animName(*screen.boyfriend), "firstDeath");
        screen.destroy();
    }
    EXPECT_EQ(played("kvr_loss_sfx"), 2);
    EXPECT_EQ(play->globals, (std::vector<std::string>{"inGameOver=true", "inGameOver=true"}));

    open();
    EXPECT_EQ(GameOverSubstate::instance, over);
    EXPECT_EQ(play->count("onGameOverStart[]"), 1);
    EXPECT_GE(play->count("onUpdate[0.0166666666666667]"), 1);
    EXPECT_EQ(play->hooks.back().rfind("onUpdatePost", 0), 0u) << "the last hook of a frame";
}

TEST_F(GameOverTest, TheCameraTurnsFromFrameTwelveAndTheLoopMusicFollowsTheDeath) {
    open();
    while (over->boyfriend->animation->get_curAnim()->curFrame < 11) frame(17);
    EXPECT_FALSE(over->updateCamera);
    EXPECT_EQ(PxG::camera->target, nullptr);
    while (over->boyfriend->animation->get_curAnim()->curFrame < 12) frame(17);
    // Frame 12 may come up after the screen has looked at the frame number in that update, so one
    // more frame is run before the flags are read.
    frame(17);
    EXPECT_TRUE(over->updateCamera);
    EXPECT_TRUE(over->isFollowingAlready);
    EXPECT_EQ(PxG::camera->target, over->camFollowPos);
    // Eased by elapsed x 0.6 of the way each frame.
    const double before = over->camFollowPos->x;
    frame(17);
    // 0.6 / 60 is 0.01, so a frame covers one hundredth of the remaining distance: from 640
    // towards 105 the step is 5.35, to 634.65.
    EXPECT_NEAR(over->camFollowPos->x, before + (over->camFollow->x - before) * (0.6 / 60), 1e-9);
    EXPECT_EQ(music(), "");
    // The 14 frames of the death last 14 / 24, about 0.58 s, and frame 12 begins at 0.5 s. The
    // music is therefore still silent above, and 0.3 s more carries the test past the end.
    seconds(0.3);
    EXPECT_EQ(music(), "gameOver");
    EXPECT_TRUE(over->boyfriend->startedDeath);
    frames(2);
    EXPECT_EQ(animName(*over->boyfriend), "deathLoop");
    frames(2);
    EXPECT_NEAR(Conductor::songPosition, PxG::sound->music->get_time(), 1e-9) << "the clock follows the loop music";

    // A death shorter than 13 frames never turns the camera; the music still starts.
    host->closeSubState();
    frame(17);
    // Stopped by hand so that the music found below must have been started by the second death.
    PxG::sound->music->stop();
    open("short");
    // Ten frames are numbered 0 to 9 and end after about 0.42 s, so this second covers the whole
    // death without reaching frame 12.
    seconds(1);
    EXPECT_FALSE(over->updateCamera);
    EXPECT_EQ(PxG::camera->target, nullptr);
    EXPECT_EQ(music(), "gameOver");
}

TEST_F(GameOverTest, AcceptRestartsTheSongOnceThroughTheJingleAndTheFade) {
    open();
    seconds(1);
    ASSERT_EQ(music(), "gameOver");
    press(PxKey::ENTER);
    press(PxKey::ENTER);
    EXPECT_TRUE(over->isEnding);
    EXPECT_EQ(animName(*over->boyfriend), "deathConfirm");
    EXPECT_EQ(music(), "") << "the loop music stopped";
    EXPECT_EQ(played("gameOverEnd"), 1) << "the jingle is a one-shot sound";
    EXPECT_EQ(play->count("onGameOverConfirm[true]"), 1);
    // 2.5 s falls short of the 2.7 s the restart takes; the next 1.5 s bring the total to 4 s,
    // past it.
    seconds(2.5);
    EXPECT_EQ(current<CountedScreen>(), host) << "0.7 s, then a 2 s fade";
    seconds(1.5);
    auto fresh = current<CountedScreen>();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, host);
    EXPECT_EQ(CountedScreen::made, 2);
}

TEST_F(GameOverTest, BackLeavesForTheMenuEvenDuringARestart) {
    // The counter and the cutscene flag get values other than the expected ones, so that their
    // reset shows.
    PlayState::isStoryMode = true;
    PlayState::deathCounter = 4;
    PlayState::seenCutscene = true;
    open();
    press(PxKey::ENTER);
    press(PxKey::ESCAPE);
    EXPECT_EQ(PlayState::deathCounter, 0);
    EXPECT_FALSE(PlayState::seenCutscene);
    EXPECT_EQ(music(), "freakyMenu");
    EXPECT_EQ(played("gameOverEnd"), 1) << "the jingle is not stopped";
    EXPECT_EQ(play->count("onGameOverConfirm[false]"), 1);
    seconds(1);
    auto menu = current<StoryMenuState>();
    ASSERT_TRUE(menu);
    // Long enough for the 0.7 s wait and the 2 s fade begun by ENTER to have run out, had they
    // survived.
    seconds(4);
    EXPECT_EQ(current<StoryMenuState>(), menu) << "the restart of the left song does not reset the menu";
    EXPECT_EQ(CountedScreen::made, 1);
}

TEST_F(GameOverTest, ScriptTweensAndTimersKeepRunningWhileItIsOpen) {
    auto sprite = std::make_shared<PxObject>();
    auto tween = PxTween::tween(rt::Dynamic(sprite), rt::Dynamic(rt::makeRecord({{"x", 100}})), 1.0);
    auto timer = std::make_shared<PxTimer>();
    // Five seconds outlasts the test, so the timer cannot finish before it is checked.
    timer->start(5);
    play->modchartTweens->set("move", rt::Dynamic(tween));
    play->modchartTimers->set("wait", rt::Dynamic(timer));
    // As the play state leaves them when a halting screen opens.
    tween->active = false;
    timer->active = false;
    open();
    EXPECT_TRUE(tween->active);
    EXPECT_TRUE(timer->active);
    seconds(0.5);
    EXPECT_GT(sprite->x, 0);
}

TEST_F(GameOverTest, TheDeathNamesResetAndAreOpenByName) {
    const rt::Dynamic cls(rt::resolveClass("GameOverSubstate"));
    // The names are static and outlast a single screen. They are written by name and read as a C++
    // member, then reset and read back by name.
    cls.setField("deathSoundName", "other");
    cls.setField("characterName", "bf-pixel-dead");
    EXPECT_EQ(GameOverSubstate::deathSoundName, "other");
    GameOverSubstate::resetVariables();
    EXPECT_EQ(cls.field("characterName").toString(), "bf");
    EXPECT_EQ(cls.field("deathSoundName").toString(), "kvr_loss_sfx");
    EXPECT_EQ(cls.field("loopSoundName").toString(), "gameOver");
    EXPECT_EQ(cls.field("endSoundName").toString(), "gameOverEnd");
    const rt::Dynamic args[] = {rt::Dynamic(1.0), rt::Dynamic(2.0), rt::Dynamic(0.0), rt::Dynamic(0.0)};
    auto made = std::dynamic_pointer_cast<GameOverSubstate>(rt::createInstance(rt::resolveClass("GameOverSubstate"), args));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->boyfriend->curCharacter, "bf") << "a missing name is bf";
    made->destroy();
}

}  // namespace
