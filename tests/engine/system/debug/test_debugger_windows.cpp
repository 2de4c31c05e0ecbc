// The debugger's icons, icon buttons, text fields, tooltips and window base: sizes and images
// of the icons, button hover and toggles, windows placed, dragged, resized within bounds and
// their visibility kept in the "engine" save slot. No drawing.
#include "tests/engine/system/debug/DebuggerFixture.h"

#include "engine/system/PxAssets.h"
#include "engine/system/debug/DebuggerIcons.h"
#include "engine/system/debug/DebuggerResources.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/debug/TooltipOverlay.h"
#include "engine/system/ui/PxSystemButton.h"
#include "platform/display/BitmapData.h"
#include "platform/events/MouseEvent.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFieldAutoSize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using debugtest::DebuggerFixture;

// ---- icons ----

TEST(DebuggerIconsTest, EveryIconHasItsSizeFromTheStore) {
    struct Case {
        std::shared_ptr<platform::BitmapData> icon;
        int w, h;
    };
    const std::vector<Case> cases = {
        {std::make_shared<GraphicWindowHandle>(), 10, 10},       {std::make_shared<GraphicCloseButton>(100, 50), 8, 8},
        {std::make_shared<GraphicInteractive>(), 11, 11},        {std::make_shared<GraphicCursorCross>(), 11, 11},
        {std::make_shared<GraphicMoverTool>(), 11, 11},          {std::make_shared<GraphicEraserTool>(), 11, 11},
        {std::make_shared<GraphicTransformTool>(), 11, 11},      {std::make_shared<GraphicTransformCursorDefault>(), 11, 11},
        {std::make_shared<GraphicTransformCursorRotate>(), 10, 10}, {std::make_shared<GraphicTransformCursorScaleX>(), 10, 10},
        {std::make_shared<GraphicTransformCursorScaleY>(), 10, 10}, {std::make_shared<GraphicTransformCursorScaleXY>(), 10, 10},
        {std::make_shared<GraphicEngine>(), 12, 12},             {std::make_shared<GraphicDrawDebug>(), 11, 11},
        {std::make_shared<GraphicLog>(), 11, 11},                {std::make_shared<GraphicWatch>(), 11, 11},
        {std::make_shared<GraphicStats>(), 11, 11},              {std::make_shared<GraphicConsole>(), 11, 11},
        {std::make_shared<GraphicBitmapLog>(), 11, 11},          {std::make_shared<GraphicArrowLeft>(), 11, 11},
        {std::make_shared<GraphicArrowRight>(), 11, 11},         {std::make_shared<GraphicMinimizeButton>(), 10, 10},
        {std::make_shared<GraphicMaximizeButton>(), 10, 10},
    };
    ASSERT_EQ(DebuggerResources::ids().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(cases[i].icon->valid());
        EXPECT_EQ(cases[i].icon->width(), cases[i].w);
        EXPECT_EQ(cases[i].icon->height(), cases[i].h);
        // Drawn, not blank: some pixel is opaque and some clear.
        bool opaque = false, clear = false;
        for (int y = 0; y < cases[i].h; ++y)
            for (int x = 0; x < cases[i].w; ++x) {
                const uint32_t a = cases[i].icon->getPixel32(x, y) >> 24;
                opaque = opaque || a == 0xFF;
                clear = clear || a == 0;
            }
        EXPECT_TRUE(opaque && clear);
    }
}

TEST(DebuggerIconsTest, ClassValuesAndResourceNames) {
    // The class value makes the same image as the constructor.
    const rt::ClassInfo* cls = rt::findClass("engine.system.debug.interaction.tools.GraphicCursorCross");
    ASSERT_EQ(cls, GraphicCursorCross::bitmapClass());
    auto fromClass = PxAssets::getBitmapFromClass(cls);
    GraphicCursorCross made(0, 0);
    GraphicTransformCursorDefault same(0, 0);
    ASSERT_TRUE(fromClass);
    ASSERT_EQ(fromClass->width(), 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            EXPECT_EQ(fromClass->getPixel32(x, y), made.getPixel32(x, y));
            EXPECT_EQ(same.getPixel32(x, y), made.getPixel32(x, y));
        }

    // An id with no entry gives an empty bitmap without error; earlier icons keep their pixels.
    const std::string old = GraphicCloseButton::resourceName;
    GraphicCloseButton before(0, 0);
    GraphicCloseButton::resourceName = "__ASSET__:bitmap_nothing_here";
    GraphicCloseButton missing(0, 0);
    EXPECT_EQ(missing.width(), 0);
    EXPECT_FALSE(missing.valid());
    EXPECT_EQ(before.width(), 8);
    // Another icon's id gives that icon's image at its size.
    GraphicCloseButton::resourceName = GraphicEngine::resourceName;
    GraphicCloseButton other(0, 0);
    EXPECT_EQ(other.width(), 12);
    GraphicCloseButton::resourceName = old;
}

// ---- buttons and text fields ----

void fire(platform::DisplayObject& target, const char* type) {
    platform::MouseEvent e(type);
    target.dispatchEvent(e);
}

TEST(SystemButtonTest, HoverDimsAndClicksComplete) {
    int clicks = 0;
    PxSystemButton b(std::make_shared<GraphicCloseButton>(0, 0), [&] { ++clicks; });
    EXPECT_EQ(b.numChildren(), 1);
    fire(b, "mouseOver");
    EXPECT_DOUBLE_EQ(b.alpha(), 0.8);
    fire(b, "mouseOut");
    EXPECT_DOUBLE_EQ(b.alpha(), 1.0);
    fire(b, "mouseOut");
    EXPECT_DOUBLE_EQ(b.alpha(), 1.0) << "clamped";
    // A release without a press on the button does nothing; a press, then a release elsewhere and
    // later over it completes the click.
    fire(b, "mouseUp");
    EXPECT_EQ(clicks, 0);
    fire(b, "mouseDown");
    fire(b, "mouseUp");
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b.toggled) << "outside toggle mode a click still flips the state";
    EXPECT_DOUBLE_EQ(b.alpha(), 1.0);
    // Disabled: no dimming, no click, but the press is kept.
    b.enabled = false;
    fire(b, "mouseOver");
    fire(b, "mouseDown");
    fire(b, "mouseUp");
    EXPECT_EQ(clicks, 1);
    EXPECT_DOUBLE_EQ(b.alpha(), 1.0);
    b.enabled = true;
    fire(b, "mouseUp");
    EXPECT_EQ(clicks, 2);
    b.changeIcon(std::make_shared<GraphicEngine>(0, 0));
    EXPECT_EQ(b.numChildren(), 1);
    EXPECT_EQ(b.width(), 12);
    // Destroyed: its listeners are gone.
    b.destroy();
    fire(b, "mouseDown");
    fire(b, "mouseUp");
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(b.hasEventListener("mouseUp"));
}

TEST(SystemButtonTest, ToggleModeShowsTheState) {
    PxSystemButton b(nullptr, {}, true);
    EXPECT_EQ(b.numChildren(), 0);
    EXPECT_DOUBLE_EQ(b.alpha(), 1.0);
    b.set_toggled(true);
    fire(b, "mouseOver");
    EXPECT_NEAR(b.alpha(), 0.1, 1e-12);
    fire(b, "mouseOut");
    EXPECT_NEAR(b.alpha(), 0.3, 1e-12);
    fire(b, "mouseOver");
    fire(b, "mouseDown");
    fire(b, "mouseUp");
    EXPECT_FALSE(b.toggled);
    EXPECT_DOUBLE_EQ(b.alpha(), 1.0);
    fire(b, "mouseDown");
    fire(b, "mouseUp");
    EXPECT_DOUBLE_EQ(b.alpha(), 0.3);
    fire(b, "mouseOut");
    EXPECT_NEAR(b.alpha(), 0.5, 1e-12);
}

TEST(DebuggerUtilTest, TextFieldsShareOneLook) {
    auto plain = DebuggerUtil::createTextField();
    EXPECT_EQ(plain->x(), 0);
    EXPECT_EQ(plain->defaultTextFormat().size.value_or(0), 12);
    EXPECT_EQ(plain->defaultTextFormat().color.value_or(0), 0xFFFFFFu);
    EXPECT_EQ(plain->defaultTextFormat().font.value_or(""), PxAssets::FONT_DEBUGGER);
    EXPECT_DOUBLE_EQ(plain->alpha(), 1.0);
    EXPECT_EQ(plain->autoSize(), platform::TextFieldAutoSize::LEFT);
    EXPECT_FALSE(plain->selectable());
    EXPECT_FALSE(plain->multiline());
    auto red = DebuggerUtil::createTextField(3, 4, 0x80FF0000, 9);
    EXPECT_EQ(red->defaultTextFormat().color.value_or(0), 0xFF0000u);
    EXPECT_NEAR(red->alpha(), 128.0 / 255, 1e-9);
    EXPECT_EQ(red->defaultTextFormat().size.value_or(0), 9);
    EXPECT_EQ(red->y(), 4);
}

// ---- tooltips ----

TEST_F(DebuggerFixture, TooltipsFollowTheirOwnerAndStayOnStage) {
    auto container = std::make_shared<platform::Sprite>();
    stage->addChild(container);
    Tooltip::init(container);
    auto owner = std::make_shared<platform::Sprite>();
    auto tip = Tooltip::add(owner, "hello");
    EXPECT_FALSE(tip->visible());
    EXPECT_EQ(tip->_width, static_cast<int>(tip->textField->textWidth()) + 8);
    EXPECT_EQ(tip->_height, static_cast<int>(tip->textField->textHeight()) + 8);
    EXPECT_EQ(tip->_shadow->y(), tip->_height);
    platform::MouseEvent over("mouseOver");
    over.stageX = 300;
    over.stageY = 200;
    owner->dispatchEvent(over);
    EXPECT_TRUE(tip->visible());
    EXPECT_EQ(tip->x(), 310);
    EXPECT_EQ(tip->y(), 210);
    // A visible tooltip does not follow; leaving hides it; entering at the right edge keeps it on stage.
    over.stageX = 1279;
    over.resetDispatchState();
    owner->dispatchEvent(over);
    EXPECT_EQ(tip->x(), 310);
    fire(*owner, "mouseOut");
    EXPECT_FALSE(tip->visible());
    over.resetDispatchState();
    owner->dispatchEvent(over);
    EXPECT_DOUBLE_EQ(tip->x() + tip->width(), 1280);
    // A fixed width; resize with a negative width gives the same.
    tip->resize(-100, 0);
    EXPECT_EQ(tip->_width, 108);
    // Removing: a target without tooltip gives false; the first of the target's goes.
    auto second = Tooltip::add(owner, "second");
    EXPECT_FALSE(Tooltip::remove(std::make_shared<platform::Sprite>()));
    EXPECT_TRUE(Tooltip::remove(owner));
    ASSERT_EQ(Tooltip::_tooltips.size(), 1u);
    EXPECT_EQ(Tooltip::_tooltips[0], second);
    // The destroyed tooltip hears its old owner no more.
    tip->setVisible(false);
    over.resetDispatchState();
    owner->dispatchEvent(over);
    EXPECT_FALSE(tip->visible());
    EXPECT_TRUE(second->visible());
}

// ---- windows ----

TEST_F(DebuggerFixture, WindowSizesAndBounds) {
    Window w("w");
    EXPECT_EQ(w._header->scaleX(), 1) << "not laid out before the first resize";
    struct Case {
        double w, h;
        int ew, eh;
    };
    for (const Case& c : std::vector<Case>{{10, 10, 50, 30}, {-200, -120, 200, 120}, {75.9, 40.2, 75, 40}}) {
        w.resize(c.w, c.h);
        EXPECT_EQ(w._width, c.ew);
        EXPECT_EQ(w._height, c.eh);
        EXPECT_EQ(w._header->scaleX(), c.ew);
        EXPECT_EQ(w._background->scaleY(), c.eh - Window::HEADER_HEIGHT);
        EXPECT_EQ(w._shadow->y(), c.eh);
        EXPECT_EQ(w._handle->x(), c.ew - 10);
        EXPECT_EQ(w._handle->y(), c.eh - 10);
    }
    Window bounded("b", nullptr, 60, 40, true, platform::Rectangle(0, 0, 100, 100));
    bounded.resize(1e9, 40);
    EXPECT_EQ(bounded._width, 100);
    bounded.resize(60, 40);
    bounded.reposition(-20, 500);
    EXPECT_EQ(bounded.x(), 0);
    EXPECT_EQ(bounded.y(), 60);
    // Wider than its bounds: flush right, sticking out on the left.
    Window wide("c", nullptr, 150, 40);
    wide.updateBounds(platform::Rectangle(0, 0, 100, 100));
    wide.reposition(-20, 500);
    EXPECT_EQ(wide.x(), -50);
    EXPECT_EQ(wide._width, 150);
}

TEST_F(DebuggerFixture, WindowsAreDraggedByTheTitleAndResizedByTheGrip) {
    auto parent = std::make_shared<platform::Sprite>();
    stage->addChild(parent);
    auto w = std::make_shared<Window>("drag me", std::make_shared<GraphicWatch>(0, 0), 100, 80, true,
                                      platform::Rectangle(0, 0, 640, 360));
    parent->addChild(w);
    w->reposition(100, 100);
    EXPECT_EQ(w->_title->x(), 5 + 11 + 2) << "the title follows the icon";
    stage->broadcastEnterFrame();  // the window finds its stage
    // Drag by the title bar: press at (110, 105), move to (210, 155).
    moveTo(110, 105);
    EXPECT_TRUE(w->_overHeader);
    press();
    EXPECT_TRUE(w->_dragging);
    moveTo(210, 155);
    EXPECT_EQ(w->x(), 200);
    EXPECT_EQ(w->y(), 150);
    moveTo(2000, 2000);
    EXPECT_EQ(w->x(), 540) << "kept in bounds";
    EXPECT_EQ(w->y(), 280);
    release();
    EXPECT_FALSE(w->_dragging);
    // Resize by the grip at the bottom right.
    w->reposition(100, 100);
    moveTo(198, 178);
    EXPECT_TRUE(w->_overHandle);
    EXPECT_FALSE(w->_overHeader);
    press();
    EXPECT_TRUE(w->_resizing);
    moveTo(198, 178);
    EXPECT_EQ(w->_width, 100) << "no movement, no change";
    moveTo(248, 198);
    EXPECT_EQ(w->_width, 150);
    EXPECT_EQ(w->_height, 100);
    release();
    // While the parent is hidden no press starts anything.
    parent->setVisible(false);
    moveTo(110, 105);
    EXPECT_FALSE(w->_overHeader);
    // Destroyed: the stage's pointer no longer reaches it.
    parent->setVisible(true);
    w->destroy();
    moveTo(110, 105);
    EXPECT_FALSE(w->_overHeader);
    EXPECT_EQ(w->numChildren(), 1) << "the icon stays";
}

TEST_F(DebuggerFixture, VisibilityIsKeptInTheEngineSlot) {
    std::vector<std::shared_ptr<Window>> made;
    for (int i = 0; i < 11; ++i) made.push_back(std::make_shared<Window>("w" + std::to_string(i)));
    EXPECT_TRUE(made[0]->visible());
    EXPECT_TRUE(made[9]->visible());
    EXPECT_FALSE(made[10]->visible()) << "past the ten saved entries";
    EXPECT_EQ(Window::windowAmount, 11);
    // A closable window has no id and writes nothing.
    auto closable = std::make_shared<Window>("c", nullptr, 0, 0, true, std::nullopt, true);
    EXPECT_EQ(Window::windowAmount, 11);
    closable->setVisible(false);
    auto list = PxG::save->data.field("windowSettings");
    ASSERT_TRUE(list.isArray());
    EXPECT_TRUE(list.at(0).asBool());
    // Hiding window 3 writes false and flushes: the stored slot read anew has it.
    auto button = std::make_shared<PxSystemButton>(nullptr, PxSystemButton::Handler{}, true);
    made[3]->toggleButton = button;
    made[3]->setVisible(false);
    EXPECT_TRUE(button->toggled);
    made[5]->setVisible(true);
    PxSave reread;
    ASSERT_TRUE(reread.bind("engine"));
    auto stored = reread.data.field("windowSettings");
    ASSERT_TRUE(stored.isArray());
    EXPECT_FALSE(stored.at(3).asBool());
    EXPECT_TRUE(stored.at(5).asBool());
    // The next window with id 3 starts hidden; writing past the end lengthens the list.
    Window::windowAmount = 3;
    Window again("again");
    EXPECT_FALSE(again.visible());
    made[3]->toggleVisible();
    EXPECT_TRUE(made[3]->visible());
    EXPECT_FALSE(button->toggled);
    Window::windowAmount = 14;
    Window far("far");
    far.setVisible(true);
    EXPECT_EQ(PxG::save->data.field("windowSettings").asArray()->size(), 15u);
}

TEST_F(DebuggerFixture, CloseButtonClosesAndLetsGo) {
    const auto moves = stage->listenerCount("mouseMove"), ups = stage->listenerCount("mouseUp");
    auto w = std::make_shared<Window>("closable", nullptr, 120, 60, true, std::nullopt, true);
    stage->addChild(w);
    stage->broadcastEnterFrame();
    ASSERT_TRUE(w->_closeButton);
    EXPECT_EQ(w->_closeButton->x(), 120 - 8 - 3);
    auto button = w->_closeButton;
    fire(*button, "mouseDown");
    fire(*button, "mouseUp");
    EXPECT_FALSE(w->_closeButton);
    EXPECT_FALSE(w->_header);
    EXPECT_FALSE(w->_title);
    EXPECT_EQ(w->parent(), stage.get()) << "close leaves the window in place";
    EXPECT_EQ(stage->listenerCount("mouseMove"), moves);
    EXPECT_EQ(stage->listenerCount("mouseUp"), ups);
    // A window that never reached a stage drops its wait for one.
    auto loose = std::make_shared<Window>("loose");
    loose->destroy();
    EXPECT_FALSE(loose->hasEventListener("enterFrame"));
}

}  // namespace
