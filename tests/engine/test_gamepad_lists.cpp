// Gamepad query lists on a pad driven by a fake device: button states per list, the summaries,
// stick motion states, values, and the support-gated motion and pointer readings.

#include "engine/input/PxInputStatus.h"
#include "engine/input/actions/PxInputDevice.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/PxGamepadModel.h"
#include "engine/input/gamepad/lists/PxGamepadAnalogList.h"
#include "engine/input/gamepad/lists/PxGamepadAnalogStateList.h"
#include "engine/input/gamepad/lists/PxGamepadAnalogValueList.h"
#include "engine/input/gamepad/lists/PxGamepadButtonList.h"
#include "engine/input/gamepad/lists/PxGamepadDeadZoneMode.h"
#include "engine/input/gamepad/lists/PxGamepadMotionValueList.h"
#include "engine/input/gamepad/lists/PxGamepadPointerValueList.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"
#include "platform/ui/GameInput.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include "tests/engine/FakePadLayout.h"

#include <climits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using ID = PxGamepadInputID;
using S = PxInputStatus;

using namespace fakepad;

// A model with every reading the tests need on known raw axes, and switchable features.
class ListsMapping : public PxGamepadMapping {
public:
    // Passing false leaves the right stick unset, and a caller can give the left stick a y axis
    // that the device has no entry for.
    ListsMapping(bool withRightStick, int32_t leftStickY = kLeftY) {
        leftStick = std::make_shared<PxGamepadAnalogStick>(kLeftX, leftStickY);
        if (withRightStick) rightStick = std::make_shared<PxGamepadAnalogStick>(kRightX, 3);
    }
    // Tilt pitch, pointer x and the left trigger share raw axis 4, and tilt roll and pointer y
    // share axis 5, so two control values feed all of these readings at once. Every other ID maps
    // to -1, which the lists read as absent.
    int32_t getRawID(int32_t id) override {
        switch (id) {
            case ID::A: return kA;
            case ID::TILT_PITCH: return 4;
            case ID::TILT_ROLL: return 5;
            case ID::POINTER_X: return 4;
            case ID::POINTER_Y: return 5;
            case ID::LEFT_TRIGGER: return 4;
            default: return -1;
        }
    }
};

// The device is put straight into the pad's _device field instead of being connected through the
// platform service, so the pad advances only when a test calls frame().
class GamepadLists : public ::testing::Test {
protected:
    // One test also calls this by hand to get an untouched pad and device in the middle of its
    // loop, so it must replace both objects completely.
    void SetUp() override {
        pad = std::make_shared<PxGamepad>(0, nullptr, PxGamepadModel::XINPUT);
        device = std::make_shared<platform::GameInputDevice>("pad0", "Xbox 360 Controller", 1);
        device->enabled = true;
        pad->_device = device;
    }

    // One input frame with the given control values (the rest stay as they were).
    void frame(const std::map<int, double>& values = {}) {
        // Controls are written before the update so that one call makes one transition. Values
        // persist on the device, so a control held in one frame stays held until a later frame
        // sets it back to 0.
        for (const auto& [control, value] : values) device->setControl(control, value);
        pad->update();
    }

    // The order of the four results matches the expected vectors in the press and release test.
    std::vector<bool> inAllLists(int32_t id) const {
        return {pad->pressed->check(id), pad->released->check(id), pad->justPressed->check(id),
                pad->justReleased->check(id)};
    }

    std::shared_ptr<PxGamepad> pad;
    std::shared_ptr<platform::GameInputDevice> device;
};

// ANY, ALL and NONE are left out on purpose: they summarise the whole pad, so they would turn up
// beside the single property a control is meant to set.
const char* const kButtonProperties[] = {
    "A", "B", "X", "Y", "LEFT_SHOULDER", "RIGHT_SHOULDER", "BACK", "START", "LEFT_STICK_CLICK",
    "RIGHT_STICK_CLICK", "GUIDE", "DPAD_UP", "DPAD_DOWN", "DPAD_LEFT", "DPAD_RIGHT", "LEFT_TRIGGER_BUTTON",
    "RIGHT_TRIGGER_BUTTON", "LEFT_TRIGGER", "RIGHT_TRIGGER", "LEFT_ANALOG_STICK", "RIGHT_ANALOG_STICK", "DPAD",
    "TILT_PITCH", "TILT_ROLL", "POINTER_X", "POINTER_Y", "EXTRA_0", "EXTRA_1", "EXTRA_2", "EXTRA_3",
    "LEFT_STICK_DIGITAL_UP", "LEFT_STICK_DIGITAL_RIGHT", "LEFT_STICK_DIGITAL_DOWN", "LEFT_STICK_DIGITAL_LEFT",
    "RIGHT_STICK_DIGITAL_UP", "RIGHT_STICK_DIGITAL_RIGHT", "RIGHT_STICK_DIGITAL_DOWN", "RIGHT_STICK_DIGITAL_LEFT"};

// Collects the names that read true through reflection, so a test can compare the whole set. That
// catches a property that reacts to the wrong control as well as one that fails to react.
std::set<std::string> trueProperties(const std::shared_ptr<PxGamepadButtonList>& list) {
    std::set<std::string> out;
    const rt::Dynamic value(list);
    for (const char* name : kButtonProperties)
        if (value.field(name).asBool()) out.insert(name);
    return out;
}

TEST_F(GamepadLists, ButtonStateReadsInEachListOverPressAndRelease) {
    struct Step {
        double a;
        std::vector<bool> expected;  // pressed, released, justPressed, justReleased
    };
    // The control goes down, stays down, goes up and stays up. The two "just" states last one
    // frame each, while pressed is already true in the frame of the press and released in the
    // frame of the release.
    const Step steps[] = {
        {1.0, {true, false, true, false}},
        {1.0, {true, false, false, false}},
        {0.0, {false, true, false, true}},
        {0.0, {false, true, false, false}},
    };
    // A first frame at rest fills the button array, so the press in step one is a change from
    // released.
    frame();
    for (const Step& step : steps) {
        frame({{kA, step.a}});
        EXPECT_EQ(inAllLists(ID::A), step.expected) << "A at " << step.a;
        // The same state is asked for by logical ID, by raw ID and by getter, and the three routes
        // must agree in every step.
        const std::vector<bool> raw{pad->pressed->checkRaw(kA), pad->released->checkRaw(kA),
                                    pad->justPressed->checkRaw(kA), pad->justReleased->checkRaw(kA)};
        EXPECT_EQ(raw, step.expected);
        const std::vector<bool> props{pad->pressed->get_A(), pad->released->get_A(), pad->justPressed->get_A(),
                                      pad->justReleased->get_A()};
        EXPECT_EQ(props, step.expected);
    }
}

TEST_F(GamepadLists, AbsentInputAndOutOfRangeRawIDsReadFalseEverywhere) {
    frame();
    // The XInput model has no guide control: neither pressed nor released.
    EXPECT_EQ(inAllLists(ID::GUIDE), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(pad->released->get_GUIDE());
    // The released list is the telling one here: an entry at rest would read true in it, so false
    // shows that there is no entry at all. 21 lies just past the highest control used in these
    // tests, 20, and the extreme values exercise both ends of the bounds check.
    for (int32_t raw : {-1, -5, INT_MIN, 21, 1000, INT_MAX}) {
        EXPECT_FALSE(pad->released->checkRaw(raw)) << raw;
        EXPECT_FALSE(pad->pressed->checkRaw(raw)) << raw;
    }
}

TEST_F(GamepadLists, SummariesOnAPadWithoutButtons) {
    // No update yet: the button array is empty.
    for (const auto& list : {pad->pressed, pad->released, pad->justPressed, pad->justReleased}) {
        // With no entries the answers are the vacuous ones, whatever status the list asks for:
        // nothing matches, so ANY is false and NONE is true, and ALL is true because no entry
        // contradicts it.
        EXPECT_FALSE(list->get_ANY());
        EXPECT_TRUE(list->get_ALL());
        EXPECT_TRUE(list->get_NONE());
        EXPECT_TRUE(list->check(ID::NONE));
        EXPECT_FALSE(list->check(ID::ANY));
    }
}

TEST_F(GamepadLists, SummariesCoverAxisEntries) {
    frame();
    // Axes at rest count as released entries too; otherwise ALL could not hold for the released
    // list.
    EXPECT_TRUE(pad->released->get_ALL());
    EXPECT_TRUE(pad->pressed->get_NONE());
    EXPECT_FALSE(pad->pressed->get_ANY());

    frame({{kLeftX, 0.3}});  // beyond the dead zone, short of the digital threshold
    // The axis entry itself is pressed, even though no digital direction is. One such entry is
    // enough to make ANY true here and to break ALL in the released list.
    EXPECT_TRUE(pad->pressed->get_ANY());
    EXPECT_TRUE(pad->pressed->check(ID::ANY));
    EXPECT_FALSE(pad->released->get_ALL());
    EXPECT_FALSE(pad->pressed->get_NONE());
    EXPECT_FALSE(pad->pressed->check(ID::NONE));
    EXPECT_TRUE(pad->justPressed->check(ID::ANY));

    frame();  // held: no button is just pressed any more
    EXPECT_FALSE(pad->justPressed->check(ID::ANY));
    EXPECT_FALSE(pad->justPressed->get_ANY());
    EXPECT_TRUE(pad->pressed->get_ANY());
}

TEST_F(GamepadLists, EachPropertyFollowsItsOwnControl) {
    struct Row {
        std::map<int, double> controls;
        std::set<std::string> held;
    };
    // Each row names one control and the only property it may set. On the stick's y axes a
    // negative value means up, and each trigger axis sets its trigger property without the
    // matching TRIGGER_BUTTON one.
    const Row rows[] = {
        {{{6, 1}}, {"A"}},
        {{{7, 1}}, {"B"}},
        {{{8, 1}}, {"X"}},
        {{{9, 1}}, {"Y"}},
        {{{10, 1}}, {"BACK"}},
        {{{12, 1}}, {"START"}},
        {{{13, 1}}, {"LEFT_STICK_CLICK"}},
        {{{14, 1}}, {"RIGHT_STICK_CLICK"}},
        {{{15, 1}}, {"LEFT_SHOULDER"}},
        {{{16, 1}}, {"RIGHT_SHOULDER"}},
        {{{17, 1}}, {"DPAD_UP"}},
        {{{18, 1}}, {"DPAD_DOWN"}},
        {{{19, 1}}, {"DPAD_LEFT"}},
        {{{20, 1}}, {"DPAD_RIGHT"}},
        {{{4, 1}}, {"LEFT_TRIGGER"}},
        {{{5, 1}}, {"RIGHT_TRIGGER"}},
        {{{0, 0.9}}, {"LEFT_STICK_DIGITAL_RIGHT"}},
        {{{0, -0.9}}, {"LEFT_STICK_DIGITAL_LEFT"}},
        {{{1, -0.9}}, {"LEFT_STICK_DIGITAL_UP"}},
        {{{1, 0.9}}, {"LEFT_STICK_DIGITAL_DOWN"}},
        {{{2, 0.9}}, {"RIGHT_STICK_DIGITAL_RIGHT"}},
        {{{2, -0.9}}, {"RIGHT_STICK_DIGITAL_LEFT"}},
        {{{3, -0.9}}, {"RIGHT_STICK_DIGITAL_UP"}},
        {{{3, 0.9}}, {"RIGHT_STICK_DIGITAL_DOWN"}},
    };
    for (const Row& row : rows) {
        // A fresh pad and device for each row keep the previous row's release from showing up in
        // this one. The empty frame that follows sets the rest state the press is measured
        // against.
        SetUp();
        frame();
        frame(row.controls);
        EXPECT_EQ(trueProperties(pad->pressed), row.held) << *row.held.begin();
        EXPECT_EQ(trueProperties(pad->justPressed), row.held) << *row.held.begin();
        // The pressed controls must be set back to 0 explicitly, because frame() leaves unnamed
        // controls as they were. The same properties must then read as just released.
        std::map<int, double> rest;
        for (const auto& entry : row.controls) rest[entry.first] = 0.0;
        frame(rest);
        EXPECT_EQ(trueProperties(pad->justReleased), row.held) << *row.held.begin();
    }
}

TEST_F(GamepadLists, StickMotionStates) {
    // This binds to the pad's own pointer, so the list is followed across frames without being
    // fetched again.
    const auto& moved = pad->analog->justMoved;
    frame();

    frame({{kLeftX, 0.8}});  // straight right from rest
    EXPECT_TRUE(moved->get_LEFT_STICK_X());
    // The whole stick counts as moved when one axis leaves rest while the other is still at rest.
    EXPECT_TRUE(moved->get_LEFT_STICK());
    EXPECT_FALSE(moved->get_LEFT_STICK_Y());
    EXPECT_FALSE(moved->get_RIGHT_STICK());

    frame({{kLeftX, 0.0}});
    // The justReleased list mirrors the rule for the return to rest: x comes back while y was
    // never out, so the whole stick is released as well.
    const auto& back = pad->analog->justReleased;
    EXPECT_TRUE(back->get_LEFT_STICK_X());
    EXPECT_TRUE(back->get_LEFT_STICK());
    EXPECT_FALSE(moved->get_LEFT_STICK());

    frame({{kLeftY, -0.8}});  // held up ...
    EXPECT_TRUE(moved->get_LEFT_STICK());
    // The frame changes x only, so y is still held at -0.8 from the frame before. The x axis is
    // newly moved, but the stick as a whole had already left rest, so only the axis query is true.
    frame({{kLeftX, 0.8}});  // ... then pushed right as well
    EXPECT_TRUE(moved->get_LEFT_STICK_X());
    EXPECT_FALSE(moved->get_LEFT_STICK());

    // Both axes go back to rest first, so that the next frame has them leave it together instead
    // of one after the other.
    frame({{kLeftX, 0.0}, {kLeftY, 0.0}});
    frame({{kLeftX, 0.8}, {kLeftY, 0.8}});  // both axes leave rest together
    EXPECT_TRUE(moved->get_LEFT_STICK());

    // IDs that are not analog sticks, including the summaries and numbers without a name, give
    // false from each of the three checks instead of an error.
    for (int32_t id : {ID::A, ID::DPAD, ID::NONE, ID::ANY, 21, 99}) {
        EXPECT_FALSE(moved->checkXY(id)) << id;
        EXPECT_FALSE(moved->checkX(id)) << id;
        EXPECT_FALSE(moved->checkY(id)) << id;
    }
    // checkRaw tests the status it is given, not the list's.
    EXPECT_TRUE(moved->checkRaw(kLeftX, S::PRESSED));
    // The x axis left rest in the last frame, so it is just pressed, which a query for PRESSED
    // accepts and one for RELEASED does not.
    EXPECT_FALSE(moved->checkRaw(kLeftX, S::RELEASED));
    EXPECT_FALSE(moved->checkRaw(-1, S::PRESSED));
}

TEST_F(GamepadLists, StickWithoutAnAxisEntryNeverCountsAsMoved) {
    // Raw axis 30 is beyond the device's entries, so the left stick has a working x axis and a y
    // axis with no state.
    pad->mapping = std::make_shared<ListsMapping>(false, 30);  // y axis the device never reports
    frame();
    frame({{kLeftX, 0.8}});
    EXPECT_TRUE(pad->analog->justMoved->get_LEFT_STICK_X());
    // The single axis can still report its move, but the whole stick needs a state for both axes
    // and so never counts as moved.
    EXPECT_FALSE(pad->analog->justMoved->get_LEFT_STICK());
    // No right stick on this model.
    frame({{kRightX, 0.8}});
    EXPECT_FALSE(pad->analog->justMoved->get_RIGHT_STICK_X());
    EXPECT_FALSE(pad->analog->justMoved->get_RIGHT_STICK());
    // A missing stick yields 0 for its values, so callers need no check of their own before
    // reading.
    EXPECT_EQ(pad->analog->value->get_RIGHT_STICK_X(), 0.0);
    EXPECT_EQ(pad->analog->value->get_RIGHT_STICK_Y(), 0.0);
}

TEST_F(GamepadLists, StickValuesByDeadZoneMode) {
    struct Row {
        PxGamepadDeadZoneMode mode;
        double x, y, expectX, expectY;
    };
    // Circular mode tests the combined length: (0.1, 0.1) has length about 0.141 and is dropped,
    // while (0.12, 0.12) has about 0.170 and passes. Independent mode tests each axis alone, so
    // 0.12 is dropped on both axes, and (0.5, 0.01) keeps its x but loses its y. Circular mode
    // keeps that small y, because the length is well outside the zone.
    const Row rows[] = {
        {PxGamepadDeadZoneMode::CIRCULAR, 0.1, 0.1, 0.0, 0.0},
        {PxGamepadDeadZoneMode::CIRCULAR, 0.12, 0.12, 0.12, 0.12},
        {PxGamepadDeadZoneMode::CIRCULAR, 0.5, 0.01, 0.5, 0.01},
        {PxGamepadDeadZoneMode::INDEPENDENT_AXES, 0.12, 0.12, 0.0, 0.0},
        {PxGamepadDeadZoneMode::INDEPENDENT_AXES, 0.5, 0.01, 0.5, 0.0},
    };
    const auto& value = pad->analog->value;
    for (const Row& row : rows) {
        pad->deadZoneMode = row.mode;
        // Both sticks get the same pair, so one row checks that each of them follows the mode.
        // Values that pass come through unchanged, not rescaled from the edge of the zone.
        frame({{kLeftX, row.x}, {kLeftY, row.y}, {kRightX, row.x}, {3, row.y}});
        EXPECT_DOUBLE_EQ(value->get_LEFT_STICK_X(), row.expectX) << row.x << "," << row.y;
        EXPECT_DOUBLE_EQ(value->get_LEFT_STICK_Y(), row.expectY) << row.x << "," << row.y;
        EXPECT_DOUBLE_EQ(value->get_RIGHT_STICK_X(), row.expectX);
        EXPECT_DOUBLE_EQ(value->get_RIGHT_STICK_Y(), row.expectY);
    }
    // The D-pad is not an analog stick, so asking for its x axis gives 0.
    EXPECT_EQ(value->getXAxis(ID::DPAD), 0.0);
    frame({{kLeftTrigger, 0.7}, {5, 0.4}});
    EXPECT_DOUBLE_EQ(value->get_LEFT_TRIGGER(), 0.7);
    EXPECT_DOUBLE_EQ(value->get_RIGHT_TRIGGER(), 0.4);
}

TEST_F(GamepadLists, MotionAndPointerFollowTheMappingsSupportFlags) {
    auto mapping = std::make_shared<ListsMapping>(true);
    pad->mapping = mapping;
    // Axis 4 drives pitch, pointer x and the left trigger, and axis 5 drives roll and pointer y.
    // Both are well outside the dead zone, so a zero below can only come from the support flags.
    frame({{4, 0.7}, {5, 0.45}});

    EXPECT_FALSE(pad->motion->get_isSupported());
    EXPECT_FALSE(pad->pointer->get_isSupported());
    EXPECT_EQ(pad->motion->get_TILT_PITCH(), 0.0);
    EXPECT_EQ(pad->pointer->get_X(), 0.0);
    EXPECT_EQ(pad->pointer->getAxis(ID::POINTER_Y), 0.0);
    // The value list does not ask about pointer support.
    EXPECT_DOUBLE_EQ(pad->analog->value->get_POINTER_X(), 0.7);

    // The flag is read on every access.
    mapping->supportsMotion = true;
    // No frame runs between setting the flags and reading the values, so a flag cached at update
    // time would fail here.
    mapping->supportsPointer = true;
    EXPECT_TRUE(pad->motion->get_isSupported());
    EXPECT_DOUBLE_EQ(pad->motion->get_TILT_PITCH(), 0.7);
    EXPECT_DOUBLE_EQ(pad->motion->get_TILT_ROLL(), 0.45);
    // getAxis on the motion list is not limited to the tilt IDs: it reads whatever axis the
    // mapping gives, here the trigger on axis 4.
    EXPECT_DOUBLE_EQ(pad->motion->getAxis(ID::LEFT_TRIGGER), 0.7);
    EXPECT_DOUBLE_EQ(pad->pointer->get_X(), 0.7);
    EXPECT_DOUBLE_EQ(pad->pointer->get_Y(), 0.45);

    frame({{4, 0.1}});  // inside the dead zone
    EXPECT_EQ(pad->motion->get_TILT_PITCH(), 0.0);
    EXPECT_EQ(pad->pointer->get_X(), 0.0);

    // Axis 5 still stands at 0.45, so the zero that follows comes from the flag and not from the
    // dead zone.
    mapping->supportsPointer = false;
    EXPECT_EQ(pad->pointer->get_Y(), 0.0);
}

TEST_F(GamepadLists, ReachableByName) {
    frame();
    frame({{kA, 1}});
    const rt::Dynamic list(pad->pressed);
    EXPECT_TRUE(list.field("A").asBool());
    EXPECT_TRUE(rt::callMethod(list, "get_A").asBool());
    EXPECT_TRUE(rt::callMethod(list, "check", std::vector<rt::Dynamic>{rt::Dynamic(ID::A)}).asBool());
    EXPECT_EQ(list.field("status").asInt(), S::PRESSED);
    EXPECT_EQ(list.field("gamepad").asObject<PxGamepad>(), pad);
    // The button properties have a getter only, so a write by name must throw.
    EXPECT_THROW(list.setField("A", rt::Dynamic(false)), rt::Error);

    // Created by name with status and gamepad.
    const rt::ClassInfo* cls = rt::resolveClass("engine.input.gamepad.lists.PxGamepadButtonList");
    ASSERT_NE(cls, nullptr);
    // The arguments follow the constructor's order, status first and gamepad second.
    const std::vector<rt::Dynamic> args{rt::Dynamic(S::JUST_PRESSED), rt::Dynamic(pad)};
    auto made = std::dynamic_pointer_cast<PxGamepadButtonList>(rt::createInstance(cls, args));
    ASSERT_TRUE(made);
    // No frame has run since the press, so A is still in its one just-pressed frame.
    EXPECT_TRUE(made->get_A());

    // A write by name that is not a gamepad is refused; without one the list reads nothing.
    made->status = S::RELEASED;
    EXPECT_THROW(rt::Dynamic(made).setField("gamepad", rt::Dynamic(std::string("pad"))), rt::Error);
    EXPECT_EQ(made->gamepad, pad.get());
    // B is at rest and the list now asks for RELEASED, so get_B() would be true with the pad
    // attached. False therefore shows that the missing gamepad decides the answer.
    made->gamepad = nullptr;
    EXPECT_FALSE(made->get_B());
    EXPECT_FALSE(made->get_ANY());

    const rt::Dynamic value(pad->analog->value);
    EXPECT_EQ(value.field("LEFT_STICK_X").asFloat(), 0.0);
    EXPECT_TRUE(rt::Dynamic(pad->analog).field("justMoved").isObject());
}

TEST_F(GamepadLists, ListSetByNameDoesNotOutliveItsGamepad) {
    // The list starts without a gamepad, so the write by name below is its only link to one.
    auto list = std::make_shared<PxGamepadAnalogStateList>(S::JUST_PRESSED, nullptr);
    {
        auto other = std::make_shared<PxGamepad>(1, nullptr, PxGamepadModel::XINPUT);
        rt::Dynamic(list).setField("gamepad", rt::Dynamic(other));
        EXPECT_EQ(list->get_gamepad(), other);
    }
    // The other pad's last owner went out of scope with the block. The list did not keep it alive,
    // and it reports null instead of a dangling pointer.
    EXPECT_EQ(list->get_gamepad(), nullptr);
    EXPECT_FALSE(list->get_LEFT_STICK());
    EXPECT_FALSE(list->checkRaw(0, S::RELEASED));
}

TEST_F(GamepadLists, DestroyedPadReadsNothing) {
    // The press and the stick move come first, so that any state left over after destroy() would
    // show as true below.
    frame({{kA, 1}, {kLeftX, 0.8}});
    pad->destroy();
    EXPECT_FALSE(pad->pressed->get_A());
    EXPECT_FALSE(pad->pressed->get_ANY());
    EXPECT_FALSE(pad->pressed->check(ID::ANY));
    // A destroyed pad answers like one without buttons, so NONE is true while ANY is false.
    EXPECT_TRUE(pad->pressed->get_NONE());
    EXPECT_FALSE(pad->released->checkRaw(kA));
    EXPECT_FALSE(pad->analog->justMoved->get_LEFT_STICK());
}

TEST(GamepadDeadZoneMode, NamesAndByNameCreation) {
    const rt::EnumInfo* kind = rt::enumOf<PxGamepadDeadZoneMode>();
    ASSERT_NE(kind, nullptr);
    // The order matters as well as the names, since the vectors are compared element by element.
    EXPECT_EQ(kind->constructorNames(), (std::vector<std::string>{"INDEPENDENT_AXES", "CIRCULAR"}));
    EXPECT_EQ(rt::enumText(rt::Convert<PxGamepadDeadZoneMode>::to(PxGamepadDeadZoneMode::CIRCULAR)),
              "PxGamepadDeadZoneMode.CIRCULAR");
    EXPECT_EQ(pxCreateEnum<PxGamepadDeadZoneMode>("CIRCULAR"), PxGamepadDeadZoneMode::CIRCULAR);
    try {
        pxCreateEnum<PxGamepadDeadZoneMode>("SQUARE");
        // Reached only if the call above did not throw; without it, a missing error would pass
        // unnoticed.
        ADD_FAILURE() << "unknown name accepted";
    } catch (const rt::Error& e) {
        // rfind with start position 0 can match only at the beginning, so this checks the prefix
        // and leaves the rest of the message free.
        EXPECT_EQ(std::string(e.what()).rfind("Invalid enum constructor for ", 0), 0u) << e.what();
    }
    const std::vector<rt::Dynamic> args{rt::Dynamic(1)};
    try {
        // The name is valid here, so the error must come from the argument, which this constructor
        // does not take.
        pxCreateEnum<PxGamepadDeadZoneMode>("CIRCULAR", args);
        ADD_FAILURE() << "arguments accepted";
    } catch (const rt::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Invalid enum arg count for ", 0), 0u) << e.what();
    }
}

}  // namespace
