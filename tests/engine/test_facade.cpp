// The facade's start-up, requests and display helpers, the signal and plugin front ends, and
// the order of what a state switch and a game reset do.
#include "GameLoopFixture.h"

#include <cmath>
#include <limits>

#include "engine/graphics/PxGraphic.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/tweens/PxTweenManager.h"
#include "engine/util/PxTimerManager.h"
#include "platform/display/Sprite.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

using namespace gameloop;

namespace {

struct FacadeTest : GameFixture {};

// Start-up is driven entirely by putting the game on the stage; no frame is run here. The wanted
// log therefore fixes what happens inside that one call, from the game reset through the state
// switch to the first resize.
TEST_F(FacadeTest, FirstStartRunsResetThenSwitchWithGameStartSignals) {
    makeGame();
    logSignals();
    // Added before the game joins the stage, because a manager added later would miss both resets
    // in the list below: the one inside the game reset and the one just before the state switch.
    PxG::inputs->add(std::make_shared<RecInput>(&log));
    stage->addChild(game);
    const Log want = {"preGameReset", "inputs.reset", "postGameReset", "inputs.reset", "preStateSwitch",
                      "preGameStart", "preStateCreate current uncreated", "A.create", "postGameStart",
                      "postStateSwitch", "A.resize 1280x720"};
    EXPECT_EQ(log, want);
    EXPECT_FALSE(game->_gameJustStarted);
}

// The switch is asked for from inside A's own update and takes two frames. The first only records
// the request. The second carries it out before its update, so B is updated and drawn in that same
// frame and A is not.
TEST_F(FacadeTest, SwitchRequestedDuringAnUpdateIsAppliedAtTheNextStep) {
    startGame();
    auto a = current();
    auto b = std::make_shared<RecState>(&log, "B");
    a->onUpdate = [&](RecState&) { PxG::switchState(b); };
    logSignals();
    frame(17);
    EXPECT_EQ(PxG::get_state(), a) << "the rest of the frame runs on the old state";
    a->onUpdate = nullptr;
    // Taken before the frame that switches, because afterwards PxG::camera already names the new
    // camera.
    const PxCameraPtr oldCamera = PxG::camera;
    log.clear();
    frame(17);
    const Log want = {"preStateSwitch", "A.destroy", "preStateCreate current uncreated", "B.create",
                      "postStateSwitch", "B.update", "B.draw"};
    EXPECT_EQ(log, want);
    EXPECT_NE(PxG::camera, oldCamera) << "cameras are rebuilt at every switch";
    EXPECT_EQ(PxG::cameras->list.size(), 1u);
    EXPECT_EQ(PxG::camera->ID, 0);
}

TEST_F(FacadeTest, RequestsThatCauseNoSwitch) {
    startGame();
    auto a = current();
    struct Case {
        const char* name;
        std::function<void()> request;
    };
    const Case cases[] = {
        {"switch to nothing", [] { PxG::switchState(nullptr); }},
        {"the current state itself", [&] { PxG::switchState(a); }},
        {"refused by switchTo", [&] {
             // The refusal lasts only for the call itself. Agreement is back before the frame runs
             // and still no switch follows, so the state is asked when the request is made, not
             // when it would be applied.
             a->agree = false;
             PxG::switchState(std::make_shared<RecState>(&log, "B"));
             a->agree = true;
         }},
    };
    for (const Case& c : cases) {
        c.request();
        frame(17);
        EXPECT_EQ(PxG::get_state(), a) << c.name;
    }
    // Asking for the running state must not create it a second time, which comparing pointers
    // alone would not show.
    EXPECT_EQ(a->creates, 1);
}

// B is replaced while it is still waiting for the next step, so it is dropped without its create
// being run.
TEST_F(FacadeTest, LastAgreedRequestWins) {
    startGame();
    auto b = std::make_shared<RecState>(&log, "B");
    auto c = std::make_shared<RecState>(&log, "C");
    PxG::switchState(b);
    PxG::switchState(c);
    frame(17);
    EXPECT_EQ(PxG::get_state(), c);
    EXPECT_EQ(b->creates, 0);
}

TEST_F(FacadeTest, ResetStateMakesAFreshStateOfTheSameClass) {
    startGame();
    // A plain PxState is built without arguments, while RecState takes a log and a name, so this
    // is a state that can be made again from its class alone.
    auto first = std::make_shared<PxState>();
    PxG::switchState(first);
    frame(17);
    ASSERT_EQ(PxG::get_state(), first);
    PxG::resetState();
    frame(17);
    ASSERT_TRUE(PxG::get_state());
    EXPECT_NE(PxG::get_state(), first);
    EXPECT_EQ(PxG::get_state()->classInfo(), first->classInfo());
}

TEST_F(FacadeTest, SwitchDropsCachedGraphicsNeitherPersistentNorInUse) {
    startGame();
    // The three graphics differ only in what should protect them: this one has neither the persist
    // flag nor a use count, the second has the flag, and the third has a count of one.
    auto unused = PxG::bitmap().create(4, 4, 0xFFFF0000, false, std::string("unused"));
    auto kept = PxG::bitmap().create(4, 4, 0xFF00FF00, false, std::string("persistent"));
    kept->persist = true;
    auto used = PxG::bitmap().create(4, 4, 0xFF0000FF, false, std::string("used"));
    used->set_useCount(1);
    PxG::switchState(std::make_shared<RecState>(&log, "B"));
    frame(17);
    EXPECT_EQ(PxG::bitmap().get(std::string("unused")), nullptr);
    EXPECT_EQ(PxG::bitmap().get(std::string("persistent")), kept);
    EXPECT_EQ(PxG::bitmap().get(std::string("used")), used);
    // The count was raised by hand, with no sprite behind it, so it is taken back by hand.
    used->set_useCount(0);
}

TEST_F(FacadeTest, GameResetRestartsTheInitialStateAndTheDefaults) {
    startGame();
    auto a = current();
    // The three settings are moved off their defaults first; otherwise the checks after the reset
    // would pass even if the reset left them alone.
    PxG::timeScale = 3;
    PxG::autoPause = false;
    PxG::worldDivisions = 2;
    logSignals();
    log.clear();
    // This only asks for the reset. The next frame carries it out, sending preGameReset before
    // anything else and lowering _resetGame again.
    PxG::resetGame();
    frame(17);
    EXPECT_NE(PxG::get_state(), a);
    EXPECT_EQ(log.front(), "preGameReset");
    EXPECT_NE(std::find(log.begin(), log.end(), "postGameStart"), log.end()) << "splash skipped: start again";
    EXPECT_NE(std::find(log.begin(), log.end(), "A.destroy"), log.end());
    EXPECT_EQ(PxG::timeScale, 1);
    EXPECT_TRUE(PxG::autoPause);
    EXPECT_EQ(PxG::worldDivisions, 6);
    EXPECT_FALSE(game->_resetGame);
    // The reset's world area: the game with a ten-pixel margin.
    EXPECT_EQ(PxG::worldBounds->x, -10);
    EXPECT_EQ(PxG::worldBounds->y, -10);
    // The margin counts on both sides: 640 + 2 * 10 = 660 wide and 360 + 2 * 10 = 380 high.
    EXPECT_EQ(PxG::worldBounds->width, 660);
    EXPECT_EQ(PxG::worldBounds->height, 380);
}

TEST_F(FacadeTest, SplashPlaysOnceAndLaterResetsDoNotStartTheGameAgain) {
    int splashes = 0;
    // The splash's update runs long after this call has returned, so it keeps its own copy of
    // next; the parameter is just a reference to the caller's object.
    PxGame::makeSplash = [&](const PxGame::StateClass& next) {
        ++splashes;
        auto splash = std::make_shared<RecState>(&log, "Splash");
        // Ends at once: goes on to the state it was given.
        splash->onUpdate = [next](RecState&) { PxG::switchState(next()); };
        return PxStatePtr(splash);
    };
    // The last argument, false, lets the splash play; the other arguments are spelled out only to
    // reach it.
    makeGame(640, 360, 60, 60, "A", false);
    logSignals();
    stage->addChild(game);
    EXPECT_EQ(splashes, 1);
    // The splash is the first state, yet the game does not count as started while it is showing.
    EXPECT_EQ(std::find(log.begin(), log.end(), "postGameStart"), log.end());
    // Two frames are needed: in the first the splash updates and asks for the next state, in the
    // second that request is applied and A is created.
    frame(17);
    frame(17);
    EXPECT_NE(std::find(log.begin(), log.end(), "A.create"), log.end());
    log.clear();
    PxG::resetGame();
    frame(17);
    EXPECT_EQ(splashes, 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "A.create"), log.end());
    // After a splash the reset goes straight to A without start signals. A game set to skip its
    // splash sends them again on a reset, as GameResetRestartsTheInitialStateAndTheDefaults
    // checks.
    EXPECT_EQ(std::find(log.begin(), log.end(), "preGameStart"), log.end());
}

TEST_F(FacadeTest, StepClearsSwipesAndRunsPluginsAfterInputsBeforeTheState) {
    startGame();
    auto a = current();
    auto input = std::make_shared<RecInput>(&log);
    PxG::inputs->add(input);
    class Plugin : public PxBasic {
    public:
        explicit Plugin(Log* l) : log(l) {}
        void update(double) override { log->push_back("plugin.update"); }
        void draw() override { log->push_back("plugin.draw"); }
        Log* log;
    };
    PxG::plugins->add(std::make_shared<Plugin>(&log));
    // A null entry is enough, since only the emptying of the list is checked and nothing reads the
    // swipe.
    PxG::swipes.push_back(nullptr);
    log.clear();
    frame(17);
    EXPECT_EQ(input->updates, 1);
    // RecInput counts its updates in a field and adds no line here, so the list holds just the
    // plugin and the state, the plugin first in both passes.
    EXPECT_EQ(log, (Log{"plugin.update", "A.update", "plugin.draw", "A.draw"}));
    EXPECT_TRUE(PxG::swipes.empty());
}

TEST_F(FacadeTest, InitWiresTheFrontEnds) {
    startGame();
    ASSERT_TRUE(PxG::plugins);
    ASSERT_GE(PxG::plugins->list.size(), 2u);
    // The timer manager comes before the tween manager, so timers are advanced before tweens in a
    // plugin pass.
    EXPECT_EQ(PxG::plugins->list[0], PxTimer::globalManager);
    EXPECT_EQ(PxG::plugins->list[1], PxTween::globalManager);
    EXPECT_EQ(SoundFrontEnd::current(), PxG::sound);
    EXPECT_TRUE(PxG::keys && PxG::mouse && PxG::touches && PxG::gamepads);
    ASSERT_EQ(PxG::inputs->list.size(), 4u);
    // The gamepads are the last of the four managers, and the index pins that place in the order.
    EXPECT_EQ(PxG::inputs->list[3], std::static_pointer_cast<IPxInputManager>(PxG::gamepads));
    EXPECT_EQ(PxG::save->name, std::optional<std::string>("engine"));
    EXPECT_TRUE(PxG::renderBlit) << "no GL window behind the headless stage";
    EXPECT_EQ(PxG::renderMethod, PxRenderMethod::BLITTING);
    EXPECT_TRUE(PxObject::defaultPixelPerfectPosition);
    // The camera class reads the front end: a resize is signalled, a new camera takes its colour.
    int resized = 0;
    // The comparison adds 0 or 1, so a signal carrying some other camera would leave the count at
    // zero and fail the check.
    PxG::cameras->cameraResized.add([&](PxCameraPtr c) { resized += c == PxG::camera; });
    PxG::camera->set_width(100);
    EXPECT_EQ(resized, 1);
    // Setting the colour on the front end also changes the default for cameras made later, even
    // one that is never added to the list.
    PxG::cameras->set_bgColor(0xFF112233u);
    EXPECT_EQ(std::make_shared<PxCamera>()->bgColor, 0xFF112233u);
    // Timers and tweens are cleared before every switch.
    auto timer = std::make_shared<PxTimer>();
    // Ten seconds cannot run out within one short frame, so an empty timer list afterwards means
    // the timer was cleared and did not simply finish.
    timer->start(10);
    ASSERT_EQ(PxTimer::globalManager->_timers.size(), 1u);
    PxG::switchState(std::make_shared<PxState>());
    frame(17);
    EXPECT_TRUE(PxTimer::globalManager->_timers.empty());
}

TEST_F(FacadeTest, AddChildBelowMouseStaysWithinTheChildList) {
    makeGame();
    // Children: 0 1 2 [input layer at 3] 4.
    for (int i = 0; i < 3; ++i) game->addChild(std::make_shared<platform::Sprite>());
    game->addChild(game->_inputContainer);
    game->addChild(std::make_shared<platform::Sprite>());
    struct Case {
        int32_t modifier;
        int index;
    };
    // The new child's index is the input layer's, 3, plus the modifier, held between 0 and the
    // number of children, 5. So 0 gives 3, which pushes the layer up by one, 10 gives 13 and is
    // cut to 5, -10 gives -7 and is raised to 0, and -1 gives 2.
    for (const Case c : {Case{0, 3}, Case{10, 5}, Case{-10, 0}, Case{-1, 2}}) {
        auto child = std::make_shared<platform::Sprite>();
        PxG::addChildBelowMouse(child, c.modifier);
        EXPECT_EQ(game->getChildIndex(child.get()), c.index) << c.modifier;
        // Removing the child puts the layer back at 3 with five children, which the next case
        // counts on.
        PxG::removeChild(child);
        EXPECT_EQ(game->getChildIndex(child.get()), -1);
    }
    // Removing something that is not a child is no error and still hands back what was passed in.
    auto stranger = std::make_shared<platform::Sprite>();
    EXPECT_EQ(PxG::removeChild(stranger), stranger);
}

TEST_F(FacadeTest, WebAddressesGetAPlainSchemeUnlessTheyHaveOne) {
    struct Case {
        const char* given;
        const char* opened;
    };
    const Case cases[] = {
        {"example.org", "http://example.org"},
        {"http://example.org", "http://example.org"},
        {"https://example.org/a?b", "https://example.org/a?b"},
        {"HTTPS://example.org", "http://HTTPS://example.org"},
        {"file:///etc/passwd", "http://file:///etc/passwd"},
    };
    auto old = PxG::urlOpener;
    std::vector<std::string> opened;
    // The opener is replaced so that no browser starts. It also records the target, which shows
    // that openURL asks for _blank when none is given.
    PxG::urlOpener = [&](const std::string& url, const std::string& target) {
        opened.push_back(url + " " + target);
    };
    for (const Case& c : cases) {
        opened.clear();
        PxG::openURL(c.given);
        EXPECT_EQ(opened, (std::vector<std::string>{std::string(c.opened) + " _blank"}));
    }
    // The opener is a static shared with other tests, and the replacement refers to locals of this
    // one, so it must not outlive the test.
    PxG::urlOpener = old;
}

TEST_F(FacadeTest, FacadeFieldsAreReachableByName) {
    startGame();
    const rt::ClassInfo* g = rt::resolveClass("engine.PxG");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->getStatic("width").asInt(), 640);
    g->setStatic("drawFramerate", rt::Dynamic(30));
    EXPECT_EQ(PxG::drawFramerate, 30);
    // 2000 / 30 - 1 is about 65.67. A plain store into drawFramerate would have changed the rate
    // but left this derived limit as it was.
    EXPECT_DOUBLE_EQ(game->_maxAccumulation, 2000.0 / 30 - 1) << "a write by name runs the setter";
    g->setStatic("updateFramerate", rt::Dynamic(0));
    EXPECT_EQ(PxG::updateFramerate, 60) << "a zero rate from a script is refused";
    EXPECT_EQ(g->getStatic("state").asObject<PxState>(), PxG::get_state());
    EXPECT_EQ(rt::enumText(g->getStatic("renderMethod")), "PxRenderMethod.BLITTING");
}

// Written by name (as scripts write them), timing values that would stop or flood the loop are
// refused with a trace line; the old value stays.
TEST_F(FacadeTest, TimingWritesByNameKeepTheOldValueUnlessPositiveAndFinite) {
    startGame();
    const rt::ClassInfo* g = rt::resolveClass("engine.PxG");
    ASSERT_TRUE(g);
    std::vector<std::string> lines;
    const rt::TraceSink old = rt::setTraceSink([&](const std::string& line) { lines.push_back(line); });
    const double inf = std::numeric_limits<double>::infinity();
    // Rates too: a negative one would be taken by its size (-1: one frame a second).
    const auto read = [](const std::string& name) -> double {
        if (name == "timeScale") return PxG::timeScale;
        if (name == "maxElapsed") return PxG::maxElapsed;
        return name == "updateFramerate" ? PxG::updateFramerate : PxG::drawFramerate;
    };
    struct Case {
        const char* name;
        double value;
        bool kept;
    };
    // NaN has rows of its own because it fails ordinary comparisons: a check written as "value <=
    // 0" would let it through. Infinity likewise passes a test for being positive.
    const Case cases[] = {
        {"timeScale", std::nan(""), true},  {"timeScale", 0, true},         {"timeScale", -1, true},
        {"timeScale", inf, true},           {"timeScale", 0.5, false},      {"maxElapsed", inf, true},
        {"maxElapsed", -inf, true},         {"maxElapsed", std::nan(""), true}, {"maxElapsed", 0.25, false},
        {"updateFramerate", 0, true},       {"updateFramerate", -1, true},  {"updateFramerate", 30, false},
        {"drawFramerate", 0, true},         {"drawFramerate", -1, true},    {"drawFramerate", -30, true},
        {"drawFramerate", 30, false},
    };
    for (const Case& c : cases) {
        // Each case starts from 0.1 and 60, values that occur nowhere in the table, so a kept
        // value cannot be mistaken for an accepted one.
        PxG::timeScale = PxG::maxElapsed = 0.1;
        PxG::set_updateFramerate(60);
        PxG::set_drawFramerate(60);
        const bool rate = std::string(c.name).ends_with("Framerate");
        lines.clear();
        g->setStatic(c.name, rt::Dynamic(c.value));
        EXPECT_EQ(read(c.name), c.kept ? (rate ? 60 : 0.1) : c.value) << c.name << " " << c.value;
        // Only an accepted update rate may change the step: 30 gives 1000 / 30, about 33.33 ms,
        // and the other rows leave it at 1000 / 60, about 16.67 ms.
        EXPECT_DOUBLE_EQ(game->_stepMS, 1000.0 / (std::string(c.name) == "updateFramerate" && !c.kept ? c.value : 60))
            << c.name << " " << c.value;
        // This must be an ASSERT, because the lines below read lines[0], which does not exist when
        // nothing was traced.
        ASSERT_EQ(lines.size(), c.kept ? 1u : 0u) << c.name << " " << c.value;
        if (c.kept) EXPECT_NE(lines[0].find(std::string(c.name) + " "), std::string::npos) << lines[0];
        if (c.kept && rate) EXPECT_NE(lines[0].find(" refused"), std::string::npos) << lines[0];
    }
    // Rates, scale and trace sink are global and would carry over into later tests.
    PxG::set_updateFramerate(60);
    PxG::set_drawFramerate(60);
    rt::setTraceSink(old);
    PxG::timeScale = 1;
    PxG::maxElapsed = 0.1;
}

// ---- signal and plugin front ends ----

class PluginA : public PxBasic {
public:
    void update(double) override { ++updates; }
    void draw() override { ++draws; }
    int updates = 0, draws = 0;
};
// Inherits the counters and differs only in its class, which is enough for the front end to hold
// it beside a PluginA.
class PluginB : public PluginA {};

TEST(PluginFrontEndTest, OnePluginPerClassNameAndFlagsDecideTheirPasses) {
    // Building a PluginFrontEnd replaces both global managers, so they are saved here and put back
    // once the front end's block has ended.
    auto oldTimers = PxTimer::globalManager;
    auto oldTweens = PxTween::globalManager;
    {
        PluginFrontEnd plugins;
        ASSERT_EQ(plugins.list.size(), 2u);
        auto secondTimers = std::make_shared<PxTimerManager>();
        // The return value is the plugin passed in even when it is refused, so a caller cannot
        // tell from it whether the plugin was taken.
        EXPECT_EQ(plugins.add(secondTimers), secondTimers);
        EXPECT_EQ(plugins.list.size(), 2u) << "a second timer manager is refused";
        auto a = std::make_shared<PluginA>();
        plugins.add(a);
        plugins.add(a);
        EXPECT_EQ(plugins.list.size(), 3u);
        auto b = std::make_shared<PluginB>();
        plugins.add(b);
        EXPECT_EQ(plugins.get<PluginA>(), a);
        EXPECT_EQ(plugins.get(rt::classOf<PxTimerManager>()), PxTimer::globalManager);

        struct Case {
            bool exists, active, visible;
            int updates, draws;
        };
        // A cleared active flag stops just the update, a cleared visible flag just the draw, and a
        // cleared exists flag stops both whatever the other two say.
        for (const Case c : {Case{true, true, true, 1, 1}, Case{true, false, true, 0, 1},
                             Case{true, true, false, 1, 0}, Case{false, true, true, 0, 0}}) {
            a->updates = a->draws = 0;
            a->exists = c.exists;
            a->active = c.active;
            a->visible = c.visible;
            plugins.update(0.1);
            plugins.draw();
            EXPECT_EQ(a->updates, c.updates);
            EXPECT_EQ(a->draws, c.draws);
        }
        EXPECT_EQ(plugins.remove(a), a);
        EXPECT_EQ(plugins.remove(a), a);
        // Left are the two managers and b. The second removal of a found nothing and took nothing
        // else out.
        EXPECT_EQ(plugins.list.size(), 3u);
        // Removal by class takes subclasses too, and since the managers and b derive from PxBasic
        // the list ends empty. The result tells whether anything was removed.
        EXPECT_TRUE(plugins.removeType(rt::classOf<PxBasic>()));
        EXPECT_TRUE(plugins.list.empty()) << "every subclass goes";
        EXPECT_FALSE(plugins.removeType(rt::classOf<PxBasic>()));
    }
    PxTimer::globalManager = oldTimers;
    PxTween::globalManager = oldTweens;
}

// The adder comes after the two managers and puts the late plugin behind itself while the pass is
// running. The pass must therefore notice the list growing and survive its storage moving.
TEST(PluginFrontEndTest, PluginAddedDuringThePassIsUpdatedInIt) {
    auto oldTimers = PxTimer::globalManager;
    auto oldTweens = PxTween::globalManager;
    {
        PluginFrontEnd plugins;
        auto late = std::make_shared<PluginB>();
        class Adder : public PxBasic {
        public:
            void update(double) override { front->add(late); }
            PluginFrontEnd* front = nullptr;
            std::shared_ptr<PluginB> late;
        };
        auto adder = std::make_shared<Adder>();
        adder->front = &plugins;
        adder->late = late;
        plugins.add(adder);
        plugins.update(0.1);
        EXPECT_EQ(late->updates, 1);
    }
    PxTimer::globalManager = oldTimers;
    PxTween::globalManager = oldTweens;
}

TEST(SignalFrontEndTest, AliasesAreTheSameSignalsAndNamesKeepTheirOrder) {
    SignalFrontEnd signals;
    int calls = 0;
    signals.get_stateSwitched().add([&] { ++calls; });
    signals.preStateSwitch.dispatch();
    EXPECT_EQ(calls, 1);
    // gameStarted is the same signal object as postGameStart, not a copy, so a listener on one
    // hears the other.
    EXPECT_EQ(signals.get_gameStarted().signal(), signals.postGameStart.signal());
    auto obj = std::make_shared<SignalFrontEnd>();
    const rt::Dynamic v(std::static_pointer_cast<rt::Object>(obj));
    EXPECT_EQ(v.field("stateSwitched").asObject<PxSignal0>(), obj->preStateSwitch.signal());
    const std::vector<std::string> names = obj->classInfo()->instanceFields();
    const std::vector<std::string> want = {"preStateSwitch", "postStateSwitch", "stateSwitched", "preStateCreate",
                                           "gameResized",    "preGameReset",    "postGameReset", "preGameStart",
                                           "postGameStart",  "gameStarted",     "preUpdate",     "postUpdate",
                                           "preDraw",        "postDraw",        "focusGained",   "focusLost"};
    // At least as many names as wanted must be present before the prefix is cut, or the end
    // iterator would run past the vector. Further fields may follow.
    ASSERT_GE(names.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(want.size())), want);
}

}  // namespace
