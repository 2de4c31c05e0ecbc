// The action manager and its set register: per-device assignment and which sets are active,
// removal keeping assignments on their sets, the reset policy on state switches, the manifest
// in and out (malformed input included), gamepad signals, and a destroyed manager staying quiet.

#include "engine/PxG.h"
#include "engine/input/actions/ActionSetRegister.h"
#include "engine/input/actions/PxActionAnalog.h"
#include "engine/input/actions/PxActionDigital.h"
#include "engine/input/actions/PxActionManager.h"
#include "engine/input/actions/PxActionSet.h"
#include "engine/input/actions/PxSteamController.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "platform/ui/GameInput.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include "tests/fuzz/ManifestFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Dev = PxInputDevice;
using DeviceID = PxInputDeviceID;

// Copies the sets' active flags in list order, so one comparison pins both which sets are active
// and their index: with three sets, {false, true, false} means only index 1 is on.
std::vector<bool> activeFlags(const PxActionManager& m) {
    std::vector<bool> out;
    for (const auto& s : m.sets) out.push_back(s->active);
    return out;
}

// Gives each test its own pad manager and action manager, with the global PxG::gamepads swapped
// for the test's time. Tests may destroy or replace manager themselves, as long as the pointer
// still holds a manager when the test ends, because TearDown calls destroy on it without a null
// check.
class ActionManager : public ::testing::Test {
protected:
    void SetUp() override {
        savedPads_ = PxG::gamepads;
        platform::GameInput::removeAll();
        pads = std::make_shared<PxGamepadManager>();
        // The global is set before the action manager is made, so anything that looks up
        // PxG::gamepads from here on finds this test's pads and not the saved ones.
        PxG::gamepads = pads;
        manager = std::make_shared<PxActionManager>();
    }
    void TearDown() override {
        // The action manager goes first, while the pads it listens to still exist. Tests that
        // already destroyed it rely on a second destroy being harmless.
        manager->destroy();
        platform::GameInput::removeAll();
        pads->destroy();
        PxG::gamepads = savedPads_;
    }

    // A manager holding count sets named s0, s1, ... none assigned.
    void addSets(int count) {
        // The number in the name counts from 0 on every call and is not the set's index: after
        // addAction has made the default set, addSets(1) puts "s0" at index 1.
        for (int i = 0; i < count; ++i) manager->addSet(std::make_shared<PxActionSet>("s" + std::to_string(i)));
    }
    // Looks the register up anew on each call because several tests replace manager. It must not
    // be used after manager->destroy(), which leaves register_ null.
    ActionSetRegister& reg() { return *manager->register_; }

    std::shared_ptr<PxGamepadManager> pads;
    std::shared_ptr<PxActionManager> manager;

private:
    // What PxG::gamepads held before the test, possibly null; TearDown puts it back.
    std::shared_ptr<PxGamepadManager> savedPads_;
};

// Lookups by a bad index or an unknown name answer with a null set, an empty name or -1, so
// callers can probe without checking the range first.
TEST_F(ActionManager, NewManagerHasNoSetAndAnswersOutOfRangeQuietly) {
    EXPECT_EQ(manager->get_numSets(), 0);
    EXPECT_EQ(manager->getSet(0), nullptr);
    EXPECT_EQ(manager->getSetName(0), "");
    EXPECT_EQ(manager->getSetName(-1), "");
    EXPECT_EQ(manager->getSetIndex("default"), -1);
    EXPECT_EQ(manager->getSetActivatedForDevice(Dev::KEYBOARD), nullptr);
    EXPECT_EQ(manager->resetOnStateSwitch, ResetPolicy::DEFAULT_SET_ONLY);
    EXPECT_TRUE(PxSteamController::controllers.isArray()) << "the register starts the Steam layer";
}

// Follows actions from the implicit default set through adding to and removing from a chosen set.
TEST_F(ActionManager, AddActionOnEmptyManagerMakesTheDefaultSetForMouseKeyboardAndPads) {
    auto a = std::make_shared<PxActionDigital>("a");
    EXPECT_TRUE(manager->addAction(a));
    ASSERT_EQ(manager->get_numSets(), 1);
    EXPECT_EQ(manager->defaultSet, manager->getSet(0));
    EXPECT_EQ(manager->getSetName(0), "default");
    EXPECT_EQ(manager->getSetIndex("default"), 0);
    EXPECT_EQ(reg().mouseSet, 0);
    EXPECT_EQ(reg().keyboardSet, 0);
    EXPECT_EQ(reg().gamepadAllSet, 0);
    EXPECT_TRUE(manager->defaultSet->active);
    EXPECT_EQ(manager->defaultSet->digitalActions.at(0), a);

    // Index 3 does not exist and the list is no longer empty, so the action is refused and no
    // second default set is made.
    EXPECT_FALSE(manager->addAction(std::make_shared<PxActionDigital>("b"), 3));
    EXPECT_EQ(manager->get_numSets(), 1);
    // A set can be in the list only once; adding it again answers -1 in place of an index.
    EXPECT_EQ(manager->addSet(manager->defaultSet), -1);

    addSets(1);
    auto c = std::make_shared<PxActionDigital>("c");
    auto d = std::make_shared<PxActionAnalog>("d");
    // One call takes both kinds, and each action lands in the list for its kind: c among the
    // digital actions, d among the analog ones.
    EXPECT_TRUE(manager->addActions({c, d}, 1));
    EXPECT_FALSE(manager->addActions({std::make_shared<PxActionDigital>("e"), c}, 1)) << "c is already there";
    // The two are c and e. The false result therefore means that some action was refused, not that
    // the call was undone; d is analog and not counted here.
    EXPECT_EQ(manager->getSet(1)->digitalActions.size(), 2u) << "e was still added";
    // With nothing to add, nothing can be refused, so the answer is true.
    EXPECT_TRUE(manager->addActions({}, 1));

    EXPECT_TRUE(manager->removeAction(c, 1));
    EXPECT_FALSE(c->inputs.has_value()) << "removed actions are destroyed";
    EXPECT_FALSE(manager->removeAction(c, 1));
    EXPECT_FALSE(manager->removeAction(d, 9));
}

// Each case runs its steps on three unassigned sets, then compares the active flags with the
// register's slots, so a change to one without the other shows up.
TEST_F(ActionManager, AssignmentsDecideWhichSetsAreActive) {
    // One call on the manager. With deactivate true the device is ignored, since deactivateSet
    // takes only a set and an ID.
    struct Step {
        int32_t set;
        Dev device;
        int32_t id;
        bool deactivate;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<bool> active;
        // The position is the pad's ID and the value a set index, with -1 for no set. The list is
        // only as long as the highest pad assigned so far.
        std::vector<int32_t> gamepadSets;
        int32_t gamepadAllSet;
    };
    // In the first case set 1 goes to pad 2: the list grows to three slots, the gaps are filled
    // with -1, giving {-1, -1, 1}, and only set 1 is active. In the second, pad 0 still stores set
    // 1, but the all-pads slot outranks it, so set 1 stays inactive. In the third the order is
    // reversed, and assigning all pads resets pad 0's slot to -1 while the list keeps its length.
    const Case cases[] = {
        {"one pad grows the list", {{1, Dev::GAMEPAD, 2, false}}, {false, true, false}, {-1, -1, 1}, -1},
        {"all pads hide single pads",
         {{0, Dev::GAMEPAD, DeviceID::ALL, false}, {1, Dev::GAMEPAD, 0, false}}, {true, false, false}, {1}, 0},
        {"all pads clears single pads",
         {{1, Dev::GAMEPAD, 0, false}, {2, Dev::GAMEPAD, DeviceID::ALL, false}}, {false, false, true}, {-1}, 2},
        {"deactivate empties every slot whatever it names",
         {{0, Dev::ALL, DeviceID::ALL, false}, {5, Dev::NONE, DeviceID::ALL, true}}, {false, false, false}, {}, -1},
        {"deactivate by NONE clears only pads naming the set",
         {{1, Dev::GAMEPAD, 0, false}, {2, Dev::GAMEPAD, 1, false}, {1, Dev::NONE, DeviceID::NONE, true}},
         {false, false, true}, {-1, 2}, -1},
        {"first active with no pad stores nothing", {{1, Dev::GAMEPAD, DeviceID::FIRST_ACTIVE, false}},
         {false, false, false}, {}, -1},
        {"keyboard and mouse", {{2, Dev::KEYBOARD, 0, false}, {0, Dev::MOUSE, 0, false}}, {true, false, true}, {}, -1},
        {"a slot beyond the list is no set", {{7, Dev::KEYBOARD, 0, false}}, {false, false, false}, {}, -1},
        {"unused kinds change nothing", {{0, Dev::OTHER, 0, false}, {0, Dev::MOUSE_WHEEL, 0, false}},
         {false, false, false}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case, so no slot or grown list carries over from the one before.
        manager->destroy();
        manager = std::make_shared<PxActionManager>();
        addSets(3);
        for (const Step& s : c.steps) {
            if (s.deactivate) manager->deactivateSet(s.set, s.id);
            else manager->activateSet(s.set, s.device, s.id);
        }
        EXPECT_EQ(activeFlags(*manager), c.active);
        EXPECT_EQ(reg().gamepadSets, c.gamepadSets);
        EXPECT_EQ(reg().gamepadAllSet, c.gamepadAllSet);
    }
}

// Checks the lookup from device and ID to set, including the special IDs, against one fixed
// assignment.
TEST_F(ActionManager, SetForDeviceFollowsTheRegister) {
    addSets(3);
    // After these four calls the all-pads slot holds 0, pad 0's own slot 1, the keyboard 2 and
    // Steam controller 4 has set 1; the mouse has nothing.
    manager->activateSet(0, Dev::GAMEPAD, DeviceID::ALL);
    manager->activateSet(1, Dev::GAMEPAD, 0);
    manager->activateSet(2, Dev::KEYBOARD, 0);
    manager->activateSet(1, Dev::STEAM_CONTROLLER, 4);
    const auto s = [&](int i) { return manager->getSet(i); };
    // NONE and FIRST_ACTIVE find no set even though all pads have one. ALL with ALL answers the
    // all-pads set here, not the keyboard's, while ALL with ID 0 answers nothing.
    const std::tuple<Dev, int32_t, std::shared_ptr<PxActionSet>> cases[] = {
        {Dev::GAMEPAD, 0, s(0)},  // all-pads set wins over the pad's own entry
        {Dev::GAMEPAD, 9, s(0)},
        {Dev::GAMEPAD, DeviceID::ALL, s(0)},
        {Dev::GAMEPAD, DeviceID::NONE, nullptr},
        {Dev::GAMEPAD, DeviceID::FIRST_ACTIVE, nullptr},
        {Dev::KEYBOARD, DeviceID::ALL, s(2)},
        {Dev::MOUSE, DeviceID::ALL, nullptr},
        {Dev::STEAM_CONTROLLER, 4, s(1)},
        {Dev::STEAM_CONTROLLER, 5, nullptr},
        {Dev::STEAM_CONTROLLER, DeviceID::FIRST_ACTIVE, nullptr},
        {Dev::ALL, DeviceID::ALL, s(0)},
        {Dev::ALL, 0, nullptr},
        {Dev::IPXINPUT_OBJECT, 0, nullptr},
    };
    for (const auto& [device, id, expected] : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(device)) + "/" + std::to_string(id));
        EXPECT_EQ(manager->getSetActivatedForDevice(device, id), expected);
    }
    manager->activateSet(0, Dev::GAMEPAD, DeviceID::NONE);
    EXPECT_EQ(manager->getSetActivatedForDevice(Dev::GAMEPAD, 0), s(0)) << "NONE leaves the all-pads slot";
    // ALL must empty pad 0's own slot as well as the all-pads slot; otherwise the next lookup
    // would fall back to set 1, which was stored there earlier.
    manager->deactivateSet(0, DeviceID::ALL);
    EXPECT_EQ(manager->getSetActivatedForDevice(Dev::GAMEPAD, 0), nullptr);
}

// Slots hold indexes, not sets, so each removal must renumber them. Here the mouse, keyboard and
// two pads start as 2, 1 and {2, 1}; removing index 0 makes them 1, 0 and {1, 0}.
TEST_F(ActionManager, RemovingASetKeepsEveryAssignmentOnItsSet) {
    addSets(3);
    manager->activateSet(2, Dev::MOUSE, 0);
    manager->activateSet(1, Dev::KEYBOARD, 0);
    manager->activateSet(2, Dev::GAMEPAD, 0);
    manager->activateSet(1, Dev::GAMEPAD, 1);
    // The pointers are taken before any removal, because afterwards the same index names another
    // set.
    auto s1 = manager->getSet(1);
    auto s2 = manager->getSet(2);

    EXPECT_TRUE(manager->removeSet(manager->getSet(0)));
    EXPECT_EQ(manager->getSetActivatedForDevice(Dev::MOUSE), s2);
    EXPECT_EQ(manager->getSetActivatedForDevice(Dev::KEYBOARD), s1);
    EXPECT_EQ(manager->getSetActivatedForDevice(Dev::GAMEPAD, 0), s2);
    EXPECT_EQ(manager->getSetActivatedForDevice(Dev::GAMEPAD, 1), s1);
    EXPECT_TRUE(s1->active);
    EXPECT_TRUE(s2->active);

    // Slots naming the removed set name nothing afterwards, not the set that moved up.
    EXPECT_TRUE(manager->removeSet(s1, false));
    // With false as second argument the set only leaves the list and stays alive for whoever still
    // holds it.
    EXPECT_FALSE(s1->isDestroyed());
    EXPECT_EQ(manager->getSetActivatedForDevice(Dev::KEYBOARD), nullptr);
    EXPECT_EQ(manager->getSetActivatedForDevice(Dev::GAMEPAD, 1), nullptr);
    EXPECT_EQ(manager->getSetActivatedForDevice(Dev::MOUSE), s2);
    // Set s1 was at index 0 by now. Pad 1 named it and becomes -1, while pad 0 named index 1 and
    // moves down to 0 with s2.
    EXPECT_EQ(reg().gamepadSets, (std::vector<int32_t>{0, -1}));
    // The set is no longer in the list, so there is nothing to remove.
    EXPECT_FALSE(manager->removeSet(s1));
}

// Runs one state switch under each policy, with the default set at index 0, "s0" at index 1 and
// the keyboard assigned to index 1.
TEST_F(ActionManager, StateSwitchAppliesTheResetPolicy) {
    struct Case {
        ResetPolicy policy;
        std::vector<std::string> left;
        bool defaultKept;
    };
    const Case cases[] = {{ResetPolicy::DEFAULT_SET_ONLY, {"s0"}, false},
                          {ResetPolicy::ALL_SETS, {}, false},
                          {ResetPolicy::NONE, {"default", "s0"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        manager->destroy();
        manager = std::make_shared<PxActionManager>();
        // Set after construction and still obeyed, so the policy has to be read when the signal
        // arrives and not when the manager is made.
        manager->resetOnStateSwitch = c.policy;
        auto a = std::make_shared<PxActionDigital>("a");
        manager->addAction(a);
        addSets(1);
        manager->activateSet(1, Dev::KEYBOARD, 0);
        // Kept apart because manager->defaultSet becomes null when the set is dropped, and the
        // test still has to ask whether the set was destroyed.
        auto original = manager->defaultSet;

        PxG::signals->preStateSwitch.dispatch();
        std::vector<std::string> left;
        for (const auto& s : manager->sets) left.push_back(*s->name);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(manager->defaultSet != nullptr, c.defaultKept);
        EXPECT_EQ(original->isDestroyed(), !c.defaultKept);
        // Destroying a set destroys its actions too, and a destroyed action has no inputs. The
        // action survives only under NONE.
        EXPECT_EQ(a->inputs.has_value(), c.defaultKept);
        if (c.policy == ResetPolicy::DEFAULT_SET_ONLY) {
            // The keyboard slot was 1; with index 0 gone it must become 0 to go on naming "s0".
            EXPECT_EQ(manager->getSetActivatedForDevice(Dev::KEYBOARD), manager->getSet(0))
                << "the keyboard keeps its set after the default set left";
            EXPECT_TRUE(manager->getSet(0)->active);
        }
    }
    // The next addAction on an empty list makes a new default set.
    manager->resetOnStateSwitch = ResetPolicy::ALL_SETS;
    // The manager left from the last case still holds "default" and "s0", since its policy was
    // NONE. This dispatch clears both, so the addAction below starts from an empty list.
    PxG::signals->preStateSwitch.dispatch();
    EXPECT_TRUE(manager->addAction(std::make_shared<PxActionDigital>("b")));
    EXPECT_EQ(manager->getSetName(0), "default");
}

// Export, import and export again must give the same text, byte for byte.
TEST_F(ActionManager, ManifestRoundTripsThroughExportAndImport) {
    manager->addAction(std::make_shared<PxActionDigital>("ui_up"));
    manager->addAction(std::make_shared<PxActionDigital>("accept"));
    // The set was made as "default"; renaming it shows that the export uses the name the set has
    // at that moment.
    manager->getSet(0)->name = "player1";
    // The exact text matters: tabs for indentation, the keys in the order name, analog, digital,
    // and an empty list written as [] on one line.
    const std::string expected =
        "{\n\t\"actionSets\": [\n\t\t{\n\t\t\t\"name\": \"player1\",\n\t\t\t\"analogActions\": [],\n"
        "\t\t\t\"digitalActions\": [\n\t\t\t\t\"ui_up\",\n\t\t\t\t\"accept\"\n\t\t\t]\n\t\t}\n\t]\n}";
    EXPECT_EQ(manager->exportToJson(), expected);

    auto other = std::make_shared<PxActionManager>();
    // The result is the number of sets added, here the single "player1".
    EXPECT_EQ(other->initFromJson(rt::json::parse(expected)), 1);
    EXPECT_EQ(other->exportToJson(), expected);
    EXPECT_FALSE(other->getSet(0)->active) << "read sets wait for an assignment";
    other->destroy();
}

// Well-formed JSON of the wrong shape is skipped piece by piece, while text that cannot be parsed
// never reaches the manager.
TEST_F(ActionManager, ManifestReaderSkipsWhatIsNotASetAndNeverFails) {
    // The number is how many sets get added. In the first case the entry without a name is
    // dropped, leaving 1. In the second only the objects "a" and "b" count, and b is kept although
    // its analogActions is a number. The key must match in case and its value must be an array, so
    // the later cases add none.
    const std::pair<const char*, int32_t> cases[] = {
        {R"({"actionSets": [{"name": "player1", "digitalActions": ["ui_up"]}, {"digitalActions": ["accept"]}]})", 1},
        {R"({"actionSets": [null, 3, "x", [], {"name": "a"}, {"name": "b", "analogActions": 4}]})", 2},
        {R"({"actionSets": {"name": "a"}})", 0},
        {R"({"actionSets": null})", 0},
        {R"({"ActionSets": [{"name": "a"}]})", 0},
        {R"([{"name": "a"}])", 0},
        {R"("actionSets")", 0},
        {R"(null)", 0},
    };
    for (const auto& [json, added] : cases) {
        SCOPED_TRACE(json);
        auto m = std::make_shared<PxActionManager>();
        EXPECT_EQ(m->initFromJson(rt::json::parse(json)), added);
        // The manager started empty, so the returned count and the number of sets must agree.
        EXPECT_EQ(m->get_numSets(), added);
        m->destroy();
    }
    // Text that is not JSON at all is refused by the parser with an error, before any set.
    for (const char* bad : {R"({"actionSets": [)", "{actionSets: []}", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(rt::json::parse(bad), rt::Error);
    }
}

// Connecting is announced for any pad, disconnecting only for a pad that had an active set.
TEST_F(ActionManager, GamepadSignalsCarryDeviceIdAndModel) {
    std::vector<std::tuple<Dev, int32_t, std::string>> connected, disconnected;
    manager->deviceConnected.add([&](Dev d, int32_t id, std::string model) { connected.emplace_back(d, id, model); });
    manager->deviceDisconnected.add(
        [&](Dev d, int32_t id, std::string model) { disconnected.emplace_back(d, id, model); });

    platform::GameInput::connect(100, "Xbox 360 Controller");
    ASSERT_EQ(connected.size(), 1u) << "announced even with no set assigned";
    // The pad's ID is its slot in the pad manager, 0 for the first one, and not the 100 given to
    // the platform.
    EXPECT_EQ(connected[0], std::make_tuple(Dev::GAMEPAD, 0, std::string("xinput")));

    platform::GameInput::disconnect(100);
    EXPECT_TRUE(disconnected.empty()) << "no active set on that pad";

    manager->addAction(std::make_shared<PxActionDigital>("a"));  // default set on every pad
    platform::GameInput::connect(101, "Wireless Controller");
    ASSERT_EQ(connected.size(), 2u);
    // Taken from the connect signal and not assumed, so the test does not depend on whether the
    // slot of the first pad is used again.
    const int32_t id = std::get<1>(connected[1]);
    platform::GameInput::disconnect(101);
    ASSERT_EQ(disconnected.size(), 1u);
    EXPECT_EQ(std::get<0>(disconnected[0]), Dev::GAMEPAD);
    EXPECT_EQ(std::get<1>(disconnected[0]), id);
    // The model must still be known when the pad leaves, so it has to match what was announced on
    // connecting.
    EXPECT_EQ(std::get<2>(disconnected[0]), std::get<2>(connected[1]));
}

// Checks that both ways of ending a manager, destroy and dropping the last reference, take it off
// the pad signals, the state switch and the Steam hook.
TEST_F(ActionManager, DestroyedManagerIsTakenOffEverySignal) {
    int heard = 0;
    manager->deviceConnected.add([&](Dev, int32_t, std::string) { ++heard; });
    auto a = std::make_shared<PxActionDigital>("a");
    manager->addAction(a);
    EXPECT_TRUE(PxSteamController::onControllerConnect);
    manager->destroy();
    EXPECT_FALSE(a->inputs.has_value());
    // Through reflection the list reads as null after destroy, not as an empty array.
    EXPECT_TRUE(rt::Dynamic(manager).field("sets").isNull());
    EXPECT_EQ(manager->register_, nullptr);
    EXPECT_FALSE(PxSteamController::onControllerConnect) << "no hook into a destroyed manager";

    // The pad manager is still alive and handles these events; only the destroyed manager must not
    // pass them on.
    platform::GameInput::connect(102, "Xbox 360 Controller");
    platform::GameInput::disconnect(102);
    PxG::signals->preStateSwitch.dispatch();
    EXPECT_EQ(heard, 0);
    // The count above shows only that nothing was announced; these two checks show that the
    // handlers themselves are gone.
    EXPECT_FALSE(pads->deviceConnected.has(rt::methodRaw(manager.get(), &PxActionManager::onDeviceConnected)));
    EXPECT_FALSE(PxG::signals->preStateSwitch.has(rt::methodRaw(manager.get(), &PxActionManager::onStateSwitched)));

    // Its operations after destroy are quiet no-ops rather than crashes.
    EXPECT_FALSE(manager->addAction(std::make_shared<PxActionDigital>("b")));
    manager->activateSet(0, Dev::ALL, DeviceID::ALL);
    manager->onSteamConnected(1);
    manager->update();
    EXPECT_EQ(manager->get_numSets(), 0);
    manager->destroy();

    // A manager that is simply dropped leaves no listener behind either.
    const size_t stateListeners = PxG::signals->preStateSwitch.signal()->handlers.size();
    const size_t padListeners = pads->deviceConnected.signal()->handlers.size();
    auto dropped = std::make_shared<PxActionManager>();
    EXPECT_EQ(PxG::signals->preStateSwitch.signal()->handlers.size(), stateListeners + 1);
    // The only reference goes without a call to destroy, so the destructor has to do the
    // unhooking.
    dropped.reset();
    EXPECT_EQ(PxG::signals->preStateSwitch.signal()->handlers.size(), stateListeners);
    EXPECT_EQ(pads->deviceConnected.signal()->handlers.size(), padListeners);
    EXPECT_FALSE(PxSteamController::onControllerConnect);
    // Had a handler stayed behind, this dispatch would call into a freed object.
    PxG::signals->preStateSwitch.dispatch();
}

// Calls the Steam handlers directly, so no controller or Steam layer is needed. The rule is the
// same as for pads: each connection is announced, a disconnection only with an active set.
TEST_F(ActionManager, SteamConnectionsAnnounceAndKeepAssignments) {
    std::vector<std::tuple<Dev, int32_t, std::string>> connected, disconnected;
    manager->deviceConnected.add([&](Dev d, int32_t id, std::string m) { connected.emplace_back(d, id, m); });
    manager->deviceDisconnected.add([&](Dev d, int32_t id, std::string m) { disconnected.emplace_back(d, id, m); });
    addSets(2);
    manager->onSteamConnected(3);
    EXPECT_EQ(connected.back(), std::make_tuple(Dev::STEAM_CONTROLLER, 3, std::string()));
    manager->onSteamDisconnected(3);
    // Controller 3 had no set yet, so its leaving is not announced.
    EXPECT_TRUE(disconnected.empty());

    manager->activateSet(1, Dev::STEAM_CONTROLLER, DeviceID::ALL);
    manager->onSteamConnected(3);
    // Connecting must not reset the slot, or a controller plugged in later would lose the set
    // chosen for all of them.
    EXPECT_EQ(reg().steamControllerAllSet, 1);
    manager->onSteamDisconnected(3);
    manager->onSteamDisconnected(-1);
    // Only controller 3 is reported, as the negative ID names no controller.
    ASSERT_EQ(disconnected.size(), 1u);
    EXPECT_EQ(disconnected[0], std::make_tuple(Dev::STEAM_CONTROLLER, 3, std::string()));
}

// Tests the register on its own, with no manager and so no check that the set indexes exist.
TEST(ActionSetRegister, ChecksumAndSlotBounds) {
    // The checksum keeps two running sums modulo 255 and returns sum2 * 256 + sum1. For 1, 2, 3
    // sum1 runs 1, 3, 6 and sum2 runs 1, 4, 10, so the result is 10 * 256 + 6 = 2566. A missing
    // list counts as empty, and -1 has to wrap to 254 where a plain C++ remainder would stay
    // negative.
    const std::pair<std::optional<std::vector<int32_t>>, int32_t> sums[] = {
        {std::vector<int32_t>{1, 2, 3}, 2566},
        {std::vector<int32_t>{}, 0},
        {std::nullopt, 0},
        {std::vector<int32_t>{255, 255}, 0},
        {std::vector<int32_t>{254, 1, 1}, 1},  // sum1: 254, 0, 1; sum2: 254, 254, 0
        {std::vector<int32_t>{-1}, 254 * 256 + 254},
    };
    for (const auto& [values, expected] : sums) EXPECT_EQ(ActionSetRegister::cheapChecksum(values), expected);

    auto reg = std::make_shared<ActionSetRegister>();
    ActionSetRegister& r = *reg;
    // The list is as long as the highest ID, so storing 1 << 30 would take over a billion slots.
    // Such an ID and an unknown negative one must be dropped before the list is resized.
    r.activate(1, Dev::GAMEPAD, 1 << 30);
    r.activate(1, Dev::STEAM_CONTROLLER, 1 << 30);
    r.activate(1, Dev::GAMEPAD, -7);
    EXPECT_TRUE(r.gamepadSets.empty()) << "absurd IDs store nothing rather than grow without bound";
    EXPECT_TRUE(r.steamControllerSets.empty());
    r.activate(2, Dev::STEAM_CONTROLLER, 1);
    EXPECT_EQ(r.steamControllerSets, (std::vector<int32_t>{-1, 2}));

    std::vector<int32_t> slots{1, 2, 1, -1};
    ActionSetRegister::clearSetFromArray(1, slots);
    EXPECT_EQ(slots, (std::vector<int32_t>{-1, 2, -1, -1}));
    // Passing -1 clears every slot, not just those equal to -1: the 2 left over from the call
    // before goes too.
    ActionSetRegister::clearSetFromArray(-1, slots);
    EXPECT_EQ(slots, (std::vector<int32_t>{-1, -1, -1, -1}));

    EXPECT_TRUE(rt::Dynamic(reg).field("gamepadSets").isArray());
    r.destroy();
    // After destroy the lists read as null through reflection, which the C++ members alone would
    // not show.
    EXPECT_TRUE(rt::Dynamic(reg).field("gamepadSets").isNull());
}

// Drives the manager only through names and dynamic values, so a renamed or unregistered field,
// method or class fails here even when the C++ calls still compile.
TEST(ActionSetRegister, ReachableByName) {
    auto manager = rt::createInstance(rt::resolveClass("engine.input.actions.PxActionManager"));
    ASSERT_TRUE(manager);
    const rt::Dynamic m(manager);
    EXPECT_EQ(m.field("numSets"), rt::Dynamic(0));
    // The reflected name is "register", while the C++ member is register_ because the plain word
    // is a keyword.
    const rt::Dynamic reg = m.field("register");
    ASSERT_TRUE(reg.isObject());
    EXPECT_EQ(reg.field("mouseSet"), rt::Dynamic(-1));
    // callWith takes a list of arguments, so this is one argument that is itself an array, not
    // three numbers.
    const rt::Dynamic values[] = {rt::makeArray({1, 2, 3})};
    EXPECT_EQ(reg.field("cheapChecksum").callWith(values), rt::Dynamic(2566));
    const rt::Dynamic action(std::make_shared<PxActionDigital>("x"));
    // Only the action is passed; the set index must fall back to its default here as it does in
    // C++, which creates the default set read on the next line.
    EXPECT_EQ(m.field("addAction").call(action), rt::Dynamic(true));
    EXPECT_EQ(m.field("getSetName").call(0), rt::Dynamic("default"));
    m.field("destroy").call();
    EXPECT_TRUE(m.field("sets").isNull());
}

}  // namespace

namespace {

// Manifests as a mod might bring them, then mutated: the reader must never fault, and what it
// exports must read back the same (run without a gamepad manager, as the fuzz target does).
const char* const kManifestSamples[] = {
    R"({"actionSets": [{"name": "player1", "analogActions": ["move"], "digitalActions": ["ui_up", "accept"]}]})",
    R"({"actionSets": [{"name": "a"}, {"name": "b", "digitalActions": ["x", "x", 3, null]}, {}]})",
    R"({"actionSets": [{"name": "\u00e9t\u00e9", "analogActions": [[], {}], "digitalActions": ["\"q\""]}]})",
};

// Feeds each sample to the fuzz target unchanged, then up to 400 mutated copies of it.
TEST(ActionManifestFuzzCorpus, MutatedManifestsNeverFault) {
    auto saved = PxG::gamepads;
    PxG::gamepads = nullptr;
    // A fixed seed gives the same mutations on every run, so a reported input can be reproduced.
    std::mt19937 rng(20261216);
    // Counted over all samples together: after five faults no further mutation is tried, which
    // keeps the output readable.
    int faults = 0;
    for (const char* sample : kManifestSamples) {
        const std::string s(sample);
        // The unchanged sample must pass first; otherwise failures among its mutations would say
        // little.
        EXPECT_NO_THROW(fuzz::manifest(reinterpret_cast<const uint8_t*>(s.data()), s.size())) << s;
        for (int i = 0; i < 400 && faults < 5; ++i) {
            const std::string m = testsupport::mutateAfterModeByte(s, rng, "{}[]\",:\\ 0-9anulte", 12);
            try {
                fuzz::manifest(reinterpret_cast<const uint8_t*>(m.data()), m.size());
            } catch (const std::exception& e) {
                ++faults;
                // Records the failure with the input that caused it and lets the loop go on, so
                // PxG::gamepads is still restored at the end.
                ADD_FAILURE() << e.what() << " on input: " << m;
            }
        }
    }
    PxG::gamepads = saved;
}

}  // namespace
