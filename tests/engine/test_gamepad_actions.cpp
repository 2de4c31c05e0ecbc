// Gamepad action inputs against a manager with fake pads: device selection (first active, slot,
// all), the own button state across frames, and the analog sources.

#include "GameLoopFixture.h"

#include "engine/PxG.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/actions/PxActionAnalog.h"
#include "engine/input/actions/PxActionDigital.h"
#include "engine/input/actions/PxActionInputAnalogGamepad.h"
#include "engine/input/actions/PxActionInputDigitalGamepad.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/input/gamepad/PxGamepadModel.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"
#include "platform/ui/GameInput.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using ID = PxGamepadInputID;
using S = PxInputStatus;
using DeviceID = PxInputDeviceID;

// Raw controls of the fake device: axes 0-5, buttons 6-20.
constexpr int kLeftX = 0, kLeftY = 1, kLeftTrigger = 4, kA = 6, kB = 7;
constexpr int kDpadUp = 17, kDpadDown = 18, kDpadLeft = 19, kDpadRight = 20;

// Swaps the global manager for a fresh one, because the action inputs find their pads through
// PxG::gamepads. The pads get hand-made devices, so a test sets each raw control directly instead
// of sending platform events.
class GamepadActions : public ::testing::Test {
protected:
    void SetUp() override {
        // The global outlives the test, so the previous manager is kept here and put back in
        // TearDown.
        saved_ = PxG::gamepads;
        platform::GameInput::removeAll();
        manager = std::make_shared<PxGamepadManager>();
        PxG::gamepads = manager;
    }
    void TearDown() override {
        manager->destroy();
        PxG::gamepads = saved_;
    }

    // Creates the pad in slot id and hangs a device on it directly, without going through
    // GameInput::connect. The pad is registered in devices as well, since frame() looks its device
    // up there.
    std::shared_ptr<PxGamepad> addPad(int32_t id) {
        auto pad = manager->createByID(id, PxGamepadModel::XINPUT);
        auto device = std::make_shared<platform::GameInputDevice>("pad" + std::to_string(id), "Xbox 360 Controller", id);
        // Without this the pad would still see buttons, but its axes would read 0.
        device->enabled = true;
        pad->_device = device;
        devices[pad.get()] = device;
        return pad;
    }

    // One input frame: the pads read their devices (after the given control changes).
    void frame(const std::map<PxGamepad*, std::map<int, double>>& changes = {}) {
        // Only the listed controls are written and the rest keep their last value, so frame()
        // without arguments means that everything held stays held. A pad that did not come from
        // addPad makes at() throw.
        for (const auto& [pad, controls] : changes)
            for (const auto& [control, value] : controls) devices.at(pad)->setControl(control, value);
        // Runs after the writes, and once per frame: each update moves a held button on from
        // JUST_PRESSED to PRESSED, so a second call would skip a state.
        manager->update();
    }

    // The input's own state and whether it passes after this frame's update.
    template <class Input>
    bool step(Input& input) {
        // The update must come first, because check only compares the state it left behind. Call
        // this once per frame, or the input's own state runs ahead of the pad's.
        input.update();
        return input.check(nullptr);
    }

    std::shared_ptr<PxGamepadManager> manager;
    std::map<PxGamepad*, std::shared_ptr<platform::GameInputDevice>> devices;

private:
    std::shared_ptr<PxGamepadManager> saved_;
};

TEST_F(GamepadActions, FirstActiveWithoutAnyPadSimplyReleases) {
    PxActionInputDigitalGamepad input(ID::A, S::PRESSED);
    EXPECT_EQ(input.deviceID, DeviceID::FIRST_ACTIVE);
    frame();
    EXPECT_FALSE(step(input));
    EXPECT_EQ(input.input->current, S::RELEASED);

    // Also when the engine has no gamepad manager at all.
    PxG::gamepads = nullptr;
    // The same input is stepped again with a null manager, so update has to cope with the missing
    // manager by itself and still end up released.
    EXPECT_FALSE(step(input));
    PxActionInputDigitalGamepad released(ID::A, S::RELEASED);
    EXPECT_TRUE(step(released));
    PxActionInputAnalogGamepad stick(ID::LEFT_ANALOG_STICK, PxAnalogStatus::MOVING);
    stick.update();
    EXPECT_EQ(stick.x, 0.0);
    PxG::gamepads = manager;
}

TEST_F(GamepadActions, OwnStateFollowsTheButtonFrameByFrame) {
    auto pad = addPad(0);
    PxActionInputDigitalGamepad input(ID::A, S::PRESSED);
    struct Frame {
        double a;
        int32_t state;
    };
    // An idle pad is not active, so releasing A also ends the first-active binding.
    const Frame frames[] = {{1, S::JUST_PRESSED}, {1, S::PRESSED}, {0, S::JUST_RELEASED}, {0, S::RELEASED}};
    // The rows depend on their order: A at 1, 1, 0, 0 gives JUST_PRESSED, PRESSED, JUST_RELEASED,
    // RELEASED, each following from the state before it.
    for (const Frame& f : frames) {
        frame({{pad.get(), {{kA, f.a}}}});
        input.update();
        EXPECT_EQ(input.input->current, f.state) << "A at " << f.a;
        // One update serves four checks, since check does not advance the state. Only the trigger
        // is swapped, and compareState gives the expected answer for each pair of trigger and
        // state.
        for (int32_t trigger : {S::JUST_RELEASED, S::RELEASED, S::PRESSED, S::JUST_PRESSED}) {
            input.trigger = trigger;
            EXPECT_EQ(input.check(nullptr), PxActionInput::compareState(trigger, f.state)) << trigger;
        }
    }
}

TEST_F(GamepadActions, FirstActiveFollowsWhicheverPadHasInput) {
    auto first = addPad(0);
    auto second = addPad(1);
    PxActionInputDigitalGamepad input(ID::B, S::PRESSED);
    // The second pad holds B; the first is idle, so the second is the first active pad.
    frame({{second.get(), {{kB, 1}}}});
    EXPECT_TRUE(step(input));
    // Now the first pad has input (A) but not B: it is chosen and B reads up.
    frame({{first.get(), {{kA, 1}}}});
    // The second pad still holds B here, as controls keep their values. The choice therefore goes
    // by whether a pad has any input, in pad order, and not by which pad holds the bound button.
    EXPECT_FALSE(step(input));
}

// A fixed slot differs from FIRST_ACTIVE: when no pad is found the input is left untouched instead
// of being released, so a button held at removal goes on passing.
TEST_F(GamepadActions, FixedSlotKeepsItsStateWhenThePadGoes) {
    auto pad = addPad(0);
    PxActionInputDigitalGamepad input(ID::A, S::PRESSED, 0);
    frame({{pad.get(), {{kA, 1}}}});
    EXPECT_TRUE(step(input));
    frame();
    EXPECT_TRUE(step(input));
    manager->removeByID(0);
    // Two rounds show that the state neither decays nor moves on: it is PRESSED after the first
    // empty frame and still PRESSED after the second.
    for (int i = 0; i < 2; ++i) {
        frame();
        EXPECT_TRUE(step(input));
        EXPECT_EQ(input.input->current, S::PRESSED);
    }

    // A slot that never held a pad leaves the state alone as well.
    PxActionInputDigitalGamepad far(ID::A, S::RELEASED, 7);
    // Passes because a new input starts out as RELEASED, which is just what the trigger asks for.
    EXPECT_TRUE(step(far));
    EXPECT_EQ(far.input->current, S::RELEASED);
}

TEST_F(GamepadActions, AllPadsPassInTheFrameAnyPadFirstReportsTheInput) {
    addPad(0);
    auto second = addPad(1);
    PxActionInputDigitalGamepad input(ID::A, S::JUST_PRESSED, DeviceID::ALL);
    frame();
    EXPECT_FALSE(step(input));
    // Only the second pad presses A, so the loop over the pads must not stop at the idle first
    // one.
    frame({{second.get(), {{kA, 1}}}});
    EXPECT_TRUE(step(input));
    frame();
    EXPECT_FALSE(step(input));
    // A is still down in this third frame, so the own state has moved from JUST_PRESSED to PRESSED
    // and the JUST_PRESSED trigger no longer matches.
    EXPECT_EQ(input.input->current, S::PRESSED);
}

TEST_F(GamepadActions, AnyWithReleasedTriggerFailsOnlyWhileEveryButtonIsDown) {
    auto pad = addPad(0);
    PxActionInputDigitalGamepad input(ID::ANY, S::RELEASED, 0);
    frame({{pad.get(), {{kA, 1}}}});
    // A is down but the other buttons are up, and one released button is enough for ANY to pass.
    EXPECT_TRUE(step(input));
    std::map<int, double> everything;
    // Covers the axis controls too, because the pad keeps a button entry for each control and an
    // idle axis would count as one that is up.
    for (int control = 0; control < platform::GameInputDevice::kControls; ++control) everything[control] = 1.0;
    frame({{pad.get(), everything}});
    EXPECT_FALSE(step(input));
    // Letting go of B alone is enough to pass again, although B has only just been released and
    // every other control is still at 1.
    frame({{pad.get(), {{kB, 0}}}});
    EXPECT_TRUE(step(input));
}

TEST_F(GamepadActions, NoneIsHeldUntilAButtonGoesDown) {
    auto pad = addPad(0);
    PxActionInputDigitalGamepad input(ID::NONE, S::PRESSED, 0);
    struct Frame {
        double a;
        bool passes;
    };
    // No button just pressed: pressed (held A included); A going down: released.
    const Frame frames[] = {{0, true}, {1, false}, {1, true}, {0, true}};
    // One input runs through all rows, so order matters. Row two fails because A has just gone
    // down; row three passes with A still at 1, because NONE looks at new presses and not at held
    // buttons.
    for (const Frame& f : frames) {
        frame({{pad.get(), {{kA, f.a}}}});
        EXPECT_EQ(step(input), f.passes) << "A at " << f.a;
    }
}

// Both inputs keep the RELEASED state they were built with, even though A is down on pad 0. That
// is why the PRESSED trigger fails and the RELEASED one passes.
TEST_F(GamepadActions, OtherNegativeDeviceIDsNeverChangeTheState) {
    auto pad = addPad(0);
    PxActionInputDigitalGamepad held(ID::A, S::PRESSED, DeviceID::NONE);
    PxActionInputDigitalGamepad up(ID::A, S::RELEASED, DeviceID::NONE);
    frame({{pad.get(), {{kA, 1}}}});
    EXPECT_FALSE(step(held));
    EXPECT_TRUE(step(up));
}

TEST_F(GamepadActions, TextAndCreation) {
    PxActionInputDigitalGamepad input(ID::A, S::PRESSED);
    // The exact text also pins the numbers behind the names: 0 for A, 1 for PRESSED and -2 for
    // FIRST_ACTIVE, the device used when none is given.
    EXPECT_EQ(input.toString(), "PxActionInputDigitalGamepad{inputID:0,trigger:1,deviceID:-2,device:GAMEPAD,type:DIGITAL}");
    EXPECT_EQ(input.input->ID, ID::A);

    auto action = std::make_shared<PxActionDigital>("accept");
    // addGamepad returns the action itself, which allows the chain. Inputs are appended in call
    // order, so START is at the front and A, bound to slot 1, is at the back.
    EXPECT_EQ(action->addGamepad(ID::START, S::JUST_PRESSED)->addGamepad(ID::A, S::PRESSED, 1), action);
    ASSERT_EQ(action->inputs->size(), 2u);
    auto last = std::dynamic_pointer_cast<PxActionInputDigitalGamepad>(action->inputs->back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->deviceID, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<PxActionInputDigitalGamepad>(action->inputs->front())->deviceID,
              DeviceID::FIRST_ACTIVE);

    const rt::ClassInfo* cls = rt::resolveClass("engine.input.actions.PxActionInputDigitalGamepad");
    ASSERT_NE(cls, nullptr);
    // Only two arguments are passed, so creation by class name has to fill in the missing device
    // ID with the same default as the C++ constructor.
    const std::vector<rt::Dynamic> args{rt::Dynamic(ID::B), rt::Dynamic(S::JUST_PRESSED)};
    auto made = std::dynamic_pointer_cast<PxActionInputDigitalGamepad>(rt::createInstance(cls, args));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->inputID, ID::B);
    EXPECT_EQ(made->deviceID, DeviceID::FIRST_ACTIVE);
    EXPECT_TRUE(rt::Dynamic(made).field("input").isObject());

    const rt::ClassInfo* analogClass = rt::resolveClass("engine.input.actions.PxActionInputAnalogGamepad");
    ASSERT_NE(analogClass, nullptr);
    // Here both the axis rule and the device ID are left out, and the checks below expect ANY_AXIS
    // and FIRST_ACTIVE in their place.
    const std::vector<rt::Dynamic> analogArgs{rt::Dynamic(ID::DPAD), rt::Dynamic(PxAnalogStatus::MOVING)};
    auto analog = std::dynamic_pointer_cast<PxActionInputAnalogGamepad>(rt::createInstance(analogClass, analogArgs));
    ASSERT_TRUE(analog);
    EXPECT_EQ(analog->inputID, ID::DPAD);
    EXPECT_EQ(analog->axis, PxAnalogAxisRule::ANY_AXIS);
    EXPECT_EQ(analog->deviceID, DeviceID::FIRST_ACTIVE);
    EXPECT_EQ(analog->device, PxInputDevice::GAMEPAD);
}

TEST_F(GamepadActions, AnalogSourcesByInputID) {
    auto pad = addPad(0);
    struct Row {
        int32_t id;
        std::map<int, double> controls;
        double x, y;
    };
    // Triggers fill only x and leave y at 0. For the D-pad, left and up count as -1, right and
    // down as 1. With left and right both held, left wins, so the fifth row gives x = -1.
    const Row rows[] = {
        {ID::LEFT_TRIGGER, {{kLeftTrigger, 0.6}}, 0.6, 0},
        {ID::RIGHT_TRIGGER, {{5, 0.9}}, 0.9, 0},
        {ID::LEFT_ANALOG_STICK, {{kLeftX, 0.5}, {kLeftY, -0.75}}, 0.5, -0.75},
        {ID::RIGHT_ANALOG_STICK, {{2, -0.25}, {3, 0.5}}, -0.25, 0.5},
        {ID::DPAD, {{kDpadLeft, 1}, {kDpadRight, 1}, {kDpadUp, 1}}, -1, -1},
        {ID::DPAD, {{kDpadRight, 1}, {kDpadDown, 1}}, 1, 1},
    };
    for (const Row& row : rows) {
        // Controls keep their values between rows. Without this the last row would still have left
        // and up held from the row before and would read -1, -1 instead of 1, 1.
        for (int control = 0; control < platform::GameInputDevice::kControls; ++control)
            devices.at(pad.get())->setControl(control, 0);
        frame({{pad.get(), row.controls}});
        PxActionInputAnalogGamepad input(row.id, PxAnalogStatus::MOVING, PxAnalogAxisRule::ANY_AXIS, 0);
        input.update();
        EXPECT_DOUBLE_EQ(input.x, row.x) << row.id;
        EXPECT_DOUBLE_EQ(input.y, row.y) << row.id;
    }
}

// A model whose pointer axes sit on the trigger controls.
class PointerMapping : public PxGamepadMapping {
public:
    // Any other ID gives -1, meaning that the model has no such control.
    int32_t getRawID(int32_t id) override { return id == ID::POINTER_X ? 4 : id == ID::POINTER_Y ? 5 : -1; }
};

TEST_F(GamepadActions, PointerYReportsAsX) {
    auto pad = addPad(0);
    pad->mapping = std::make_shared<PointerMapping>();
    frame({{pad.get(), {{5, 0.8}}}});
    PxActionInputAnalogGamepad input(ID::POINTER_Y, PxAnalogStatus::MOVING, PxAnalogAxisRule::ANY_AXIS, 0);
    input.update();
    // The pointer's Y is a single value and arrives in x, as a trigger's does, so a binding on
    // POINTER_Y has to be read from x while y stays 0.
    EXPECT_DOUBLE_EQ(input.x, 0.8);
    EXPECT_EQ(input.y, 0.0);
}

TEST_F(GamepadActions, AnalogDeviceChoiceAndUnknownInputs) {
    auto pad = addPad(0);
    frame({{pad.get(), {{kLeftX, 0.9}}}});

    PxActionInputAnalogGamepad all(ID::LEFT_ANALOG_STICK, PxAnalogStatus::MOVING, PxAnalogAxisRule::ANY_AXIS, DeviceID::ALL);
    all.update();
    // The left stick of pad 0 stands at 0.9, yet DeviceID::ALL reads 0: an analog input takes its
    // values from one pad, never from all of them.
    EXPECT_EQ(all.x, 0.0);
    EXPECT_EQ(all.xMoved->current, S::RELEASED);

    PxActionInputAnalogGamepad stick(ID::LEFT_ANALOG_STICK, PxAnalogStatus::MOVING, PxAnalogAxisRule::ANY_AXIS, 0);
    stick.update();
    EXPECT_DOUBLE_EQ(stick.x, 0.9);
    // An ID that is no analog source leaves values and states alone.
    stick.inputID = ID::A;
    // With a stick as its source this second update would have moved xMoved on to PRESSED. It
    // stays at JUST_PRESSED, so nothing at all was touched.
    stick.update();
    EXPECT_DOUBLE_EQ(stick.x, 0.9);
    EXPECT_EQ(stick.xMoved->current, S::JUST_PRESSED);
    // The pad goes: the values fall to 0.
    stick.inputID = ID::LEFT_ANALOG_STICK;
    manager->removeByID(0);
    // Unlike a digital input on a fixed slot, which keeps its state, the analog input drops to 0
    // when its pad is gone, and xMoved steps to JUST_RELEASED.
    stick.update();
    EXPECT_EQ(stick.x, 0.0);
    EXPECT_EQ(stick.xMoved->current, S::JUST_RELEASED);
}

TEST_F(GamepadActions, StickBeganMovingPassesInTheFirstFrameOnly) {
    auto pad = addPad(0);
    auto action = std::make_shared<PxActionAnalog>("move");
    EXPECT_EQ(action->addGamepad(ID::LEFT_ANALOG_STICK, PxAnalogStatus::BEGAN_MOVING, PxAnalogAxisRule::X_AXIS), action);
    ASSERT_EQ(action->inputs->size(), 1u);
    auto input = std::dynamic_pointer_cast<PxActionInputAnalogGamepad>(action->inputs->front());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->deviceID, DeviceID::FIRST_ACTIVE);

    // The stick leaves rest at 0.4, which is the one frame that counts as beginning to move. 0.6
    // and 0.8 only continue the movement, and 0.0 ends it.
    const double xs[] = {0.4, 0.6, 0.8, 0.0};
    const bool passes[] = {true, false, false, false};
    for (int i = 0; i < 4; ++i) {
        frame({{pad.get(), {{kLeftX, xs[i]}}}});
        // Cleared before each check, so that get_x cannot report a value left over from an earlier
        // frame.
        action->_x.reset();
        action->_y.reset();
        input->update();
        EXPECT_EQ(input->check(action.get()), passes[i]) << "frame " << i;
        if (passes[i]) EXPECT_DOUBLE_EQ(action->get_x(), xs[i]);
    }
}

// The player's controls bind gamepad buttons beside keys: with the game's own manager and no
// controller they never pass; a controller plugged in later acts at once.
class GamepadActionsInGame : public gameloop::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The platform's device list is shared between tests, so it is emptied before the game
        // starts and again in TearDown.
        platform::GameInput::removeAll();
        makeGame();
        ASSERT_TRUE(PxG::gamepads);
    }
    void TearDown() override {
        platform::GameInput::removeAll();
        GameFixture::TearDown();
    }
    // Pads are updated first, so that an action's check() afterwards sees the new button states.
    // The actions update their inputs themselves here; no test code calls input->update().
    void nextFrame() {
        PxG::gamepads->update();
        game->ticks += 16;
    }
};

TEST_F(GamepadActionsInGame, ControllerPluggedInLaterDrivesTheAction) {
    auto accept = std::make_shared<PxActionDigital>("accept");
    accept->addGamepad(ID::A, S::JUST_PRESSED);
    auto held = std::make_shared<PxActionDigital>("hold");
    held->addGamepad(ID::A, S::PRESSED);
    for (int i = 0; i < 3; ++i) {
        nextFrame();
        EXPECT_FALSE(accept->check());
        EXPECT_FALSE(held->check());
    }

    constexpr int kInstance = 41;
    // Goes through the platform's own connect path, unlike addPad: the game's manager must notice
    // the device and make a pad for it. Later events name the device by this instance number.
    platform::GameInput::connect(kInstance, "Xbox 360 Controller");
    ASSERT_EQ(PxG::gamepads->get_numActiveGamepads(), 1);
    platform::GameInput::buttonChanged(kInstance, 0, true);  // the system's first button is A
    // The press is sent once and stays down. JUST_PRESSED therefore passes only in the first of
    // the three frames, while PRESSED passes in all of them.
    const bool acceptFrames[] = {true, false, false};
    for (bool expected : acceptFrames) {
        nextFrame();
        EXPECT_EQ(accept->check(), expected);
        EXPECT_TRUE(held->check());
    }
    // Unplugged while held: the first-active binding lets go.
    platform::GameInput::disconnect(kInstance);
    nextFrame();
    EXPECT_FALSE(held->check());
    EXPECT_FALSE(accept->check());
}

}  // namespace
