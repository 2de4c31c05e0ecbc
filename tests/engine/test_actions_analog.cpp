/*
 * Drives analog inputs and the actions that hold them, first in isolation and then inside a game
 * fixture. The isolated tests push values in with updateValues and ask check for the result, so
 * the sequence of updates before a check is what decides it: the same value can mean "began" or
 * "still moving". The fixture tests let an action update its own inputs, or let mouse inputs read
 * PxG::mouse, and move the clock between frames because an action stores its answer for the
 * current one. A last test builds inputs through the add operations, directly and by reflected
 * name, and compares the defaults they end up with.
 */
#include "GameLoopFixture.h"

#include "engine/input/actions/PxActionAnalog.h"
#include "engine/input/actions/PxActionInputAnalog.h"
#include "engine/input/actions/PxActionInputAnalogClickAndDragMouseMotion.h"
#include "engine/input/actions/PxActionInputAnalogMouseMotion.h"
#include "engine/input/actions/PxActionInputAnalogMousePosition.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/mouse/PxMouseButton.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int32_t BECAME_IDLE = PxAnalogStatus::BECAME_IDLE;
constexpr int32_t IDLE = PxAnalogStatus::IDLE;
constexpr int32_t MOVING = PxAnalogStatus::MOVING;
constexpr int32_t BEGAN = PxAnalogStatus::BEGAN_MOVING;
constexpr int32_t X_AXIS = PxAnalogAxisRule::X_AXIS;
constexpr int32_t Y_AXIS = PxAnalogAxisRule::Y_AXIS;
constexpr int32_t BOTH = PxAnalogAxisRule::BOTH_AXES;
constexpr int32_t ANY = PxAnalogAxisRule::ANY_AXIS;

// Inputs made here sit on device OTHER, and the tests feed them by calling updateValues
// themselves, so the history of each input is exactly the list of calls in the test.
std::shared_ptr<PxActionInputAnalog> analog(int32_t trigger, int32_t axis) {
    return std::make_shared<PxActionInputAnalog>(PxInputDevice::OTHER, 0, trigger, axis);
}

// An analog input whose source is a value the test sets.
class ScriptedAnalog : public PxActionInputAnalog {
public:
    ScriptedAnalog(int32_t trigger, double sx, double sy)
        : PxActionInputAnalog(PxInputDevice::OTHER, 0, trigger), sx(sx), sy(sy) {}
    // The action's update reaches this override, so sx and sy go through the same
    // began/moving/idle bookkeeping as values from a device. Changing them takes effect at the
    // next update of the action.
    void update() override { updateValues(sx, sy); }
    double sx, sy;
};

class AnalogActionTest : public gameloop::GameFixture {
protected:
    // The ASSERT is fatal, and a fatal failure in SetUp keeps the test body from running, so the
    // bodies can dereference PxG::mouse without checking it again.
    void SetUp() override {
        GameFixture::SetUp();
        makeGame();
        ASSERT_TRUE(PxG::mouse);
    }
    // The stored answer of an action belongs to one tick value. Without this step a second update
    // in a test would be answered from the frame before, not from the changed inputs.
    void nextFrame() { game->ticks += 16; }
};

TEST(PxActionInputAnalogTest, OneAxisThroughAMotion) {
    // x moves for three updates, then stops for two.
    const double xs[] = {1, -0.5, 0.25, 0, 0};
    struct Case {
        int32_t trigger;
        bool pass[5];
    };
    // BEGAN passes on the first moving update alone, while MOVING includes that first one. In the
    // same way IDLE includes the update on which the axis stops, and BECAME_IDLE passes there and
    // nowhere else. Trigger 5 matches no status and must fail throughout.
    const Case cases[] = {
        {BEGAN, {true, false, false, false, false}},
        {MOVING, {true, true, true, false, false}},
        {BECAME_IDLE, {false, false, false, true, false}},
        {IDLE, {false, false, false, true, true}},
        {5, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        auto input = analog(c.trigger, X_AXIS);
        for (int f = 0; f < 5; ++f) {
            // The constant 7 on y would pass or fail quite different frames if the X_AXIS rule let
            // y in. The sign change from 1 to -0.5 must not count as a new start.
            input->updateValues(xs[f], 7);
            EXPECT_EQ(input->check(nullptr), c.pass[f]) << "trigger " << c.trigger << " frame " << f;
            EXPECT_EQ(input->x, xs[f]);
        }
    }
}

TEST(PxActionInputAnalogTest, AxisRulesOverBothAxes) {
    using Moves = std::vector<std::pair<double, double>>;
    struct Case {
        const char* what;
        Moves moves;
        int32_t axis, trigger;
        bool want;
    };
    // Under ANY, BEGAN and BECAME_IDLE look at the stick as a whole: an axis that starts while the
    // other already moves is no beginning, and one that stops while the other still moves is no
    // end. MOVING and IDLE are satisfied by a single axis, so {0, 1} passes both.
    const Case cases[] = {
        {"x begins, y idle", {{1, 0}}, ANY, BEGAN, true},
        {"x begins while y moves", {{0, 1}, {1, 1}}, ANY, BEGAN, false},
        {"both begin together", {{1, 1}}, ANY, BEGAN, true},
        {"y begins, x idle", {{0, 1}}, ANY, BEGAN, true},
        {"y begins while x moves", {{1, 0}, {1, 1}}, ANY, BEGAN, false},
        {"one axis moving is enough", {{0, 1}, {0, 1}}, ANY, MOVING, true},
        {"one axis idle is enough", {{0, 1}}, ANY, IDLE, true},
        {"both moving is not idle", {{1, 1}}, ANY, IDLE, false},
        {"x stops, y idle", {{1, 0}, {0, 0}}, ANY, BECAME_IDLE, true},
        {"x and y stop together", {{1, 1}, {0, 0}}, ANY, BECAME_IDLE, true},
        {"x stops while y moves", {{1, 1}, {0, 1}}, ANY, BECAME_IDLE, false},
        {"y stops, x long idle", {{0, 1}, {0, 0}}, ANY, BECAME_IDLE, true},
        {"nothing ever moved", {{0, 0}}, ANY, BECAME_IDLE, false},
        {"both axes need both", {{1, 0}}, BOTH, MOVING, false},
        {"both axes moving", {{1, 1}}, BOTH, MOVING, true},
        {"y axis alone", {{0, 2}}, Y_AXIS, BEGAN, true},
        {"x axis ignores y", {{0, 2}}, X_AXIS, MOVING, false},
        {"unknown axis rule", {{1, 1}}, 4, MOVING, false},
        {"NaN counts as motion", {{std::nan(""), 0}}, X_AXIS, BEGAN, true},
    };
    for (const Case& c : cases) {
        auto input = analog(c.trigger, c.axis);
        // Every move but the last only builds up history; the single check afterwards sees the
        // state left by the whole list.
        for (auto [x, y] : c.moves) input->updateValues(x, y);
        EXPECT_EQ(input->check(nullptr), c.want) << c.what;
    }
    // checkAxis takes its axis and trigger as arguments, so it can answer for BEGAN although this
    // input was built with MOVING. After one update of (0, 3), y has just begun and x has not
    // moved.
    auto input = analog(MOVING, ANY);
    input->updateValues(0, 3);
    EXPECT_FALSE(input->checkAxis(PxActionInputAnalog::A_X, MOVING));
    EXPECT_TRUE(input->checkAxis(PxActionInputAnalog::A_Y, BEGAN));
}

TEST(PxActionInputAnalogTest, PassingCheckFillsOnlyEmptyActionValues) {
    PxAction action(PxInputType::ANALOG, "move");
    auto input = analog(MOVING, ANY);
    input->updateValues(0.5, -1);
    // A value already in the action wins: x stays 9 although the input holds 0.5, while the empty
    // y takes -1. This is what lets the first passing input of an action decide its values.
    action._x = 9;
    EXPECT_TRUE(input->check(&action));
    EXPECT_EQ(action._x, 9);
    EXPECT_EQ(action._y, -1);

    PxAction untouched(PxInputType::ANALOG, "still");
    auto failing = analog(BEGAN, ANY);
    // The second identical update turns "began" into "moving", so a BEGAN input fails here and
    // must leave the action's values empty, not zero.
    failing->updateValues(4, 4);
    failing->updateValues(4, 4);
    EXPECT_FALSE(failing->check(&untouched));
    EXPECT_FALSE(untouched._x.has_value());
}

TEST_F(AnalogActionTest, NewestPassingInputGivesTheValues) {
    int calls = 0;
    auto action = std::make_shared<PxActionAnalog>("move", rt::func([&](std::shared_ptr<PxActionAnalog>) { ++calls; }));
    EXPECT_EQ(action->toString(), "PxAction(ANALOG) name:move x/y:null,null");
    auto older = std::make_shared<ScriptedAnalog>(MOVING, 0.5, -1);
    auto newer = std::make_shared<ScriptedAnalog>(MOVING, 3, 4);
    // Inputs are consulted from the latest added to the earliest. Both pass below, so newer fills
    // x and y with 3 and 4, and older then finds them taken.
    action->add(older)->add(newer);

    nextFrame();
    action->update();
    EXPECT_EQ(action->get_x(), 3);
    EXPECT_EQ(action->get_y(), 4);
    EXPECT_EQ(calls, 1);

    // The stored answer of the same frame keeps triggered but not the values.
    EXPECT_TRUE(action->check());
    EXPECT_EQ(action->get_x(), 0);
    // Asking again within the frame still runs the callback, so the count rises to 2 although the
    // inputs were not read afresh; x reads 0 because an empty value is reported as zero.
    EXPECT_EQ(calls, 2);

    // An input that fails contributes nothing, however large its values.
    newer->trigger = BEGAN;
    // newer has held 3, 4 since the frame before, so it is moving but no longer beginning, and its
    // BEGAN trigger fails. The values then come from older.
    nextFrame();
    action->update();
    EXPECT_EQ(action->toString(), "PxAction(ANALOG) name:move x/y:0.5,-1");

    older->sx = older->sy = 0;
    older->trigger = MOVING;
    nextFrame();
    // older is at rest and newer still fails, so nothing triggers. The callback count stays at the
    // 3 reached by the update before.
    EXPECT_FALSE(action->check());
    EXPECT_EQ(action->get_x(), 0);
    EXPECT_EQ(action->get_y(), 0);
    EXPECT_EQ(calls, 3);

    action->destroy();
    EXPECT_FALSE(action->callback);
    EXPECT_FALSE(action->inputs.has_value());
}

TEST(PxActionInputAnalogMouseTest, MotionScaling) {
    struct Case {
        const char* what;
        int32_t pixelsPerUnit;
        double deadZone;
        bool invertY, invertX;
        double toX, toY;
        double wantX, wantY, wantUnit;
    };
    // Each axis is the distance from the last position divided by the unit, and a result smaller
    // than the dead zone becomes 0. One pixel at unit 10 gives 0.1, which survives a dead zone of
    // 0.1 but not one of 0.2. A unit of zero or less is replaced by 1, and each invert flag flips
    // its own axis.
    const Case cases[] = {
        {"one pixel is exactly the dead zone", 10, 0.1, false, false, 1, 0, 0.1, 0, 10},
        {"below the dead zone", 10, 0.2, false, false, 1, -1, 0, 0, 10},
        {"no unit divides by one", 0, 0.1, false, false, 3, -4, 3, -4, 1},
        {"negative unit divides by one", -5, 0.1, false, false, 2, 0, 2, 0, 1},
        {"invertY comes before invertX", 10, 0.1, true, false, 20, 20, 2, -2, 10},
        {"invertX", 10, 0.1, false, true, 20, 20, -2, 2, 10},
    };
    for (const Case& c : cases) {
        PxActionInputAnalogMouseMotion input(MOVING, ANY, c.pixelsPerUnit, c.deadZone, c.invertY, c.invertX);
        EXPECT_EQ(input.pixelsPerUnit, c.wantUnit) << c.what;
        input.updateXYPosition(c.toX, c.toY);
        EXPECT_DOUBLE_EQ(input.x, c.wantX) << c.what;
        EXPECT_DOUBLE_EQ(input.y, c.wantY) << c.what;
        // The last position is stored raw, even when the dead zone swallowed the motion; otherwise
        // the next update would measure from the wrong place.
        EXPECT_EQ(input.lastX, c.toX) << c.what;
    }
    // Written by name to zero the unit must still not divide by it.
    PxActionInputAnalogMouseMotion input(MOVING);
    input.pixelsPerUnit = 0;
    input.updateXYPosition(5, 0);
    EXPECT_EQ(input.x, 5);
}

TEST_F(AnalogActionTest, MouseInputsFollowPxGMouse) {
    auto& mouse = *PxG::mouse;
    mouse.x = 50;
    mouse.y = 0;
    PxActionInputAnalogMouseMotion motion(MOVING);
    motion.update();
    EXPECT_EQ(motion.x, 5);  // the first update measures from the origin

    // Drag: no motion while the button is up, though the last position follows the mouse.
    PxActionInputAnalogClickAndDragMouseMotion drag(PxMouseButton::LEFT, MOVING);
    mouse.x = 10;
    drag.update();
    EXPECT_EQ(drag.x, 0);
    EXPECT_EQ(drag.lastX, 10);
    mouse._leftButton->press();
    // The drag input tracked the mouse to 10 while the button was up, so pressing and moving to 30
    // counts 20 pixels, or 2 units, and not the 30 from the origin.
    mouse.x = 30;
    drag.update();
    EXPECT_EQ(drag.x, 2);
    EXPECT_TRUE(drag.check(nullptr));
    // No button has the id -7, so the input must treat it as never held: the mouse is at 30, yet
    // no motion is reported.
    PxActionInputAnalogClickAndDragMouseMotion bogus(-7, MOVING);
    bogus.update();
    EXPECT_EQ(bogus.x, 0);
    mouse._leftButton->release();

    // Position: the values are the position; an unmoved mouse becomes idle, then stays idle.
    PxActionInputAnalogMousePosition position(BECAME_IDLE);
    mouse.x = 5;
    mouse.y = 7;
    // x and y hold 5 and 7 on all three updates, so whether they are zero says nothing about
    // motion. The input follows changes of position through xMoved instead: moved, just stopped,
    // at rest, and BECAME_IDLE passes on the second.
    const bool want[] = {false, true, false};
    const int32_t wantState[] = {PxInputStatus::JUST_PRESSED, PxInputStatus::JUST_RELEASED, PxInputStatus::RELEASED};
    for (int f = 0; f < 3; ++f) {
        position.update();
        EXPECT_EQ(position.check(nullptr), want[f]) << f;
        EXPECT_EQ(position.xMoved->current, wantState[f]) << f;
        EXPECT_EQ(position.x, 5);
        EXPECT_EQ(position.y, 7);
    }
}

TEST_F(AnalogActionTest, AddOperationsKeepTheirDefaultsAlsoByName) {
    auto action = std::make_shared<PxActionAnalog>("look");
    action->addMouseMotion(MOVING);
    auto obj = rt::createInstance(rt::findClass("engine.input.actions.PxActionAnalog"), {});
    ASSERT_TRUE(obj);
    // Only the required arguments are passed, so the reflected call has to supply the remaining
    // defaults itself. The loop below holds its result against the directly called addMouseMotion.
    const std::vector<rt::Dynamic> dragArgs = {rt::Dynamic(PxMouseButton::RIGHT), rt::Dynamic(MOVING)};
    rt::callMethod(rt::Dynamic(obj), "addMouseClickAndDragMotion", dragArgs);
    const std::vector<rt::Dynamic> posArgs = {rt::Dynamic(IDLE)};
    rt::callMethod(rt::Dynamic(obj), "addMousePosition", posArgs);
    auto byName = std::dynamic_pointer_cast<PxActionAnalog>(obj);

    auto motion = std::dynamic_pointer_cast<PxActionInputAnalogMouseMotion>((*action->inputs)[0]);
    auto drag = std::dynamic_pointer_cast<PxActionInputAnalogClickAndDragMouseMotion>((*byName->inputs)[0]);
    auto position = std::dynamic_pointer_cast<PxActionInputAnalogMousePosition>((*byName->inputs)[1]);
    ASSERT_TRUE(motion && drag && position);
    // The drag input derives from the motion input, so both can be checked through one base
    // pointer for the shared defaults.
    for (const PxActionInputAnalogMouseMotion* m : {motion.get(), static_cast<PxActionInputAnalogMouseMotion*>(drag.get())}) {
        EXPECT_EQ(m->axis, ANY);
        EXPECT_EQ(m->pixelsPerUnit, 10);
        EXPECT_DOUBLE_EQ(m->deadZone, 0.1);
        EXPECT_FALSE(m->invertX || m->invertY);
        EXPECT_EQ(m->inputID, -1);
        EXPECT_EQ(m->device, PxInputDevice::MOUSE);
        EXPECT_EQ(m->type, PxInputType::ANALOG);
    }
    EXPECT_EQ(drag->button, PxMouseButton::RIGHT);
    EXPECT_EQ(position->axis, ANY);
    EXPECT_EQ(position->trigger, IDLE);
    // Reading x by name goes through the getter, which turns the still empty value into 0.
    EXPECT_EQ(rt::Dynamic(obj).field("x").toString(), "0");
}

}  // namespace
