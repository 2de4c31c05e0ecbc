// The debugger's "Tools" window on a test state, opened through the debugger front end: its tool
// bar, the pointer selecting sprites by click and rectangle, the mover and eraser changing them,
// the transform tool's handles, key timing, and what destroying the window lets go of. Pointer
// and keys are injected into the stage; no drawing.
#include "tests/engine/system/debug/DebuggerFixture.h"

#include "engine/PxSubState.h"
#include "engine/system/debug/PxDebugger.h"
#include "engine/system/debug/TooltipOverlay.h"
#include "engine/system/debug/interaction/tools/Eraser.h"
#include "engine/system/debug/interaction/tools/Mover.h"
#include "engine/system/debug/interaction/tools/Pointer.h"
#include "engine/system/debug/interaction/tools/Transform.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/ui/PxSystemButton.h"
#include "engine/util/PxSpriteUtil.h"
#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using debugtest::DebuggerFixture;
constexpr int kShift = 16, kControl = 17, kDelete = 46;

void clickButton(PxSystemButton& b) {
    platform::MouseEvent down("mouseDown"), up("mouseUp");
    b.dispatchEvent(down);
    b.dispatchEvent(up);
}

std::vector<std::shared_ptr<PxBasic>> selection(Interaction& tools) { return tools.selectedItems->membersValue(); }

bool selected(Interaction& tools, const std::shared_ptr<PxBasic>& s) {
    const auto all = selection(tools);
    return std::find(all.begin(), all.end(), s) != all.end();
}

TEST_F(DebuggerFixture, ToolBarAndSwitchingTools) {
    Interaction& tools = open();
    EXPECT_EQ(tools.x(), 2);
    EXPECT_EQ(tools.y(), 100);
    EXPECT_EQ(tools._width, 60);
    EXPECT_EQ(tools._height, 60);
    EXPECT_EQ(tools.countToolsWithUIButton(), 3);
    auto pointer = tools.getTool<Pointer>();
    auto mover = tools.getTool<Mover>();
    auto transform = tools.getTool<Transform>();
    ASSERT_TRUE(pointer && mover && transform && tools.getTool<Eraser>());
    EXPECT_FALSE(tools.getTool<Eraser>()->button);
    EXPECT_EQ(pointer->button->x(), 10);
    EXPECT_EQ(pointer->button->y(), 20);
    EXPECT_EQ(mover->button->x(), 35);
    EXPECT_EQ(transform->button->x(), 10);
    EXPECT_EQ(transform->button->y(), 40);
    EXPECT_DOUBLE_EQ(pointer->button->alpha(), 0.3) << "untoggled tools start dimmed";
    // The tooltips of the buttons.
    std::vector<std::string> texts;
    for (const auto& t : Tooltip::_tooltips) texts.push_back(t->textField->text());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Pointer"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Mover (Shift)"), texts.end());

    clickButton(*pointer->button);
    EXPECT_EQ(tools.activeTool, pointer);
    EXPECT_DOUBLE_EQ(pointer->button->alpha(), 1.0);
    EXPECT_FALSE(PxG::mouse->enabled) << "the game's mouse is off while a tool is in use";
    EXPECT_FALSE(PxG::mouse->useSystemCursor);
    EXPECT_TRUE(tools._customCursor->visible());
    step();
    ASSERT_GT(tools._customCursor->numChildren(), 0);
    EXPECT_TRUE(tools._customCursor->getChildByName("Pointer")->visible());
    EXPECT_FALSE(tools._customCursor->getChildByName("Mover")->visible());
    // The active tool's button again: no tool.
    clickButton(*pointer->button);
    EXPECT_FALSE(tools.activeTool);
    EXPECT_TRUE(PxG::mouse->enabled);
    EXPECT_TRUE(PxG::mouse->useSystemCursor);
    EXPECT_FALSE(tools._customCursor->visible());
    EXPECT_TRUE(pointer->button->toggled);
    // Hiding the window with a tool active ends the tool.
    clickButton(*mover->button);
    tools.toggleVisible();
    EXPECT_FALSE(tools.activeTool);
    EXPECT_TRUE(mover->button->toggled);
    EXPECT_TRUE(PxG::mouse->enabled);
}

TEST_F(DebuggerFixture, ThePointerOverAToolButtonDimsItShowsItsTooltipAndHidesTheToolsCursor) {
    Interaction& tools = open();
    auto pointer = tools.getTool<Pointer>();
    auto mover = tools.getTool<Mover>();
    ASSERT_TRUE(pointer && pointer->button && mover && mover->button);
    const auto centre = [](PxSystemButton& b) { return b.localToGlobal({b.width() / 2, b.height() / 2}); };
    const auto tipOf = [](PxSystemButton& b) {
        for (const auto& t : Tooltip::_tooltips)
            if (t->owner.lock().get() == &b) return t;
        return std::shared_ptr<TooltipOverlay>();
    };
    const auto tip = tipOf(*pointer->button);
    ASSERT_TRUE(tip);
    const platform::Point over = centre(*pointer->button);
    const platform::Point next = centre(*mover->button);

    // Untoggled tool buttons rest at 0.3; each step moves the pointer through the stage.
    struct Step { const char* what; platform::Point at; double pointerAlpha, moverAlpha; bool tipShown, inDebugger; };
    const Step steps[] = {
        {"over the game", {600, 300}, 0.3, 0.3, false, false},
        {"onto the pointer tool's button", over, 0.1, 0.3, true, true},
        {"within it", {over.x + 1, over.y + 1}, 0.1, 0.3, true, true},
        {"onto the next button", next, 0.3, 0.1, false, true},
        {"back over the game", {600, 300}, 0.3, 0.3, false, false},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        moveTo(st.at.x, st.at.y);
        step();
        EXPECT_NEAR(pointer->button->alpha(), st.pointerAlpha, 1e-9);
        EXPECT_NEAR(mover->button->alpha(), st.moverAlpha, 1e-9);
        EXPECT_EQ(tip->visible(), st.tipShown);
        EXPECT_EQ(tools._debuggerInteraction, st.inDebugger);
    }
    // The tooltip showed where the pointer entered its owner, and stayed there.
    moveTo(over.x, over.y);
    moveTo(over.x + 2, over.y);
    EXPECT_DOUBLE_EQ(tip->x(), over.x + TooltipOverlay::MARGIN_X);
    EXPECT_DOUBLE_EQ(tip->y(), over.y + TooltipOverlay::MARGIN_Y);

    // With a tool in use, its cursor stands in for the system's, except over the debugger.
    press();
    release();
    ASSERT_EQ(tools.activeTool, pointer);
    step();
    EXPECT_TRUE(PxG::mouse->useSystemCursor) << "over the debugger";
    PxG::mouse->set_visible(true);
    moveTo(600, 300);
    step();
    EXPECT_TRUE(tools._customCursor->getChildByName("Pointer")->visible());
    EXPECT_FALSE(PxG::mouse->visible) << "the tool's cursor in the game's place";
    PxG::mouse->set_visible(true);
    moveTo(over.x, over.y);
    step();
    EXPECT_TRUE(PxG::mouse->visible) << "over the debugger the tool's cursor is not put in";
    // The pointer leaving the window leaves the button too.
    moveTo(over.x, over.y);
    stage->dispatchMouseLeave();
    EXPECT_DOUBLE_EQ(pointer->button->alpha(), 1.0) << "the toggled-on button is back at rest";
    EXPECT_FALSE(tip->visible());
}

TEST_F(DebuggerFixture, PointerSelectsByClickAndRectangle) {
    Interaction& tools = open();
    auto a = sprite(300, 50);
    auto b = sprite(340, 50);
    auto hidden = sprite(300, 50);
    hidden->visible = false;
    auto group = std::make_shared<PxTypedGroup<PxBasic>>();
    auto inGroup = std::make_shared<PxSprite>(400, 50);
    inGroup->makeGraphic(20, 20);
    group->add(inGroup);
    state->add(group);
    tools.setActiveTool(tools.getTool<Pointer>().get());

    click(310, 60);
    EXPECT_EQ(selection(tools), (std::vector<std::shared_ptr<PxBasic>>{a}));
    click(350, 60);
    EXPECT_EQ(selection(tools), (std::vector<std::shared_ptr<PxBasic>>{b})) << "a click replaces";
    // An edge only touched is not inside.
    click(360, 60);
    EXPECT_TRUE(selection(tools).empty()) << "a click on nothing empties";
    // With Control: add, take away, and a click on nothing keeps.
    click(310, 60);
    keyDown(kControl);
    click(350, 60);
    EXPECT_TRUE(selected(tools, a) && selected(tools, b));
    click(310, 60);
    EXPECT_FALSE(selected(tools, a));
    click(600, 300);
    EXPECT_TRUE(selected(tools, b));
    keyUp(kControl);
    // A rectangle from bottom right to top left takes every sprite under it, groups included;
    // a hidden group's sprites are never found.
    moveTo(430, 80);
    step();
    press();
    step();
    moveTo(290, 40);
    step();
    release();
    step();
    EXPECT_TRUE(selected(tools, a) && selected(tools, b) && selected(tools, inGroup));
    EXPECT_FALSE(selected(tools, hidden));
    group->visible = false;
    click(410, 60);
    EXPECT_TRUE(selection(tools).empty());
}

TEST_F(DebuggerFixture, PressesOnTheDebuggerAreNotTheGames) {
    Interaction& tools = open();
    // On the window itself (a child of the overlay).
    moveTo(20, 130);
    press();
    EXPECT_FALSE(tools.pointerJustPressed);
    EXPECT_FALSE(tools.pointerPressed);
    release();
    EXPECT_TRUE(tools.pointerJustReleased);
    step();
    EXPECT_FALSE(tools.pointerJustReleased) << "seen by one update only";
}

TEST_F(DebuggerFixture, MoverDragsTheSelection) {
    Interaction& tools = open();
    auto a = sprite(300, 50);
    auto b = sprite(340, 50);
    tools.setActiveTool(tools.getTool<Pointer>().get());
    click(310, 60);
    keyDown(kControl);
    click(350, 60);
    keyUp(kControl);
    ASSERT_EQ(selection(tools).size(), 2u);
    // Shift and a drag with the Pointer active: the selection moves, the rectangle is cancelled.
    keyDown(kShift);
    moveTo(320, 60);
    step();
    press();
    step();
    EXPECT_EQ(a->x, 300) << "the press only starts the drag";
    moveTo(330, 75);
    step();
    EXPECT_EQ(a->x, 310);
    EXPECT_EQ(a->y, 65);
    EXPECT_EQ(b->x, 350);
    release();
    step();
    keyUp(kShift);
    EXPECT_EQ(selection(tools).size(), 2u) << "the cancelled rectangle keeps the selection";
    // The Mover active, no Shift.
    tools.setActiveTool(tools.getTool<Mover>().get());
    press();
    step();
    moveTo(300, 75);
    step();
    release();
    step();
    EXPECT_EQ(a->x, 280);
    EXPECT_EQ(b->x, 320);
}

TEST_F(DebuggerFixture, EraserKillsAndShiftRemoves) {
    Interaction& tools = open();
    auto a = sprite(300, 50);
    auto b = sprite(340, 50);
    auto group = std::make_shared<PxTypedGroup<PxBasic>>();
    state->add(group);
    tools.setActiveTool(tools.getTool<Pointer>().get());
    // Delete with nothing selected changes nothing.
    keyDown(kDelete);
    keyUp(kDelete);
    step();
    step();
    EXPECT_TRUE(a->alive);
    click(310, 60);
    tools.selectedItems->add(group);
    keyDown(kDelete);
    keyUp(kDelete);
    step();
    EXPECT_TRUE(a->exists) << "a key counts in the second update after its release";
    step();
    EXPECT_FALSE(a->exists);
    EXPECT_FALSE(a->alive);
    EXPECT_TRUE(group->exists) << "groups are neither killed nor searched";
    EXPECT_TRUE(selection(tools).empty());
    const auto before = state->membersValue();
    EXPECT_NE(std::find(before.begin(), before.end(), a), before.end()) << "killed, still in the state";
    // Shift and Delete also take the object out of the state's groups.
    click(350, 60);
    keyDown(kShift);
    keyDown(kDelete);
    keyUp(kDelete);
    step();
    step();
    keyUp(kShift);
    const auto after = state->membersValue();
    EXPECT_EQ(std::find(after.begin(), after.end(), b), after.end());
}

TEST_F(DebuggerFixture, KeyTiming) {
    Interaction& tools = open();
    EXPECT_FALSE(tools.keyJustPressed(65)) << "never released";
    EXPECT_FALSE(tools.keyPressed(65));
    keyDown(65);
    EXPECT_TRUE(tools.keyPressed(65));
    keyUp(65);
    std::vector<bool> seen;
    for (int i = 0; i < 3; ++i) {
        seen.push_back(tools.keyJustPressed(65));
        step();
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
    // Released while the window is hidden: recorded with the frozen turn.
    tools.setVisible(false);
    keyDown(66);
    keyUp(66);
    step();
    EXPECT_FALSE(tools.keyJustPressed(66));
    tools.setVisible(true);
    step();
    EXPECT_TRUE(tools.keyJustPressed(66));
}

TEST_F(DebuggerFixture, TransformRotatesAndScalesWithItsHandles) {
    Interaction& tools = open();
    auto s = sprite(100, 50, 40, 20);
    auto transform = tools.getTool<Transform>();
    // Nothing selected: no target.
    tools.setActiveTool(transform.get());
    EXPECT_FALSE(transform->_target);
    tools.setActiveTool(nullptr);
    tools.selectedItems->add(s);
    tools.setActiveTool(transform.get());
    ASSERT_EQ(transform->_target, s);
    EXPECT_FALSE(tools.shouldDrawItemsSelection) << "the outline stands in for the selection frame";

    // A tool with a cursor puts the world pointer half a cursor (5.5) right of and below the
    // stage pointer: stage (140, 40) is world (145.5, 45.5), beside handle 1.
    moveTo(140, 40);
    step();
    const std::vector<std::pair<double, double>> handles = {{95, 45}, {145, 45}, {145, 75}, {95, 75}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(transform->_markers[i]->x, handles[i].first);
        EXPECT_DOUBLE_EQ(transform->_markers[i]->y, handles[i].second);
    }
    EXPECT_EQ(transform->cursorInUse, "transformScaleX");
    // Scale along x: 25 pixels right adds 2.5.
    press();
    step();
    EXPECT_TRUE(transform->_actionHappening);
    moveTo(165, 50);
    step();
    EXPECT_DOUBLE_EQ(s->scale->x, 3.5);
    EXPECT_DOUBLE_EQ(s->scale->y, 1.0);
    EXPECT_TRUE(transform->_tooltip->visible());
    EXPECT_EQ(transform->_tooltip->textField->text(), "w: 140\nh: 20");
    release();
    step();
    EXPECT_FALSE(transform->_actionHappening);
    EXPECT_FALSE(transform->_tooltip->visible());
    EXPECT_DOUBLE_EQ(s->scale->x, 3.5) << "kept after the release";

    // Back to the plain size, then rotate a quarter turn with the top-left handle.
    s->scale->set(1, 1);
    s->updateHitbox();
    moveTo(90, 40);
    step();
    EXPECT_EQ(transform->cursorInUse, "transformRotate");
    press();
    step();
    // From the origin (120, 60) the handle lies along (-5, -3); world (127.5, 47.5) along (3, -5).
    moveTo(122, 42);
    step();
    EXPECT_NEAR(std::fabs(s->angle), 90, 1e-6);
    const std::string sign = s->angle < 0 ? "-" : "";
    EXPECT_EQ(transform->_tooltip->textField->text(), "deg: " + sign + "90\nrad: " + sign + "1.571");
    release();
    step();
    // Turned a quarter: the handles turn about the outline's centre (120, 60).
    moveTo(600, 300);
    step();
    s->angle = 90;
    step();
    EXPECT_NEAR(transform->_markers[0]->x, 135, 1e-8);
    EXPECT_NEAR(transform->_markers[0]->y, 35, 1e-8);
    EXPECT_NEAR(transform->_markers[2]->x, 105, 1e-8);
    EXPECT_NEAR(transform->_markers[2]->y, 85, 1e-8);
    // A state switch lets go of the sprite.
    PxG::signals->preStateSwitch.dispatch();
    EXPECT_FALSE(transform->_target);
}

// The outlines go into the engine's shared drawing surface, only when rendering by blitting.
TEST_F(DebuggerFixture, OutlinesAreDrawnInBlitRenderingOnly) {
    Interaction& tools = open();
    auto s = sprite(100, 50, 40, 20);
    tools.selectedItems->add(s);
    PxG::renderBlit = false;
    EXPECT_EQ(tools.getDebugGraphics(), nullptr);
    PxG::renderBlit = true;
    const auto ops = [] {
        std::vector<platform::GraphicsOp> out;
        for (const auto& cmd : PxSpriteUtil::flashGfx().commands()) out.push_back(cmd.op);
        return out;
    };
    using Op = platform::GraphicsOp;
    PxG::signals->postDraw.dispatch();
    ASSERT_EQ(ops(), (std::vector<Op>{Op::LineStyle, Op::DrawRect}));
    const auto& frame = PxSpriteUtil::flashGfx().commands();
    EXPECT_EQ(frame[0].line.color, 0xFF0000u);
    EXPECT_EQ(frame[1].v[0], 100);
    EXPECT_EQ(frame[1].v[2], 40);
    // The transform tool's outline and handles stand in for the selection frame.
    tools.setActiveTool(tools.getTool<Transform>().get());
    moveTo(600, 300);
    step();
    PxG::signals->postDraw.dispatch();
    EXPECT_EQ(ops(), (std::vector<Op>{Op::LineStyle, Op::MoveTo, Op::LineTo, Op::LineTo, Op::LineTo, Op::LineTo,
                                      Op::LineTo, Op::LineStyle, Op::BeginFill, Op::DrawCircle, Op::DrawRect,
                                      Op::DrawRect, Op::DrawRect, Op::EndFill}));
    EXPECT_EQ(PxSpriteUtil::flashGfx().commands()[0].line.color, 0xFF00FFu);
    EXPECT_NEAR(PxSpriteUtil::flashGfx().commands()[9].v[2], 2.7, 1e-12);
    // The pointer's rectangle while it is dragged.
    tools.setActiveTool(tools.getTool<Pointer>().get());
    tools.clearSelection();
    moveTo(300, 200);
    step();
    press();
    step();
    moveTo(340, 230);
    step();
    PxG::signals->postDraw.dispatch();
    tools.shouldDrawItemsSelection = false;
    PxG::signals->postDraw.dispatch();
    ASSERT_EQ(ops(), (std::vector<Op>{Op::LineStyle, Op::DrawRect}));
    EXPECT_EQ(PxSpriteUtil::flashGfx().commands()[0].line.color, 0xBB0000u);
    EXPECT_EQ(PxSpriteUtil::flashGfx().commands()[1].v[2], 40);
    EXPECT_EQ(PxSpriteUtil::flashGfx().commands()[1].v[3], 30);
    release();
    step();
    PxSpriteUtil::flashGfx().clear();
}

TEST_F(DebuggerFixture, DestroyLetsGoOfEverythingButTheStatesObjects) {
    open();
    auto a = sprite(300, 50);
    const auto stageListeners = [&] {
        return stage->listenerCount("mouseMove") + stage->listenerCount("mouseDown") +
               stage->listenerCount("mouseUp") + stage->listenerCount("keyDown") + stage->listenerCount("keyUp");
    };
    PxG::debugger->destroyOverlay();
    const auto withoutDebugger = stageListeners();
    open();
    stage->broadcastEnterFrame();  // the windows find the stage and listen to it
    EXPECT_GT(stageListeners(), withoutDebugger);
    PxG::debugger->interaction->selectedItems->add(a);
    const std::weak_ptr<Interaction> window = PxG::debugger->interaction;
    const std::weak_ptr<PxDebugger> overlay = PxG::debugger->overlay;
    const std::weak_ptr<Tool> tool = PxG::debugger->interaction->getTool<Transform>();
    PxG::debugger->destroyOverlay();
    EXPECT_EQ(stageListeners(), withoutDebugger) << "every window and tool took its listeners away";
    EXPECT_TRUE(window.expired() && overlay.expired() && tool.expired()) << "nothing holds the debugger's parts";
    EXPECT_TRUE(a->exists);
    EXPECT_TRUE(a->alive);
    EXPECT_FALSE(a->getHitbox()->get_isEmpty());
    EXPECT_TRUE(Tooltip::_tooltips.empty());
    // The signals hear nothing of the window any more.
    EXPECT_NO_THROW(PxG::signals->postDraw.dispatch());
    EXPECT_NO_THROW(PxG::signals->preStateSwitch.dispatch());
    EXPECT_NO_THROW(PxG::debugger->visibilityChanged->dispatch0());
    // Opening again builds a fresh overlay.
    PxG::debugger->set_visible(false);
    Interaction& again = open();
    EXPECT_EQ(again.countToolsWithUIButton(), 3);
}

}  // namespace
