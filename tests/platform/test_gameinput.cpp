// The controller device list and the mapping of raw pad values to controls.
#include "platform/ui/GameInput.h"

#include <SDL2/SDL_gamecontroller.h>
#include <gtest/gtest.h>

using namespace platform;

namespace {
// The device list is reached through static calls and shared by the whole process, so it is
// emptied after each test; a pad left connected would shift the counts and indexes of the next
// one.
struct GameInputTest : ::testing::Test {
    void TearDown() override { GameInput::removeAll(); }
};
} // namespace

// Controls 0 to 5 are the axes and 6 to 20 the buttons, so a button's control is its SDL number
// plus 6: A is 0 and gives 6, D-pad right is 14 and gives 20. Anything outside the layout gives
// -1.
TEST_F(GameInputTest, ControlLayoutFollowsTheSystemOrder) {
    struct Case { int button; int control; };
    const Case buttons[] = {{SDL_CONTROLLER_BUTTON_A, 6}, {SDL_CONTROLLER_BUTTON_B, 7}, {SDL_CONTROLLER_BUTTON_X, 8},
                            {SDL_CONTROLLER_BUTTON_Y, 9}, {SDL_CONTROLLER_BUTTON_BACK, 10},
                            {SDL_CONTROLLER_BUTTON_GUIDE, 11}, {SDL_CONTROLLER_BUTTON_START, 12},
                            {SDL_CONTROLLER_BUTTON_LEFTSTICK, 13}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 14},
                            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 15}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 16},
                            {SDL_CONTROLLER_BUTTON_DPAD_UP, 17}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 18},
                            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 19}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 20},
                            {SDL_CONTROLLER_BUTTON_MISC1, -1}, {-1, -1}};
    for (const auto& c : buttons) EXPECT_EQ(GameInput::controlForButton(c.button), c.control) << c.button;
    // The same Case serves the axes, with `button` holding the axis number. Axis numbers map to
    // themselves, and 6 is the first one past the right trigger.
    const Case axes[] = {{SDL_CONTROLLER_AXIS_LEFTX, 0}, {SDL_CONTROLLER_AXIS_LEFTY, 1},
                         {SDL_CONTROLLER_AXIS_RIGHTX, 2}, {SDL_CONTROLLER_AXIS_RIGHTY, 3},
                         {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 4}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 5}, {6, -1}};
    for (const auto& c : axes) EXPECT_EQ(GameInput::controlForAxis(c.button), c.control) << c.button;
}

TEST_F(GameInputTest, AxisValueRanges) {
    struct Case { int axis; int raw; double value; };
    // Raw values are divided by 32767. The lowest, -32768, would give slightly less than -1 and is
    // held at -1.0. Axis 5 is a trigger, so its negative raw value becomes 0.
    const Case cases[] = {{0, 32767, 1.0}, {0, -32768, -1.0}, {1, 16384, 16384 / 32767.0}, {1, 0, 0.0},
                          {4, 32767, 1.0}, {5, 0, 0.0}, {5, -100, 0.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(GameInput::axisValue(c.axis, c.raw), c.value);
    // The 5 is the id that later calls use to find this pad, not its place in the list.
    auto d = GameInput::connect(5, "pad");
    GameInput::axisMoved(5, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // stick down is positive
    GameInput::buttonChanged(5, SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_DOUBLE_EQ(d->getControlAt(1)->value, 1.0);
    EXPECT_DOUBLE_EQ(d->getControlAt(12)->value, 1.0);
    GameInput::buttonChanged(5, SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_DOUBLE_EQ(d->getControlAt(12)->value, 0.0);
    // Six axes and fifteen buttons make 21, so the valid indexes are 0 to 20 and both neighbours
    // of that range give null.
    EXPECT_EQ(d->numControls(), 21);
    EXPECT_EQ(d->getControlAt(21), nullptr);
    EXPECT_EQ(d->getControlAt(-1), nullptr);
}

// Ids 10 and 11 identify pads while list positions run from 0, so removing the first pad moves the
// second from position 1 to 0.
TEST_F(GameInputTest, DeviceListIsOrderedStableAndClosesUp) {
    GameInput listener;
    std::vector<std::string> log;
    for (const char* t : {GameInputEvent::DEVICE_ADDED, GameInputEvent::DEVICE_REMOVED})
        listener.addEventListener(t, EventListener([&log](Event& e) {
            log.push_back(e.type() + ":" + static_cast<GameInputEvent&>(e).device->name);
        }));
    auto a = GameInput::connect(10, "first");
    auto b = GameInput::connect(11, "second");
    auto again = GameInput::connect(10, "first");  // reported twice at start: one device
    EXPECT_EQ(again, a);
    EXPECT_EQ(GameInput::numDevices(), 2);
    EXPECT_EQ(GameInput::getDeviceAt(1), b);
    GameInput::disconnect(10);
    EXPECT_EQ(GameInput::numDevices(), 1);
    EXPECT_EQ(GameInput::getDeviceAt(0), b);  // the list closed up, same object
    EXPECT_EQ(GameInput::getDeviceAt(1), nullptr);
    GameInput::disconnect(99);  // unknown: nothing
    // The repeated connect and the unknown disconnect add no entries, so listeners hear only of
    // real changes.
    EXPECT_EQ(log, (std::vector<std::string>{"deviceAdded:first", "deviceAdded:second", "deviceRemoved:first"}));
}
