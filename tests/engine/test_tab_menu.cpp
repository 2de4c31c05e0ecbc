// The tab menu clicked as a user would, laid out, and selected from code.
#include "WidgetFixture.h"

#include "engine/addons/ui/PxUIButton.h"
#include "engine/addons/ui/PxUITabMenu.h"

using namespace widgettest;

namespace {

// Drives a tab menu through simulated clicks, layout changes and direct selection calls, and
// checks what it shows and reports. A test builds a menu from tabs(), may hand it pages from
// page(), and then reads the state back through names(), toggles() and memberIndex(). Pages are
// tied to tabs by name alone. The screen's events pile up until takeEvents() drains them, so a
// test drains them before the step whose events it wants to judge.
struct TabMenuTest : WidgetFixture {
    // The label differs from the name by a "!", so a check can tell which of the two the menu
    // used: sorting and ids give "Charting", the button text gives "Charting!". An empty list
    // gives an empty array, not a null one.
    static rt::Array tabs(std::initializer_list<const char*> names) {
        auto list = std::make_shared<rt::ArrayData>();
        for (const char* n : names)
            list->push_back(rt::Dynamic(rt::makeRecord({{"name", rt::Dynamic(std::string(n))},
                                                        {"label", rt::Dynamic(std::string(n) + "!")}})));
        return list;
    }
    // The group sits at x 5 and y 0, so a test can see that adding it to a menu shifts it down to
    // the panel's top but keeps its own 5 pixel inset.
    PxUIGroupPtr page(const std::string& name) {
        auto g = std::make_shared<PxUIGroup>(5, 0);
        g->name = name;
        auto s = std::make_shared<PxSprite>();
        s->makeGraphic(10, 10);
        g->add(s);
        return g;
    }
    std::vector<std::string> names(const PxUITabMenuPtr& m) {
        std::vector<std::string> out;
        for (auto& t : m->getTabs()) out.push_back(t->name.value_or("null"));
        return out;
    }
    std::vector<bool> toggles(const PxUITabMenuPtr& m) {
        std::vector<bool> out;
        for (auto& t : m->getTabs()) out.push_back(t->toggled);
        return out;
    }
    // Compares by identity and returns the position in the member list, which is also the drawing
    // order: a lower index is drawn earlier and so lies beneath. A sprite that is not a member
    // gives -1.
    int memberIndex(const PxUITabMenuPtr& m, const PxSpritePtr& s) {
        const auto& list = *m->get_members();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == s.get()) return static_cast<int>(i);
        return -1;
    }
    // Aims at the tab's centre from its current position and size, so it still hits after a new
    // layout. The index is not checked and must be below the number of tabs.
    void clickTab(const PxUITabMenuPtr& m, int i) {
        auto& t = m->getTabs()[i];
        click(t->x + t->get_width() / 2, t->y + t->get_height() / 2);
    }
};

TEST_F(TabMenuTest, TabsAreSortedByNameAndAClickShowsOnlyThatPage) {
    auto m = keep(PxUITabMenu::make(nullptr, std::nullopt, tabs({"Song", "Section", "Note", "Events", "Charting"})));
    EXPECT_EQ(names(m), (std::vector<std::string>{"Charting", "Events", "Note", "Section", "Song"}));
    EXPECT_EQ(m->get_selected_tab(), -1);
    EXPECT_EQ(m->get_selected_tab_id(), "");
    // The default tabs are 80 by 20, side by side; the panel starts 2 pixels above their bottom.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m->getTabs()[i]->x, 80 * i);
        EXPECT_EQ(m->getTabs()[i]->get_height(), 20);
    }
    // The panel starts at 20 - 2 = 18 and is 200 high, which gives the total of 218. The width is
    // the panel's 200, although five tabs of 80 reach to 400.
    EXPECT_EQ(m->getBack()->y, 18);
    EXPECT_EQ(m->get_width(), 200);
    EXPECT_EQ(m->get_height(), 218);
    EXPECT_EQ(std::static_pointer_cast<PxUIButton>(m->getTabs()[0])->label->get_text(), "Charting!");

    auto song = page("Song"), note = page("Note");
    // Adding the first page selects the first sorted tab, "Charting". No page has that name, so
    // the song page stays hidden even though a tab is now selected.
    m->addGroup(song);
    EXPECT_EQ(m->get_selected_tab_id(), "Charting") << "the first page selects the first tab by name";
    EXPECT_FALSE(song->visible);
    EXPECT_EQ(song->y, 18) << "pages start at the panel's top";
    m->addGroup(note);
    m->addGroup(note);  // once only
    m->addGroup(m);     // never itself
    EXPECT_EQ(m->getTabGroups().size(), 2u);

    takeEvents();
    clickTab(m, 4);
    EXPECT_EQ(m->get_selected_tab(), 4);
    EXPECT_EQ(m->get_selected_tab_id(), "Song");
    EXPECT_EQ(toggles(m), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_TRUE(song->visible && song->active);
    EXPECT_FALSE(note->visible || note->active);
    // Drawn order: the other tabs, the panel, the selected tab, the pages.
    EXPECT_LT(memberIndex(m, m->getTabs()[0]), memberIndex(m, m->getBack()));
    EXPECT_LT(memberIndex(m, m->getBack()), memberIndex(m, m->getTabs()[4]));
    EXPECT_LT(memberIndex(m, m->getTabs()[4]), memberIndex(m, song));
    EXPECT_EQ(m->getBack()->y, 18) << "restacking keeps the panel where it was";
    EXPECT_EQ(song->y, 18);
    std::vector<std::string> afterPress;
    // A prefix test: rfind(prefix, 0) is 0 when the event starts with the prefix. Hover and press
    // events are dropped, so the order of the rest can be compared exactly.
    for (auto& e : takeEvents())
        if (e.rfind("over_", 0) != 0 && e.rfind("down_", 0) != 0) afterPress.push_back(e);
    // Five out events come first, then the menu's own report, then the button's click. The menu
    // reporting before the button is what lets a handler destroy the menu before the button's
    // click goes out.
    std::vector<std::string> expected(5, "out_button:null");
    expected.push_back("tab_menu_click:Song");
    expected.push_back("click_button:null");
    EXPECT_EQ(afterPress, expected);

    clickTab(m, 4);  // the selected tab stays selected
    EXPECT_EQ(toggles(m), (std::vector<bool>{false, false, false, false, true}));
    clickTab(m, 2);
    EXPECT_EQ(m->get_selected_tab_id(), "Note");
    EXPECT_TRUE(note->visible);
    EXPECT_FALSE(song->visible);

    m->broadcastToPxUI = false;
    takeEvents();
    clickTab(m, 4);
    EXPECT_EQ(m->get_selected_tab_id(), "Song") << "selects without reporting";
    for (auto& e : takeEvents()) EXPECT_NE(e.rfind("tab_menu_click", 0), 0u) << e;
}

TEST_F(TabMenuTest, AFadedMenuKeepsItsFadeThroughPagesAndTabClicks) {
    auto m = keep(PxUITabMenu::make(nullptr, std::nullopt, tabs({"a", "b"})));
    m->resize(200, 120);
    // The fade is set before any page exists, so the pages have to take it over when they are
    // added. Were it applied twice, a member would read 0.8 * 0.8 = 0.64 instead of 0.8.
    m->set_alpha(0.8);
    auto a = page("a"), b = page("b");
    const auto pictureOf = [](const PxUIGroupPtr& g) { return std::dynamic_pointer_cast<PxSprite>(g->membersValue()[0]); };
    const auto expectFaded = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_NEAR(m->getBack()->alpha, 0.8, 1e-9);
        for (const auto& tab : m->getTabs()) EXPECT_NEAR(tab->alpha, 0.8, 1e-9);
        for (const auto& g : {a, b}) {
            EXPECT_NEAR(g->alpha, 0.8, 1e-9);
            EXPECT_NEAR(pictureOf(g)->alpha, 0.8, 1e-9) << "a page's own members";
        }
    };
    m->addGroup(a);
    m->addGroup(b);
    expectFaded("pages added");
    // The last click hits the tab that is already selected, so the fade is also checked after a
    // click that changes no selection.
    clickTab(m, 1);
    clickTab(m, 0);
    clickTab(m, 0);
    expectFaded("tabs clicked");
    ASSERT_EQ(m->get_selected_tab_id(), "a");
    EXPECT_LT(memberIndex(m, m->getTabs()[1]), memberIndex(m, m->getBack())) << "still restacked";
    EXPECT_LT(memberIndex(m, m->getBack()), memberIndex(m, m->getTabs()[0]));
    EXPECT_LT(memberIndex(m, m->getTabs()[0]), memberIndex(m, a));
    EXPECT_LT(memberIndex(m, a), memberIndex(m, b));
    EXPECT_EQ(a->y, m->getBack()->y) << "and nothing moved";
    EXPECT_EQ(pictureOf(a)->x, m->x + 5);
}

TEST_F(TabMenuTest, SelectingFromCodeReportsTheResult) {
    auto m = keep(PxUITabMenu::make(nullptr, std::nullopt, tabs({"b", "a"})));
    // No tab is named "x", so this page can be reached by its id but not by a tab index. The tabs
    // sort to a, b, which makes index 1 the tab "b".
    auto orphan = page("x");
    m->addGroup(orphan);
    takeEvents();
    EXPECT_EQ(m->set_selected_tab(1), 1);
    EXPECT_EQ(m->get_selected_tab_id(), "b");
    // An index past the last tab is not clamped: it clears the selection, releases both toggles
    // and returns -1 with an empty id.
    EXPECT_EQ(m->set_selected_tab(2), -1);
    EXPECT_EQ(m->get_selected_tab_id(), "");
    EXPECT_EQ(toggles(m), (std::vector<bool>{false, false}));
    EXPECT_EQ(m->set_selected_tab_id("zz"), "");
    EXPECT_EQ(m->get_selected_tab(), -1);
    // The returned id is that of the selected tab, not of the page, so it is empty although the
    // page is now visible. Selecting "a" afterwards hides the page again.
    EXPECT_EQ(m->set_selected_tab_id("x"), "") << "a page needs no tab to be shown";
    EXPECT_TRUE(orphan->visible);
    EXPECT_EQ(m->set_selected_tab_id("a"), "a");
    EXPECT_FALSE(orphan->visible);
    // A tab is found by name or, with no name, by index. An unknown name with an index out of
    // range gives null.
    EXPECT_EQ(m->getTab("b")->name, "b");
    EXPECT_EQ(m->getTab(std::nullopt, 0)->name, "a");
    EXPECT_EQ(m->getTab("nope", 5), nullptr);
    EXPECT_EQ(m->getTabGroup("x"), orphan);
    // With a start of 0, rfind returns either 0 or npos, so npos means the event is no tab report.
    // Selecting from code stays silent, unlike a click.
    for (auto& e : takeEvents()) EXPECT_EQ(e.rfind("tab_menu_click", 0), std::string::npos) << e;
}

// Expected layout of three stretched tabs at one menu width. Each x is the sum of the widths
// before it, such as 34 + 33 = 67.
struct StretchCase {
    double width;
    std::vector<double> xs;
    std::vector<double> widths;
};

TEST_F(TabMenuTest, StretchedTabsShareTheWidthAndTheLeftoverGoesToTheFirst) {
    // 100 splits into 33 each with 1 left over, so the first tab gets 34; 90 splits evenly; 301
    // gives 101, 100, 100. Whole widths leave no gap between the tabs and add up to the menu's
    // width.
    for (const StretchCase& c : {StretchCase{100, {0, 34, 67}, {34, 33, 33}}, StretchCase{90, {0, 30, 60}, {30, 30, 30}},
                                 StretchCase{301, {0, 101, 201}, {101, 100, 100}}}) {
        auto m = keep(PxUITabMenu::make(nullptr, std::nullopt, tabs({"c", "a", "b"}), nullptr, true));
        m->resize(c.width, 150);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m->getTabs()[i]->x, c.xs[i]) << c.width << " tab " << i;
            EXPECT_EQ(m->getTabs()[i]->get_width(), c.widths[i]) << c.width << " tab " << i;
        }
        EXPECT_EQ(m->get_width(), c.width);
        // 150 less a tab row of 20 leaves a panel of 130, and from y 18 it ends at 148.
        EXPECT_EQ(m->get_height(), 148) << "the panel takes the height less a tab row and overlaps the tabs by 2";
    }
}

TEST_F(TabMenuTest, SpacingAndOffsetMoveTheTabsNotThePanel) {
    auto m = keep(PxUITabMenu::make(nullptr, std::nullopt, tabs({"a", "b"}), PxPoint::get(10, 4), false, 5.0));
    EXPECT_EQ(m->getTabs()[0]->x, 10);
    EXPECT_EQ(m->getTabs()[0]->y, 4);
    EXPECT_EQ(m->getTabs()[1]->x, 10 + 80 + 5);
    EXPECT_EQ(m->getBack()->y, 18);
    // A spacing of -1 keeps the one already set: the second tab stays at 10 + 80 + 5 = 95.
    m->distributeTabs(-1);
    EXPECT_EQ(m->getTabs()[1]->x, 95);
    EXPECT_EQ(m->get_tab_stacking(), (std::vector<std::string>{"front", "back"}));
}

TEST_F(TabMenuTest, AMenuWithoutTabsIsEmpty) {
    // Runs once with a null array and once with an empty one; both must act as no tabs. Without a
    // tab row nothing is taken off the height, so resizing to 80 gives 80, where a menu with
    // default tabs would give 78.
    for (rt::Array info : {rt::Array(), tabs({})}) {
        auto m = keep(PxUITabMenu::make(nullptr, std::nullopt, info));
        EXPECT_EQ(m->get_numTabs(), 0);
        EXPECT_EQ(m->getFirstTab(), nullptr);
        EXPECT_EQ(m->get_height(), 200);
        auto p = page("p");
        m->addGroup(p);
        EXPECT_FALSE(p->visible);
        m->resize(120, 80);
        EXPECT_EQ(m->get_height(), 80);
        EXPECT_EQ(m->set_selected_tab(0), -1);
        // These calls have no expectation of their own: they must get through without tabs, and a
        // second destroy must be harmless.
        m->stackTabs();
        m->destroy();
        m->destroy();
    }
}

TEST_F(TabMenuTest, ThePanelCanBeReplacedAndClicksCanBeSkipped) {
    auto m = keep(PxUITabMenu::make(nullptr, std::nullopt, tabs({"a", "b"})));
    m->resize(160, 100);
    auto plain = std::make_shared<PxSprite>();
    plain->makeGraphic(30, 30);
    const PxSpritePtr old = m->getBack();
    // The slot is noted before the swap, because the new panel has to take over the old one's
    // place in the drawing order as well as its y.
    const int at = memberIndex(m, old);
    m->replaceBack(plain);
    EXPECT_EQ(m->getBack(), plain);
    EXPECT_EQ(memberIndex(m, plain), at);
    EXPECT_EQ(plain->y, old->y);
    EXPECT_FALSE(old->exists);
    m->resize(300, 100);  // not resizable: only the tabs are laid out again
    EXPECT_EQ(m->get_width(), 30);

    // While the flag is set a click selects nothing. The selection is still -1 here because no
    // page was added, so the check shows that the click had no effect.
    m->set_skipButtonUpdate(true);
    clickTab(m, 1);
    EXPECT_EQ(m->get_selected_tab(), -1);
    m->set_skipButtonUpdate(false);
    clickTab(m, 1);
    EXPECT_EQ(m->get_selected_tab_id(), "b");
}

TEST_F(TabMenuTest, ADestroyInTheClickHandlerEndsTheClick) {
    auto m = keep(PxUITabMenu::make(nullptr, std::nullopt, tabs({"a", "b"})));
    // The handler destroys the menu from inside its own report, while the button's click is still
    // being handled. It holds the menu by reference, so it is removed again before the test's
    // locals go away.
    screen->onEvent = [&](const std::string& name) {
        if (name == PxUITabMenu::CLICK_EVENT) m->destroy();
    };
    takeEvents();
    clickTab(m, 1);
    screen->onEvent = nullptr;
    std::vector<std::string> clicks;
    for (auto& e : takeEvents())
        if (e.rfind("click", 0) == 0 || e.rfind("tab_", 0) == 0) clicks.push_back(e);
    EXPECT_EQ(clicks, (std::vector<std::string>{"tab_menu_click:b"})) << "the destroyed tab reports no click";
    EXPECT_FALSE(m->exists);
    EXPECT_EQ(m->get_numTabs(), 0);
}

}  // namespace
