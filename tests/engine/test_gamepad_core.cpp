// A gamepad on a fake platform device: raw buttons against the dead zone, digital stick
// directions, axis and stick readings, the model and attachment setters, and what a destroyed
// pad answers. Also the small value types and model detection from device names.

#include "engine/input/PxInputStatus.h"
#include "engine/input/actions/PxInputDevice.h"
#include "engine/input/gamepad/PxAnalogToDigitalMode.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadAnalogStick.h"
#include "engine/input/gamepad/PxGamepadAttachment.h"
#include "engine/input/gamepad/PxGamepadButton.h"
#include "engine/input/gamepad/PxGamepadInputID.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/input/gamepad/PxGamepadModel.h"
#include "engine/input/gamepad/lists/PxGamepadDeadZoneMode.h"
#include "engine/input/gamepad/mappings/PxGamepadMapping.h"
#include "engine/input/gamepad/mappings/PS4Mapping.h"
#include "engine/input/gamepad/mappings/XInputMapping.h"
#include "engine/math/PxPoint.h"
#include "platform/ui/GameInput.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include "tests/engine/FakePadLayout.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ID = PxGamepadInputID;
using S = PxInputStatus;

using namespace fakepad;
// Digital directions of the left stick, above the device's controls.
constexpr int kUp = 21, kDown = 22, kLeft = 23, kRight = 24;

// A model with known raw numbers, and an axis flip that tests can switch on.
class TestMapping : public PxGamepadMapping {
public:
    // The left stick's digital directions have raw numbers above the device's own controls, so
    // they cannot collide with a real button. The right stick gets none and keeps -1 for all four.
    TestMapping() {
        leftStick = std::make_shared<PxGamepadAnalogStick>(
            kLeftX, kLeftY, PxGamepadAnalogStick::Settings{.up = kUp, .down = kDown, .left = kLeft, .right = kRight});
        rightStick = std::make_shared<PxGamepadAnalogStick>(kRightX, kRightY);
    }
    // Only three IDs are mapped. The rest, B and GUIDE among them, give -1, which the tests use
    // for buttons that this model lacks.
    int32_t getRawID(int32_t id) override {
        switch (id) {
            case ID::A: return kA;
            case ID::LEFT_TRIGGER: return kLeftTrigger;
            case ID::LEFT_STICK_DIGITAL_RIGHT: return kRight;
            default: return -1;
        }
    }
    int32_t getID(int32_t raw) override { return raw == kA ? ID::A : -1; }
    // Asked with a raw axis number. Only the left stick's Y can flip, and only while a test has
    // flipY on.
    bool isAxisFlipped(int32_t axis) override { return flipY && axis == kLeftY; }
    bool flipY = false;
};

// Drives a pad that has no manager, so each test controls exactly when it updates. Device, pad and
// mapping are built anew for every test.
class GamepadCore : public ::testing::Test {
protected:
    void SetUp() override {
        platform::GameInput::removeAll();
        device = platform::GameInput::connect(501, "Test Pad");
        device->enabled = true;
        pad = std::make_shared<PxGamepad>(0, nullptr, PxGamepadModel::XINPUT);
        mapping = std::make_shared<TestMapping>();
        // Must follow the constructor, which builds a mapping from the model. A later set_model
        // would replace this one again.
        pad->mapping = mapping;
        pad->_device = device;
    }
    void TearDown() override { platform::GameInput::removeAll(); }

    // One frame with the given control values.
    void frame(std::initializer_list<std::pair<int, double>> values = {}) {
        // Values not listed stay as they were, so a control set in one frame is still held in the
        // next.
        for (auto [i, v] : values) device->setControl(i, v);
        pad->update();
    }
    // RELEASED for a button that was never needed.
    int32_t state(int raw) const {
        const auto i = static_cast<std::size_t>(raw);
        return i < pad->buttons.size() && pad->buttons[i] ? pad->buttons[i]->current : S::RELEASED;
    }

    std::shared_ptr<platform::GameInputDevice> device;
    std::shared_ptr<PxGamepad> pad;
    std::shared_ptr<TestMapping> mapping;
};

TEST(GamepadModelDetection, DeviceNamesGiveModels) {
    using M = PxGamepadModel;
    // Names that fit several rules pin their order: OUYA before PS4, PS4 before the Xbox names,
    // Logitech before XInput. Upper and lower case do not matter, and both a missing and an empty
    // name give UNKNOWN.
    const struct {
        std::optional<std::string> name;
        M model;
    } cases[] = {
        {std::nullopt, M::UNKNOWN},
        {"", M::UNKNOWN},
        {"OUYA Game Controller", M::OUYA},
        {"ouya ps4 thing", M::OUYA},
        {"Sony Wireless Controller", M::PS4},
        {"Xbox 360 Wireless Controller", M::PS4},  // the PS4 rule comes first
        {"PS4 Controller", M::PS4},
        {"Logitech Dual Action", M::LOGITECH},
        {"logitech xinput pad", M::LOGITECH},
        {"Microsoft X-Box 360 pad", M::XINPUT},
        {"XInput Controller", M::XINPUT},
        {"Xbox One Controller", M::UNKNOWN},
        {"Nintendo RVL-CNT-01-TR", M::WII_REMOTE},
        {"NINTENDO RVL_CNT_01", M::WII_REMOTE},
        {"Mayflash Wiimote PC Adapter", M::MAYFLASH_WII_REMOTE},
        {"Nintendo Switch Pro Controller", M::SWITCH_PRO},
        {"Joy-Con L+R", M::SWITCH_PRO},
        {"Joy-Con (L)", M::SWITCH_JOYCON_LEFT},
        {"Joy_Con (R)", M::SWITCH_JOYCON_RIGHT},
        {"Joy-Con(L)", M::UNKNOWN},  // blanks are not removed
        {"MFi Gamepad", M::MFI},
        {"PS Vita", M::UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PxGamepadManager::getModelFromDeviceName(c.name), c.model) << c.name.value_or("<null>");
}

TEST(GamepadValueTypes, EnumsByIndexAndByName) {
    EXPECT_EQ(pxCreateEnum<PxGamepadModel>("SWITCH_JOYCON_RIGHT"), PxGamepadModel::SWITCH_JOYCON_RIGHT);
    // Pins the position of the enumerators: reordering them, or inserting one earlier in the list,
    // breaks this check.
    EXPECT_EQ(static_cast<int>(pxCreateEnum<PxGamepadModel>("UNKNOWN")), 11);
    EXPECT_EQ(static_cast<int>(pxCreateEnum<PxGamepadAttachment>("NONE")), 2);
    EXPECT_EQ(static_cast<int>(pxCreateEnum<PxAnalogToDigitalMode>("ONLY_ANALOG")), 2);
    try {
        pxCreateEnum<PxGamepadModel>("XBOX");
        ADD_FAILURE() << "unknown name accepted";
    } catch (const rt::Error& e) {
        // rfind with position 0 can only match at the very start, so this tests that the message
        // begins with the given text.
        EXPECT_EQ(std::string(e.what()).rfind("Invalid enum constructor for ", 0), 0u) << e.what();
    }
}

TEST(GamepadValueTypes, StickSettingsAndButtonStart) {
    // Without settings all four directions are -1, which means that the stick drives no digital
    // buttons.
    const PxGamepadAnalogStick plain(0, 1);
    EXPECT_EQ(std::vector<int32_t>({plain.rawUp, plain.rawDown, plain.rawLeft, plain.rawRight}),
              std::vector<int32_t>({-1, -1, -1, -1}));
    EXPECT_EQ(plain.digitalThreshold, 0.5);
    EXPECT_EQ(plain.mode, PxAnalogToDigitalMode::BOTH);

    const PxGamepadAnalogStick upOnly(2, 3, PxGamepadAnalogStick::Settings{.up = 30});
    EXPECT_EQ(upOnly.rawUp, 30);
    EXPECT_EQ(std::vector<int32_t>({upOnly.rawDown, upOnly.rawLeft, upOnly.rawRight}), std::vector<int32_t>({-1, -1, -1}));
    EXPECT_EQ(upOnly.digitalThreshold, 0.5);

    // Loosely typed settings: a null entry keeps the default, numbers are converted.
    const PxGamepadAnalogStick loose(
        0, 1,
        rt::Dynamic(rt::makeRecord({{"down", 7.0}, {"left", rt::Dynamic()}, {"threshold", 1},
                                    {"mode", rt::Convert<PxAnalogToDigitalMode>::to(PxAnalogToDigitalMode::ONLY_ANALOG)}})));
    // The double 7.0 becomes the integer 7, the null for left leaves -1 in place, and the integer
    // 1 under the key threshold ends up as digitalThreshold 1.0.
    EXPECT_EQ(loose.rawDown, 7);
    EXPECT_EQ(loose.rawLeft, -1);
    EXPECT_EQ(loose.digitalThreshold, 1.0);
    EXPECT_EQ(loose.mode, PxAnalogToDigitalMode::ONLY_ANALOG);

    const std::string text = plain.toString();
    std::size_t at = 0;
    for (const char* label : {"x", "y", "rawUp", "rawDown", "rawLeft", "rawRight", "digitalThreshold", "mode"}) {
        // Each search starts where the previous label was found, so the labels must appear in the
        // listed order.
        const std::size_t found = text.find(label, at);
        ASSERT_NE(found, std::string::npos) << label << " in " << text;
        at = found;
    }

    const PxGamepadButton b(9);
    EXPECT_TRUE(b.hasState(S::RELEASED));
    // hasState separates the two released states: a new button is RELEASED, but it was never just
    // released.
    EXPECT_FALSE(b.hasState(S::JUST_RELEASED));
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(b.ID, 9);
}

TEST_F(GamepadCore, WithoutDeviceNothingMoves) {
    pad->_device = nullptr;
    pad->update();
    EXPECT_TRUE(pad->buttons.empty());
    EXPECT_EQ(pad->getAxisValue(kLeftX), 0);
    EXPECT_FALSE(pad->anyInput());
    EXPECT_FALSE(pad->anyButton());
    // NONE passes because no button is down. A destroyed pad, by contrast, answers false to the
    // same question.
    EXPECT_TRUE(pad->checkStatus(ID::NONE, S::PRESSED));
    EXPECT_EQ(pad->get_name(), std::nullopt);
}

TEST_F(GamepadCore, FirstUpdateMakesReleasedButtons) {
    frame();
    // One entry for each control of the device, axes included, all created by the first update.
    ASSERT_EQ(pad->buttons.size(), 21u);
    for (const auto& b : pad->buttons) ASSERT_TRUE(b && b->current == S::RELEASED);
    EXPECT_EQ(pad->firstPressedRawID(), 0);  // the first button in a released state
    EXPECT_EQ(pad->firstJustPressedRawID(), -1);
    EXPECT_EQ(pad->get_name(), std::optional<std::string>("Test Pad"));
}

TEST_F(GamepadCore, ButtonStatesFollowTheDeviceFrameByFrame) {
    const struct {
        double value;
        int32_t state;
    } frames[] = {{1, S::JUST_PRESSED}, {1, S::PRESSED}, {0, S::JUST_RELEASED}, {0, S::RELEASED}};
    for (const auto& f : frames) {
        frame({{kA, f.value}});
        EXPECT_EQ(state(kA), f.state) << f.value;
        // The two pressed states are the positive ones, so PRESSED passes in both of the first two
        // frames, while JUST_PRESSED passes in the first only.
        EXPECT_EQ(pad->checkStatus(ID::A, S::PRESSED), f.state > 0);
        EXPECT_EQ(pad->checkStatus(ID::A, S::JUST_PRESSED), f.state == S::JUST_PRESSED);
        EXPECT_EQ(pad->firstJustPressedID(), f.state == S::JUST_PRESSED ? ID::A : -1);
        // B has no raw number in this model. It must not keep A, later in the list, from being
        // found.
        EXPECT_EQ(pad->anyJustReleased({ID::B, ID::A}), f.state == S::JUST_RELEASED);
    }
    EXPECT_FALSE(pad->checkStatus(ID::GUIDE, S::RELEASED)) << "unmapped IDs read false";
}

TEST_F(GamepadCore, DeadZoneBoundaryKeepsTheButtonAsItWas) {
    const struct {
        double value;
        bool pressed;
        double axis;
    } steps[] = {{0.16, true, 0.16}, {0.15, true, 0}, {0.14, false, 0}, {0.15, false, 0}, {-0.5, true, -0.5}};
    // The steps build on each other around the dead zone of 0.15. 0.16 presses; exactly 0.15
    // changes nothing, so the button stays down; 0.14 releases it; 0.15 then leaves it up. -0.5
    // presses because only the size counts. The axis already reads 0 at exactly 0.15.
    for (const auto& s : steps) {
        device->setControl(kLeftTrigger, s.value);
        // Triggers report 0..1 on the device; write past the clamp for the negative step.
        if (s.value < 0) device->getControlAt(kLeftTrigger)->value = s.value;
        pad->update();
        EXPECT_EQ(pad->checkStatusRaw(kLeftTrigger, S::PRESSED), s.pressed) << s.value;
        EXPECT_DOUBLE_EQ(pad->getAxis(ID::LEFT_TRIGGER), s.axis) << s.value;
    }
}

TEST_F(GamepadCore, CircularAndIndependentDeadZones) {
    const struct {
        double x, y;
        PxGamepadDeadZoneMode mode;
        double ex, ey;
    } cases[] = {
        {0.1, 0.1, PxGamepadDeadZoneMode::CIRCULAR, 0, 0},
        {0.12, 0.1, PxGamepadDeadZoneMode::CIRCULAR, 0.12, 0.1},
        {0.1, 0.1, PxGamepadDeadZoneMode::INDEPENDENT_AXES, 0, 0},
        {0.12, 0.1, PxGamepadDeadZoneMode::INDEPENDENT_AXES, 0, 0},
        {0.5, 0.1, PxGamepadDeadZoneMode::INDEPENDENT_AXES, 0.5, 0},
    };
    // Circular mode measures the length of both axes together: 0.1 and 0.1 give about 0.141, below
    // 0.15, so both read 0; 0.12 and 0.1 give about 0.156, so both come through unchanged.
    // Independent mode tests each axis alone, so 0.12 reads 0. No update is needed, as the axes
    // are read from the device directly.
    for (const auto& c : cases) {
        device->setControl(kLeftX, c.x);
        device->setControl(kLeftY, c.y);
        pad->deadZoneMode = c.mode;
        EXPECT_DOUBLE_EQ(pad->getXAxis(ID::LEFT_ANALOG_STICK), c.ex) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(pad->getYAxis(ID::LEFT_ANALOG_STICK), c.ey) << c.x << "," << c.y;
        const auto p = pad->getAnalogAxes(ID::LEFT_ANALOG_STICK);
        EXPECT_DOUBLE_EQ(p->x, c.ex);
        // The point is handed back here, so it must not be read after this line.
        p->put();
    }
    // The D-pad is not an analog stick, so it has no axis to read.
    EXPECT_EQ(pad->getXAxis(ID::DPAD), 0);
}

TEST_F(GamepadCore, StickDrivesDigitalDirections) {
    const struct {
        const char* what;
        PxAnalogToDigitalMode mode;
        double from, to;
        int32_t right, left;
    } cases[] = {
        {"crossing right", PxAnalogToDigitalMode::BOTH, 0.4, 0.6, S::JUST_PRESSED, S::RELEASED},
        {"back to the threshold", PxAnalogToDigitalMode::BOTH, 0.6, 0.5, S::JUST_RELEASED, S::RELEASED},
        {"side to side", PxAnalogToDigitalMode::ONLY_DIGITAL, -0.6, 0.6, S::JUST_PRESSED, S::JUST_RELEASED},
        {"analog only", PxAnalogToDigitalMode::ONLY_ANALOG, -0.6, 0.6, S::RELEASED, S::RELEASED},
    };
    for (const auto& c : cases) {
        // Gives each case a fresh device, pad and mapping, so no button state carries over. The
        // mode has to be set afterwards, because this call replaces the mapping.
        SetUp();
        mapping->leftStick->mode = c.mode;
        // The first frame puts the stick at its starting place, and the second makes the move
        // under test. From -0.6 to 0.6, left is pressed in the first and just released in the
        // second, while right is just pressed. Landing on exactly 0.5 counts as released.
        frame({{kLeftX, c.from}});
        frame({{kLeftX, c.to}});
        EXPECT_EQ(state(kRight), c.right) << c.what;
        EXPECT_EQ(state(kLeft), c.left) << c.what;
        EXPECT_EQ(pad->checkStatus(ID::LEFT_STICK_DIGITAL_RIGHT, S::PRESSED), c.right == S::JUST_PRESSED) << c.what;
    }
}

TEST_F(GamepadCore, FlippedAxisReadsNegatedAndDrivesTheOppositeDirection) {
    mapping->flipY = true;
    frame({{kLeftY, -0.8}});
    // The device gives -0.8 and the flip turns it into 0.8. Positive Y is down, so the down
    // direction is pressed and not up.
    EXPECT_DOUBLE_EQ(pad->getAxisValue(kLeftY), 0.8);
    EXPECT_TRUE(pad->checkStatusRaw(kDown, S::JUST_PRESSED));
    EXPECT_FALSE(pad->checkStatusRaw(kUp, S::PRESSED));
    // Axes of no stick are never flipped.
    EXPECT_DOUBLE_EQ(pad->applyAxisFlip(0.3, kLeftY), -0.3);
    EXPECT_FALSE(pad->isAxisForAnalogStick(kLeftTrigger));
}

TEST_F(GamepadCore, GetButtonCreatesOnlySaneRawIDs) {
    frame();
    // Negative numbers, such as the -1 of an unmapped ID, give null and must not add an entry.
    EXPECT_EQ(pad->getButton(-1), nullptr);
    EXPECT_EQ(pad->getButton(-5), nullptr);
    EXPECT_EQ(pad->buttons.size(), 21u);
    ASSERT_NE(pad->getButton(30), nullptr);
    // The list grows to the raw number plus one, here 31. Only entry 30 gets a button, and 21 to
    // 29 stay null, so code that walks the list must expect gaps.
    ASSERT_EQ(pad->buttons.size(), 31u);
    for (std::size_t i = 21; i < 30; ++i) EXPECT_EQ(pad->buttons[i], nullptr) << i;
    // A gap answers false even for RELEASED, because there is no button to ask.
    EXPECT_FALSE(pad->checkStatusRaw(25, S::RELEASED));
    EXPECT_EQ(pad->getButton(30), pad->getButton(30));
    // A model's reserved number for a control no device reports must not grow the array.
    EXPECT_EQ(pad->getButton(16777234), nullptr);
    EXPECT_EQ(pad->buttons.size(), 31u);
}

TEST_F(GamepadCore, DisabledDeviceDrivesButtonsButReadsNoAxes) {
    device->enabled = false;
    frame({{kLeftX, 0.9}});
    // The raw button is still driven by the stick's 0.9; only the axis reading depends on the
    // device being enabled.
    EXPECT_TRUE(pad->checkStatusRaw(kLeftX, S::PRESSED));
    EXPECT_EQ(pad->getAxisValue(kLeftX), 0);
}

TEST_F(GamepadCore, ResetReleasesButKeepsValues) {
    frame({{kLeftX, 0.8}, {kA, 1}});
    // Written directly, so that anyInput has a stored axis value to find as well as the buttons,
    // and reset has both to clear.
    pad->axis[2] = 0.5;
    EXPECT_TRUE(pad->anyInput());
    pad->reset();
    EXPECT_FALSE(pad->anyButton(S::PRESSED));
    // Reset goes straight to RELEASED, so code that waits for JUST_RELEASED does not see these
    // buttons let go.
    EXPECT_FALSE(pad->anyButton(S::JUST_RELEASED));
    EXPECT_FALSE(pad->anyInput());
    EXPECT_DOUBLE_EQ(pad->buttons[kLeftX]->value, 0.8);
    // The stick is compared against the kept value: no new crossing, so the direction stays up.
    frame();
    // The device still reads 0.8 and the kept value is 0.8 too, so the 0.5 threshold is not
    // crossed again. Had reset cleared the value to 0, this frame would press right anew.
    EXPECT_FALSE(pad->checkStatusRaw(kRight, S::PRESSED));
}

TEST_F(GamepadCore, ModelAndAttachmentSetters) {
    auto real = std::make_shared<PxGamepad>(3, nullptr, PxGamepadModel::UNKNOWN);
    // A pad of unknown model falls back to the XInput mapping instead of having none.
    EXPECT_NE(std::dynamic_pointer_cast<XInputMapping>(real->mapping), nullptr);
    EXPECT_EQ(real->attachment, PxGamepadAttachment::NONE);
    real->set_model(PxGamepadModel::PS4);
    EXPECT_NE(std::dynamic_pointer_cast<PS4Mapping>(real->mapping), nullptr);
    // Changing the model swaps the mapping but leaves the model detected at creation alone.
    EXPECT_EQ(real->detectedModel, PxGamepadModel::UNKNOWN);
    const auto kept = real->mapping;
    real->set_attachment(PxGamepadAttachment::WII_NUNCHUCK);
    // The attachment is passed on to the existing mapping. Only a change of model builds a new
    // one.
    EXPECT_EQ(real->mapping, kept);
    EXPECT_EQ(kept->attachment, PxGamepadAttachment::WII_NUNCHUCK);
    // Written by name, the model goes through its setter.
    rt::Dynamic(std::static_pointer_cast<rt::Object>(real))
        .setField("model", rt::Convert<PxGamepadModel>::to(PxGamepadModel::XINPUT));
    EXPECT_NE(std::dynamic_pointer_cast<XInputMapping>(real->mapping), nullptr);
    EXPECT_EQ(real->mapping->attachment, PxGamepadAttachment::WII_NUNCHUCK) << "built with the pad's attachment";
}

TEST_F(GamepadCore, DestroyedPadAnswersNothing) {
    frame({{kA, 1}, {kLeftX, 0.9}});
    pad->destroy();
    EXPECT_FALSE(pad->connected);
    EXPECT_EQ(pad->manager, nullptr);
    EXPECT_FALSE(pad->checkStatus(ID::NONE, S::PRESSED));
    EXPECT_FALSE(pad->checkStatus(ID::ANY, S::RELEASED));
    EXPECT_FALSE(pad->checkStatus(ID::A, S::PRESSED));
    EXPECT_EQ(pad->getAxisValue(kLeftX), 0);
    EXPECT_EQ(pad->getXAxis(ID::LEFT_ANALOG_STICK), 0);
    // A destroyed pad must not create buttons on demand, or the list would fill up again.
    EXPECT_EQ(pad->getButton(kA), nullptr);
    EXPECT_FALSE(pad->anyInput());
    // Both calls must do nothing after destroy, as a pad may still be held and called by others
    // once it is gone.
    pad->update();
    pad->reset();
    EXPECT_TRUE(pad->buttons.empty());
    EXPECT_TRUE(rt::Dynamic(std::static_pointer_cast<rt::Object>(pad)).field("axis").isNull());
}

}  // namespace
