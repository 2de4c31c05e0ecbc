/*
 * Drives a mouse object with made-up stage events and checks what it reports after the next
 * update. Events enter through the stage's dispatch calls; the update turns them into positions,
 * button states, a wheel value and swipe records in PxG::swipes. Scale, tick count and camera view
 * come from static PxPointer members that the tests write directly. Order matters: send the
 * events, set the tick count, then update, because the time stamp of a press is taken at the
 * update and not at the event.
 */
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/input/PxPointer.h"
#include "engine/input/PxSwipe.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/mouse/PxMouseButton.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int MOUSE_LEFT = 0, MOUSE_MIDDLE = 1, MOUSE_RIGHT = 2;

// The stage and the mouse are made anew for a test, but PxG and PxPointer hold static state shared
// by the whole process. SetUp and TearDown both clear it, so a view or swipe left by one test
// cannot reach the next.
class MouseTest : public ::testing::Test {
protected:
    // The cursor container joins the stage before the mouse is built on the two. PxG::mouse must
    // be set as well, because static lookups such as PxMouseButton::getByID are given no mouse of
    // their own.
    void SetUp() override {
        PxG::width = 640;
        PxG::height = 360;
        PxPointer::game = {};
        PxPointer::cameraView = nullptr;
        PxG::swipes.clear();
        container = std::make_shared<platform::Sprite>();
        stage->addChild(container);
        mouse = std::make_shared<PxMouse>(container, stage);
        PxG::mouse = mouse;
    }
    void TearDown() override {
        // Without this the global would still refer to this test's mouse after the fixture is
        // gone.
        PxG::mouse = nullptr;
        PxG::swipes.clear();
        PxPointer::game = {};
        PxPointer::cameraView = nullptr;
    }
    void moveTo(double x, double y) { stage->dispatchMouseMove(x, y, false); }
    // Presses or releases at the pointer's present stage position, so a moveTo before it decides
    // where the event lands.
    void button(int which, bool down) { stage->dispatchMouseButton(down, which, stage->pointerX(), stage->pointerY(), 1); }
    // Swipes are dropped straight after the update, so a release handled here leaves no record;
    // tests that count swipes call mouse->update() themselves.
    void step() {
        mouse->update();
        PxG::swipes.clear();
    }
    // A view with the given zoom and scroll, standing for the default camera.
    static void useView(double zoom, double scrollX, double scrollY) {
        // Captured by copy, since the stored function outlives this call and its arguments.
        PxPointer::cameraView = [=](const PxCameraPtr&) {
            PxPointer::CameraView v;
            v.width = 640;
            v.height = 360;
            v.zoom = zoom;
            v.initialZoom = 1;
            v.scrollX = scrollX;
            v.scrollY = scrollY;
            return v;
        };
    }

    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(1280, 720);
    std::shared_ptr<platform::Sprite> container;
    std::shared_ptr<PxMouse> mouse;
};

// Follows a stage position through its conversions: divided by the game scale it is the global
// position, corrected for zoom the screen position, and shifted by the scroll the world position.
TEST_F(MouseTest, PositionsUnderScaleZoomAndScroll) {
    struct Case {
        double scale, stageX, stageY, zoom;
        int globalX, globalY, screenX, screenY, worldX, worldY;
    };
    // In the second row 101 / 2 = 50.5 gives global 50. At zoom 2 half the 640 wide view is added
    // and the sum divided by the zoom, (50 + 320) / 2 = 185, and the scroll of 10 makes 195. For
    // y, (25 + 180) / 2 = 102.5 is cut to 102, and the scroll of 20 makes 122.
    const Case cases[] = {
        {2, 101, 51, 1, 50, 25, 50, 25, 60, 45},
        {2, 101, 51, 2, 50, 25, 185, 102, 195, 122},
        {2, -3, 51, 1, -1, 25, -1, 25, 9, 45},  // truncated toward zero
        {1, 200.7, 100.2, 1, 200, 100, 200, 100, 210, 120},
    };
    for (const Case& c : cases) {
        PxPointer::game.scaleX = PxPointer::game.scaleY = c.scale;
        useView(c.zoom, 10, 20);
        moveTo(c.stageX, c.stageY);
        step();
        EXPECT_EQ(mouse->_globalScreenX, c.globalX) << c.stageX << " zoom " << c.zoom;
        EXPECT_EQ(mouse->_globalScreenY, c.globalY);
        EXPECT_EQ(mouse->screenX, c.screenX);
        EXPECT_EQ(mouse->screenY, c.screenY);
        EXPECT_EQ(mouse->x, c.worldX);
        EXPECT_EQ(mouse->y, c.worldY);
        // The drawn cursor follows the stage position, not the game one.
        EXPECT_DOUBLE_EQ(container->x(), c.stageX);
    }
    // The same input as the second row, read as points. These keep the fraction that the integer
    // fields drop: y is 102.5 here but 102 in screenY. They still start from the whole global
    // position, since 50.5 would give an x of 185.25.
    PxPointer::game.scaleX = PxPointer::game.scaleY = 2;
    useView(2, 10, 20);
    moveTo(101, 51);
    step();
    auto p = mouse->getScreenPosition();
    EXPECT_DOUBLE_EQ(p->x, 185);
    EXPECT_DOUBLE_EQ(p->y, 102.5);
    // Hands the point back to its pool, so p must not be used after this.
    p->put();
    auto w = mouse->getWorldPosition();
    EXPECT_DOUBLE_EQ(w->x, 195);
    EXPECT_DOUBLE_EQ(w->y, 122.5);
    w->put();
}

// With no view function set, zoom and scroll drop out and just the game scale is left: 300 / 2 =
// 150 and 140 / 2 = 70.
TEST_F(MouseTest, WithoutCameraTheScreenIsTheWorld) {
    PxPointer::game.scaleX = PxPointer::game.scaleY = 2;
    moveTo(300, 140);
    step();
    EXPECT_EQ(mouse->screenX, 150);
    EXPECT_EQ(mouse->x, 150);
    EXPECT_EQ(mouse->y, 70);
}

// Movement is judged by the world position, so a scrolling view counts as a move though the
// pointer rests. Two steps come first, because the one right after moveTo is itself a move.
TEST_F(MouseTest, JustMovedWhenTheViewScrolls) {
    useView(1, 0, 0);
    moveTo(100, 100);
    step();
    step();
    EXPECT_FALSE(mouse->get_justMoved());
    useView(1, 5, 0);
    step();
    EXPECT_TRUE(mouse->get_justMoved());
    step();
    EXPECT_FALSE(mouse->get_justMoved());
}

// The last wheel event before a step wins and deltas are not summed: 3 then -1 gives -1, not 2.
// Events that arrive while the mouse is disabled leave no value behind.
TEST_F(MouseTest, WheelLastsOneStep) {
    struct Case {
        std::vector<int> deltas;
        bool enabled;
        int firstStep;
    };
    const Case cases[] = {{{3}, true, 3}, {{3, -1}, true, -1}, {{3}, false, 0}, {{}, true, 0}};
    for (const Case& c : cases) {
        step();
        mouse->enabled = c.enabled;
        for (int d : c.deltas) stage->dispatchMouseWheel(10, 10, d);
        step();
        EXPECT_EQ(mouse->wheel, c.firstStep);
        step();
        EXPECT_EQ(mouse->wheel, 0);
        mouse->enabled = true;
    }
}

TEST_F(MouseTest, ButtonStatesAndSwipes) {
    PxPointer::game.ticks = 1000;
    moveTo(0, 0);
    step();
    button(MOUSE_LEFT, true);
    // The press shows at once, before an update has run. The update at tick 1100 keeps it just
    // pressed for that frame and stamps it with 1100, not with the 1000 at which the event came.
    EXPECT_TRUE(mouse->get_justPressed());
    PxPointer::game.ticks = 1100;
    mouse->update();
    EXPECT_TRUE(mouse->get_justPressed());
    EXPECT_EQ(mouse->get_justPressedTimeInTicks(), 1100);
    EXPECT_TRUE(PxG::swipes.empty());
    moveTo(30, 40);
    PxPointer::game.ticks = 1600;
    mouse->update();
    EXPECT_TRUE(mouse->get_pressed());
    EXPECT_FALSE(mouse->get_justPressed());
    button(MOUSE_LEFT, false);
    mouse->update();
    EXPECT_TRUE(mouse->get_justReleased());
    ASSERT_EQ(PxG::swipes.size(), 1u);
    const auto& swipe = *PxG::swipes[0];
    EXPECT_EQ(swipe.ID, PxMouseButton::LEFT);
    // From (0, 0) to (30, 40) is a 3-4-5 triangle, so the length is 50. The time runs from the
    // stamp at 1100 to 1600, 500 ticks, reported as 0.5 seconds.
    EXPECT_DOUBLE_EQ(swipe.get_distance(), 50);
    EXPECT_DOUBLE_EQ(swipe.get_duration(), 0.5);
    EXPECT_DOUBLE_EQ(swipe.endPosition->x, 30);
    // The start is the button's own point.
    EXPECT_EQ(swipe.startPosition, mouse->_leftButton->justPressedPosition);
    // Emptied by hand, so that a swipe reported a second time by the next update would be noticed.
    PxG::swipes.clear();
    mouse->update();
    EXPECT_FALSE(mouse->get_justReleased());
    EXPECT_TRUE(PxG::swipes.empty());
}

// Press and release both arrive before one update. The release is held back until the following
// update, so code that polls once per frame still sees the press; otherwise a fast click would
// vanish.
TEST_F(MouseTest, ClickWithinOneStepIsSeenPressedThenReleased) {
    for (int which : {MOUSE_LEFT, MOUSE_RIGHT}) {
        PxInput& b = which == MOUSE_LEFT ? static_cast<PxInput&>(*mouse->_leftButton) : *mouse->_rightButton;
        PxPointer::game.ticks = 500;
        moveTo(20, 0);
        button(which, true);
        button(which, false);
        mouse->update();
        EXPECT_TRUE(b.get_justPressed()) << which;
        EXPECT_TRUE(PxG::swipes.empty()) << which;
        const int pressX = mouse->screenX;
        // The pointer moves between the two updates, so a swipe start wrongly taken at the release
        // would show as 60 instead of 20.
        moveTo(60, 0);
        PxPointer::game.ticks = 520;
        mouse->update();
        ASSERT_NE(mouse->screenX, pressX);
        EXPECT_TRUE(b.get_justReleased()) << which;
        EXPECT_FALSE(b.get_pressed()) << which;
        // The swipe starts where and when the step saw the press.
        ASSERT_EQ(PxG::swipes.size(), 1u) << which;
        EXPECT_EQ(PxG::swipes[0]->_startTimeInTicks, 500);
        EXPECT_DOUBLE_EQ(PxG::swipes[0]->startPosition->x, pressX);
        EXPECT_DOUBLE_EQ(PxG::swipes[0]->endPosition->x, mouse->screenX);
        PxG::swipes.clear();
        mouse->update();
        EXPECT_TRUE(b.get_released()) << which;
        EXPECT_FALSE(b.get_justReleased()) << which;
        EXPECT_TRUE(PxG::swipes.empty()) << which;
    }
}

// Angles are in degrees, with 0 pointing up and growing clockwise: right is 90, down is 180 and
// left is -90. The y axis points down, so the upward row has a dy of -40.
TEST_F(MouseTest, SwipeAngles) {
    struct Case {
        double dx, dy, angle;
    };
    const Case cases[] = {{40, 0, 90}, {0, -40, 0}, {0, 40, 180}, {-40, 0, -90}};
    for (const Case& c : cases) {
        PxSwipe swipe(PxMouseButton::LEFT, PxPoint::get(100, 100), PxPoint::get(100 + c.dx, 100 + c.dy), 0);
        EXPECT_NEAR(swipe.get_angle(), c.angle, 1e-9) << c.dx << "," << c.dy;
        EXPECT_DOUBLE_EQ(swipe.get_distance(), 40);
    }
}

// Swipes follow the order in which the update handles the buttons, not the order of the releases:
// the right button is let go first, yet the left one's swipe is stored first.
TEST_F(MouseTest, TwoReleasesInOneStepLeftFirst) {
    button(MOUSE_RIGHT, true);
    button(MOUSE_LEFT, true);
    step();
    button(MOUSE_RIGHT, false);
    button(MOUSE_LEFT, false);
    mouse->update();
    ASSERT_EQ(PxG::swipes.size(), 2u);
    EXPECT_EQ(PxG::swipes[0]->ID, PxMouseButton::LEFT);
    EXPECT_EQ(PxG::swipes[1]->ID, PxMouseButton::RIGHT);
}

// When the pointer leaves the stage, the right and middle buttons count as let go, while the left
// stays pressed, so a left drag can go on outside.
TEST_F(MouseTest, LeavingReleasesRightAndMiddleOnly) {
    button(MOUSE_LEFT, true);
    button(MOUSE_RIGHT, true);
    button(MOUSE_MIDDLE, true);
    step();
    step();
    stage->dispatchMouseLeave();
    mouse->update();
    EXPECT_TRUE(mouse->get_pressed());
    EXPECT_TRUE(mouse->get_justReleasedRight());
    EXPECT_TRUE(mouse->get_justReleasedMiddle());
}

// A press that comes while disabled is lost rather than queued. reset() takes a held button
// straight to released, without the just-released frame that a real release gives.
TEST_F(MouseTest, DisabledIgnoresClicksAndResetReleases) {
    mouse->enabled = false;
    button(MOUSE_LEFT, true);
    step();
    EXPECT_FALSE(mouse->get_pressed());
    mouse->enabled = true;
    step();
    EXPECT_FALSE(mouse->get_pressed());  // not replayed
    button(MOUSE_LEFT, true);
    step();
    step();
    mouse->reset();
    EXPECT_FALSE(mouse->get_pressed());
    EXPECT_FALSE(mouse->get_justReleased());
}

// IDs that belong to no button, 0 and -4 here, give null rather than some default button, so
// callers have to check the result.
TEST_F(MouseTest, GetByID) {
    EXPECT_EQ(PxMouseButton::getByID(PxMouseButton::LEFT), mouse->_leftButton);
    EXPECT_EQ(PxMouseButton::getByID(PxMouseButton::MIDDLE), mouse->_middleButton);
    EXPECT_EQ(PxMouseButton::getByID(PxMouseButton::RIGHT), mouse->_rightButton);
    EXPECT_EQ(PxMouseButton::getByID(0), nullptr);
    EXPECT_EQ(PxMouseButton::getByID(-4), nullptr);
}

// Losing focus shows the system cursor and hides the drawn one without changing the visible flag,
// and gaining focus restores the display from that flag. Hence two rounds: with the flag true the
// drawn cursor returns, with it false neither cursor shows.
TEST_F(MouseTest, CursorAcrossFocusChanges) {
    mouse->set_visible(true);
    EXPECT_TRUE(container->visible());
    EXPECT_FALSE(PxMouse::systemCursorShown);
    ASSERT_NE(mouse->_cursor, nullptr);  // the default arrow was loaded
    ASSERT_NE(mouse->_cursor->bitmapData(), nullptr);
    EXPECT_EQ(mouse->_cursor->bitmapData()->width(), 24);
    EXPECT_EQ(mouse->_cursor->bitmapData()->getPixel32(0, 0) >> 24, 0xFFu);  // the tip is drawn

    mouse->onFocusLost();
    EXPECT_FALSE(container->visible());
    EXPECT_TRUE(PxMouse::systemCursorShown);
    mouse->onFocus();
    EXPECT_TRUE(container->visible());
    EXPECT_FALSE(PxMouse::systemCursorShown);
    EXPECT_TRUE(mouse->visible);

    mouse->set_visible(false);
    mouse->onFocusLost();
    EXPECT_TRUE(PxMouse::systemCursorShown);
    mouse->onFocus();
    EXPECT_FALSE(PxMouse::systemCursorShown);
    EXPECT_FALSE(container->visible());
    EXPECT_FALSE(mouse->visible);
}

// In this mode the visible flag drives the system cursor in place of the container, which stays
// hidden for both values of the flag.
TEST_F(MouseTest, SystemCursorMode) {
    mouse->set_visible(true);
    mouse->set_useSystemCursor(true);
    EXPECT_FALSE(container->visible());
    EXPECT_TRUE(PxMouse::systemCursorShown);
    mouse->set_visible(false);
    EXPECT_FALSE(PxMouse::systemCursorShown);
    EXPECT_FALSE(container->visible());
}

TEST_F(MouseTest, LoadAndUnload) {
    // A path that cannot be loaded still yields a cursor object, but one without pixels, so
    // bitmapData() can be null while a cursor is set.
    mouse->load("no/such/cursor.png");
    ASSERT_NE(mouse->_cursor, nullptr);
    EXPECT_EQ(mouse->_cursor->bitmapData(), nullptr);
    EXPECT_EQ(container->numChildren(), 1);
    auto custom = platform::BitmapData::create(8, 8, true, 0xFFFF0000);
    // The arguments after the bitmap are the scale, 2, and the offset, (3, 4).
    mouse->load(custom, 2, 3, 4);
    EXPECT_EQ(container->numChildren(), 1);  // the previous cursor was removed
    EXPECT_EQ(mouse->_cursor->bitmapData(), custom);
    EXPECT_DOUBLE_EQ(mouse->_cursor->x(), 3);
    EXPECT_DOUBLE_EQ(mouse->_cursor->scaleY(), 2);

    container->setVisible(true);
    mouse->unload();  // visible: the default arrow comes back
    ASSERT_NE(mouse->_cursor, nullptr);
    EXPECT_EQ(mouse->_cursor->bitmapData()->width(), 24);

    container->setVisible(false);
    mouse->unload();  // hidden: nothing is left
    EXPECT_EQ(mouse->_cursor, nullptr);
    EXPECT_EQ(container->numChildren(), 0);
    mouse->unload();  // nothing to drop
    mouse->set_visible(true);
    EXPECT_NE(mouse->_cursor, nullptr);
}

// The pointer at (50, 50) lies inside the first object, which covers 40 to 60 on both axes. A
// group is searched through its members, nested groups included, and null counts as no overlap.
TEST_F(MouseTest, OverlapsObjectsAndGroups) {
    moveTo(50, 50);
    step();
    auto inside = std::make_shared<PxObject>(40, 40, 20, 20);
    auto outside = std::make_shared<PxObject>(200, 200, 20, 20);
    EXPECT_TRUE(mouse->overlaps(inside));
    EXPECT_FALSE(mouse->overlaps(outside));

    auto group = std::make_shared<PxTypedGroup<PxBasic>>();
    group->add(outside);
    EXPECT_FALSE(mouse->overlaps(group));
    auto nested = std::make_shared<PxTypedGroup<PxBasic>>();
    nested->add(inside);
    group->add(nested);
    EXPECT_TRUE(mouse->overlaps(group));
    inside->exists = false;  // members that do not exist are skipped
    EXPECT_FALSE(mouse->overlaps(group));
    EXPECT_FALSE(mouse->overlaps(nullptr));
}

// destroy() has to take the mouse's handlers off the stage, because the stage lives on and would
// keep calling them. The fixture still holds the mouse, so its wheel can be read afterwards: a 2
// would mean that a handler was left attached.
TEST_F(MouseTest, DestroyDetachesListeners) {
    const std::size_t before = stage->listenerCount("mouseDown");
    mouse->destroy();
    EXPECT_EQ(stage->listenerCount("mouseDown"), before - 1);
    PxG::mouse = nullptr;
    button(MOUSE_LEFT, true);  // reaches no dead button
    stage->dispatchMouseWheel(0, 0, 2);
    EXPECT_EQ(mouse->wheel, 0);
}

}  // namespace
