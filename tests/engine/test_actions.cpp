/*
 * Drives digital actions and their inputs frame by frame with a tick count the tests set by hand,
 * since an action evaluates its inputs once per tick and repeats the stored answer until the tick
 * changes. Probe inputs log their calls to show the order of the walk over the list and what
 * happens when the list changes during it. The keyboard, mouse, wheel and watched-object inputs
 * are then fed real state and compared with tables of expected answers. A test therefore has to
 * move the tick first, then set the device state, then call check().
 */
#include "GameLoopFixture.h"

#include "engine/input/PxInput.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/actions/PxAction.h"
#include "engine/input/actions/PxActionDigital.h"
#include "engine/input/actions/PxActionInput.h"
#include "engine/input/actions/PxActionInputDigital.h"
#include "engine/input/actions/PxActionInputDigitalIPxInput.h"
#include "engine/input/actions/PxActionInputDigitalKeyboard.h"
#include "engine/input/actions/PxActionInputDigitalMouse.h"
#include "engine/input/actions/PxActionInputDigitalMouseWheel.h"
#include "engine/input/actions/PxInputDevice.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/mouse/PxMouseButton.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include "tests/support/InputStatusShort.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testsupport::status;

// A game on a manual tick count, with a keyboard on the test's stage and the game's mouse.
class ActionTest : public gameloop::KeyboardGameFixture {
protected:
    // The base fixture has to run first because it builds the game. The mouse is asserted here
    // since the tests dereference PxG::mouse without looking.
    void SetUp() override {
        KeyboardGameFixture::SetUp();
        ASSERT_TRUE(PxG::mouse);
    }
    // Moves the tick and nothing else: no device is updated and no event is sent. Any new tick
    // value counts as a new frame to an action, so the step of 16 is not important in itself.
    void nextFrame() { game->ticks += 16; }
    // Letter keys carry their typed character, as the platform gives them.
    void down(int code) { stage->dispatchKey(true, code, code + 32, {}, false, false, false, false); }
    // Adding 32 turns an upper-case ASCII code into its lower-case letter, 65 to 97, so these
    // helpers suit letter keys only.
    void up(int code) { stage->dispatchKey(false, code, code + 32, {}, false, false, false, false); }
};

// An input that logs its calls and answers what the test says.
class ProbeInput : public PxActionInputDigital {
public:
    // The log is borrowed and must outlive the input. The device, id and trigger given to the base
    // have no effect on the answer because check() is overridden.
    ProbeInput(std::vector<std::string>* log, std::string tag, bool answer = false)
        : PxActionInputDigital(PxInputDevice::OTHER, 0, P), log(log), tag(std::move(tag)), answer(answer) {}
    void update() override {
        // The entry is written before the hook runs, so the log still shows this update when the
        // hook empties or destroys the action.
        log->push_back(tag + ".update");
        if (onUpdate) onUpdate();
    }
    bool check(PxAction*) override {
        log->push_back(tag + ".check");
        return answer;
    }
    std::vector<std::string>* log;
    std::string tag;
    bool answer;
    // Lets a test change the action from inside its own walk over the inputs.
    std::function<void()> onUpdate;
};

TEST(PxActionInputTest, CompareStateRule) {
    struct Case {
        int32_t trigger;
        bool matches[4];  // states JR, R, P, JP
    };
    // The broad triggers accept their "just" state too: R matches JR and R, and P matches P and
    // JP, while JP and JR match themselves alone. So a press seen in its first frame already
    // satisfies P. The values 3 and -2 are no states and match nothing.
    const Case cases[] = {
        {R, {true, true, false, false}},   {P, {false, false, true, true}},   {JP, {false, false, false, true}},
        {JR, {true, false, false, false}}, {3, {false, false, false, false}}, {-2, {false, false, false, false}},
    };
    const int32_t states[] = {JR, R, P, JP};
    for (const Case& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(PxActionInput::compareState(c.trigger, states[i]), c.matches[i])
                << "trigger " << c.trigger << " state " << states[i];
}

TEST(PxActionInputTest, BaseInputNeverPassesAndDefaultsToFirstActive) {
    auto input = std::make_shared<PxActionInput>(PxInputType::DIGITAL, PxInputDevice::KEYBOARD, 65, P);
    EXPECT_EQ(input->deviceID, PxInputDeviceID::FIRST_ACTIVE);
    EXPECT_FALSE(input->check(nullptr));
    // Destroying marks the input but keeps its id, so code still holding it can read what it was
    // bound to.
    input->destroy();
    EXPECT_TRUE(input->destroyed);
    EXPECT_EQ(input->inputID, 65);
}

TEST(PxInputDeviceTest, NamesTextsAndByNameCreation) {
    EXPECT_EQ(pxEnumName(PxInputType::ANALOG), "ANALOG");
    EXPECT_EQ(pxEnumName(PxInputDevice::IPXINPUT_OBJECT), "IPXINPUT_OBJECT");
    EXPECT_EQ(pxEnumName(PxInputDevice::NONE), "NONE");
    EXPECT_EQ(pxEnumName(ResetPolicy::DEFAULT_SET_ONLY), "DEFAULT_SET_ONLY");
    EXPECT_EQ(rt::Convert<PxInputDevice>::to(PxInputDevice::GAMEPAD).toString(), "GAMEPAD");

    EXPECT_EQ(pxCreateEnum<PxInputDevice>("STEAM_CONTROLLER"), PxInputDevice::STEAM_CONTROLLER);
    EXPECT_EQ(pxCreateEnum<ResetPolicy>("ALL_SETS"), ResetPolicy::ALL_SETS);
    // Turns a thrown rt::Error into its text. A call that does not throw yields "no error", which
    // fails the prefix checks below instead of passing unnoticed.
    auto message = [](auto f) {
        try {
            f();
        } catch (const rt::Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // rfind with position 0 is a starts-with test, so the part of the message after the prefix is
    // left open.
    EXPECT_EQ(message([] { pxCreateEnum<PxInputType>("BOTH"); }).rfind("Invalid enum constructor for ", 0), 0u);
    // DIGITAL takes no arguments, so passing even one has to be refused.
    const rt::Dynamic arg(1);
    EXPECT_EQ(message([&] { pxCreateEnum<PxInputType>("DIGITAL", std::span(&arg, 1)); })
                  .rfind("Invalid enum arg count for ", 0),
              0u);

    EXPECT_EQ(PxInputDeviceObject(PxInputDevice::GAMEPAD, 0, "xinput").toString(), "{device:GAMEPAD,id:0,model:xinput}");
    // The model is null here, and the text must show it as empty after "model:" and not as the
    // word null.
    const std::vector<rt::Dynamic> args = {rt::Convert<PxInputDevice>::to(PxInputDevice::GAMEPAD), rt::Dynamic(0),
                                           rt::Dynamic()};
    auto byName = rt::createInstance(rt::findClass("engine.input.actions.PxInputDeviceObject"), args);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->toString(), "{device:GAMEPAD,id:0,model:}");
}

// ---- evaluation once per frame ----

TEST_F(ActionTest, EvaluatesOncePerFrameNewestInputFirstWithoutEarlyExit) {
    std::vector<std::string> log;
    auto action = std::make_shared<PxActionDigital>("accept");
    auto older = std::make_shared<ProbeInput>(&log, "older", false);
    auto newer = std::make_shared<ProbeInput>(&log, "newer", true);
    action->addGenericInput(older);
    action->addGenericInput(newer);

    // A new action's stamp is 0: at tick 0 nothing is consulted.
    EXPECT_FALSE(action->check());
    EXPECT_TRUE(log.empty());

    game->ticks = 16;
    // One passing input is enough. The older input answers false and is asked last, yet it does
    // not overwrite the true from the newer one.
    EXPECT_TRUE(action->check());
    // The older input is still updated and checked after the newer one has passed. Inputs such as
    // the wheel follow changes from frame to frame, so skipping their update would make them lose
    // a transition.
    EXPECT_EQ(log, (std::vector<std::string>{"newer.update", "newer.check", "older.update", "older.check"}));

    // Same frame: the stored answer, no input touched, triggered set from it.
    log.clear();
    // Both changes are traps: asking the input again would now give false, and triggered would
    // stay false if check() merely returned the stored answer without setting it.
    newer->answer = false;
    action->triggered = false;
    EXPECT_TRUE(action->check());
    EXPECT_TRUE(action->triggered);
    EXPECT_TRUE(log.empty());

    game->ticks = 32;
    EXPECT_FALSE(action->check());
    EXPECT_FALSE(action->triggered);
    // Two inputs with an update and a check each make four entries, so the new tick led to a full
    // walk.
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(ActionTest, DestroyedInputIsDroppedUnasked) {
    std::vector<std::string> log;
    auto action = std::make_shared<PxActionDigital>("a");
    auto first = std::make_shared<ProbeInput>(&log, "first", true);
    auto second = std::make_shared<ProbeInput>(&log, "second", true);
    auto third = std::make_shared<ProbeInput>(&log, "third", false);
    action->addGenericInput(first)->addGenericInput(second)->addGenericInput(third);
    // Destroying an input does not take it off the list by itself. The next walk finds it marked,
    // removes it and never calls it, although it would have answered true.
    second->destroy();
    game->ticks = 16;
    EXPECT_TRUE(action->check());
    EXPECT_EQ(log, (std::vector<std::string>{"third.update", "third.check", "first.update", "first.check"}));
    EXPECT_FALSE(action->checkExists(second));
    ASSERT_TRUE(action->inputs);
    // Removal from the middle during the walk must neither skip first nor disturb the order of the
    // inputs that stay.
    EXPECT_EQ(*action->inputs, (std::vector<PxActionInputPtr>{first, third}));
}

TEST_F(ActionTest, InputThatEmptiesItsActionMidWalkEndsTheWalk) {
    std::vector<std::string> log;
    auto action = std::make_shared<PxActionDigital>("a");
    auto first = std::make_shared<ProbeInput>(&log, "first", true);
    auto second = std::make_shared<ProbeInput>(&log, "second", false);
    auto third = std::make_shared<ProbeInput>(&log, "third", false);
    action->addGenericInput(first)->addGenericInput(second)->addGenericInput(third);
    // The walk starts at the newest input, so this hook empties the list while two older inputs
    // are still to come.
    third->onUpdate = [&] { action->removeAll(false); };
    second->onUpdate = [&] { action->destroy(); };
    game->ticks = 16;
    EXPECT_FALSE(action->check());
    // The input that emptied the list still gets its own check, then the walk stops. first would
    // have answered true but is never reached, which is why the action reports false.
    EXPECT_EQ(log, (std::vector<std::string>{"third.update", "third.check"}));

    // second destroyed the action while the walk was still on it; the walk just ends there.
    third->onUpdate = nullptr;
    // The list is now second, third, so third is asked first and harmlessly, and second then
    // destroys the action.
    action->addGenericInput(second)->addGenericInput(third);
    second->onUpdate = [&] { action->destroy(); };
    game->ticks = 32;
    log.clear();
    EXPECT_FALSE(action->check());
    // There is no second.check: once its update has destroyed the action, the input is not asked
    // any more. third did get its check in the earlier walk, where it was taken off the list but
    // not destroyed.
    EXPECT_EQ(log, (std::vector<std::string>{"third.update", "third.check", "second.update"}));
    EXPECT_FALSE(action->inputs.has_value());
}

TEST_F(ActionTest, AddRemoveAndDestroyKeepTheListSound) {
    auto action = std::make_shared<PxActionDigital>("a");
    // The same key and trigger twice make two separate input objects, and both are kept. The
    // duplicate rule is about the object, as the next calls show: adding a held input again, or
    // null, changes nothing.
    action->addKey(PxKey::A, JP)->addKey(PxKey::A, JP);
    ASSERT_EQ(action->inputs->size(), 2u);
    auto key = (*action->inputs)[0];
    action->addGenericInput(key);
    action->addGenericInput(nullptr);
    EXPECT_EQ(action->inputs->size(), 2u);

    // remove keeps the input usable unless asked; asked, it destroys even an input not held.
    action->remove(key);
    EXPECT_FALSE(action->checkExists(key));
    EXPECT_FALSE(key->destroyed);
    action->remove(key, true);
    EXPECT_TRUE(key->destroyed);
    // A null input is accepted even when destroying is asked for.
    action->remove(nullptr, true);

    // removeAll destroys by default.
    auto other = (*action->inputs)[0];
    action->removeAll();
    EXPECT_TRUE(action->inputs->empty());
    EXPECT_TRUE(other->destroyed);

    auto kept = std::make_shared<PxActionInputDigitalKeyboard>(PxKey::B, P);
    // An input removed without being destroyed can be added again, which is what the lines after
    // this do with the same object before destroy() finally ends it.
    action->addGenericInput(kept);
    action->removeAll(false);
    EXPECT_FALSE(kept->destroyed);

    action->addGenericInput(kept);
    action->destroy();
    EXPECT_FALSE(action->inputs.has_value());
    EXPECT_TRUE(kept->destroyed);
    // On a destroyed action removal has nothing to do; it must not fail.
    action->remove(kept);
    action->removeAll();
    EXPECT_FALSE(action->checkExists(kept));
    // The tick moves so that check() cannot just repeat a stored answer: it has to cope with the
    // absent list and report false.
    game->ticks = 16;
    EXPECT_FALSE(action->check());
    // Adding to a destroyed action gives it a new list holding just this key; the old inputs do
    // not come back.
    action->addKey(PxKey::C, P);
    ASSERT_TRUE(action->inputs);
    EXPECT_EQ(action->inputs->size(), 1u);
}

TEST_F(ActionTest, CallbackRunsOnEveryTrueCheckAndGoesWithDestroy) {
    int calls = 0;
    std::shared_ptr<PxActionDigital> seen;
    // The callback receives the action itself, which needs the action to be owned by a shared_ptr,
    // as it is throughout these tests.
    auto action = std::make_shared<PxActionDigital>("a", rt::func([&](std::shared_ptr<PxActionDigital> a) {
                                                         ++calls;
                                                         seen = a;
                                                     }));
    std::vector<std::string> log;
    auto probe = std::make_shared<ProbeInput>(&log, "p", true);
    action->addGenericInput(probe);
    game->ticks = 16;
    action->update();
    action->check();  // the stored answer in the same frame still calls back
    // Two calls for one tick: one from update(), which goes through the same check, and one from
    // the direct check(). A callback that must run once per frame therefore depends on its action
    // being checked once per frame.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, action);
    probe->answer = false;
    game->ticks = 32;
    action->check();
    EXPECT_EQ(calls, 2);
    // Dropping the callback also releases whatever it captured, so the action cannot reach those
    // variables afterwards.
    action->destroy();
    EXPECT_FALSE(action->callback);
}

TEST(PxActionTest, TextAndMatch) {
    auto accept = std::make_shared<PxActionDigital>("accept");
    EXPECT_EQ(accept->toString(), "PxAction(DIGITAL) name:accept");
    auto same = std::make_shared<PxActionDigital>("accept");
    auto other = std::make_shared<PxActionDigital>("back");
    EXPECT_TRUE(accept->match(same));
    EXPECT_FALSE(accept->match(other));
    // The name alone does not make a match: with equal names, a different Steam handle is enough
    // to make the two actions differ.
    same->steamHandle = 4;
    EXPECT_FALSE(accept->match(same));
    EXPECT_FALSE(accept->match(nullptr));
}

// ---- the concrete digital inputs ----

TEST_F(ActionTest, KeyboardTriggersAcrossFrames) {
    // Frames: key goes down, held, goes up, stays up.
    struct Case {
        int32_t key, trigger;
        bool pass[4];
    };
    // Each row lists the answers for the four frames. For the key A, JP passes in frame 0 only and
    // P in frames 0 and 1; JR passes in frame 2 only and R in frames 2 and 3, because the release
    // frame already counts as released. ANY follows whichever key is down, and 7 is no state, so
    // it never passes.
    const Case cases[] = {
        {PxKey::A, JP, {true, false, false, false}},   {PxKey::A, P, {true, true, false, false}},
        {PxKey::A, JR, {false, false, true, false}},   {PxKey::A, R, {false, false, true, true}},
        {PxKey::ANY, P, {true, true, false, false}},
        {PxKey::A, 7, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        // Each case gets a new action but shares the keyboard. That works because a case ends with
        // the key released and one quiet frame after it, so the next starts from a settled key.
        auto action = std::make_shared<PxActionDigital>("k");
        action->addKey(c.key, c.trigger);
        bool got[4];
        for (int f = 0; f < 4; ++f) {
            game->ticks += 16;
            // Events go in before the keyboard update, and the update must leave a key pressed in
            // this frame as just pressed. The action is checked last, since its first check in a
            // tick fixes the answer for that tick.
            if (f == 0) down(PxKey::A);
            if (f == 2) up(PxKey::A);
            keys->update();  // the update step after the frame's events
            got[f] = action->check();
        }
        for (int f = 0; f < 4; ++f) EXPECT_EQ(got[f], c.pass[f]) << "key " << c.key << " trigger " << c.trigger << " frame " << f;
    }
}

TEST_F(ActionTest, MouseButtonFollowsItsButtonOnly) {
    auto middle = std::make_shared<PxActionDigital>("m");
    middle->addMouse(PxMouseButton::MIDDLE, P);
    auto left = std::make_shared<PxActionDigital>("l");
    left->addMouse(PxMouseButton::LEFT, P);
    auto bogus = std::make_shared<PxActionDigital>("x");
    // Trigger R is chosen because an idle button would satisfy it. The false below shows that an
    // unknown button id never passes, instead of being read as a button that is up.
    bogus->addMouse(-4, R);

    nextFrame();
    PxG::mouse->_middleButton->press();
    EXPECT_TRUE(middle->check());
    EXPECT_FALSE(left->check());
    EXPECT_FALSE(bogus->check());
    // Without a new tick, middle would repeat its stored true and the release would go unseen.
    nextFrame();
    PxG::mouse->_middleButton->release();
    EXPECT_FALSE(middle->check());
}

TEST_F(ActionTest, WheelDirectionsKeepTheirOwnState) {
    auto upJust = std::make_shared<PxActionDigital>("u");
    upJust->addMouseWheel(true, JP);
    auto downJust = std::make_shared<PxActionDigital>("d");
    downJust->addMouseWheel(false, JP);
    auto upReleased = std::make_shared<PxActionDigital>("r");
    upReleased->addMouseWheel(true, JR);

    // Wheel deltas per frame, and what each action answers.
    const int32_t wheel[] = {3, 5, 0, -2, 0};
    const bool wantUp[] = {true, false, false, false, false};
    const bool wantDown[] = {false, false, false, true, false};
    const bool wantUpReleased[] = {false, false, true, false, false};
    for (int f = 0; f < 5; ++f) {
        nextFrame();
        // The delta is set after the tick moves and before any check, because each action samples
        // the wheel in its first check of the frame. Three separate actions are used so that each
        // input keeps its own history.
        PxG::mouse->wheel = wheel[f];
        EXPECT_EQ(upJust->check(), wantUp[f]) << f;
        EXPECT_EQ(downJust->check(), wantDown[f]) << f;
        EXPECT_EQ(upReleased->check(), wantUpReleased[f]) << f;
    }
}

TEST_F(ActionTest, GenericInputReadsTheWatchedObject) {
    // The watched object's state, then each trigger's answer for JR, R, P, JP.
    struct Case {
        int32_t trigger;
        bool pass[4];
    };
    const Case cases[] = {
        {JP, {false, false, false, true}}, {P, {false, false, true, true}},
        {R, {true, true, false, false}},   {JR, {true, false, false, false}},
        {-5, {false, false, false, false}},
    };
    const int32_t states[] = {JR, R, P, JP};
    // One object serves all the cases. The input reads current at the moment of check(), without
    // an update() in between, so changing the field is enough.
    auto watched = std::make_shared<PxInput>(9);
    for (const Case& c : cases) {
        auto input = std::make_shared<PxActionInputDigitalIPxInput>(watched, c.trigger);
        for (int s = 0; s < 4; ++s) {
            watched->current = states[s];
            EXPECT_EQ(input->check(nullptr), c.pass[s]) << "trigger " << c.trigger << " state " << states[s];
        }
    }
    auto input = std::make_shared<PxActionInputDigitalIPxInput>(watched, P);
    input->destroy();
    EXPECT_TRUE(input->destroyed);
    EXPECT_FALSE(input->input);
    // The loop left watched in JP, which trigger P would accept. The false therefore comes from
    // the input having let go of the object, not from its state.
    EXPECT_FALSE(input->check(nullptr));
}

// ---- by name ----

TEST_F(ActionTest, ReachableByNameWithDefaults) {
    // A null name is passed on purpose: it has to arrive as an empty string.
    const std::vector<rt::Dynamic> ctor = {rt::Dynamic()};
    auto obj = rt::createInstance(rt::findClass("engine.input.actions.PxActionDigital"), ctor);
    auto action = std::dynamic_pointer_cast<PxActionDigital>(obj);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->name, "");
    const rt::Dynamic self(obj);

    const std::vector<rt::Dynamic> keyArgs = {rt::Dynamic(PxKey::A), rt::Dynamic(P)};
    // The call returns the action itself, so chaining works through reflection as it does in C++.
    EXPECT_EQ(rt::callMethod(self, "addKey", keyArgs).asObject(), obj);
    auto watched = std::make_shared<PxInput>(1);
    const std::vector<rt::Dynamic> inputArgs = {rt::Dynamic(watched), rt::Dynamic(P)};
    rt::callMethod(self, "addInput", inputArgs);
    ASSERT_EQ(action->inputs->size(), 2u);
    // The key input was added first and sits at index 0, so the input watching the object is at
    // index 1.
    auto generic = std::dynamic_pointer_cast<PxActionInputDigitalIPxInput>((*action->inputs)[1]);
    ASSERT_TRUE(generic);
    EXPECT_EQ(generic->input, watched);
    EXPECT_EQ(rt::Dynamic(generic).field("input").asObject(), watched);

    // removeAll by name without an argument keeps its default: destroy.
    auto first = (*action->inputs)[0];
    rt::callMethod(self, "removeAll");
    EXPECT_TRUE(first->destroyed);

    // The first argument is the direction: false means down, which is stored as a sign of -1.
    const std::vector<rt::Dynamic> wheelArgs = {rt::Dynamic(false), rt::Dynamic(JP)};
    auto wheel = rt::createInstance(rt::findClass("engine.input.actions.PxActionInputDigitalMouseWheel"), wheelArgs);
    EXPECT_EQ(rt::Dynamic(wheel).field("sign").asInt(), -1);
    EXPECT_EQ(rt::Dynamic(wheel).field("device").toString(), "MOUSE_WHEEL");
}

}  // namespace
