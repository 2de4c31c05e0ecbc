// Toolkit screens on a headless game: the UI state's root container, layout reading, variables,
// text lookup, rebuilds after resizes and cursor hiding; the UI substate; UI groups' bounds;
// name-label rows; the bar widget's styles; the toolkit enums by name.
#include "GameLoopFixture.h"

#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUICursor.h"
#include "engine/addons/ui/PxUIBar.h"
#include "engine/addons/ui/PxUIGroup.h"
#include "engine/addons/ui/PxUIState.h"
#include "engine/addons/ui/PxUISubState.h"
#include "engine/addons/ui/PxUITooltipManager.h"
#include "engine/addons/ui/StrNameLabel.h"
#include "engine/addons/ui/interfaces/IFireTongue.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "platform/display/BitmapData.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/Assets.h"
#include "runtime/Reflect.h"

#include <fstream>

using namespace gameloop;

namespace {

// Logs the events its widgets report, with whether the in-transition was asked for yet.
class Screen : public PxUIState {
public:
    using PxUIState::PxUIState;
    void getEvent(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic&, const rt::Array&) override {
        events.push_back(name);
        // Both sides are compared as pointers to the common base object, which is the form in
        // which a sender arrives.
        senderWasRoot = sender.isObject() && sender.asObject() == std::static_pointer_cast<rt::Object>(_ui);
        transitionAskedBefore = _requestedSubState != nullptr;
    }
    std::vector<std::string> events;
    // Both flags describe the latest event. transitionAskedBefore starts out true, so a test that
    // expects false also fails if no event arrived.
    bool senderWasRoot = false, transitionAskedBefore = true;
};

class Tongue : public IFireTongue {
public:
    std::string get(const std::string& flag, const std::string& context, bool safe) override {
        // All three arguments go into the answer, so a test can see what was passed on: "$HELLO"
        // with context "ui" and safe set gives "$HELLO@ui!".
        return flag + "@" + context + (safe ? "!" : "");
    }
    std::string getFont(const std::string& f) override { return f; }
    int32_t getFontSize(const std::string&, int32_t size) override { return size; }
    std::string get_locale() const override { return "en-US"; }
};

// Some tests call TearDown() and SetUp() by hand to get a new game for each case, so the pair must
// work when run repeatedly within one test.
struct UIStateTest : GameFixture {
    std::string assetRoot;
    void SetUp() override {
        GameFixture::SetUp();
        platform::Assets::reset();
        char tmpl[] = "/tmp/kelvor-ui-XXXXXX";
        assetRoot = ::mkdtemp(tmpl);
        library = std::make_shared<platform::AssetLibrary>("default", assetRoot);
        platform::Assets::registerLibrary("default", library);
    }
    void TearDown() override {
        // The text provider is static and shared by all UI states. Left in place, it would answer
        // the text lookups of later tests.
        PxUIState::static_tongue = nullptr;
        platform::Assets::reset();
        std::error_code ec;
        std::filesystem::remove_all(assetRoot, ec);
        GameFixture::TearDown();
    }
    void addText(const std::string& id, const std::string& text) {
        // The id may contain folders, as in "pages/own.xml", so its parent folders are made before
        // the file is opened. Without them the stream would fail to create the file.
        std::filesystem::create_directories(std::filesystem::path(assetRoot + "/" + id).parent_path());
        std::ofstream(assetRoot + "/" + id, std::ios::binary) << text;
        library->add({id, id, platform::AssetType::TEXT});
    }
    void startWith(const PxStatePtr& first) {
        game = std::make_shared<PxGame>(320, 240, [first] { return first; }, 1, 60, 60, true);
        game->getTimer = [this] { return now; };
        // Adding the game to the stage creates the first state at once. Tests read its root
        // container straight after this call, without running a frame.
        stage->addChild(game);
    }
    platform::AssetLibraryPtr library;
};

TEST_F(UIStateTest, BareStateHasItsRootContainerWhichReportsItsLoadBeforeTheInTransition) {
    for (bool withCursor : {false, true}) {
        SCOPED_TRACE(withCursor ? "with cursor" : "bare");
        // The framework has already run SetUp() once, so each pass begins by taking down what is
        // there, be it the first set-up or the game of the pass before.
        TearDown();
        SetUp();
        auto screen = std::make_shared<Screen>(std::make_shared<TransitionData>(
            "fade", 0, 0.1, nullptr, nullptr, std::make_shared<PxRect>(0, 0, 320, 240)));
        screen->_makeCursor = withCursor;
        startWith(screen);
        ASSERT_EQ(screen->events, std::vector<std::string>{"finish_load"});
        EXPECT_TRUE(screen->senderWasRoot);
        EXPECT_FALSE(screen->transitionAskedBefore);
        // The root container is the first member and the cursor, if asked for, the second. Later
        // members are drawn over earlier ones.
        ASSERT_EQ(screen->length, withCursor ? 2 : 1);
        EXPECT_EQ(screen->memberAt(0), screen->_ui);
        if (withCursor) EXPECT_EQ(screen->memberAt(1), screen->cursor) << "drawn on top";
        EXPECT_TRUE(screen->tooltips && screen->tooltips->initialized);
        EXPECT_TRUE(screen->_requestedSubState) << "then the in-transition";
        EXPECT_TRUE(screen->getRequest("x", {}, {}).isNull());
        const rt::Dynamic args[] = {rt::Dynamic("click")};
        // The call goes through reflection with just the first of the four parameters, and must
        // still reach the override in Screen and not the base method.
        rt::callMethod(rt::Dynamic(std::static_pointer_cast<rt::Object>(screen)), "getEvent", args);
        EXPECT_EQ(screen->events.back(), "click") << "by name, the override answers";
    }
}

TEST_F(UIStateTest, LayoutIdsAreReadUnderTheLayoutFolderThenAsAPath) {
    addText("assets/xml/menu.xml", "<data><x/></data>");
    addText("pages/own.xml", "<data/>");
    struct Case {
        const char* id;
        bool loaded;
    };
    // "menu" is found as assets/xml/menu.xml and "pages/own" as pages/own.xml outside that folder.
    // "missing" is in neither place, so its container stays unloaded and reports nothing.
    for (Case c : {Case{"menu", true}, Case{"pages/own", true}, Case{"missing", false}}) {
        SCOPED_TRACE(c.id);
        auto screen = std::make_shared<Screen>();
        screen->_xml_id = c.id;
        // The screen is created and destroyed by hand here, without a game that runs it. This
        // keeps each case to the reading of its layout.
        screen->create();
        EXPECT_EQ(screen->_ui->loaded, c.loaded);
        EXPECT_EQ(screen->events.size(), c.loaded ? 1u : 0u) << "no finish_load for a missing document";
        screen->destroy();
    }
    // A broken document is an error with a text: swallowed, the container stays unloaded.
    addText("assets/xml/broken.xml", "<data><unclosed></data>");
    auto screen = std::make_shared<Screen>();
    screen->_xml_id = "broken";
    EXPECT_NO_THROW(screen->create());
    EXPECT_FALSE(screen->_ui->loaded);
}

TEST_F(UIStateTest, VariablesWaitForTheRootContainer) {
    auto screen = std::make_shared<PxUIState>();
    // There is no root container before create(), so the variable is parked in _ui_vars. Creation
    // passes it on and drops the store, and later calls write to the container directly.
    screen->setUIVariable("a", "1");
    ASSERT_TRUE(screen->_ui_vars);
    startWith(screen);
    EXPECT_EQ(screen->_ui->getVariable("a"), "1");
    EXPECT_FALSE(screen->_ui_vars) << "emptied and dropped";
    screen->setUIVariable("b", "2");
    EXPECT_EQ(screen->_ui->getVariable("b"), "2");
    EXPECT_FALSE(screen->_ui_vars);
    // The rebuild makes a new container, and the store that filled the first one is gone.
    // Variables have to be set again after a reload.
    screen->reloadUI();
    EXPECT_FALSE(screen->_ui->getVariable("a")) << "a rebuild starts without them";
}

TEST_F(UIStateTest, TextComesFromTheProviderElseTheFallbackElseTheFlag) {
    auto screen = std::make_shared<PxUIState>();
    // With neither a provider nor a fallback the flag itself comes back, so a missing translation
    // stays visible as its key.
    EXPECT_EQ(screen->getText("$HELLO"), "$HELLO");
    std::string seen;
    // The fallback records its context and safe flag, which shows the defaults of getText():
    // context "ui" and safe true.
    screen->getTextFallback = rt::func([&](std::string flag, std::string context, bool safe) {
        seen = context + (safe ? " safe" : "");
        return flag + "?";
    });
    EXPECT_EQ(screen->getText("$HELLO"), "$HELLO?");
    EXPECT_EQ(seen, "ui safe");
    EXPECT_EQ(screen->getText("$HELLO", "menu", false), "$HELLO?");
    EXPECT_EQ(seen, "menu");
    // The fallback is still set at this point, so the answer in the provider's form below proves
    // that the provider comes first.
    PxUIState::static_tongue = std::make_shared<Tongue>();
    startWith(screen);
    EXPECT_EQ(screen->getText("$HELLO"), "$HELLO@ui!");
    EXPECT_TRUE(screen->_ui->getTextFallback) << "handed to the root container";
}

TEST_F(UIStateTest, ResizeRebuildsTheRootContainerInTheNextUpdateOnlyWhenAsked) {
    auto screen = std::make_shared<PxUIState>();
    startWith(screen);
    auto first = screen->_ui;
    screen->onResize(400, 300);
    frame(17);
    EXPECT_EQ(screen->_ui, first);
    screen->reload_ui_on_resize = true;
    screen->onResize(400, 300);
    // onResize() just marks the screen for a reload. The container is swapped in the next update,
    // so pointers to the old one stay current until then.
    EXPECT_EQ(screen->_ui, first);
    frame(17);
    EXPECT_NE(screen->_ui, first);
    EXPECT_FALSE(screen->_reload);
    EXPECT_EQ(screen->length, 1) << "the old container left the members";
}

TEST_F(UIStateTest, CursorHidesWhileASubStateIsOpenUnlessItWasHiddenAlready) {
    auto screen = std::make_shared<PxUIState>();
    screen->_makeCursor = true;
    screen->hideCursorOnSubstate = true;
    startWith(screen);
    EXPECT_FALSE(screen->cursor->visible) << "no widget to point at";
    // A screen without widgets starts with its cursor hidden, so it is shown by hand to give the
    // substate something to hide.
    screen->cursor->set_visible(true);
    screen->openSubState(std::make_shared<PxSubState>());
    EXPECT_FALSE(screen->cursor->visible);
    screen->closeSubState();
    EXPECT_TRUE(screen->cursor->visible);
    screen->cursor->set_visible(false);
    screen->openSubState(std::make_shared<PxSubState>());
    // _cursorHidden records that opening the substate hid the cursor. It stays false if the cursor
    // was hidden before, and closing then has nothing to undo.
    EXPECT_FALSE(screen->_cursorHidden);
    screen->closeSubState();
    EXPECT_FALSE(screen->cursor->visible) << "not made visible by the close";
}

TEST_F(UIStateTest, UISubStateShowsTheMouseAndTakesTheRebuildFlagFromAUIParent) {
    struct Case {
        bool uiParent;
        bool parentFlag;
        bool expected;
    };
    // A plain state has no rebuild flag to pass on, so the third case expects the substate to keep
    // false.
    for (Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.uiParent) + std::to_string(c.parentFlag));
        TearDown();
        SetUp();
        PxStatePtr parent;
        if (c.uiParent) {
            auto ui = std::make_shared<PxUIState>();
            ui->reload_ui_on_resize = c.parentFlag;
            parent = ui;
        } else {
            parent = std::make_shared<PxState>();
        }
        startWith(parent);
        // The mouse is hidden first, so finding it visible later is the work of the substate.
        PxG::mouse->set_visible(false);
        auto sub = std::make_shared<PxUISubState>();
        parent->openSubState(sub);
        // The request is carried out during the next frame, and the parent's subState is not
        // checked before that.
        frame(17);
        ASSERT_EQ(parent->subState, sub);
        EXPECT_TRUE(PxG::mouse->visible);
        EXPECT_TRUE(sub->_ui->loaded) << "no layout id: loaded empty";
        EXPECT_EQ(sub->reload_ui_on_resize, c.expected);
        if (!c.expected) continue;
        auto first = sub->_ui;
        sub->onResize(400, 300);
        // The substate counts updates after a resize: four frames leave the old container in place
        // and the fifth replaces it. This differs from PxUIState, which rebuilds in the very next
        // update.
        for (int i = 0; i < 4; ++i) frame(17);
        EXPECT_EQ(sub->_ui, first) << "not before the fifth update";
        frame(17);
        EXPECT_NE(sub->_ui, first);
        EXPECT_TRUE(sub->_ui->loaded);
    }
}

TEST_F(UIStateTest, GroupBoundsCountWidgetsWithTheirExtentAndSpritesWithTheirPosition) {
    startWith(std::make_shared<PxState>());
    auto group = std::make_shared<PxUIGroup>();
    EXPECT_EQ(group->get_width(), 0);
    EXPECT_TRUE(group->broadcastToPxUI && group->autoBounds && !group->name);
    auto widget = std::make_shared<PxUIBar>(0, 0, PxBarFillDirection::LEFT_TO_RIGHT, 30, 5);
    auto plain = std::make_shared<PxSprite>(10, 20);
    plain->makeGraphic(10, 10);
    group->add(widget);
    group->add(plain);
    // The bar reaches 30 by 5 from the origin. The plain sprite counts with its position 10, 20
    // and not its size, so the width is max(30, 10) = 30 and the height max(5, 20) = 20. With its
    // extent the height would be 30.
    EXPECT_EQ(group->get_width(), 30);
    EXPECT_EQ(group->get_height(), 20);

    auto nested = std::make_shared<PxUIGroup>();
    auto inner = std::make_shared<PxSprite>();
    nested->add(inner);
    group->add(nested);
    EXPECT_TRUE(group->hasThis(nested));
    // Membership is direct: a sprite inside a nested group does not belong to the outer one.
    EXPECT_FALSE(group->hasThis(inner));

    group->autoBounds = false;
    // The bar alone gave the group its width of 30, so a recalculation after its removal would
    // show in the next check.
    group->remove(widget, true);
    EXPECT_EQ(group->get_width(), 30) << "left alone without autoBounds";

    auto rect = std::make_shared<PxRect>(1, 2, 3, 4);
    auto empty = std::make_shared<PxUIGroup>();
    // With no members there is nothing to measure, and the rectangle passed in keeps its old
    // values instead of being zeroed.
    empty->calcBounds(rect);
    EXPECT_EQ(rect->x, 1);
    EXPECT_EQ(rect->width, 3);
    // Slots left empty by removals without splicing measure nothing, not infinities.
    auto holes = std::make_shared<PxUIGroup>();
    auto only = std::make_shared<PxSprite>(5, 5);
    holes->add(only);
    holes->remove(only);
    EXPECT_EQ(holes->get_width(), 0);
    EXPECT_EQ(holes->get_height(), 0);
}

TEST_F(UIStateTest, NameLabelRowsAndToolkitEnums) {
    // Absent strings and left-out arguments both end up as empty text, so readers of name and
    // label need no check for a missing value.
    StrNameLabel blank, nulls(std::nullopt, std::nullopt);
    EXPECT_EQ(blank.name, "");
    EXPECT_EQ(nulls.label, "");
    auto row = std::make_shared<StrNameLabel>("id", "Shown");
    auto copy = row->copy();
    EXPECT_NE(copy, row);
    EXPECT_EQ(copy->label, "Shown");
    EXPECT_EQ(row->toString(), "(name: id | label: Shown)");
    auto upper = std::make_shared<StrNameLabel>("b", "B"), lower = std::make_shared<StrNameLabel>("a", "a");
    // Character codes put "B" (66) before "a" (97), where a dictionary order would do the
    // opposite. By name, "b" comes after "a" and the result is 1.
    EXPECT_EQ(StrNameLabel::sortByLabel(upper, lower), -1) << "codes, not locale";
    EXPECT_EQ(StrNameLabel::sortByName(upper, lower), 1);
    EXPECT_EQ(StrNameLabel::sortByLabel(upper, upper->copy()), 0);

    struct Case {
        const char *e, *ctor;
        int index;
    };
    // Indices count from 0 in declaration order, so moving a constructor within its enum changes
    // these numbers.
    for (Case c : {Case{"engine.addons.ui.XY", "Y", 1}, Case{"engine.addons.ui.SortMethod", "ID", 1},
                   Case{"engine.ui.PxBarFillDirection", "VERTICAL_OUTSIDE_IN", 7}}) {
        const rt::EnumInfo* info = rt::findEnum(c.e);
        ASSERT_TRUE(info) << c.e;
        EXPECT_EQ(rt::enumIndex(rt::Dynamic(rt::createEnum(info, c.ctor))), c.index);
    }
}

TEST_F(UIStateTest, BarWidgetRebuildsItsImagesFromItsStyle) {
    startWith(std::make_shared<PxState>());
    // The render mode is global and decides which kind of images a bar builds, so it is set before
    // the bar is made.
    PxG::renderTile = true;  // the images are then the two frame collections
    PxG::renderBlit = false;
    auto bar = std::make_shared<PxUIBar>(0, 0, PxBarFillDirection::LEFT_TO_RIGHT, 100, 10);
    bar->set_value(40);
    auto pixel = [](const PxImageFramePtr& f, int x, int y) {
        // 0xDEAD stands for a missing frame or graphic. It equals none of the colours expected
        // below, so an absent image fails the check instead of crashing it.
        return f && f->get_parent() ? f->get_parent()->bitmap->getPixel32(x, y) : 0xDEADu;
    };
    bar->set_style(rt::makeRecord({{"filledColor", static_cast<int32_t>(0xFF00FF00u)}, {"filledImgSrc", ""}}));
    EXPECT_EQ(pixel(bar->get_backFrames(), 0, 0), 0xFF000000u) << "black empty part, no border";
    EXPECT_EQ(pixel(bar->frontFrames, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(bar->value, 40) << "value and range stay";

    // The border colour has no effect in this record. The same colours together with filledImgSrc,
    // further down, do draw the border.
    bar->set_style(rt::makeRecord({{"filledColor", static_cast<int32_t>(0xFF00FF00u)},
                                   {"borderColor", static_cast<int32_t>(0xFFFFFFFFu)}}));
    EXPECT_EQ(pixel(bar->get_backFrames(), 0, 0), 0xFF000000u) << "no filledImgSrc: borderless solids replace";
    EXPECT_EQ(pixel(bar->frontFrames, 0, 0), 0xFF00FF00u);
    // A new style replaces the old one as a whole. The green of the previous record is not kept,
    // so the bar falls back to red.
    bar->set_style(rt::makeRecord({{"emptyColors", rt::makeArray({1})}}));
    EXPECT_EQ(pixel(bar->frontFrames, 0, 0), 0xFFFF0000u) << "the fallback is red without filledColor";

    bar->set_style(rt::makeRecord({{"filledColor", static_cast<int32_t>(0xFF00FF00u)},
                                   {"borderColor", static_cast<int32_t>(0xFFFFFFFFu)}, {"filledImgSrc", ""}}));
    EXPECT_EQ(pixel(bar->get_backFrames(), 0, 0), 0xFFFFFFFFu) << "one-pixel border";
    auto copy = std::dynamic_pointer_cast<PxUIBar>(bar->clone());
    ASSERT_TRUE(copy);
    // The one-pixel border on each side is taken off the bar's size: 100 - 2 = 98 and 10 - 2 = 8.
    // The copy carries these inner sizes and the value.
    EXPECT_EQ(copy->barWidth, 98);
    EXPECT_EQ(copy->barHeight, 8);
    EXPECT_EQ(copy->value, 40);

    // Fractions are cut off and not rounded, so 50.9 becomes 50.
    bar->resize(50.9, 10.2);
    EXPECT_EQ(bar->barWidth, 50);
    EXPECT_EQ(bar->barHeight, 10);
    auto bare = std::make_shared<PxUIBar>();
    EXPECT_NO_THROW(bare->resize(20, 4)) << "no style: nothing to rebuild from";
}

}  // namespace

namespace {

TEST_F(UIStateTest, TheContainersStaticsAndRootFlagAreReachedByName) {
    auto screen = std::make_shared<Screen>();
    startWith(screen);
    const rt::ClassInfo* cls = rt::findClass("engine.addons.ui.PxUI");
    ASSERT_NE(cls, nullptr);
    // Looks a static up by name and invokes it with the arguments as a span. An unknown name fails
    // the test and gives a null value, so the remaining calls can still run.
    auto call = [&](const char* name, std::vector<rt::Dynamic> args) {
        const rt::StaticInfo* s = cls->findStatic(name);
        EXPECT_NE(s, nullptr) << name;
        return s ? s->function.invoke(std::span<const rt::Dynamic>(args)) : rt::Dynamic();
    };
    screen->events.clear();
    call("event", {rt::Dynamic("from_a_script"), rt::Dynamic(), rt::Dynamic(3)});
    EXPECT_EQ(screen->events, std::vector<std::string>{"from_a_script"}) << "to the leaf UI state";
    EXPECT_TRUE(call("request", {rt::Dynamic("ask")}).isNull()) << "the engine state answers nothing";
    // The result is -1 when the first number is the smaller one, which sorts parameters in
    // ascending order.
    EXPECT_EQ(call("sortParams", {rt::Dynamic(2), rt::Dynamic(5)}).asInt(), -1);
    EXPECT_EQ(call("fontStr", {rt::Dynamic("vcr"), rt::Dynamic("bold")}).asString(), PxUI::fontStr("vcr", "bold"));
    auto thing = std::make_shared<PxSprite>(10, 20);
    // The call moves the sprite relative to where it is: 10 + 5 = 15 and 20 - 2 = 18.
    call("_delta", {rt::Dynamic(std::static_pointer_cast<rt::Object>(thing)), rt::Dynamic(5), rt::Dynamic(-2)});
    EXPECT_EQ(std::make_pair(thing->x, thing->y), std::make_pair(15.0, 18.0));
    rt::Dynamic root;
    // getField() writes the value into its last argument and returns whether the field was found,
    // so the assertion must hold before the value is read. The same variable is filled again for
    // the second container.
    ASSERT_TRUE(cls->getField(*screen->_ui, "isRoot", root));
    EXPECT_TRUE(root.asBool()) << "the screen's own container";
    auto loose = PxUI::make();
    ASSERT_TRUE(cls->getField(*loose, "isRoot", root));
    EXPECT_FALSE(root.asBool()) << "a container with no owner";
}

}  // namespace
