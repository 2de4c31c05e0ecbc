// The engine button, its text and sprite forms, driven by stage mouse events as a user would.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/input/PxPointer.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/mouse/PxMouseButton.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/ui/PxButton.h"
#include "engine/ui/PxSpriteButton.h"
#include "engine/ui/PxTypedButton.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "tests/support/EngineRenderState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Input takes two routes here. The stage dispatches mouse events at once, and a pressed button
// hears the left button's release that way; hovering and pressing are noticed only when step()
// updates the mouse and then the buttons. Tests therefore choose with care where they call step()
// and take().
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        PxG::width = 640;
        PxG::height = 360;
        // The default camera list is global, so the old one is kept for TearDown and replaced by a
        // list with a single unzoomed 640 by 360 camera.
        oldCameras = PxBasic::defaultCameras();
        PxBasic::defaultCameras() = std::make_shared<std::vector<PxCameraPtr>>();
        PxBasic::defaultCameras()->push_back(std::make_shared<PxCamera>(0, 0, 640, 360, 1));
        PxG::hostStage = stage;
        PxPointer::game = {};
        container = std::make_shared<platform::Sprite>();
        stage->addChild(container);
        mouse = std::make_shared<PxMouse>(container, stage);
        PxG::mouse = mouse;
    }
    void TearDown() override {
        // Buttons go first, while the stage is still set, because each live one holds a mouseUp
        // listener on it. Tests may have destroyed some already, which a second destroy tolerates.
        for (auto& b : buttons) b->destroy();
        buttons.clear();
        PxG::mouse = nullptr;
        PxG::hostStage = nullptr;
        PxPointer::game = {};
        PxBasic::defaultCameras() = oldCameras;
        PxG::bitmap().reset();
    }

    // A default button at (x, y) whose four events write into the log.
    template <class T = PxTypedButton<PxSprite>>
    std::shared_ptr<T> button(double x, double y, const std::string& tag = "") {
        // Buttons are made through create rather than a plain constructor call, so that an
        // overridden loadDefaultGraphic, as in WideButton below, is the one that runs.
        auto b = PxTypedButtonBase::create<T>(x, y);
        watch(*b, tag);
        // The list keeps the button alive, lets step() update it and lets TearDown destroy it.
        buttons.push_back(b);
        return b;
    }
    void watch(PxTypedButtonBase& b, const std::string& tag) {
        b.onUp->callback = [this, tag] { log.push_back(tag + "up"); };
        b.onDown->callback = [this, tag] { log.push_back(tag + "down"); };
        b.onOver->callback = [this, tag] { log.push_back(tag + "over"); };
        b.onOut->callback = [this, tag] { log.push_back(tag + "out"); };
    }
    // The move carries the mouse's current held state, so moving after a press counts as a drag.
    void moveTo(double x, double y) { stage->dispatchMouseMove(x, y, mouse->get_pressed()); }
    // The press lands wherever the stage last saw the pointer, so a moveTo has to come first.
    // Button 0 is the default and 2 is the right one.
    void press(int which = 0) { stage->dispatchMouseButton(true, which, stage->pointerX(), stage->pointerY(), 1); }
    void release(int which = 0) { stage->dispatchMouseButton(false, which, stage->pointerX(), stage->pointerY(), 1); }
    // One update step as the game runs it: inputs first, then the objects.
    void step() {
        // The mouse has to update first, or the buttons would react to the previous step's input.
        mouse->update();
        // The loop runs over a copy of the list, so a callback that changes the list cannot upset
        // the iteration.
        for (auto& b : std::vector<PxTypedButtonBasePtr>(buttons)) b->update(1.0 / 60);
    }
    // Swapping empties the log, so each check sees only the events since the last take().
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }
    // An empty string covers both a button without animation and one with nothing playing.
    static std::string anim(const PxTypedButtonBase& b) {
        return b.animation && b.animation->get_name() ? *b.animation->get_name() : "";
    }

    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(640, 360);
    std::shared_ptr<platform::Sprite> container;
    std::shared_ptr<PxMouse> mouse;
    PxCameraList oldCameras;
    std::vector<PxTypedButtonBasePtr> buttons;
    Log log;
};

TEST_F(ButtonTest, AClickPressesOnTheUpdateAndClicksAtTheRelease) {
    auto b = button(100, 100);
    EXPECT_EQ(b->get_width(), 80);
    EXPECT_EQ(b->get_height(), 20);
    EXPECT_EQ(b->numFrames, 3);
    EXPECT_EQ(b->scrollFactor->x, 0);
    // The default button spans x 100 to 180 and y 100 to 120, so (110, 105) is inside it and (300,
    // 300), used below, is outside.
    moveTo(110, 105);
    step();
    EXPECT_EQ(take(), Log{"over"});
    EXPECT_EQ(b->status, PxButton::HIGHLIGHT);
    EXPECT_EQ(anim(*b), "highlight");
    press();
    step();
    EXPECT_EQ(take(), Log{"down"});
    EXPECT_EQ(b->status, PxButton::PRESSED);
    EXPECT_EQ(anim(*b), "pressed");
    EXPECT_TRUE(b->get_justPressed());
    // justPressed lasts for a single update, while pressed holds until the release.
    step();
    EXPECT_TRUE(b->get_pressed());
    EXPECT_FALSE(b->get_justPressed());
    EXPECT_TRUE(take().empty());
    release();
    EXPECT_EQ(take(), Log{"up"}) << "the click comes with the release, before any update";
    EXPECT_EQ(b->status, PxButton::NORMAL);
    EXPECT_FALSE(b->get_currentInput());
    // The release put the status back to normal with the pointer still on the button, so the next
    // update reports a fresh "over".
    step();
    EXPECT_EQ(take(), Log{"over"}) << "no second click for the same release";
    moveTo(300, 300);
    step();
    EXPECT_EQ(take(), Log{"out"});
    step();
    EXPECT_TRUE(take().empty()) << "hovering fires once each way";
}

// With swiping allowed, a held pointer coming back on presses the button again, and the release
// then clicks at once. Without it, coming back only highlights, so the release event finds nothing
// pressed; the click comes from the following update, through the input kept from the first press.
TEST_F(ButtonTest, LeavingWhilePressedAndSwipingBackOn) {
    struct Case {
        bool swiping;
        Log back, atRelease, afterRelease;
    };
    const Case cases[] = {
        {true, {"down"}, {"up"}, {"over"}},
        {false, {"over"}, {}, {"up"}},  // onOut left the press's input in place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swiping);
        auto b = button(100, 100);
        b->allowSwiping = c.swiping;
        moveTo(110, 105);
        step();
        press();
        step();
        moveTo(300, 300);
        step();
        EXPECT_EQ(take(), (Log{"over", "down", "out"}));
        EXPECT_FALSE(b->get_pressed());
        moveTo(110, 105);
        step();
        EXPECT_EQ(take(), c.back);
        release();
        EXPECT_EQ(take(), c.atRelease);
        step();
        EXPECT_EQ(take(), c.afterRelease);
        // The pointer is parked off the button and the log emptied, so the next row starts with no
        // hover and no leftover events.
        moveTo(300, 300);
        step();
        take();
        b->destroy();
        buttons.clear();
    }
}

TEST_F(ButtonTest, ReleasingOffTheButtonBetweenUpdatesStillClicks) {
    auto b = button(100, 100);
    moveTo(110, 105);
    step();
    press();
    step();
    // No update runs between the move and the release, so the button is still pressed and clicks
    // although the pointer is already elsewhere.
    moveTo(300, 300);
    release();
    EXPECT_EQ(take(), (Log{"over", "down", "up"}));
    step();
    EXPECT_TRUE(take().empty());
    // Moved off and seen off by an update first: the release finds it normal and clicks nothing.
    moveTo(110, 105);
    step();
    press();
    step();
    moveTo(300, 300);
    step();
    release();
    step();
    EXPECT_EQ(take(), (Log{"over", "down", "out"}));
}

// The list replaces the default choice, so the left button no longer presses it and only the hover
// is logged.
TEST_F(ButtonTest, OnlyTheListedMouseButtonsPressIt) {
    auto b = button(100, 100);
    b->mouseButtons = {PxMouseButton::RIGHT, 7};  // an unknown ID is skipped
    moveTo(110, 105);
    step();
    press(0);
    step();
    release(0);
    step();
    EXPECT_EQ(take(), Log{"over"});
    press(2);
    step();
    EXPECT_EQ(take(), Log{"down"});
    // The log is read after the step and holds "up" alone. Had the release event itself clicked,
    // this same update would already have added "over", which instead arrives one step later.
    release(2);
    step();
    EXPECT_EQ(take(), Log{"up"}) << "the right button's release is seen by the update";
    step();
    EXPECT_EQ(take(), Log{"over"});
}

// Both cameras cover the same area, so one update finds the pointer on the button twice. The press
// is reported for each camera, but the hover and the click only once.
TEST_F(ButtonTest, SeenThroughTwoCamerasItGoesDownTwice) {
    PxBasic::defaultCameras()->push_back(std::make_shared<PxCamera>(0, 0, 640, 360, 1));
    auto b = button(100, 100);
    moveTo(110, 105);
    step();
    press();
    step();
    EXPECT_EQ(take(), (Log{"over", "down", "down"}));
    EXPECT_TRUE(b->get_pressed());
    EXPECT_FALSE(b->get_justPressed()) << "pressed twice in one update";
    release();
    EXPECT_EQ(take(), Log{"up"});
}

// The pointer's world position carries the camera's scroll; the point test takes it back out, so
// a button reacts where its camera draws it whatever its scroll factor, and nowhere else.
TEST_F(ButtonTest, AScrolledZoomedCameraTakesClicksWhereItDrawsTheButton) {
    struct Case {
        double scrollFactor, zoom;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {0, 2}, {1, 2}, {0.5, 1.5}};
    // wireCameraStatics may replace this static hook, so it is saved here and put back at the end
    // for the tests that follow.
    const auto oldView = PxPointer::cameraView;
    CameraFrontEnd::wireCameraStatics();
    testsupport::MainCameraSwap mainCamera;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scroll factor " << c.scrollFactor << ", zoom " << c.zoom);
        auto camera = std::make_shared<PxCamera>(0, 0, 640, 360, 1);
        camera->set_zoom(c.zoom);
        // The scroll is far from zero in both directions, so a scroll added or removed the wrong
        // way would move the hit area well off the button.
        camera->scroll->set(280, 360);
        mainCamera.use(camera);
        // On the camera's screen at (300, 200) whatever the scroll factor.
        auto b = button(300 + 280 * c.scrollFactor, 200 + 360 * c.scrollFactor);
        b->scrollFactor->set(c.scrollFactor, c.scrollFactor);
        // Where the camera's canvas puts that screen point in the window.
        const double drawnX = camera->x + (300 + b->get_width() / 2 - camera->viewOffsetX) * c.zoom;
        const double drawnY = camera->y + (200 + b->get_height() / 2 - camera->viewOffsetY) * c.zoom;
        // A point outside the window would make the click fail for a reason that has nothing to do
        // with the button.
        ASSERT_GT(drawnX, 0);
        ASSERT_LT(drawnX, 640);
        ASSERT_LT(drawnY, 360);
        moveTo(drawnX, drawnY);
        step();
        press();
        step();
        release();
        EXPECT_EQ(take(), (Log{"over", "down", "up"})) << "a click at its drawn centre";
        // Just right of the drawn button: nothing there.
        moveTo(drawnX + b->get_width() * c.zoom, drawnY);
        step();
        // This discards the "out" caused by leaving, so that the final check covers only the press
        // and release.
        take();
        press();
        step();
        release();
        step();
        EXPECT_TRUE(take().empty()) << "nothing reacts off the drawn button";
        b->destroy();
        buttons.clear();
        // The main camera is put back before this one is destroyed, so it never points at a dead
        // camera.
        mainCamera.restore();
        camera->destroy();
    }
    PxPointer::cameraView = oldView;
}

TEST_F(ButtonTest, ADragPastTheLimitLetsGo) {
    auto b = button(100, 100);
    b->maxInputMovement = 10;
    moveTo(105, 105);
    step();
    press();
    step();
    // The drag is 11 pixels against a limit of 10, and x 116 is still well inside the button, so
    // the "out" comes from the distance and not from leaving it.
    moveTo(116, 105);
    step();
    EXPECT_EQ(take(), (Log{"over", "down", "out"}));
    EXPECT_FALSE(b->get_currentInput());
    step();
    EXPECT_EQ(take(), Log{"down"}) << "the held pointer now counts as one that came onto it";
    release();
    EXPECT_EQ(take(), Log{"up"});
}

TEST_F(ButtonTest, DisabledMouseAndHiddenButtonsDoNothing) {
    auto b = button(100, 100);
    // With the mouse disabled the button still updates and picks its normal animation, but no
    // pointer reaches it.
    mouse->enabled = false;
    moveTo(110, 105);
    step();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(b->status, PxButton::NORMAL);
    mouse->enabled = true;
    b->visible = false;
    step();
    press();
    step();
    release();
    step();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(anim(*b), "normal") << "the first visible update chose it";
    // The status is forced while hidden. Once the button is visible, an update that finds no
    // pointer on it sees a status other than normal and reports "out".
    b->set_status(PxButton::PRESSED);
    b->visible = true;
    moveTo(300, 300);
    step();
    EXPECT_EQ(take(), Log{"out"});
}

TEST_F(ButtonTest, TheLabelFadesAtOnceAndMovesWithTheButton) {
    auto b = button(100, 100);
    auto label = std::make_shared<PxSprite>();
    label->makeGraphic(10, 10);
    b->set_label(label);
    EXPECT_EQ(label->scrollFactor, b->scrollFactor) << "one point, not a copy";
    EXPECT_EQ(std::make_pair(label->x, label->y), std::make_pair(100.0, 100.0));
    EXPECT_DOUBLE_EQ(label->alpha, 1) << "attaching a label does not fade it";
    // The label's alpha is the button's times a factor for the current status: 0.5 times 0.8 gives
    // 0.4 when normal, and 0.5 times 0.5 gives 0.25 when pressed.
    b->set_alpha(0.5);
    EXPECT_DOUBLE_EQ(label->alpha, 0.4);
    b->set_status(PxButton::PRESSED);
    EXPECT_DOUBLE_EQ(label->alpha, 0.25);
    EXPECT_EQ(label->y, 100) << "the position waits for the next move";
    b->pixelPerfectPosition = false;
    // Any move places the label again, and this one also applies the pressed offset of one pixel,
    // hence y 101.
    b->set_x(50.7);
    EXPECT_EQ(std::make_pair(label->x, label->y), std::make_pair(50.7, 101.0));
    b->pixelPerfectPosition = true;
    // Setting the same x still places the label again, which is how the changed rounding takes
    // effect.
    b->set_x(50.7);
    EXPECT_EQ(std::make_pair(label->x, label->y), std::make_pair(50.0, 101.0)) << "floored with pixelPerfectPosition";
    b->destroy();
    EXPECT_FALSE(label->exists);
    b->destroy();  // a second destroy is harmless
    buttons.clear();
}

// Both buttons lie on the same spot and are pressed together, so one release is due to reach both.
// The first one's callback destroys the second in the middle of that dispatch.
TEST_F(ButtonTest, DestroyedButtonsHearNoRelease) {
    auto first = button(100, 100, "a.");
    auto second = button(100, 100, "b.");
    first->onUp->callback = [&] {
        log.push_back("a.up");
        second->destroy();
    };
    moveTo(110, 105);
    step();
    press();
    step();
    take();
    EXPECT_EQ(first->status, PxButton::PRESSED);
    EXPECT_EQ(second->status, PxButton::PRESSED);
    release();
    EXPECT_EQ(take(), Log{"a.up"}) << "destroyed during the dispatch, so not called";
    const auto listeners = stage->listenerCount("mouseUp");
    first->destroy();
    // Exactly one listener goes with the first button, as the second gave up its own when it was
    // destroyed.
    EXPECT_EQ(stage->listenerCount("mouseUp"), listeners - 1);
    // No step follows, so only a listener left on the stage could write to the log.
    press();
    release();
    EXPECT_TRUE(take().empty());
}

// A subclass whose graphic comes from its own override, reached from the base's construction.
class WideButton : public PxTypedButton<PxSprite> {
public:
    using PxTypedButton<PxSprite>::PxTypedButton;
    // One solid 120 by 30 picture replaces the default strip of three frames.
    void loadDefaultGraphic() override { makeGraphic(120, 30, static_cast<int32_t>(0xFF00FF00u)); }
};

TEST_F(ButtonTest, TheMostDerivedGraphicLoaderRunsAndOneFrameServesEveryLook) {
    auto b = button<WideButton>(0, 0);
    EXPECT_EQ(b->get_width(), 120);
    EXPECT_EQ(b->numFrames, 1);
    moveTo(5, 5);
    step();
    press();
    step();
    EXPECT_EQ(anim(*b), "pressed");
    // There is no separate pressed frame, so the pressed animation shows frame 0, the only one.
    EXPECT_EQ(b->animation->frameIndex, 0);
}

// The default graphic is one 80 by 60 strip with a 20 pixel high frame for each status, so frame f
// starts at row f * 20.
TEST_F(ButtonTest, TheDefaultLooksAreThreeBevelledBars) {
    auto b = button(0, 0);
    const auto& bmp = *b->graphic->bitmap;
    ASSERT_EQ(bmp.width(), 80);
    ASSERT_EQ(bmp.height(), 60);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(bmp.getPixel32(0, f * 20), 0u) << "corners are clear";
        EXPECT_EQ(bmp.getPixel32(0, f * 20 + 10), 0xFF000000u) << "black outer line";
    }
    // These sample the middle of each frame, at rows 10, 30 and 50. The low byte is enough to
    // compare brightness: highlight is lighter than normal and pressed is darker.
    const uint32_t normal = bmp.getPixel32(40, 10), highlight = bmp.getPixel32(40, 30), pressed = bmp.getPixel32(40, 50);
    EXPECT_GT(highlight & 0xFF, normal & 0xFF);
    EXPECT_LT(pressed & 0xFF, normal & 0xFF);
}

TEST_F(ButtonTest, TheTextButtonCaptionsItself) {
    auto b = PxButton::make(10, 20, std::string("OK"), [this] { log.push_back("clicked"); });
    buttons.push_back(b);
    ASSERT_TRUE(b->label);
    EXPECT_EQ(b->get_text(), "OK");
    // The caption sits at an offset of (-1, 3) from the button, so (10, 20) gives (9, 23).
    EXPECT_EQ(std::make_pair(b->label->x, b->label->y), std::make_pair(9.0, 23.0));
    EXPECT_EQ(b->label->get_fieldWidth(), 80);
    EXPECT_EQ(b->label->get_size(), 8);
    EXPECT_EQ(b->label->color & 0xFFFFFF, 0x333333);
    EXPECT_DOUBLE_EQ(b->label->alpha, 0.8);
    moveTo(20, 25);
    step();
    press();
    step();
    // The y does not change, but setting it places the label again with the pressed offset: 20 + 3
    // + 1 is 24.
    b->set_y(20);
    EXPECT_EQ(b->label->y, 24) << "one lower while pressed";
    EXPECT_DOUBLE_EQ(b->label->alpha, 0.5);
    release();
    EXPECT_EQ(take(), Log{"clicked"});
    b->loadGraphic(PxGraphicAsset(std::make_shared<platform::BitmapData>(120, 20, true, 0xFF000000u)));
    EXPECT_EQ(b->label->get_fieldWidth(), 120) << "the caption keeps the button's width";

    auto bare = PxButton::make(0, 0);
    buttons.push_back(bare);
    EXPECT_FALSE(bare->get_text());
    // Clearing the text of a button without a label creates none; the first real text does, at the
    // usual offset.
    bare->set_text(std::nullopt);
    EXPECT_FALSE(bare->label);
    bare->set_text(std::string("Later"));
    ASSERT_TRUE(bare->label);
    EXPECT_EQ(std::make_pair(bare->label->x, bare->label->y), std::make_pair(-1.0, 3.0));
}

TEST_F(ButtonTest, TheSpriteButtonTakesAPictureOrRendersText) {
    auto picture = std::make_shared<PxSprite>();
    picture->makeGraphic(8, 8);
    auto b = PxSpriteButton::make(30, 40, picture);
    buttons.push_back(b);
    EXPECT_EQ(b->label, picture);
    // The sprite button's label offset is (-1, 4), so (30, 40) gives (29, 44).
    EXPECT_EQ(std::make_pair(picture->x, picture->y), std::make_pair(29.0, 44.0));
    // The call returns the button itself for chaining, and a null text leaves the picture's own 8
    // pixel frames alone.
    EXPECT_EQ(&b->createTextLabel(std::nullopt), b.get());
    EXPECT_EQ(picture->get_frameWidth(), 8);
    // Text is rendered into the sprite already attached, so other holders of the picture see it
    // change too. Its frame becomes 80 wide, like the default button.
    b->createTextLabel(std::string("Go"));
    EXPECT_EQ(b->label, picture) << "the same sprite, new frames";
    EXPECT_EQ(picture->get_frameWidth(), 80);

    auto plain = PxSpriteButton::make(0, 0);
    buttons.push_back(plain);
    // With no label attached, one is created first, sharing the button's scroll factor point.
    plain->createTextLabel(std::string("Go"));
    ASSERT_TRUE(plain->label);
    EXPECT_EQ(plain->label->scrollFactor, plain->scrollFactor);
    EXPECT_EQ(std::make_pair(plain->label->x, plain->label->y), std::make_pair(-1.0, 4.0));
}

}  // namespace
