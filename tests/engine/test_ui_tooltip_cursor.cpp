// Tooltips on a driven clock (delay, place, flip at the screen edge, hiding, removals) and the UI
// cursor walked with keys and with a fake gamepad, clicking what it points at. No drawing.
#include "engine/PxG.h"
#include "engine/PxState.h"
#include "engine/addons/ui/PxUICursor.h"
#include "engine/addons/ui/PxUIRegion.h"
#include "engine/addons/ui/PxUITooltip.h"
#include "engine/addons/ui/PxUITooltipManager.h"
#include "engine/addons/ui/input/PxBaseMultiInput.h"
#include "engine/addons/ui/interfaces/ICursorPointable.h"
#include "engine/addons/ui/interfaces/IPxUIButton.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/input/gamepad/PxGamepadModel.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/ui/GameInput.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A toolkit button whose pointer state the test sets.
struct HoverButton : PxUIRegion, IPxUIButton {
    // Only the steady over/out state follows the flag, while the two "just" queries stay false. A
    // bubble in these tests therefore has to come from mouseIsOver and mouseIsOut, without any
    // edge event.
    HoverButton(double x, double y, double w, double h) : PxUIRegion(x, y, w, h) {}
    bool get_justMousedOver() const override { return false; }
    bool get_mouseIsOver() const override { return over; }
    bool get_mouseIsOut() const override { return !over; }
    bool get_justMousedOut() const override { return false; }
    bool over = false;
};

// Drives a tooltip manager by hand: no game loop runs, so time passes only in the update() calls
// the tests make. Each test gets a new manager and state.
struct TooltipTest : ::testing::Test {
    // Member initialisers run before SetUp(), so these hold the sizes from before the test and
    // TearDown() can put them back.
    int32_t oldW = PxG::width, oldH = PxG::height;
    std::shared_ptr<PxState> state = std::make_shared<PxState>();
    std::shared_ptr<PxUITooltipManager> tips;
    void SetUp() override {
        PxG::width = 640;
        PxG::height = 360;
        // Built after the screen size is set. The empty weak pointer means no substate is given,
        // so the bubble is expected among the members of state.
        tips = std::make_shared<PxUITooltipManager>(state, std::weak_ptr<PxSubState>());
    }
    void TearDown() override {
        // The manager goes first, while the screen size and bitmap cache it worked with are still
        // in place.
        tips->destroy();
        PxG::width = oldW;
        PxG::height = oldH;
        PxG::bitmap().reset();
    }
    // Without a delay the record leaves the field unset, which is different from zero: the
    // manager's own delay then applies.
    std::shared_ptr<PxUITooltipInfo> info(const std::string& title, std::optional<double> delay = std::nullopt) {
        auto i = std::make_shared<PxUITooltipInfo>();
        i->title = title;
        i->body = "body text";
        i->delay = delay;
        return i;
    }
    // Frames of 1/60 s until the bubble shows; the frame it showed in, or 0.
    int framesToShow(int limit = 60) {
        // Counting starts at 1 so that 0 is free to mean "never shown". The default limit of 60
        // frames is one second of driven time.
        for (int f = 1; f <= limit; ++f) {
            tips->update(1.0 / 60);
            if (tips->isVisible()) return f;
        }
        return 0;
    }
};

TEST_F(TooltipTest, ShowsAfterItsDelayBesideItsButton) {
    struct Case {
        std::optional<double> own;
        int frame;
    };
    // An own delay of 0.05 s is reached after 3 frames (3/60), and the bubble shows in the 4th. A
    // delay of 0.5 s would need 30 frames, yet 7 are expected, the same as with none: a longer own
    // delay does not hold the bubble back.
    for (Case c : {Case{std::nullopt, 7}, {0.5, 7}, {0.05, 4}}) {
        SCOPED_TRACE(c.own ? std::to_string(*c.own) : "manager's delay");
        // The manager is shared by the three cases, so the previous button must go before the next
        // one is added.
        tips->clear();
        auto b = std::make_shared<HoverButton>(300, 100, 40, 20);
        tips->add(b, info("Title", c.own));
        b->over = true;
        EXPECT_EQ(framesToShow(), c.frame);
        ASSERT_TRUE(tips->tooltip->visible);
        // The buttons are never added to the state, so the bubble is its first member.
        EXPECT_EQ(state->memberAt(0), tips->tooltip) << "the bubble joins the state";
        // The default anchor: the bubble's right edge (the arrow's tip) on the button's left edge, tops aligned.
        EXPECT_NEAR(tips->tooltip->x + tips->tooltip->get_width(), 300, 1);
        EXPECT_EQ(tips->tooltip->y, 100);
        b->over = false;
        tips->update(1.0 / 60);
        EXPECT_FALSE(tips->isVisible()) << "gone in the frame the pointer left";
        EXPECT_FALSE(tips->tooltip->visible);
    }
}

TEST_F(TooltipTest, FlipsAtTheScreenEdgeAndTheFlipStays) {
    // The button spans x 10 to 50. A bubble on its left would have to end at x 10 and so start off
    // the screen; flipped, it starts at the button's right edge, 50.
    auto b = std::make_shared<HoverButton>(10, 100, 40, 20);
    tips->add(b, info("Near the left edge"));
    b->over = true;
    ASSERT_EQ(framesToShow(), 7);
    EXPECT_GE(tips->tooltip->x, 0) << "flipped onto the screen";
    EXPECT_NEAR(tips->tooltip->x, 50, 1) << "now right of the button";
    // The flip is written into the manager's anchor and not just into this bubble's position, so
    // it outlives the bubble.
    EXPECT_EQ(tips->defaultAnchor->x->side, std::string("right")) << "the default anchor stays flipped";
}

TEST_F(TooltipTest, StickyDisabledRemovalsAndClear) {
    auto a = std::make_shared<HoverButton>(300, 10, 40, 20), b = std::make_shared<HoverButton>(300, 100, 40, 20),
         c = std::make_shared<HoverButton>(300, 200, 40, 20);
    // The entries take indices 0, 1 and 2 in the order of adding, which the checks on current
    // below rely on.
    tips->add(a, info("a"));
    tips->add(b, info("b"));
    tips->add(c, info("c"));
    // The same button again: its record is replaced in place of growing the list to four.
    tips->add(c, info("c again"));
    EXPECT_EQ(tips->list.size(), 3u) << "a second record replaces the first";
    c->over = true;
    ASSERT_GT(framesToShow(), 0);
    EXPECT_EQ(tips->current, 2);
    // Removing index 0 moves c from 2 to 1. The index of the shown entry has to move with it, or
    // it would point past the end of the list.
    tips->remove(a);
    EXPECT_EQ(tips->current, 1) << "still the same entry after a removal before it";
    // Set while the bubble is showing, so that the pointer leaving on the next line no longer
    // hides it.
    tips->stickyTooltipFor(c);
    c->over = false;
    tips->update(1.0 / 60);
    EXPECT_TRUE(tips->isVisible()) << "sticky";
    // Disabling outranks the sticky mark, but takes an update to show, unlike clear() below.
    tips->enableTooltipFor(c, false);
    tips->update(1.0 / 60);
    EXPECT_FALSE(tips->isVisible()) << "disabled: hidden on the next update";
    tips->enableTooltipFor(c, true);
    c->over = true;
    ASSERT_GT(framesToShow(), 0);
    // No update() follows: clear() itself has to hide the bubble, since afterwards no entry is
    // left to hide it through.
    tips->clear();
    EXPECT_FALSE(tips->isVisible()) << "hidden before its entry went";
    EXPECT_FALSE(tips->tooltip->visible);
    EXPECT_TRUE(tips->list.empty());
}

TEST_F(TooltipTest, StyleDefaultsAndKeys) {
    // With neither a style nor a fallback, the result is a new style with the built-in defaults
    // filled in.
    PxUITooltipStylePtr s = PxUITooltip::styleFix(nullptr, nullptr);
    EXPECT_EQ(PxUITooltip::getStyleKey(100, 50, *s), "100,50,0x00FFFFCA,1,0xFF000000");
    EXPECT_EQ(s->titleWidth, 100);
    EXPECT_EQ(s->bottomPadding, 0);
    // Only the border size is set here, and the fallback differs from the defaults in its left
    // padding. The merged style must show 3 from the first and 5 from the second.
    auto t = std::make_shared<PxUITooltipStyle>();
    t->borderSize = 3;
    auto d = PxUITooltip::styleFix(nullptr, nullptr);
    d->leftPadding = 5;
    t = PxUITooltip::styleFix(t, d);
    EXPECT_EQ(t->borderSize, 3) << "set fields are kept";
    EXPECT_EQ(t->leftPadding, 5) << "unset ones come from the fallback";
    // A shallow copy would share the titleOffset point, and the 9 written below would then show up
    // in t as well.
    PxUITooltipStylePtr copy = PxUITooltip::cloneStyle(t);
    copy->titleOffset->x = 9;
    EXPECT_EQ(t->titleOffset->x, 0) << "a copy's parts are its own";
    PxUITooltip bubble(100, 50);
    EXPECT_EQ(bubble._arrow->frameWidth, 15);
    ASSERT_TRUE(bubble._arrowBkg);
    EXPECT_EQ(bubble._arrowBkg->frameWidth, 16);
    // The same colours as in the style key above, here as signed decimals: 0x00FFFFCA is 16777162
    // and 0xFF000000 is -16777216.
    EXPECT_EQ(bubble.arrowBkgKey(), "arrowBkg:16777162,1,-16777216,right");
}

// ---- the cursor ----

struct Pointable : PxUIRegion, ICursorPointable {
    // A fixed size of 30 by 20, so a widget at (50, 20) covers x 50 to 80 and y 20 to 40. The
    // position tests count on this.
    Pointable(double x, double y) : PxUIRegion(x, y, 30, 20) {}
};

struct CursorTest : ::testing::Test {
    // These globals are replaced for the test and restored in TearDown(). They are read here,
    // before SetUp() changes them.
    int32_t oldW = PxG::width, oldH = PxG::height;
    std::shared_ptr<PxKeyboard> oldKeys = PxG::keys;
    std::shared_ptr<PxMouse> oldMouse = PxG::mouse;
    std::shared_ptr<PxGamepadManager> oldPads = PxG::gamepads;
    std::shared_ptr<platform::Stage> oldHost = PxG::hostStage;
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(640, 360);
    // Holds both the stage's mouse events and the codes the cursor reports, so the order between
    // the two can be checked.
    std::vector<std::string> events;
    // Filled only from the cursor's callback, not from stage events, so its indices do not match
    // those of events.
    std::vector<PxSpritePtr> targets;
    std::shared_ptr<PxUICursor> cursor;
    std::vector<std::shared_ptr<Pointable>> w;

    void SetUp() override {
        PxG::width = 640;
        PxG::height = 360;
        // The stage comes first: the keyboard is built on it, and the mouse events recorded below
        // are heard on it.
        PxG::hostStage = stage;
        PxG::keys = std::make_shared<PxKeyboard>(stage);
        PxG::mouse = nullptr;
        // The device list is global to the platform layer. Emptying it before the manager is made
        // keeps devices of other tests out.
        platform::GameInput::removeAll();
        PxG::gamepads = std::make_shared<PxGamepadManager>();
        // The lambda copies the pointer to the literal, so each listener still knows its event
        // name after the loop has ended.
        for (const char* type : {"mouseDown", "mouseUp", "click", "mouseMove"})
            stage->addEventListener(type, [this, type](platform::Event&) { events.push_back(type); });
    }
    void TearDown() override {
        // The cursor exists only once a test has called make(). It is destroyed before the input
        // objects it reads are swapped back.
        if (cursor) cursor->destroy();
        // This must be the test's own manager, so it is destroyed before the old pointer is put
        // back.
        PxG::gamepads->destroy();
        PxG::gamepads = oldPads;
        PxG::keys = oldKeys;
        PxG::mouse = oldMouse;
        PxG::hostStage = oldHost;
        PxG::width = oldW;
        PxG::height = oldH;
        PxG::bitmap().reset();
    }
    void make(int32_t code, std::vector<std::pair<double, double>> at) {
        // The callback turns a null widget into a null target, so a report about no widget still
        // adds an entry to targets.
        cursor = std::make_shared<PxUICursor>(
            rt::func([this](std::string code, rt::Dynamic widget) {
                events.push_back(code);
                targets.push_back(widget.isObject() ? widget.asObject<PxSprite>() : nullptr);
            }),
            PxUICursor::INPUT_KEYS, code);
        // w keeps the order given by the test, while the cursor sorts its own list. Compare
        // widgets rather than locations where the two orders may differ.
        for (auto [x, y] : at) {
            w.push_back(std::make_shared<Pointable>(x, y));
            cursor->addWidget(w.back());
        }
        cursor->set_location(0);
    }
    // One frame with these keys going down (and those released), the cursor updated after the keyboard.
    void frame(std::vector<int> down = {}, std::vector<int> up = {}) {
        // Key events go in before the keyboard's update, and the cursor's update comes last. With
        // another order a press would be seen a frame late.
        for (int k : down) stage->dispatchKey(true, k, 0, {}, false, false, false, false);
        for (int k : up) stage->dispatchKey(false, k, 0, {}, false, false, false, false);
        PxG::keys->update();
        if (PxG::gamepads) PxG::gamepads->update();
        cursor->update(1.0 / 60);
    }
    int index() const { return cursor->location; }
};

TEST_F(CursorTest, TabStepsForwardShiftTabBackAndEnterClicks) {
    // The walk below goes 0, 1, back to 0, then 1, 2 and round to 0. Key 9 is Tab, 16 Shift and 13
    // Enter.
    make(PxUICursor::KEYS_TAB, {{100, 100}, {150, 100}, {200, 100}});
    frame({9});
    EXPECT_EQ(index(), 1);
    // Tab has to be released before it can count as newly pressed again, hence the release frames
    // between the steps.
    frame({}, {9});
    // Shift goes down a frame ahead, so it is already held when Tab is pressed.
    frame({16});
    frame({9});
    EXPECT_EQ(index(), 0) << "Shift+Tab steps back";
    frame({}, {9, 16});
    frame({9});
    frame({}, {9});
    frame({9});
    frame({}, {9});
    EXPECT_EQ(index(), 2);
    frame({9});
    EXPECT_EQ(index(), 0) << "wraps past the last";
    frame({}, {9});
    events.clear();
    targets.clear();
    // The press and the release are separate frames. In each, the stage hears its first mouse
    // event before the cursor reports its code.
    frame({13});
    EXPECT_EQ(events, (std::vector<std::string>{"mouseDown", "cursor_down", "mouseMove"}));
    frame({}, {13});
    EXPECT_EQ(events, (std::vector<std::string>{"mouseDown", "cursor_down", "mouseMove", "mouseUp", "click",
                                                "cursor_click"}));
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.back(), w[0]);
    // The cursor stands left of the widget, its right edge 2 pixels off, centred on it.
    EXPECT_EQ(cursor->x + cursor->get_width(), w[0]->x - 2);
    EXPECT_FALSE(cursor->flipX);
    // At the left screen edge it stands right of the widget instead, mirrored.
    w[0]->set_x(0);
    // Placement is redone by hand, as no frame runs after the widget is moved. The expected x is 0
    // + 30 + 2 = 32.
    cursor->_updateCursor();
    EXPECT_EQ(cursor->x, w[0]->x + w[0]->get_width() + 2);
    EXPECT_TRUE(cursor->flipX);
}

TEST_F(CursorTest, ArrowsFindTheNearestRowAndWrapVertically) {
    make(PxUICursor::KEYS_ARROWS, {{0, 0}, {100, 0}, {40, 50}, {0, 100}});
    // Sorted by y then x: (0,0) (100,0) (40,50) (0,100).
    frame({40});
    // Row distance decides before column: (40,50) is 50 pixels down, while (0,100) lies straight
    // below but 100 away.
    EXPECT_EQ(cursor->getCurrentWidget(), w[2]) << "the nearest row below, not the one under it";
    frame({}, {40});
    frame({40});
    EXPECT_EQ(cursor->getCurrentWidget(), w[3]);
    frame({}, {40});
    frame({40});
    // The top row holds (0,0) and (100,0). Coming from x 0, their distances are 0 and 100, so the
    // first wins.
    EXPECT_EQ(cursor->getCurrentWidget(), w[0]) << "down from the bottom: the top row, nearest in x";
    frame({}, {40});
    cursor->wrap = false;
    events.clear();
    targets.clear();
    frame({38});
    EXPECT_EQ(cursor->getCurrentWidget(), w[0]);
    ASSERT_EQ(events, std::vector<std::string>{"cursor_jump"});
    EXPECT_EQ(targets.back(), nullptr) << "nothing above, no wrap: a jump to nothing";
    frame({}, {38});
    // w[1] would be the next stop to the right of w[0]. With it hidden, the step goes on to w[2],
    // although that is in another row.
    w[1]->set_visible(false);
    cursor->wrap = true;
    frame({39});
    EXPECT_EQ(cursor->getCurrentWidget(), w[2]) << "a hidden widget is passed over";
}

TEST_F(CursorTest, AFakeGamepadWalksAndClicks) {
    auto pad = PxG::gamepads->createByID(0, PxGamepadModel::XINPUT);
    auto device = std::make_shared<platform::GameInputDevice>("pad0", "Xbox 360 Controller", 0);
    device->enabled = true;
    // The device is attached directly, without a connection event, so the pad reads the values set
    // on it below.
    pad->_device = device;
    make(PxUICursor::GAMEPAD_DPAD, {{10, 100}, {50, 100}, {90, 100}});
    cursor->set_gamepad(pad);
    // Control numbers of this device as the XINPUT model maps them.
    constexpr int kA = 6, kDpadRight = 20;
    device->setControl(kDpadRight, 1);
    frame();
    EXPECT_EQ(index(), 1);
    frame();
    EXPECT_EQ(index(), 1) << "held: no further move";
    // A control keeps its value until it is set again, so the release needs its own frame before
    // the click is recorded.
    device->setControl(kDpadRight, 0);
    frame();
    events.clear();
    device->setControl(kA, 1);
    frame();
    device->setControl(kA, 0);
    frame();
    // The same six events, in the same order, as a press and release of Enter.
    EXPECT_EQ(events, (std::vector<std::string>{"mouseDown", "cursor_down", "mouseMove", "mouseUp", "click",
                                                "cursor_click"}));
    EXPECT_EQ(targets.back(), w[1]);
}

TEST_F(CursorTest, BindingsFromCodesAndTheirTests) {
    make(0, {});
    EXPECT_TRUE(cursor->keysLeft.empty() && cursor->keysClick.empty()) << "code 0 binds nothing";
    // The codes are bit flags and can be joined: arrows and WASD each bring one binding for left.
    cursor->setDefaultKeys(PxUICursor::KEYS_ARROWS | PxUICursor::KEYS_WASD);
    EXPECT_EQ(cursor->keysLeft.size(), 2u);
    EXPECT_EQ(cursor->keysClick.size(), 1u) << "one Enter whatever the groups";
    cursor->setDefaultKeys(PxUICursor::GAMEPAD_DPAD | PxUICursor::GAMEPAD_LEFT_STICK |
                           PxUICursor::GAMEPAD_SHOULDER_BUTTONS);
    // Three bindings and not five: a new call replaces the bindings of the previous one.
    EXPECT_EQ(cursor->keysLeft.size(), 3u);
    EXPECT_EQ(cursor->keysClick.size(), 1u);
    auto tabShift = std::make_shared<PxMultiKey>(9, std::vector<int32_t>{16});
    auto tabShiftCtrl = std::make_shared<PxMultiKey>(9, std::vector<int32_t>{16, 17});
    // The comparison asks whether the first one's needs are met by the second. Shift is in both
    // lists, so the extra 17 does not matter; the other way round, 17 is lacking.
    EXPECT_TRUE(tabShift->equals(tabShiftCtrl));
    EXPECT_FALSE(tabShiftCtrl->equals(tabShift)) << "one way";
    // The numbers are the same, but a key binding never equals a gamepad binding.
    EXPECT_FALSE(tabShift->equals(std::make_shared<PxMultiGamepad>(nullptr, 9, std::vector<int32_t>{16})));
    auto empty = std::make_shared<PxMultiKey>(9, std::vector<int32_t>{});
    stage->dispatchKey(true, 9, 0, {}, false, false, false, false);
    PxG::keys->update();
    EXPECT_FALSE(empty->justPressed()) << "an empty combination list never passes";
    // No combination list at all differs from an empty one: the plain key then counts. The empty
    // third list does not block it.
    EXPECT_TRUE(std::make_shared<PxMultiKey>(9, std::nullopt, std::vector<int32_t>{})->justPressed());
    EXPECT_FALSE(PxMultiGamepadAnalogStick::getStickInput("Left_analog_stick_x_plus"));
    EXPECT_EQ(PxMultiGamepadAnalogStick::getStickInput("right_analog_stick_y_minus")->id, 20);
}

TEST_F(CursorTest, ItsListsAndMovesAreReachedByName) {
    make(PxUICursor::KEYS_TAB, {{10, 20}, {50, 20}});
    // Wraps the same cursor object, so what is done by name shows up in direct calls such as
    // index().
    const rt::Dynamic self(std::static_pointer_cast<rt::Object>(cursor));
    auto call = [&](const char* name, std::vector<rt::Dynamic> args = {}) {
        return rt::callMethod(self, name, std::span<const rt::Dynamic>(args));
    };
    auto third = std::make_shared<Pointable>(90, 20);
    call("addWidget", {rt::Dynamic(std::static_pointer_cast<rt::Object>(third))});
    EXPECT_TRUE(call("jumpTo", {rt::Dynamic(std::static_pointer_cast<rt::Object>(third))}).asBool());
    EXPECT_EQ(index(), 2);
    // One step right, none vertically: from the last of three widgets it comes round to the first.
    call("_doInput", {rt::Dynamic(1), rt::Dynamic(0)});
    EXPECT_EQ(call("getCurrentWidget").asObject(), std::static_pointer_cast<rt::Object>(w[0])) << "wrapped";
    EXPECT_TRUE(call("removeWidget", {rt::Dynamic(std::static_pointer_cast<rt::Object>(third))}).asBool());
    call("clearWidgets");
    EXPECT_TRUE(call("getCurrentWidget").isNull());
}

TEST_F(CursorTest, ListsSettersAndJumps) {
    make(PxUICursor::KEYS_TAB, {{10, 20}, {50, 20}, {90, 20}});
    // With three widgets, 5 is brought down to the last index, 2. A negative location is kept as
    // it is and hides the cursor.
    EXPECT_EQ(cursor->set_location(5), 2);
    EXPECT_EQ(cursor->set_location(-3), -3);
    EXPECT_FALSE(cursor->visible);
    EXPECT_EQ(cursor->set_listIndex(-1), 0);
    // The point (55, 25) lies inside w[1], which starts at (50, 20).
    EXPECT_TRUE(cursor->jumpToXY(55, 25));
    EXPECT_EQ(cursor->getCurrentWidget(), w[1]);
    EXPECT_FALSE(cursor->jumpToXY(500, 300));
    w[0]->set_visible(false);
    w[1]->set_visible(false);
    // Sorting brings the one visible widget, w[2], to the front. Before it, location 0 could still
    // be a hidden one.
    cursor->sortWidgets();
    EXPECT_EQ(cursor->findVisibleLocation(0), 0) << "visible widgets sort first";
    for (auto& x : w) x->set_visible(false);
    // With nothing visible there is no place to stand: the search gives -1 and the cursor is
    // hidden too.
    EXPECT_EQ(cursor->findVisibleLocation(0), -1);
    EXPECT_FALSE(cursor->visible);
}

}  // namespace
