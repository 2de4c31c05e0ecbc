// A toolkit screen built from a layout document on a headless game: its keyboard cursor walks the
// layout's buttons and check boxes and clicks them, and the layout's tooltips sit on the buttons
// themselves. Keys and the pointer come in as the stage's events; frames run on the test's clock.
// No drawing.
#include "GameLoopFixture.h"

#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUIButton.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUICursor.h"
#include "engine/addons/ui/PxUIDropDownMenu.h"
#include "engine/addons/ui/PxUIMouse.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/addons/ui/PxUIRadioGroup.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/addons/ui/PxUIState.h"
#include "engine/addons/ui/PxUITooltip.h"
#include "engine/addons/ui/PxUITooltipManager.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/Assets.h"

#include <fstream>

using namespace gameloop;

namespace cursor_screen_test {

// Logs "event:widget name" for every widget event and cursor report it gets.
class CursorMenuScreen : public PxUIState {
public:
    // The keys are only stored here, because the cursor they belong to does not exist until
    // create() has run.
    explicit CursorMenuScreen(int32_t keys) : keys_(keys) {}
    void create() override {
        PxUIState::create();
        // This has to follow the base create(), which makes the cursor. The cursor is null when
        // _makeCursor was left false, and the keys are then dropped.
        if (cursor) cursor->setDefaultKeys(keys_);
    }
    // The sender decides the second half of the entry. A widget gives its name, a widget without
    // one gives "-", and a sender that is no object or no widget gives "?". A click on the button
    // "one" is logged as "click_button:one".
    void getEvent(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic&, const rt::Array&) override {
        std::string who = "?";
        if (sender.isObject())
            if (auto* w = dynamic_cast<IPxUIWidget*>(sender.asObject().get())) who = w->get_name().value_or("-");
        events.push_back(name + ":" + who);
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        // Swapping hands over the log and empties it in one step, so the next take() returns just
        // what was logged after this one.
        out.swap(events);
        return out;
    }
    // Runs at the start of each of the screen's updates, before its widgets and its cursor.
    void update(double elapsed) override {
        // The hook is an empty function unless a test sets it, and calling an empty std::function
        // throws, hence the check.
        if (beforeUpdate) beforeUpdate();
        PxUIState::update(elapsed);
    }
    std::vector<std::string> events;
    std::function<void()> beforeUpdate;

private:
    int32_t keys_;
};

// Each test calls open() first. The screen is null until then, and asset(), current() and the
// pointer helpers rely on the 640 by 360 game that open() makes.
struct CursorScreenTest : GameFixture {
    std::string assetRoot;
    platform::AssetLibraryPtr library;
    std::shared_ptr<CursorMenuScreen> screen;

    void SetUp() override {
        GameFixture::SetUp();
        platform::Assets::reset();
        // mkdtemp writes the generated suffix over the X characters in place, so the template has
        // to be a writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/kelvor-screen-XXXXXX";
        assetRoot = ::mkdtemp(tmpl);
        library = std::make_shared<platform::AssetLibrary>("default", assetRoot);
        platform::Assets::registerLibrary("default", library);
    }
    void TearDown() override {
        // The game leaves the stage before it is released. The checks cover a test that ends
        // before open() has made a game or put it on the stage.
        if (game && game->parent()) stage->removeChild(game.get());
        game.reset();
        screen = nullptr;
        platform::Assets::reset();
        std::error_code ec;
        // With an error code argument remove_all reports a failure instead of throwing, so a
        // leftover folder cannot end the clean-up before the base TearDown.
        std::filesystem::remove_all(assetRoot, ec);
        GameFixture::TearDown();
    }
    // The game opens a screen on the layout "assets/xml/menu.xml" and runs its first frames.
    void open(const std::string& layout, bool withCursor, int32_t keys = PxUICursor::KEYS_TAB) {
        std::filesystem::create_directories(assetRoot + "/assets/xml");
        // The stream is a temporary that closes at the end of this statement, so the layout is
        // completely on disk before the library entry for it is added.
        std::ofstream(assetRoot + "/assets/xml/menu.xml", std::ios::binary) << layout;
        library->add({"assets/xml/menu.xml", "assets/xml/menu.xml", platform::AssetType::TEXT});
        screen = std::make_shared<CursorMenuScreen>(keys);
        // The layout id and the cursor switch must be set before the game creates the screen,
        // since create() acts on both. The id "menu" leads to assets/xml/menu.xml, the file just
        // written.
        screen->_xml_id = "menu";
        screen->_makeCursor = withCursor;
        // The factory captures its own shared pointer to the screen, so it does not depend on the
        // fixture's member, which TearDown clears.
        auto first = screen;
        game = std::make_shared<PxGame>(640, 360, [first] { return PxStatePtr(first); }, 1, 60, 60, true);
        // The game reads its time from the fixture's clock, so elapsed time depends on the frames
        // a test runs and not on how fast the machine is.
        game->getTimer = [this] { return now; };
        stage->addChild(game);
        frames(3);
        // Events logged while the layout loads are thrown away, so a test starts with an empty
        // log.
        screen->take();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(17);
    }
    // A key tapped as the platform delivers it: down for one frame, then up.
    void tap(int keyCode, bool shift = false) {
        // Shift goes down before the tapped key and comes up after it, so both the press and the
        // release of that key happen while Shift is held. The key's own events carry the Shift
        // flag as well.
        if (shift) stage->dispatchKey(true, 16, 0, platform::KeyLocation::LEFT, false, false, true, false);
        stage->dispatchKey(true, keyCode, 0, platform::KeyLocation::STANDARD, false, false, shift, false);
        // The frame between the two events lets the game see the key held before it is released.
        // The frame at the end does the same for the release.
        frames(1);
        stage->dispatchKey(false, keyCode, 0, platform::KeyLocation::STANDARD, false, false, shift, false);
        if (shift) stage->dispatchKey(false, 16, 0, platform::KeyLocation::LEFT, false, false, false, false);
        frames(1);
    }
    // The pointer moved to a point of the game's screen.
    void pointAt(double x, double y) {
        // Stage events use stage coordinates, so a point of the 640 by 360 game is scaled up or
        // down first. On a stage 1280 wide the factor is 2, and x 600 is sent as 1200.
        const double sx = stage->stageWidth() / 640.0, sy = stage->stageHeight() / 360.0;
        stage->dispatchMouseMove(x * sx, y * sy, false);
    }
    void click(double x, double y) {
        // Moving, pressing and releasing each get a frame of their own, so widgets meet the
        // pointer over them first, then the press, then the release. A click therefore takes three
        // frames.
        pointAt(x, y);
        frames(1);
        const double sx = stage->stageWidth() / 640.0, sy = stage->stageHeight() / 360.0;
        stage->dispatchMouseButton(true, 0, x * sx, y * sy, 1);
        frames(1);
        stage->dispatchMouseButton(false, 0, x * sx, y * sy, 1);
        frames(1);
    }
    PxSpritePtr asset(const std::string& name) const { return screen->_ui->getAsset(name); }
    std::optional<std::string> current() const {
        PxSpritePtr w = screen->cursor->getCurrentWidget();
        // The cast gives null both for no current widget and for a sprite that is no widget. The
        // result is then empty and equals no name in a comparison.
        auto* widget = dynamic_cast<IPxUIWidget*>(w.get());
        return widget ? widget->get_name() : std::nullopt;
    }
};

constexpr int kTab = 9, kEnter = 13, kUp = 38, kRight = 39, kDown = 40;

// The text stands in the same row as the two buttons and is no stop for the cursor. By position
// the stops are "one", "two" and then "snap" in the lower row, so a walk from "two" to "snap" has
// to pass over the text.
const char* kMenu = R"(<data>
    <button name="one" x="20" y="20" label="One"/>
    <text name="note" x="300" y="20" text="not pointable"/>
    <button name="two" x="160" y="20" label="Two"/>
    <checkbox name="snap" x="20" y="80" label="Snap"/>
</data>)";

TEST_F(CursorScreenTest, TheCursorWalksTheLayoutsButtonsAndCheckBoxesAndClicksThem) {
    open(kMenu, true, PxUICursor::KEYS_TAB | PxUICursor::KEYS_ARROWS);
    ASSERT_TRUE(screen->cursor);
    EXPECT_EQ(current(), "one") << "the first widget by position";
    EXPECT_TRUE(screen->cursor->visible);
    struct Step {
        int key;
        bool shift;
        const char* lands;
    };
    // Each step starts where the one before it ended, so the rows cannot be reordered. From "one",
    // Tab visits "two" and "snap" and wraps to "one", Shift+Tab wraps back to "snap", and the
    // arrows then go up to "one", right to "two" and down to "snap".
    const Step walk[] = {{kTab, false, "two"}, {kTab, false, "snap"}, {kTab, false, "one"},
                         {kTab, true, "snap"}, {kUp, false, "one"},   {kRight, false, "two"},
                         {kDown, false, "snap"}};
    for (const Step& s : walk) {
        tap(s.key, s.shift);
        EXPECT_EQ(current(), s.lands) << "key " << s.key << (s.shift ? " with shift" : "");
    }
    auto box = std::dynamic_pointer_cast<PxUICheckBox>(asset("snap"));
    ASSERT_TRUE(box);
    // The finger stands left of the box itself, centred on it, not on the whole group with its label.
    EXPECT_EQ(screen->cursor->x + screen->cursor->get_width(), box->box->x - 2);
    // The centres may differ by a pixel, as half of an odd height is not a whole number.
    EXPECT_NEAR(screen->cursor->y + screen->cursor->get_height() / 2, box->box->y + box->box->get_height() / 2, 1);
    // The walk has filled the log with cursor reports. Emptying it here ties what is found below
    // to the Enter key.
    screen->take();
    tap(kEnter);
    frames(1);
    EXPECT_TRUE(box->checked) << "Enter clicked the check box";
    std::vector<std::string> got = screen->take();
    // The log is searched and not compared as a whole, because one key click reports more than one
    // event: the widget's own and the cursor's.
    EXPECT_NE(std::find(got.begin(), got.end(), "click_check_box:snap"), got.end()) << testing::PrintToString(got);
    EXPECT_NE(std::find(got.begin(), got.end(), "cursor_click:snap"), got.end());
    tap(kUp);
    EXPECT_EQ(current(), "one");
    tap(kEnter);
    frames(1);
    got = screen->take();
    EXPECT_NE(std::find(got.begin(), got.end(), "click_button:one"), got.end()) << testing::PrintToString(got);
    // Up led from "snap" to "one", so a click on "two" would mean that the pointer was put on the
    // wrong button of the upper row.
    EXPECT_EQ(std::find(got.begin(), got.end(), "click_button:two"), got.end());
    EXPECT_TRUE(box->checked) << "a click elsewhere leaves the box alone";
}

// Goes through three phases: the mouse at rest away from all widgets, Enter held while the mouse
// moves, and Enter released. The mouse's x, y and screenX keep following the real pointer
// throughout, while the screen position, world position and overlap tests use the place the cursor
// chose until the release.
TEST_F(CursorScreenTest, AHeldMouseFollowsTheRealMouseWhileItsTestsReadTheHeldPlace) {
    open(kMenu, true);
    auto mouse = std::dynamic_pointer_cast<PxUIMouse>(PxG::mouse);
    ASSERT_TRUE(mouse) << "the cursor installs the toolkit's mouse";
    auto one = asset("one"), two = asset("two");
    ASSERT_TRUE(one && two);
    // What the screen's own update sees of the mouse, before its widgets and its cursor run.
    struct Seen {
        int32_t x = 0, y = 0, screenXField = 0;
        double screenX = 0, screenY = 0, worldX = 0, worldY = 0;
        bool overOne = false, overTwo = false;
    } seen;
    // The hook refers to locals of this test and stays stored in the screen, so no frame may run
    // once the test body has ended. Each frame overwrites the values, and the checks see those of
    // the latest one.
    screen->beforeUpdate = [&] {
        seen.x = PxG::mouse->x;
        seen.y = PxG::mouse->y;
        seen.screenXField = PxG::mouse->screenX;
        PxPointPtr p = PxG::mouse->getScreenPosition();
        // The coordinates are copied now because the same point object is passed to
        // getWorldPosition below, which writes its result into it.
        seen.screenX = p->x;
        seen.screenY = p->y;
        PxG::mouse->getWorldPosition(nullptr, p);
        seen.worldX = p->x;
        seen.worldY = p->y;
        // The point goes back to its pool here and must not be read afterwards.
        p->put();
        seen.overOne = PxG::mouse->overlaps(one);
        seen.overTwo = PxG::mouse->overlaps(two);
    };
    // This corner is clear of every widget in the layout, so the cursor has no reason to leave
    // "one" and the overlap test starts out false.
    pointAt(600, 340);
    frames(2);
    ASSERT_EQ(current(), "one");
    EXPECT_EQ(seen.x, 600);
    EXPECT_FALSE(seen.overOne);

    // Enter held down: the cursor holds the pointer on the button while the real mouse moves on.
    stage->dispatchKey(true, kEnter, 0, platform::KeyLocation::STANDARD, false, false, false, false);
    frames(1);
    // While this flag is false, the mouse does not carry the real pointer over into its screen
    // position.
    EXPECT_FALSE(mouse->updateGlobalScreenPosition);
    // Where the cursor put the pointer: on the button.
    PxPointPtr held = mouse->getScreenPosition();
    // Plain copies are kept because the pooled point may be handed out again after put(). They are
    // the reference for the exact comparisons below.
    const double heldX = held->x, heldY = held->y;
    held->put();
    ASSERT_TRUE(heldX >= one->x && heldX < one->x + one->get_width()) << heldX;
    ASSERT_TRUE(heldY >= one->y && heldY < one->y + one->get_height()) << heldY;
    // Two different places show that x really follows from frame to frame, while the held position
    // must come out identical both times. Neither place lies on a widget.
    for (const double realX : {590.0, 560.0}) {
        SCOPED_TRACE(realX);
        pointAt(realX, 330);
        frames(1);
        EXPECT_EQ(seen.x, int32_t(realX)) << "x follows the real mouse";
        EXPECT_EQ(seen.y, 330);
        EXPECT_EQ(seen.screenXField, int32_t(realX)) << "and so does screenX";
        EXPECT_EQ(seen.screenX, heldX) << "the screen position reads the held place";
        EXPECT_EQ(seen.screenY, heldY);
        EXPECT_EQ(seen.worldX, heldX) << "and so does the world position (the camera is unscrolled)";
        EXPECT_EQ(seen.worldY, heldY);
        EXPECT_TRUE(seen.overOne) << "the overlap test reads the held place";
        EXPECT_FALSE(seen.overTwo);
        EXPECT_EQ(current(), "one") << "the real mouse moved over no widget";
    }

    // Let go: the click lands on the button and the real mouse takes over again.
    stage->dispatchKey(false, kEnter, 0, platform::KeyLocation::STANDARD, false, false, false, false);
    // The hook reads the mouse before the cursor's own update runs, so it needs a later frame to
    // see the state that the release left behind.
    frames(2);
    std::vector<std::string> got = screen->take();
    EXPECT_NE(std::find(got.begin(), got.end(), "click_button:one"), got.end()) << testing::PrintToString(got);
    EXPECT_TRUE(mouse->updateGlobalScreenPosition);
    EXPECT_EQ(seen.x, 560);
    EXPECT_NEAR(seen.screenX, 560, 1);
    EXPECT_FALSE(seen.overOne);
    EXPECT_EQ(current(), "one") << "the cursor stays where the keys put it";
}

// The real mouse rests on "two" while the keys select "one". The click moves the pointer to "one"
// and then gives it back to the real place, and that return must not count as the mouse moving
// onto "two".
TEST_F(CursorScreenTest, AKeyClickLeavesTheCursorOnItsWidgetWhileTheMouseRestsOnAnother) {
    open(kMenu, true, PxUICursor::KEYS_TAB | PxUICursor::KEYS_ARROWS);
    auto two = asset("two");
    ASSERT_TRUE(two);
    // Four pixels inside the corner is on the button, so the cursor takes "two" from the mouse and
    // the Shift+Tab below has a known start.
    pointAt(two->x + 4, two->y + 4);
    frames(2);
    ASSERT_EQ(current(), "two") << "the cursor follows the mouse onto a widget";
    tap(kTab, true);
    ASSERT_EQ(current(), "one");
    screen->take();
    tap(kEnter);
    frames(2);
    std::vector<std::string> got = screen->take();
    EXPECT_NE(std::find(got.begin(), got.end(), "click_button:one"), got.end()) << testing::PrintToString(got);
    // A click taken from the real mouse position instead of the held one would show up here.
    EXPECT_EQ(std::find(got.begin(), got.end(), "click_button:two"), got.end());
    EXPECT_EQ(current(), "one") << "the mouse never moved: the cursor does not jump back to it";
}

TEST_F(CursorScreenTest, ALayoutsTooltipsSitOnTheButtonsThemselves) {
    open(R"(<data>
        <button name="go" x="20" y="20" label="Go"><tooltip text="Starts it"/></button>
        <checkbox name="snap" x="20" y="120" label="Snap"><tooltip text="Snaps to the grid"/></checkbox>
        <radio_group name="r" x="300" y="20">
            <radio name="a" label="A"><tooltip text="First"/></radio><radio name="b" label="B"/>
        </radio_group>
    </data>)",
         false);
    auto go = std::dynamic_pointer_cast<PxUIButton>(asset("go"));
    auto box = std::dynamic_pointer_cast<PxUICheckBox>(asset("snap"));
    ASSERT_TRUE(go && box);
    auto r = std::dynamic_pointer_cast<PxUIRadioGroup>(asset("r"));
    ASSERT_TRUE(r);
    auto& tips = *screen->tooltips;
    // There are three entries and not four, because the radio "B" has no tooltip. They stand in
    // layout order: the button at 0, the check box at 1 and the radio "A" at 2.
    ASSERT_EQ(tips.list.size(), 3u);
    EXPECT_EQ(tips.findBtn(go), 0) << "the button is its own hit area";
    // The entry is keyed by the button alone. That is also why looking for the check box as an
    // object gives -1 below, the answer for not found.
    EXPECT_EQ(tips.list[0]->obj, nullptr);
    EXPECT_EQ(tips.findBtn(box->button), 1) << "a check box's tooltip belongs to its button";
    EXPECT_EQ(tips.findObj(box), -1);
    PxUICheckBoxPtr first;
    // The radio is picked by its label text. If none matches, the pointer stays null and the
    // assertion below stops the test before it is used.
    for (const auto& radio : r->getRadios())
        if (radio->get_text() == "A") first = radio;
    ASSERT_TRUE(first);
    EXPECT_EQ(tips.findBtn(first->button), 2) << "a radio's tooltip belongs to its button too";
    int hitAreas = 0;
    // The comparison adds 1 for a visited member that is a hit area and 0 for any other.
    screen->forEach([&](const auto& m) { hitAreas += dynamic_cast<PxUITooltipHitArea*>(m.get()) != nullptr; });
    EXPECT_EQ(hitAreas, 0) << "no extra hit area over a toolkit button";

    struct Case {
        const char* name;
        double x, y;
        PxSpritePtr owner;
        const char* title;
    };
    // The check box's label, right of its box, is part of its button.
    for (const Case& c : {Case{"button", go->x + 10, go->y + 5, go, "Starts it"},
                          Case{"check box label", box->x + box->box->get_width() + 20, box->y + 4, box->button,
                               "Snaps to the grid"}}) {
        SCOPED_TRACE(c.name);
        pointAt(c.x, c.y);
        frames(10);
        ASSERT_TRUE(tips.isVisible());
        EXPECT_TRUE(tips.doesCurrentTooltipBelongTo(c.owner));
        EXPECT_EQ(tips.tooltip->_titleText->get_text(), c.title);
        // Leaving for an empty corner also resets the scene, so the second case starts with no
        // tooltip shown.
        pointAt(600, 340);
        frames(2);
        EXPECT_FALSE(tips.isVisible()) << "hidden when the pointer leaves";
    }
}

// The tooltip's own title format sets a size and nothing else. Once it is shown, the size must
// still be its own, while colour and bold have been filled in from the screen's default style.
TEST_F(CursorScreenTest, ATooltipStyleThatSetsOnlyATitleSizeKeepsTheDefaultColour) {
    open(R"(<data><button name="go" x="20" y="20" label="Go"/></data>)", false);
    auto go = asset("go");
    auto& tips = *screen->tooltips;
    // The defaults are changed before the tooltip is added and before it is first shown, so they
    // are in place whenever the two styles are merged.
    tips.defaultStyle->titleFormat->format.color = 0x3050A0;
    tips.defaultStyle->titleFormat->format.bold = true;
    auto info = std::make_shared<PxUITooltipInfo>();
    info->title = "Go on";
    // Fields left unset in this format are the ones the default style may fill. Setting a colour
    // here would take away what the test is about.
    platform::TextFormat onlySize;
    onlySize.size = 14;
    info->style->titleFormat = std::make_shared<FontDef>("", "", "", onlySize, nullptr);
    tips.add(go, info);
    pointAt(go->x + 5, go->y + 5);
    frames(10);
    ASSERT_TRUE(tips.isVisible());
    // The format is read back through the tooltip's own style, so the check covers the merged
    // result and not the default object.
    const platform::TextFormat& shown = info->style->titleFormat->format;
    EXPECT_EQ(shown.size, 14.0) << "its own size stays";
    EXPECT_EQ(shown.color, 0x3050A0u) << "the colour comes from the screen's default style";
    EXPECT_EQ(shown.bold, true);
    // The mask drops the top byte, which can hold alpha: 0xFF3050A0 and 0x003050A0 both compare as
    // 0x3050A0.
    EXPECT_EQ(tips.tooltip->_titleText->color & 0xFFFFFF, 0x3050A0);
}

// The stepper is nested in a page of the tab menu and is not a direct member of the screen, so
// stilling it takes a search through the page. Its value goes 1, 1, 2 over three clicks: the
// middle one falls while the menu is open and is lost, not replayed later.
TEST_F(CursorScreenTest, AnOpenDropDownStillsTheSteppersOfATabPage) {
    open(R"(<data>
        <tab_menu name="tm" x="20" y="40" width="300" height="200">
            <tab name="one" label="One"/>
            <group name="one"><numeric_stepper name="st" x="10" y="40"/></group>
        </tab_menu>
        <dropdown name="d" x="400" y="30"><data name="a" label="A"/><data name="b" label="B"/></dropdown>
    </data>)",
         false);
    auto tm = std::dynamic_pointer_cast<PxUITabMenu>(asset("tm"));
    auto d = std::dynamic_pointer_cast<PxUIDropDownMenu>(asset("d"));
    ASSERT_TRUE(tm && d && tm->getTabGroup("one"));
    std::shared_ptr<PxUINumericStepper> st;
    // The page's group is searched by type, so the layout must keep a single stepper on that page
    // for the result to be clear.
    tm->getTabGroup("one")->forEach([&](const PxSpritePtr& m) {
        if (auto s = std::dynamic_pointer_cast<PxUINumericStepper>(m)) st = s;
    });
    ASSERT_TRUE(st);
    const auto plus = [&] { click(st->button_plus->x + 3, st->button_plus->y + 3); };
    plus();
    ASSERT_EQ(st->get_value(), 1) << "it steps while no menu is open";
    click(d->x + 10, d->y + 8);
    ASSERT_TRUE(d->isOpen());
    EXPECT_TRUE(st->skipButtonUpdate);
    plus();
    EXPECT_EQ(st->get_value(), 1) << "the stepper is still while the menu is open";
    // Index 1 is the second row, "B". Its y is read after opening, when the row has its place in
    // the open list.
    click(d->x + 10, d->list[1]->y + 8);
    ASSERT_FALSE(d->isOpen()) << "a choice closes the menu";
    plus();
    EXPECT_EQ(st->get_value(), 2);
}

}  // namespace cursor_screen_test
