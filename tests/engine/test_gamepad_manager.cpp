// The gamepad manager on the platform's game-input service with fake pads: devices arriving and
// leaving in various orders, IDs and slots, the global dead zone, questions over all pads, and
// the facade's manager.

#include "engine/PxG.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/input/gamepad/PxGamepadModel.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "platform/ui/GameInput.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

#include "GameLoopFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using ID = PxGamepadInputID;
using S = PxInputStatus;
using platform::GameInput;

// Names whose detected models differ, so a pad read with another pad's mapping shows.
const std::map<int, std::string> kNames = {
    {1, "Xbox 360 Controller"}, {2, "Sony PS4 pad"}, {3, "Joy-Con (L)"}, {4, "Nintendo Switch Pro Controller"},
    {5, "MFi pad"}};

class GamepadManager : public ::testing::Test {
protected:
    // The game-input service is static and shared by all tests in the process, so pads left by
    // another test must go before a manager is made.
    void SetUp() override { GameInput::removeAll(); }
    void TearDown() override {
        // The manager goes before the devices: the listeners added in start() capture this
        // fixture, and clearing the devices first would still send them disconnect events. The
        // pointer may be null if a test never started a manager or has already dropped it.
        if (manager) manager->destroy();
        GameInput::removeAll();
    }

    void start() {
        // Pads already plugged in are picked up inside this constructor, before the listeners
        // below exist. The connected vector therefore records only pads that arrive after start().
        manager = std::make_shared<PxGamepadManager>();
        manager->deviceConnected.add([this](std::shared_ptr<PxGamepad> g) { connected.push_back(g); });
        manager->deviceDisconnected.add([this](std::shared_ptr<PxGamepad> g) {
            // The signal is sent before the pad is torn down; by the time disconnect() returns,
            // connected is false.
            EXPECT_TRUE(g->connected) << "listeners see the pad intact";
            disconnected.push_back(g);
        });
    }
    void plug(int instance) { GameInput::connect(instance, kNames.at(instance)); }

    // Every listed device has exactly one gamepad, tied to it and read with its own model, and
    // every gamepad holds exactly one slot.
    void expectConsistent(const std::string& step) {
        SCOPED_TRACE(step);
        // A failed ASSERT returns from this helper only, so the calling test carries on.
        ASSERT_EQ(manager->get_numActiveGamepads(), GameInput::numDevices());
        for (int i = 0; i < GameInput::numDevices(); ++i) {
            const auto device = GameInput::getDeviceAt(i);
            int owners = 0;
            for (const auto& g : manager->_gamepads) {
                // Gamepads are matched by the device they hold and not by position, because a
                // removed pad leaves an empty entry here while the device list closes up.
                if (!g || g->_device != device) continue;
                ++owners;
                EXPECT_EQ(g->model, PxGamepadManager::getModelFromDeviceName(device->name)) << device->name;
                EXPECT_EQ(g->detectedModel, g->model);
                EXPECT_TRUE(g->connected);
                EXPECT_EQ(std::count(manager->_activeGamepads.begin(), manager->_activeGamepads.end(), g), 1);
                // The id doubles as the index into _gamepads, so a pad stored under the wrong
                // index would fail here.
                EXPECT_EQ(manager->_gamepads[static_cast<std::size_t>(g->id)], g);
            }
            EXPECT_EQ(owners, 1) << device->name;
        }
    }
    // The gamepad of a pad, found through a press on its device.
    std::shared_ptr<PxGamepad> padOf(int instance) {
        // The release is sent before the pad is looked up, but it reaches the pad only with the
        // second update, so the press is still visible in between. That second update also leaves
        // the pad idle, so that the next call does not find this one first. The result is right
        // only if no other pad is active.
        GameInput::buttonChanged(instance, 0, true);  // button A
        manager->update();
        GameInput::buttonChanged(instance, 0, false);
        const auto g = manager->getFirstActiveGamepad();
        manager->update();
        return g;
    }

    std::shared_ptr<PxGamepadManager> manager;
    std::vector<std::shared_ptr<PxGamepad>> connected, disconnected;
};

TEST_F(GamepadManager, WithoutControllers) {
    start();
    EXPECT_EQ(manager->get_numActiveGamepads(), 0);
    EXPECT_EQ(manager->getByID(0), nullptr);
    EXPECT_EQ(manager->getByID(-1), nullptr);
    EXPECT_EQ(manager->getFirstActiveGamepad(), nullptr);
    EXPECT_EQ(manager->getFirstActiveGamepadID(), -1);
    EXPECT_FALSE(manager->anyButton());
    EXPECT_FALSE(manager->anyInput());
    // Even a question about NONE needs at least one pad to answer it, so it is false here.
    EXPECT_FALSE(manager->anyHasState(ID::NONE, S::PRESSED)) << "no pad to count";
    // Removing an unused or a negative ID does nothing and sends no signal.
    manager->removeByID(0);
    manager->removeByID(-3);
    EXPECT_TRUE(disconnected.empty());
}

TEST_F(GamepadManager, PadPresentAtStartIsAddedDuringConstruction) {
    // The pad is plugged in before the manager exists, so only the constructor's own scan can find
    // it.
    plug(2);
    start();
    ASSERT_EQ(manager->get_numActiveGamepads(), 1);
    const auto pad = manager->getByID(0);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->id, 0);
    EXPECT_EQ(pad->model, PxGamepadModel::PS4);
    // These fields follow connection and are set at once, while getFirstActiveGamepad() below
    // waits for real input and still returns null.
    EXPECT_EQ(manager->firstActive, pad);
    EXPECT_EQ(manager->lastActive, pad);
    EXPECT_TRUE(pad->_device->enabled);
    EXPECT_EQ(pad->manager, manager.get());

    // Connected but untouched: present, not active.
    manager->update();
    EXPECT_EQ(manager->getFirstActiveGamepad(), nullptr);
    EXPECT_TRUE(manager->getActiveGamepads().empty());

    GameInput::buttonChanged(2, 0, true);
    manager->update();
    EXPECT_EQ(manager->getFirstActiveGamepad(), pad);
    // The passed vector is added to and not cleared: the 7 stays in front and the active pad's ID
    // 0 follows it.
    std::vector<int32_t> ids{7};
    EXPECT_EQ(manager->getActiveGamepadIDs(ids), (std::vector<int32_t>{7, 0}));
    EXPECT_TRUE(manager->anyJustPressed(ID::A));
    EXPECT_TRUE(manager->anyPressed(ID::ANY));
    EXPECT_FALSE(manager->anyPressed(ID::B));
    // With a pad present, NONE holds for a status that no button is in; A was just pressed, and
    // nothing was just released.
    EXPECT_TRUE(manager->anyHasState(ID::NONE, S::JUST_RELEASED));
}

TEST_F(GamepadManager, RemovingTheFirstOfTwoLeavesItsIDAndSlotEmpty) {
    start();
    plug(1);
    plug(2);
    ASSERT_EQ(connected.size(), 2u);
    const auto first = connected[0], second = connected[1];
    EXPECT_EQ(manager->getByID(1), second);

    GameInput::disconnect(1);
    ASSERT_EQ(disconnected, (std::vector<std::shared_ptr<PxGamepad>>{first}));
    EXPECT_FALSE(first->connected);
    // The remaining pad is not moved down, so the second pad can still be reached as 1 while 0
    // stays empty.
    EXPECT_EQ(manager->getByID(0), nullptr);
    EXPECT_EQ(manager->_gamepads[0], nullptr);
    // firstActive does not move on to the remaining pad, whereas lastActive still points to it.
    EXPECT_EQ(manager->firstActive, nullptr);
    EXPECT_EQ(manager->lastActive, second);
    EXPECT_EQ(manager->getByID(1), second);
    EXPECT_EQ(manager->get_numActiveGamepads(), 1);

    // The pad asked for as 5 is found through getByID(0), so getByID() looks up a slot and not the
    // number given to createByID(). Asking for 5 again returns the same pad instead of making
    // another, and a negative ID gives null.
    const auto made = manager->createByID(5);
    EXPECT_EQ(manager->getByID(0), made) << "the lowest empty slot is reused";
    EXPECT_EQ(manager->createByID(5), made);
    EXPECT_EQ(manager->createByID(-1), nullptr);
}

// Pads arriving and leaving in mixed orders: a new pad never takes over another pad's gamepad
// (the list closes up when a pad leaves, so positions alone would mix them up), and every pad
// keeps reading its own device with its own model.
TEST_F(GamepadManager, AddRemoveOrdersKeepEachPadOnItsOwnDevice) {
    struct Step {
        char op;  // '+' plug, '-' unplug
        int instance;
    };
    // In the first scenario, removing pad 1 moves pad 2 to position 0 of the device list, and pad
    // 3 then arrives at position 1. The gamepad with ID 1 still belongs to pad 2, so matching by
    // position would hand it to pad 3.
    const std::vector<std::vector<Step>> scenarios = {
        {{'+', 1}, {'+', 2}, {'-', 1}, {'+', 3}},
        {{'+', 1}, {'+', 2}, {'-', 2}, {'+', 3}, {'+', 2}},
        {{'+', 1}, {'+', 2}, {'+', 3}, {'-', 2}, {'+', 4}, {'-', 1}, {'+', 5}, {'+', 1}},
        {{'+', 1}, {'+', 2}, {'+', 3}, {'-', 1}, {'-', 2}, {'+', 4}, {'+', 2}, {'-', 3}, {'+', 1}},
    };
    for (std::size_t n = 0; n < scenarios.size(); ++n) {
        // The devices go first, so that the new manager finds none in its constructor and every
        // pad of the scenario arrives through an event.
        GameInput::removeAll();
        if (manager) manager->destroy();
        start();
        std::string trace = "scenario " + std::to_string(n) + ":";
        for (const Step& s : scenarios[n]) {
            trace += std::string(" ") + s.op + std::to_string(s.instance);
            if (s.op == '+')
                plug(s.instance);
            else
                GameInput::disconnect(s.instance);
            // Checking after every step, with the steps so far in the trace, shows which arrival
            // or departure broke the pairing.
            expectConsistent(trace);
        }
        for (int i = 0; i < GameInput::numDevices(); ++i) {
            const auto device = GameInput::getDeviceAt(i);
            // The press goes to the device by its instance ID, so this also proves that input
            // reaches the gamepad that holds the device, beyond the bookkeeping checked above.
            const auto pad = padOf(device->instanceId);
            ASSERT_NE(pad, nullptr) << trace;
            EXPECT_EQ(pad->_device, device) << trace;
        }
    }
}

TEST_F(GamepadManager, UnpluggedPadComesBackAsANewGamepad) {
    start();
    plug(1);
    plug(2);
    const auto old = connected[1];
    GameInput::disconnect(2);
    plug(2);
    // The replugged pad is announced as a third arrival. It is a new object, but it takes the ID 1
    // that its predecessor left free.
    ASSERT_EQ(connected.size(), 3u);
    EXPECT_NE(connected[2], old);
    EXPECT_EQ(connected[2]->id, 1);
    EXPECT_EQ(manager->getByID(1), connected[2]);
    expectConsistent("replugged");
}

TEST_F(GamepadManager, PadWithoutDeviceTakesTheArrivingDeviceAndItsModel) {
    start();
    // This gamepad is made by hand and has no device; its model is deliberately different from the
    // one the arriving pad's name yields.
    const auto bare = manager->createByID(0, PxGamepadModel::MFI);
    plug(2);
    ASSERT_EQ(connected.size(), 1u);
    // The arriving device is attached to the existing gamepad, which is announced as connected,
    // and its detected model replaces the one given at creation.
    EXPECT_EQ(connected[0], bare);
    EXPECT_EQ(bare->model, PxGamepadModel::PS4);
    EXPECT_EQ(bare->detectedModel, PxGamepadModel::PS4);
    expectConsistent("bare pad");
}

TEST_F(GamepadManager, GlobalDeadZoneOverridesEveryPad) {
    start();
    plug(1);
    plug(2);
    const auto a = manager->getByID(0), b = manager->getByID(1);
    a->set_deadZone(0.05);
    // The global value wins whenever a pad's dead zone is read, but the pad's own value is kept
    // underneath. That is why a returns to 0.05 after the reset, and b to the 0.01 that was set
    // while the override hid it.
    manager->globalDeadZone = 0.3;
    EXPECT_EQ(a->get_deadZone(), 0.3);
    EXPECT_EQ(b->get_deadZone(), 0.3);
    b->set_deadZone(0.01);
    EXPECT_EQ(b->get_deadZone(), 0.3);
    manager->globalDeadZone.reset();
    EXPECT_EQ(a->get_deadZone(), 0.05);
    EXPECT_EQ(b->get_deadZone(), 0.01);
}

TEST_F(GamepadManager, AnyMovedAxisTakesTheFirstPadOutsideTheDeadZone) {
    start();
    plug(1);
    plug(2);
    // The stick of the first pad's mapping is used only for its raw axis numbers, which are then
    // read on both pads.
    const auto stick = manager->getByID(0)->mapping->leftStick;
    ASSERT_NE(stick, nullptr);
    GameInput::findByInstance(1)->setControl(stick->x, 0.1);  // inside the dead zone
    GameInput::findByInstance(2)->setControl(stick->x, -0.7);
    GameInput::findByInstance(2)->setControl(stick->y, 0.4);
    // No update runs before this, so the axis values are read from the devices directly. Pad 1's
    // 0.1 lies inside the dead zone and is passed over in favour of pad 2's -0.7, sign included.
    EXPECT_DOUBLE_EQ(manager->anyMovedXAxis(stick), -0.7);
    EXPECT_DOUBLE_EQ(manager->anyMovedYAxis(stick), 0.4);
    GameInput::findByInstance(2)->setControl(stick->x, 0);
    // With pad 2 back at 0, pad 1's 0.1 is still ignored, so the result is 0 and not the small
    // value.
    EXPECT_EQ(manager->anyMovedXAxis(stick), 0);
}

TEST_F(GamepadManager, FocusLossReleasesWithoutJustReleased) {
    start();
    plug(1);
    plug(2);
    GameInput::buttonChanged(1, 0, true);
    GameInput::buttonChanged(2, 1, true);
    manager->update();
    // A second update moves both buttons from just pressed to held, the state that focus loss has
    // to clear.
    manager->update();
    ASSERT_TRUE(manager->anyPressed(ID::ANY));
    // The buttons go straight to released, so game code that reacts to a release is not triggered
    // by switching windows.
    manager->onFocusLost();
    EXPECT_FALSE(manager->anyPressed(ID::ANY));
    EXPECT_FALSE(manager->anyJustReleased(ID::ANY));
    // The devices never reported a release, yet regaining focus alone does not bring the old
    // presses back.
    manager->onFocus();
    EXPECT_FALSE(manager->anyPressed(ID::ANY));
}

TEST_F(GamepadManager, DestroyedManagerHearsNoMoreDevices) {
    start();
    plug(1);
    const auto pad = manager->getByID(0);
    manager->destroy();
    EXPECT_FALSE(pad->connected);
    EXPECT_EQ(manager->firstActive, nullptr);
    // Destroying the manager detaches its pads without sending deviceDisconnected.
    EXPECT_TRUE(disconnected.empty());
    plug(2);
    GameInput::disconnect(1);
    // The one entry is pad 1 from before; pad 2 arrived after destroy() and was not announced.
    EXPECT_EQ(connected.size(), 1u);
    EXPECT_TRUE(manager->_gamepads.empty());
    EXPECT_EQ(manager->createByID(0), nullptr);
    // The fixture's own reference is dropped as well, so the next arrival comes while the service
    // would have only a stale listener to call. TearDown copes with the null pointer.
    manager.reset();
    GameInput::connect(3, "late");  // the manager is gone: nothing must reach it
}

TEST_F(GamepadManager, ReachableByName) {
    plug(4);
    start();
    const rt::Dynamic m(std::static_pointer_cast<rt::Object>(manager));
    EXPECT_EQ(m.field("numActiveGamepads").asInt(), 1);
    // The pad is connected but has had no input, so no ID is active.
    EXPECT_EQ(m.field("getFirstActiveGamepadID").call().asInt(), -1);
    PxGamepadModel model{};
    // A static function can be called through an instance by name. The conversion back reports
    // success as its result and fills in model only as an output argument.
    ASSERT_TRUE(rt::Convert<PxGamepadModel>::from(m.field("getModelFromDeviceName").call(std::string("Joy-Con (R)")), model));
    EXPECT_EQ(model, PxGamepadModel::SWITCH_JOYCON_RIGHT);
    // The plain number is accepted for an optional field and takes effect as the override on the
    // pad.
    m.setField("globalDeadZone", 0.4);
    EXPECT_EQ(manager->getByID(0)->get_deadZone(), 0.4);
}

struct GamepadFacade : gameloop::GameFixture {
    void TearDown() override {
        // The manager is destroyed and the facade's pointer cleared before the base fixture tears
        // the game down, so that the next test does not start with this one's manager.
        if (PxG::gamepads) PxG::gamepads->destroy();
        PxG::gamepads = nullptr;
        GameInput::removeAll();
        gameloop::GameFixture::TearDown();
    }
};

TEST_F(GamepadFacade, InitRegistersTheGamepadManager) {
    GameInput::removeAll();
    // The pad is connected before the game starts, so the manager has to find it while it is being
    // set up.
    GameInput::connect(1, "Xbox 360 Controller");
    startGame();
    ASSERT_NE(PxG::gamepads, nullptr);
    const auto& list = PxG::inputs->list;
    // Being in the front end's input list is what lets the game loop update the manager, as the
    // frame below confirms.
    EXPECT_NE(std::find(list.begin(), list.end(), PxG::gamepads), list.end());
    EXPECT_EQ(PxG::gamepads->get_numActiveGamepads(), 1);
    const rt::Dynamic facade(rt::findClass("engine.PxG"));
    EXPECT_EQ(facade.field("gamepads"), rt::Dynamic(std::static_pointer_cast<rt::Object>(PxG::gamepads)));
    GameInput::buttonChanged(1, 0, true);
    frame(17);
    EXPECT_TRUE(PxG::gamepads->anyJustPressed(ID::A)) << "the game loop updates the pads";
    // The removal reaches the manager at once through the service, without another frame.
    GameInput::removeAll();
    EXPECT_EQ(PxG::gamepads->get_numActiveGamepads(), 0);
}

}  // namespace
