// The toolkit drop-down menu opened and chosen from as a user would, and set from code.
#include "WidgetFixture.h"

#include "engine/PxG.h"
#include "engine/addons/ui/PxUIDropDownMenu.h"

using namespace widgettest;
using Direction = pxui::PxUIDropDownMenuDropDirection;

namespace {

// Callback reports collect in calls, while events sent to the UI are read through menuEvents, so a
// test can check the two channels apart.
struct DropDownTest : WidgetFixture {
    // The label is the id with an "L" in front, so id "a" shows as "La" and a mix-up of id and
    // label cannot pass. The callback captures the fixture and writes to its calls list, so it
    // must not run after the fixture is gone.
    PxUIDropDownMenuPtr menu(double x, double y, std::vector<std::string> ids) {
        PxUIDropDownMenu::Entries entries;
        for (auto& id : ids) entries.push_back(std::make_shared<StrNameLabel>(id, "L" + id));
        return keep(PxUIDropDownMenu::make(x, y, entries, [this](const std::string& id) { calls.push_back(id); }));
    }
    // The header spans the whole row; entries are one row high each.
    void clickHeader(const PxUIDropDownMenuPtr& m) { click(m->x + 10, m->y + 10); }
    // The position is read from the button at the time of the click, so this follows the list when
    // it opens upwards. It also works on a closed list, where the click is expected to hit
    // nothing.
    void clickEntry(const PxUIDropDownMenuPtr& m, int i) {
        auto& b = m->list[i];
        click(b->x + 10, b->y + 8);
    }
    std::vector<double> entryYs(const PxUIDropDownMenuPtr& m) {
        std::vector<double> out;
        for (auto& b : m->list) out.push_back(b->y);
        return out;
    }
    // Keeps the texts that start with "click_" and drops the rest of what takeEvents hands over.
    // Tests call takeEvents just before the click they study so that earlier events do not show up
    // here.
    std::vector<std::string> menuEvents() {
        std::vector<std::string> out;
        for (auto& e : takeEvents())
            if (e.rfind("click_", 0) == 0) out.push_back(e);
        return out;
    }
    std::vector<std::string> calls;
};

// The header and each row are 20 high. At y 290 the list would end at 290 + 80 = 370, past 360, so
// Automatic puts it 3 * 20 = 60 above. At y 280 it ends exactly at 360, which still counts as room
// below. Down and Up override this check whatever the room.
TEST_F(DropDownTest, TheListOpensBelowOrAboveByRoomAndDirection) {
    struct Case {
        double y;
        Direction direction;
        double panelFromHeader;
    };
    // The game area is 360 high: three rows and the header need 80 pixels.
    for (const Case& c : {Case{100, Direction::Automatic, 20}, Case{290, Direction::Automatic, -60},
                          Case{280, Direction::Automatic, 20}, Case{290, Direction::Down, 20},
                          Case{100, Direction::Up, -60}}) {
        auto m = menu(30, c.y, {"a", "b", "c"});
        // The direction is changed after the menu was built and while it is closed, so the setter
        // itself has to move the panel and the entries.
        m->set_dropDirection(c.direction);
        const double top = m->header->background->y;
        EXPECT_EQ(m->dropPanel->y, top + c.panelFromHeader) << c.y;
        EXPECT_EQ(entryYs(m), (std::vector<double>{top + c.panelFromHeader, top + c.panelFromHeader + 20,
                                                   top + c.panelFromHeader + 40}))
            << c.y;
        EXPECT_EQ(m->getPanelHeight(), 60);
    }
    // The cases at 280 and 290 sit on either side of the limit only for this game height.
    EXPECT_EQ(PxG::height, 360);
}

TEST_F(DropDownTest, ChoosingAnEntrySelectsItClosesTheListAndReportsIt) {
    // With no choice made yet, the first entry is selected and its label is in the header.
    auto m = menu(30, 40, {"a", "b", "c"});
    m->set_params(rt::makeArray({rt::Dynamic(std::string("p"))}));
    EXPECT_EQ(m->get_selectedId(), "a");
    EXPECT_EQ(m->get_selectedLabel(), "La");
    EXPECT_EQ(m->header->text->get_text(), "La");
    EXPECT_FALSE(m->isOpen());
    for (auto& b : m->list) EXPECT_FALSE(b->visible);
    EXPECT_EQ(m->header->button->get_width(), 120) << "the whole row is the header's click area";
    clickEntry(m, 1);  // a closed list takes no click
    EXPECT_TRUE(calls.empty());

    clickHeader(m);
    EXPECT_TRUE(m->isOpen());
    for (auto& b : m->list) EXPECT_TRUE(b->visible && b->active);
    // Clears what the opening click produced, so the check below sees the choice alone.
    takeEvents();
    clickEntry(m, 2);
    EXPECT_FALSE(m->isOpen());
    EXPECT_EQ(m->get_selectedId(), "c");
    EXPECT_EQ(m->header->text->get_text(), "Lc");
    EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
    EXPECT_EQ(menuEvents(), (std::vector<std::string>{"click_dropdown:c"})) << "entries send no button events";

    clickHeader(m);
    clickHeader(m);  // a second click on the header closes it again
    EXPECT_FALSE(m->isOpen());
    clickHeader(m);
    click(400, 300);  // a press outside closes it
    EXPECT_FALSE(m->isOpen());
    // Closing by the header or by an outside press is not a choice, so the callback count stays at
    // 1.
    EXPECT_EQ(calls.size(), 1u);

    // The flag silences only the UI event. The callback still runs and receives "a".
    m->broadcastToPxUI = false;
    clickHeader(m);
    takeEvents();
    clickEntry(m, 0);
    EXPECT_EQ(calls.back(), "a");
    EXPECT_TRUE(menuEvents().empty());
}

TEST_F(DropDownTest, SelectingFromCodeFindsTheFirstMatchAndReportsNothing) {
    auto m = menu(0, 0, {"a", "b", "b"});
    // Two entries share the id "b". A different label on the second one makes it possible to tell
    // which of them was selected.
    m->changeLabelByIndex(2, "Other");
    // The setters return the value they were given, not the selection that results, so "zz" comes
    // back below even though nothing changed.
    EXPECT_EQ(m->set_selectedId(std::string("b")), "b");
    EXPECT_EQ(m->get_selectedLabel(), "Lb") << "the first entry with the id";
    EXPECT_EQ(m->set_selectedLabel(std::string("Other")), "Other");
    // Selecting by label reaches the second "b", which selecting by id cannot do because its
    // search stops at the first match.
    EXPECT_EQ(m->get_selectedId(), "b");
    EXPECT_EQ(m->set_selectedId(std::string("zz")), "zz");
    EXPECT_EQ(m->get_selectedId(), "b") << "an unknown id changes nothing";
    EXPECT_EQ(m->set_selectedLabel(std::string("nope")), "nope");
    EXPECT_EQ(m->get_selectedLabel(), "Other");
    EXPECT_EQ(m->getBtnById("b"), m->list[1]);
    // An index past either end gives null instead of reading outside the list. The label changes
    // below likewise accept an unknown index or id and do nothing.
    EXPECT_EQ(m->getBtnByIndex(3), nullptr);
    EXPECT_EQ(m->getBtnByIndex(-1), nullptr);
    m->changeLabelByIndex(7, "x");
    m->changeLabelById("zz", "x");

    // Renaming the selected entry leaves the header until the entry is chosen again.
    m->set_selectedId(std::string("a"));
    m->changeLabelById("a", "New");
    EXPECT_EQ(m->header->text->get_text(), "La");
    // Setting the id that is already selected from code does not count as choosing it, so the
    // header keeps the old label. The click below does refresh it.
    m->set_selectedId(std::string("a"));
    EXPECT_EQ(m->header->text->get_text(), "La");
    clickHeader(m);
    takeEvents();
    clickEntry(m, 0);
    EXPECT_EQ(m->header->text->get_text(), "New");
    EXPECT_EQ(m->get_selectedLabel(), "New");
    EXPECT_EQ(menuEvents(), (std::vector<std::string>{"click_dropdown:a"}));
}

TEST_F(DropDownTest, NewDataReusesRemovesAndAddsEntryButtons) {
    auto m = menu(0, 0, {"a", "b", "c"});
    // Holding these pointers allows a check by identity after setData, even for the button that
    // leaves the list.
    auto kept = m->list[0];
    auto dropped = m->list[2];
    clickHeader(m);
    // Buttons are reused by position: going from three entries to two keeps the first two buttons
    // with new contents and removes the third. The selection moves to the first new entry, and the
    // panel shrinks to 2 * 20 = 40.
    m->setData(PxUIDropDownMenu::makeStrIdLabelArray({"x", "y"}));
    ASSERT_EQ(m->list.size(), 2u);
    EXPECT_EQ(m->list[0], kept);
    EXPECT_TRUE(kept->visible) << "kept buttons stay open";
    EXPECT_FALSE(dropped->exists);
    EXPECT_EQ(m->get_selectedId(), "x");
    EXPECT_EQ(m->dropPanel->get_height(), 40);
    // With true as the second argument the ids are the positions "0" to "3" and the strings serve
    // only as labels. Choosing the second entry therefore reports "1" and not "q".
    m->setData(PxUIDropDownMenu::makeStrIdLabelArray({"p", "q", "r", "s"}, true));
    ASSERT_EQ(m->list.size(), 4u);
    EXPECT_FALSE(m->list[3]->visible) << "new buttons start hidden";
    EXPECT_EQ(m->get_selectedId(), "0");
    EXPECT_EQ(m->get_selectedLabel(), "p");
    // The second button was kept from the opened list and is still visible, so it takes this click
    // without another click on the header.
    clickEntry(m, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"1"}));
}

// An empty list has neither id nor label, and the header text is empty. The menu can still be
// opened and closed in that state, and replacing filled data with none must clear the old
// selection.
TEST_F(DropDownTest, AnEmptyListSelectsNothing) {
    auto m = menu(0, 0, {});
    EXPECT_EQ(m->get_selectedId(), std::nullopt);
    EXPECT_EQ(m->get_selectedLabel(), std::nullopt);
    EXPECT_EQ(m->header->text->get_text(), "");
    clickHeader(m);
    EXPECT_TRUE(m->isOpen());
    click(400, 300);
    auto n = menu(0, 100, {"a"});
    n->setData(PxUIDropDownMenu::Entries{});
    EXPECT_EQ(n->get_selectedId(), std::nullopt);
    EXPECT_EQ(n->header->text->get_text(), "");
    EXPECT_TRUE(n->list.empty());
    auto plain = keep(PxUIDropDownMenu::make());
    EXPECT_EQ(plain->get_selectedId(), std::nullopt);
    plain->destroy();
    // Repeated on purpose: destroying a menu that is already destroyed has to be harmless.
    plain->destroy();
}

TEST_F(DropDownTest, HidingTheMenuKeepsTheListAsItWas) {
    auto m = menu(0, 0, {"a", "b"});
    clickHeader(m);
    // Hiding the menu is separate from closing it. The open state survives, so the entries come
    // back visible when the menu does.
    m->set_visible(false);
    EXPECT_FALSE(m->header->visible);
    EXPECT_TRUE(m->isOpen());
    m->set_visible(true);
    EXPECT_TRUE(m->isOpen());
    EXPECT_TRUE(m->list[1]->visible);
}

TEST_F(DropDownTest, ADestroyInTheCallbackEndsTheChoice) {
    // Declared before it is assigned because the callback captures the variable by reference and
    // needs it to hold the finished menu by the time an entry is clicked.
    PxUIDropDownMenuPtr m;
    m = keep(PxUIDropDownMenu::make(0, 0, PxUIDropDownMenu::makeStrIdLabelArray({"a", "b"}),
                                    [&](const std::string&) { m->destroy(); }));
    clickHeader(m);
    takeEvents();
    clickEntry(m, 1);
    EXPECT_FALSE(m->exists);
    // The callback runs before the UI event is sent. Once it has destroyed the menu, the rest of
    // the choice is skipped and no event goes out.
    EXPECT_TRUE(menuEvents().empty());
}

}  // namespace
