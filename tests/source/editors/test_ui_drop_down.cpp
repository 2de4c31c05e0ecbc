/*
 * Drives the drop-down menu widget on a live screen: where its panel opens, how it scrolls, how
 * its labels sit and how rows are chosen, relabelled and replaced. All but the last test build
 * their menus through the fixture, which adds each one to the host screen and wires its callback
 * to a shared list of ids. Input goes in as stage events with frames stepped in between, so the
 * widget reacts as it would in play. Choosing a row shows up in three places that have to agree:
 * the menu's selection, the id given to the callback and the event recorded by the host.
 */
#include "tests/source/MenusBFixture.h"

#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/input/mouse/PxMouse.h"
#include "source/editors/DropDownButton.h"
#include "source/editors/PxUIDropDownHeader.h"
#include "source/editors/PxUIDropDownMenuCustom.h"

#include <gtest/gtest.h>

// A screen that records the widget events it gets.
struct DropDownHost : MusicBeatState {
    RT_CLASS(DropDownHost)

public:
    // Each event is flattened to name:data:params, for example click_dropdown:gf:[7], so a test
    // can compare the whole sequence in one go. The sender is kept apart because it is checked for
    // identity, not text.
    void getEvent(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data, const rt::Array& params) override {
        if (name == "finish_load") return;  // the screen's own layout
        events.push_back(name + ":" + data.toString() + ":" + rt::Dynamic(params).toString());
        lastSender = sender;
    }
    std::vector<std::string> events;
    rt::Dynamic lastSender;
};
RT_REGISTER_CLASS(DropDownHost)
void DropDownHost::describe(rt::ClassBuilder<DropDownHost>& c) {
    c.name("tests.DropDownHost").parent<MusicBeatState>();
    c.constructor<>();
}

namespace {

using Menu = PxUIDropDownMenuCustom;
using Names = std::vector<std::string>;

Names names(int count) {
    Names out;
    for (int i = 0; i < count; ++i) out.push_back("row" + std::to_string(i));
    return out;
}

struct DropDownTest : menustest::MenusFixture {
    std::shared_ptr<DropDownHost> host;
    // Filled by the callback of every menu that make builds, so with two menus in one test the ids
    // land in the same list in click order.
    std::vector<std::string> chosen;

    void SetUp() override {
        MenusFixture::SetUp();
        start<DropDownHost>();
        host = current<DropDownHost>();
        // A failed ASSERT in SetUp keeps the test body from running, which matters because make
        // uses host without a check.
        ASSERT_TRUE(host);
    }
    // The callback captures the fixture, so a menu must not report a choice after its test has
    // ended. With indexIds the ids are positions, "0", "1" and so on; without it each label is
    // also its row's id.
    std::shared_ptr<Menu> make(double x, double y, const Names& rows, bool indexIds = false) {
        auto menu = std::make_shared<Menu>(x, y, Menu::makeStrIdLabelArray(rows, indexIds),
                                           [this](const std::string& id) { chosen.push_back(id); });
        host->add(menu);
        return menu;
    }
    // The event goes to wherever the pointer last was, so a test has to move the pointer over the
    // list before it scrolls.
    void wheel(int delta) {
        stage->dispatchMouseWheel(stage->pointerX(), stage->pointerY(), delta);
        frame(17);
    }
    static bool open(const Menu& m) { return m.dropPanel->visible; }
};

TEST_F(DropDownTest, TheListOpensBelowAboveOrWhereItFits) {
    struct Case {
        PxUIDropDownMenuDropDirection direction;
        double y;
        bool up;
    };
    // The rows at 641 and 640 pin the automatic switch to one pixel: 641 + 3 x 20 + 20 is 721,
    // which is past 720.
    const Case cases[] = {
        {PxUIDropDownMenuDropDirection::Down, 100, false},   {PxUIDropDownMenuDropDirection::Up, 100, true},
        {PxUIDropDownMenuDropDirection::Automatic, 100, false}, {PxUIDropDownMenuDropDirection::Automatic, 641, true},
        {PxUIDropDownMenuDropDirection::Automatic, 640, false},  // 640 + 3 x 20 + 20 is not past 720
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        auto menu = make(10, c.y, names(3));
        EXPECT_EQ(menu->dropDirection, PxUIDropDownMenuDropDirection::Down) << "a new list opens downward";
        // Goes through the reflected field, as a script would, and looks the value up by index.
        // The C++ enumerators therefore have to keep the same order as the registered enum.
        rt::Dynamic(menu).setField("dropDirection", rt::Dynamic(rt::enumValueAt(rt::findEnum("PxUIDropDownMenuDropDirection"),
                                                                             static_cast<int>(c.direction))));
        EXPECT_EQ(menu->dropsUp(), c.up);
        // Three rows of 20 make the panel 60 high. At y = 100 it starts at 40 when it opens upward
        // and at 120, just under the 20 high header, when it opens downward.
        EXPECT_EQ(menu->dropPanel->y, c.up ? c.y - 60 : c.y + 20);
        EXPECT_EQ(menu->dropPanel->get_height(), 60);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(menu->list[i]->y, menu->dropPanel->y + 20 * i) << "rows run down from the panel's top";
        host->remove(menu);
        menu->destroy();
    }
}

TEST_F(DropDownTest, WheelAndArrowsScrollOneRowAStepAndReopeningStartsAtTheTop) {
    auto menu = make(10, 10, names(30));
    menu->showList(true);
    // The header covers y 10 to 30 and the first row 30 to 50, so (50, 40) puts the pointer on the
    // open list.
    stage->dispatchMouseMove(50, 40, false);
    frame(17);
    const double top = menu->dropPanel->y;
    wheel(-3);
    EXPECT_EQ(menu->currentScroll, 1) << "one step whatever the wheel's size";
    // A row scrolled past the top is parked at -99999, and the rows after it each move up by 20.
    EXPECT_EQ(menu->list[0]->y, -99999);
    EXPECT_EQ(menu->list[1]->y, top);
    EXPECT_EQ(menu->list[2]->y, top + 20);
    press(PxKey::UP);
    EXPECT_EQ(menu->currentScroll, 0);
    // Forty steps are more than the 29 there are, so this also shows that steps past the end are
    // dropped and not counted.
    for (int i = 0; i < 40; ++i) wheel(-1);
    EXPECT_EQ(menu->currentScroll, 29) << "it stops with the last row at the top";
    EXPECT_EQ(menu->list[29]->y, top);
    menu->showList(false);
    menu->showList(true);
    EXPECT_EQ(menu->currentScroll, 0);
    EXPECT_EQ(menu->list[0]->y, top);

    // With a single row the last row is already at the top, so the highest scroll is 0 and neither
    // the wheel nor the key may move it.
    auto single = make(300, 10, names(1));
    single->showList(true);
    wheel(-1);
    press(PxKey::DOWN);
    EXPECT_EQ(single->currentScroll, 0);
}

TEST_F(DropDownTest, EveryLabelSitsOnOneLineInTheMiddleOfItsRow) {
    // Short names, names about as wide as a row, and one far wider (an event list's mix).
    const Names labels{"Hey!", "Set GF Speed", "BG Freaks Expression", "Change Scroll Speed",
                       "A name far longer than any row of the list is wide", "gf"};
    auto menu = make(100, 100, labels);
    click(110, 110);
    ASSERT_TRUE(open(*menu));
    // The short "Hey!" sets the height of one line. A label that wrapped would be taller than
    // this.
    const double lineHeight = menu->list[0]->label->get_height();
    // Where the row draws its label: at the row plus the offset of the look it shows.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // Rows before the scroll position are parked off screen, so the check begins at the first
        // row shown.
        for (std::size_t i = static_cast<std::size_t>(menu->currentScroll); i < menu->list.size(); ++i) {
            const DropDownButton& row = *menu->list[i];
            SCOPED_TRACE(labels[i]);
            const double labelY = row.y + row.labelOffsets[static_cast<std::size_t>(row.status)]->y;
            EXPECT_DOUBLE_EQ(row.label->get_height(), lineHeight) << "one line";
            // A pressed row draws its label one pixel higher, so that pixel is added back before
            // the centres are compared.
            const double lift = row.status == DropDownButton::PRESSED ? 1 : 0;
            EXPECT_NEAR(labelY + row.label->get_height() / 2 + lift, row.y + row.get_height() / 2, 0.5) << "centred";
        }
    };
    check("shown");
    stage->dispatchMouseMove(150, menu->list[2]->y + 5, false);
    frame(17);
    ASSERT_EQ(menu->list[2]->status, DropDownButton::HIGHLIGHT);
    check("under the pointer");
    wheel(-1);
    ASSERT_EQ(menu->currentScroll, 1);
    check("scrolled a row");
    // Three rows replace six while the list is scrolled, so the reused rows have to fit new text
    // of other widths.
    menu->setData(Menu::makeStrIdLabelArray({"Change Character", "x", "Alt Idle Animation"}));
    check("relabelled");
}

TEST_F(DropDownTest, ClickingTheHeaderTogglesAndARowIsChosen) {
    auto menu = make(100, 100, {"bf", "dad", "gf"});
    menu->set_params(rt::makeArray({7}));
    EXPECT_EQ(menu->header->text->get_text(), "bf") << "the first row starts selected";
    ASSERT_TRUE(menu->header->button->label);
    EXPECT_EQ(menu->header->button->label->frameWidth, 10) << "the toolkit's drawn arrow, not the missing-image stand-in";
    click(110, 110);
    ASSERT_TRUE(open(*menu));
    for (const auto& row : menu->list) EXPECT_TRUE(row->visible);
    // Row 2 starts at 100 + 20 + 2 x 20 = 160, so the click lands 5 pixels into it.
    click(150, 100 + 20 + 2 * 20 + 5);  // the third row
    EXPECT_FALSE(open(*menu));
    for (const auto& row : menu->list) EXPECT_FALSE(row->visible);
    EXPECT_EQ(menu->get_selectedId(), "gf");
    EXPECT_EQ(menu->get_selectedLabel(), "gf");
    EXPECT_EQ(menu->header->text->get_text(), "gf");
    EXPECT_EQ(chosen, Names{"gf"});
    EXPECT_EQ(host->events, Names{"click_dropdown:gf:[7]"});
    EXPECT_EQ(host->lastSender.asObject<Menu>(), menu);

    // A press outside closes it; a press on the header does not, its release toggles it.
    click(110, 110);
    ASSERT_TRUE(open(*menu));
    click(600, 600);
    EXPECT_FALSE(open(*menu));
    click(110, 110);
    ASSERT_TRUE(open(*menu));
    stage->dispatchMouseMove(200, 110, false);
    frame(17);
    // Press and release are sent apart, with a frame after each, to tell closing on an outside
    // press from toggling on the header's release. If the press closed the list, the release would
    // open it again.
    stage->dispatchMouseButton(true, 0, 200, 110, 1);
    frame(17);
    EXPECT_TRUE(open(*menu)) << "the header is part of the widget";
    stage->dispatchMouseButton(false, 0, 200, 110, 1);
    frame(17);
    EXPECT_FALSE(open(*menu));
    // Opening and closing report nothing: the one choice is still that of the third row.
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(DropDownTest, RowsAndSelectionByIdOrLabel) {
    const auto byIndex = Menu::makeStrIdLabelArray({"bf", "dad"}, true);
    ASSERT_EQ(byIndex.size(), 2u);
    EXPECT_EQ(byIndex[0]->name, "0");
    EXPECT_EQ(byIndex[1]->name, "1");
    EXPECT_EQ(byIndex[1]->label, "dad");
    EXPECT_EQ(Menu::makeStrIdLabelArray({"bf"})[0]->name, "bf");

    // Two rows share a label here, so only index ids can tell them apart.
    auto menu = make(0, 0, {"same", "other", "same"}, true);
    EXPECT_EQ(menu->get_selectedId(), "0");
    rt::Dynamic(menu).setField("selectedLabel", "missing");
    EXPECT_EQ(menu->get_selectedId(), "0") << "no row shows it: nothing changes";
    rt::Dynamic(menu).setField("selectedId", "1");
    EXPECT_EQ(menu->get_selectedLabel(), "other");
    EXPECT_EQ(menu->header->text->get_text(), "other");
    menu->set_selectedLabel("same");
    EXPECT_EQ(menu->get_selectedId(), "0") << "the first of two rows with the label";
    menu->changeLabelById("1", "renamed");
    menu->changeLabelByIndex(2, "last");
    // With three rows, 3 and -1 lie just outside both ends. Such an index has to be ignored, while
    // the lookup of button 3 below gives null.
    menu->changeLabelByIndex(3, "none");
    menu->changeLabelByIndex(-1, "none");
    EXPECT_EQ(menu->getBtnByIndex(1)->labelText(), "renamed");
    EXPECT_EQ(menu->getBtnByIndex(2)->labelText(), "last");
    EXPECT_EQ(menu->getBtnByIndex(3), nullptr);
    EXPECT_EQ(menu->getBtnById("2"), menu->list[2]);
    EXPECT_EQ(menu->get_selectedLabel(), "same") << "relabelling leaves the selection";
}

TEST_F(DropDownTest, NewDataReusesTheRowsDestroysTheSurplusAndSelectsTheFirst) {
    auto menu = make(0, 0, names(4));
    const auto first = menu->list[0];
    // Holding the pointer keeps the dropped row alive, so its state can still be read after the
    // menu has let it go.
    const auto surplus = menu->list[3];
    menu->setData(Menu::makeStrIdLabelArray({"a", "b"}));
    ASSERT_EQ(menu->list.size(), 2u);
    EXPECT_EQ(menu->list[0], first) << "rows are reused";
    EXPECT_EQ(first->labelText(), "a");
    EXPECT_FALSE(menu->hasThis(surplus));
    EXPECT_FALSE(surplus->active);
    EXPECT_EQ(menu->get_selectedId(), "a");
    EXPECT_EQ(menu->dropPanel->get_height(), 40);

    menu->showList(true);
    menu->setData(Menu::makeStrIdLabelArray({"x", "y", "z"}));
    ASSERT_EQ(menu->list.size(), 3u);
    EXPECT_TRUE(menu->list[0]->visible) << "an open list stays open";
    EXPECT_FALSE(menu->list[2]->visible) << "a new row starts hidden";
    EXPECT_EQ(menu->header->text->get_text(), "x");
    // The third row would span y 60 to 80, so this click hits its place while it is still hidden.
    click(5, 20 + 2 * 20 + 5);
    EXPECT_TRUE(chosen.empty()) << "a row not shown takes no click";
    menu->showList(true);
    click(5, 20 + 2 * 20 + 5);
    EXPECT_EQ(chosen, Names{"z"}) << "shown, a new row answers with its own index";

    // No rows is valid data: the selection and the header become empty text and the panel has no
    // height.
    menu->setData(Menu::Rows{});
    EXPECT_TRUE(menu->list.empty());
    EXPECT_EQ(menu->get_selectedId(), "");
    EXPECT_EQ(menu->header->text->get_text(), "");
    EXPECT_EQ(menu->getPanelHeight(), 0);
}

TEST_F(DropDownTest, HidingAndShowingTheWidgetKeepsTheListAsItWas) {
    auto menu = make(0, 0, names(2));
    menu->set_visible(false);
    EXPECT_FALSE(menu->header->visible);
    menu->set_visible(true);
    EXPECT_TRUE(menu->header->visible);
    EXPECT_FALSE(open(*menu));
    EXPECT_FALSE(menu->list[0]->visible);
    // Set on the menu, the flag has to reach the button inside the header, since that is what
    // opens the list.
    menu->set_skipButtonUpdate(true);
    EXPECT_TRUE(menu->header->button->skipButtonUpdate);
    click(10, 10);
    EXPECT_FALSE(open(*menu)) << "a header whose button is not updated does not open";
}

TEST_F(DropDownTest, MadeByNameWithRowsAndACallbackAndItsDirectionsByName) {
    const rt::ClassInfo* rowClass = rt::resolveClass("engine.addons.ui.StrNameLabel");
    ASSERT_TRUE(rowClass);
    // Builds everything through the runtime's class lookup, with untyped arguments, so the
    // constructor has to convert the row array and the function itself.
    rt::Array rows = rt::makeArray();
    for (const char* id : {"left", "right"}) {
        const rt::Dynamic rowArgs[] = {rt::Dynamic(id), rt::Dynamic(std::string(id) + " label")};
        rows->push_back(rt::Dynamic(rt::createInstance(rowClass, rowArgs)));
    }
    std::vector<std::string> got;
    const rt::Dynamic args[] = {rt::Dynamic(20.0), rt::Dynamic(30.0), rt::Dynamic(rows),
                                rt::Dynamic(rt::func([&got](const std::string& id) { got.push_back(id); }))};
    auto menu = std::dynamic_pointer_cast<Menu>(rt::createInstance(rt::resolveClass("PxUIDropDownMenuCustom"), args));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->x, 20);
    EXPECT_EQ(menu->get_selectedLabel(), "left label");
    // Index 1 has to arrive as the id "right", not as the position or as "right label".
    menu->onClickItem(1);
    EXPECT_EQ(got, Names{"right"});

    const rt::EnumInfo* directions = rt::findEnum("PxUIDropDownMenuDropDirection");
    ASSERT_TRUE(directions);
    EXPECT_EQ(rt::createEnum(directions, "Up")->index, 2);
    EXPECT_THROW(rt::createEnum(directions, "Sideways"), rt::Error);
    // Down takes no arguments, so passing one is an error, just like an unknown name.
    const rt::Dynamic extra[] = {rt::Dynamic(1)};
    EXPECT_THROW(rt::createEnum(directions, "Down", extra), rt::Error);
}

}  // namespace
