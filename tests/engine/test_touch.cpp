/*
 * Feeds touch events into a stage and checks what the touch manager makes of them: positions in
 * game pixels, pressed and released states, pooling of lifted touches and the swipes they leave
 * behind. Events reach the manager at once through its listeners on the stage, while update()
 * moves the states on, so the order of events and updates in a test decides what is seen. Scale,
 * game sprite, tick count and the swipe list are statics shared by the tests, and the fixture sets
 * them back before and after a test.
 */
#include "engine/PxG.h"
#include "engine/input/PxPointer.h"
#include "engine/input/PxSwipe.h"
#include "engine/input/touch/PxTouch.h"
#include "engine/input/touch/PxTouchManager.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/TouchEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform::TouchEvent;

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        PxG::width = 640;
        PxG::height = 360;
        PxPointer::game = {};
        PxPointer::cameraView = nullptr;
        PxG::swipes.clear();
    }
    void TearDown() override {
        PxG::swipes.clear();
        PxPointer::game = {};
    }
    void begin(int id, double x, double y) { stage->dispatchTouch(TouchEvent::TOUCH_BEGIN, id, x, y, false, 1); }
    void move(int id, double x, double y) { stage->dispatchTouch(TouchEvent::TOUCH_MOVE, id, x, y, false, 1); }
    // The coordinates may stay at 0 because a lift does not move the touch: its last begin or move
    // position counts.
    void end(int id, double x = 0, double y = 0) { stage->dispatchTouch(TouchEvent::TOUCH_END, id, x, y, false, 1); }

    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(1280, 720);
    // Must stay below stage, since members are built in the order they are declared and the
    // manager takes the stage in its constructor.
    std::shared_ptr<PxTouchManager> touches = std::make_shared<PxTouchManager>(stage);
};

TEST_F(TouchTest, BeginPositionIsTruncatedThenScaled) {
    struct Case {
        double scale, offsetX;
        int wantX, wantY;
    };
    // offsetX: the game sprite's place on the stage.
    const Case cases[] = {{1, 0, 200, 100}, {2, 0, 100, 50}, {1, 50, 150, 100}};
    int id = 0;
    for (const Case& c : cases) {
        auto sprite = std::make_shared<platform::Sprite>();
        sprite->setX(c.offsetX);
        stage->addChild(sprite);
        PxPointer::game.sprite = sprite;
        PxPointer::game.scaleX = PxPointer::game.scaleY = c.scale;
        // A new id for each case, because a begin on a known id would reuse the touch of the case
        // before.
        begin(++id, 200.7, 100.2);
        auto touch = touches->getByID(id);
        ASSERT_NE(touch, nullptr);
        EXPECT_EQ(touch->_globalScreenX, c.wantX) << c.scale << " " << c.offsetX;
        EXPECT_EQ(touch->_globalScreenY, c.wantY);
        stage->removeChild(sprite.get());
    }
}

TEST_F(TouchTest, HeldThreeStepsThenLifted) {
    PxPointer::game.ticks = 100;
    begin(7, 10, 10);
    auto touch = touches->getByID(7);
    ASSERT_NE(touch, nullptr);
    // Just pressed holds for the first update after the begin; from then on the touch counts as
    // pressed alone.
    const std::vector<bool> justPressed = {true, false, false};
    for (bool jp : justPressed) {
        touches->update();
        EXPECT_EQ(touch->get_justPressed(), jp);
        EXPECT_TRUE(touch->get_pressed());
    }
    EXPECT_EQ(touch->justPressedTimeInTicks, 100);
    move(7, 40, 50);
    PxPointer::game.ticks = 400;
    end(7);
    touches->update();
    EXPECT_TRUE(touch->get_justReleased());
    ASSERT_EQ(PxG::swipes.size(), 1u);
    EXPECT_EQ(PxG::swipes[0]->ID, 7);
    // From (10, 10) to (40, 50) is 30 across and 40 down, so 50 in a straight line. The ticks are
    // milliseconds: 400 - 100 = 300, or 0.3 s.
    EXPECT_DOUBLE_EQ(PxG::swipes[0]->get_distance(), 50);
    EXPECT_DOUBLE_EQ(PxG::swipes[0]->get_duration(), 0.3);
    // Emptied by hand so that a second swipe from the same lift would show after the next update.
    PxG::swipes.clear();
    touches->update();
    EXPECT_TRUE(touch->get_released());
    EXPECT_FALSE(touch->get_justReleased());
    EXPECT_TRUE(PxG::swipes.empty());
    // A lifted touch stays in the list for one update as released, so its state can still be read,
    // and goes to the pool on the one after.
    ASSERT_EQ(touches->list.size(), 1u);
    touches->update();  // retired
    EXPECT_TRUE(touches->list.empty());
    EXPECT_EQ(touches->getByID(7), nullptr);
    ASSERT_EQ(touches->_inactiveTouches.size(), 1u);
    EXPECT_EQ(touches->_inactiveTouches[0], touch);

    begin(8, 5, 5);  // the pooled touch is reused
    EXPECT_EQ(touches->getByID(8), touch);
    EXPECT_EQ(touch->get_touchPointID(), 8);
    EXPECT_TRUE(touches->_inactiveTouches.empty());
}

TEST_F(TouchTest, BeginAndEndWithinOneStep) {
    begin(1, 30, 30);
    end(1);
    touches->update();
    auto touch = touches->getByID(1);
    ASSERT_NE(touch, nullptr);
    EXPECT_TRUE(touch->get_justReleased());
    EXPECT_FALSE(touch->get_justPressed());
    ASSERT_EQ(PxG::swipes.size(), 1u);
    // No update saw the press, so the swipe's start was not filled in and keeps -1 and 0, though
    // its end is the real 30.
    EXPECT_EQ(PxG::swipes[0]->_startTimeInTicks, -1);
    EXPECT_DOUBLE_EQ(PxG::swipes[0]->startPosition->x, 0);
    EXPECT_DOUBLE_EQ(PxG::swipes[0]->endPosition->x, 30);
}

TEST_F(TouchTest, TwoLiftsInOneStepSwipeInReverseOrder) {
    begin(1, 0, 0);
    begin(2, 0, 0);
    touches->update();
    end(1);
    end(2);
    touches->update();
    ASSERT_EQ(PxG::swipes.size(), 2u);
    // The touch that began later delivers its swipe first, so code reading swipes[0] gets touch 2
    // here.
    EXPECT_EQ(PxG::swipes[0]->ID, 2);
    EXPECT_EQ(PxG::swipes[1]->ID, 1);
}

TEST_F(TouchTest, JustStartedAndJustReleased) {
    begin(1, 0, 0);
    touches->update();
    begin(2, 0, 0);
    touches->update();
    // Filled with old entries on purpose: justStarted must empty the vector it is given before
    // adding touch 2, and return that same vector.
    std::vector<PxTouchPtr> reused = {touches->getByID(1), touches->getByID(1)};
    auto& same = touches->justStarted(reused);
    EXPECT_EQ(&same, &reused);
    ASSERT_EQ(reused.size(), 1u);
    EXPECT_EQ(reused[0]->get_touchPointID(), 2);
    EXPECT_TRUE(touches->justReleased().empty());
    end(1);
    touches->update();
    auto released = touches->justReleased();
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0]->get_touchPointID(), 1);
}

TEST_F(TouchTest, FocusLossPoolsEveryTouch) {
    EXPECT_EQ(touches->getFirst(), nullptr);
    begin(1, 0, 0);
    begin(2, 0, 0);
    touches->update();
    EXPECT_EQ(touches->getFirst()->get_touchPointID(), 1);
    touches->onFocusLost();
    EXPECT_TRUE(touches->list.empty());
    EXPECT_EQ(touches->_inactiveTouches.size(), 2u);
    // Events for an id that is no longer in the list are ignored, so the later lift produces no
    // swipe.
    move(1, 50, 50);
    end(1);
    touches->update();
    EXPECT_TRUE(PxG::swipes.empty());
    EXPECT_TRUE(touches->list.empty());
}

TEST_F(TouchTest, BeginOnAKnownIdMovesAndPressesAgain) {
    begin(3, 10, 10);
    touches->update();
    // A second begin without an end between them must not add a second entry for the id. Position
    // and status are expected to change before the next update.
    begin(3, 20, 20);
    EXPECT_EQ(touches->list.size(), 1u);
    auto touch = touches->getByID(3);
    EXPECT_EQ(touch->_globalScreenX, 20);
    EXPECT_EQ(touch->input->current, PxInputStatus::PRESSED);
}

TEST_F(TouchTest, DestroyDetachesListeners) {
    begin(1, 0, 0);
    touches->destroy();
    EXPECT_EQ(stage->listenerCount(TouchEvent::TOUCH_BEGIN), 0u);
    // The manager object is still alive here, so a listener left on the stage would have added
    // touch 2 to the list.
    begin(2, 0, 0);
    end(1);
    EXPECT_TRUE(touches->list.empty());
}

}  // namespace
