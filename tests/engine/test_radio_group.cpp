// The radio group clicked as a user would, and set from code.
#include "WidgetFixture.h"

#include "engine/addons/ui/PxUIRadioGroup.h"

using namespace widgettest;

namespace {

// Shared set-up for the tests below. The callback handed to the group appends to calls, so that
// vector records in order what the group reported, with "null" standing for an absent id. It is
// not cleared within a test, so the expected lists and sizes are cumulative.
struct RadioGroupTest : WidgetFixture {
    // Radios 16 pixels high, 25 apart, the first at (50, 40).
    PxUIRadioGroupPtr group(PxUIRadioGroup::Ids ids, PxUIRadioGroup::Labels labels = PxUIRadioGroup::Ids{}) {
        // The lambda captures the fixture by pointer because it writes into its calls member, so
        // the group must not report once the fixture is gone.
        auto g = keep(PxUIRadioGroup::make(50, 40, std::move(ids), std::move(labels),
                                           [this](const std::optional<std::string>& id) { calls.push_back(id.value_or("null")); }));
        // Both graphics are 16 by 16, which gives the radios the height that the click positions
        // and the paging arithmetic rely on. The colour literals have the top bit set and exceed a
        // signed 32-bit integer, hence the casts.
        auto b = std::make_shared<PxSprite>();
        b->makeGraphic(16, 16, static_cast<int32_t>(0xFF808080u));
        auto d = std::make_shared<PxSprite>();
        d->makeGraphic(16, 16, static_cast<int32_t>(0xFF00FF00u));
        g->loadGraphics(b, d);
        // This value belongs to the group only. The first test finds exactly three params on a
        // radio and "p" is not among them.
        g->set_params(rt::makeArray({rt::Dynamic(std::string("p"))}));
        return g;
    }
    // Aims 5 pixels inside the radio's top left corner. Radio 2 starts at y = 40 + 50 = 90, so the
    // click lands at (55, 95). This holds only while the radios keep their 25 pixel spacing, so
    // the paging test works out its own positions.
    void clickRadio(int i) { click(55, 45 + 25 * i); }
    std::vector<bool> checks(const PxUIRadioGroupPtr& g) {
        std::vector<bool> out;
        for (auto& r : g->getRadios()) out.push_back(r->checked);
        return out;
    }
    // The group's own reports; the radios' buttons report as every toolkit button does.
    std::vector<std::string> groupEvents() {
        // Keeps names that start with "click_" but drops those that start with "click_button", so
        // "click_radio_group:b" stays. The callers count on takeEvents handing over an event once:
        // a later call is expected to come back empty.
        std::vector<std::string> out;
        for (auto& e : takeEvents())
            if (e.rfind("click_", 0) == 0 && e.rfind("click_button", 0) != 0) out.push_back(e);
        return out;
    }
    std::vector<std::string> calls;
};

TEST_F(RadioGroupTest, LabelsFallBackToTheIdInAngleBrackets) {
    auto g = group({"a", "b"}, std::nullopt);
    EXPECT_EQ(g->getRadios()[0]->get_text(), "<a>");
    EXPECT_EQ(g->getRadios()[1]->get_text(), "<b>");
    // One label for two ids: the second radio shows "<b>", yet getLabel(1) is still nullopt. The
    // bracketed text is a display fallback and is not stored as a label.
    auto h = group({"a", "b"}, PxUIRadioGroup::Ids{"A"});
    EXPECT_EQ(h->getRadios()[0]->get_text(), "A");
    EXPECT_EQ(h->getRadios()[1]->get_text(), "<b>");
    EXPECT_EQ(h->getLabel(0), "A");
    EXPECT_EQ(h->getLabel(1), std::nullopt);
    EXPECT_EQ(h->getId(1), "b");
    // An index past the end or below zero gives nullopt and does not raise.
    EXPECT_EQ(h->getId(2), std::nullopt);
    EXPECT_EQ(h->getId(-1), std::nullopt);
    // Each radio carries its id, false and the check box's own record.
    const auto& p = g->getRadios()[1]->params;
    ASSERT_EQ(p->size(), 3u);
    EXPECT_EQ((*p)[0].toString(), "b");
    EXPECT_EQ((*p)[1].toString(), "false");
    EXPECT_EQ((*p)[2].toString(), "{ name : checked, value : false }");
}

TEST_F(RadioGroupTest, AClickSelectsOnlyThatChoiceAndReportsIt) {
    auto g = group({"a", "b", "c"});
    EXPECT_EQ(g->get_selectedIndex(), 0) << "reads the first choice before any is checked";
    EXPECT_EQ(g->get_selectedId(), "a");
    // Index 0 and id "a" are only the starting values. No radio is marked until a click or a
    // setter does so, so the selected index alone does not prove that a choice was made.
    EXPECT_EQ(checks(g), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(g->getRadios()[1]->y, 65);
    EXPECT_EQ(g->getRadios()[2]->y, 90);

    clickRadio(1);
    EXPECT_EQ(checks(g), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(g->get_selectedIndex(), 1);
    clickRadio(1);  // the selected choice stays selected and is reported again
    EXPECT_EQ(checks(g), (std::vector<bool>{false, true, false}));
    clickRadio(2);
    EXPECT_EQ(checks(g), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(g->get_selectedId(), "c");
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "b", "c"}));
    EXPECT_EQ(groupEvents(), (std::vector<std::string>{"click_radio_group:b", "click_radio_group:b",
                                                       "click_radio_group:c"}))
        << "the radios' own check box events stay silent";

    // Turning broadcasting off silences the event but not the callback: "a" still arrives in calls
    // while groupEvents stays empty.
    g->broadcastToPxUI = false;
    clickRadio(0);
    EXPECT_EQ(calls.back(), "a");
    EXPECT_TRUE(groupEvents().empty());
    // The point is y = 40 + 75 + 5 = 120, while the last radio spans 90 to 106. The call count
    // therefore stays at the four clicks made so far: b, b, c, a.
    click(55, 40 + 25 * 3 + 5);  // below the last choice
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(checks(g), (std::vector<bool>{true, false, false}));
}

TEST_F(RadioGroupTest, SelectingFromCodeReportsNothing) {
    // The id "a" is used twice on purpose, so that selecting by id has two matches, while the
    // labels stay distinct.
    auto g = group({"a", "b", "a"}, PxUIRadioGroup::Ids{"A", "B", "C"});
    EXPECT_EQ(g->set_selectedIndex(1), 1);
    EXPECT_EQ(checks(g), (std::vector<bool>{false, true, false}));
    // An index out of range clears every mark and reads back as -1, with no selected id. It is not
    // clamped to the last radio.
    EXPECT_EQ(g->set_selectedIndex(5), -1);
    EXPECT_EQ(checks(g), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(g->get_selectedId(), std::nullopt);
    EXPECT_EQ(g->set_selectedId(std::string("a")), "a");
    EXPECT_EQ(checks(g), (std::vector<bool>{true, false, true})) << "every match is checked";
    EXPECT_EQ(g->get_selectedIndex(), 2) << "the last match wins";
    EXPECT_EQ(g->set_selectedLabel(std::string("B")), "B");
    EXPECT_EQ(g->get_selectedIndex(), 1);
    // An unknown id clears the selection in the same way as an index out of range.
    EXPECT_EQ(g->set_selectedId(std::string("zz")), std::nullopt);
    EXPECT_EQ(g->get_selectedIndex(), -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(groupEvents().empty());
}

TEST_F(RadioGroupTest, DisabledChoicesAndAnUnclickableGroupIgnoreClicks) {
    auto g = group({"a", "b", "c"});
    auto grey = std::make_shared<CheckStyle>(0x808080);
    // The inactive style has to be in place before the radio is disabled for its label to turn
    // grey at once.
    g->set_inactiveStyle(grey);
    g->setRadioActive(1, false);
    EXPECT_FALSE(g->getRadios()[1]->active);
    EXPECT_EQ(g->getRadios()[1]->color, 0x808080);
    EXPECT_EQ(g->getRadios()[0]->color, 0xFFFFFF) << "the active look came from the first label";
    clickRadio(1);
    EXPECT_EQ(checks(g), (std::vector<bool>{false, false, false}));
    clickRadio(2);
    EXPECT_EQ(checks(g), (std::vector<bool>{false, false, true}));
    g->setRadioActive(-1, true);  // only re-applies the looks
    EXPECT_FALSE(g->getRadios()[1]->active);
    g->setRadioActive(1, true);
    clickRadio(1);
    EXPECT_EQ(checks(g), (std::vector<bool>{false, true, false}));
    // Only the clicks that landed on active radios were reported; the first one, on the disabled
    // radio 1, left no entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "b"}));

    // Making the group unclickable deactivates its radios, so the click that follows changes no
    // mark. The earlier selection survives.
    g->set_clickable(false);
    for (auto& r : g->getRadios()) EXPECT_FALSE(r->active);
    clickRadio(0);
    EXPECT_EQ(checks(g), (std::vector<bool>{false, true, false}));
    // Re-activated while still unclickable: the radio toggles its own mark, the group stays put.
    g->updateActives();
    clickRadio(0);
    // Two marks are set at once here. Radio 0 toggled itself, but the group did not process the
    // click, so radio 1 was not cleared, the index stayed at 1 and nothing was reported.
    EXPECT_EQ(checks(g), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(g->get_selectedIndex(), 1);
    EXPECT_EQ(calls.size(), 2u);
    g->set_clickable(true);
    clickRadio(0);
    // Once the group handles clicks again, a click on the already marked radio 0 selects it and
    // clears the stale mark on radio 1.
    EXPECT_EQ(checks(g), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(calls.back(), "a");
}

TEST_F(RadioGroupTest, ChoicesCanBeReplacedAddedAndRelabelled) {
    auto g = group({"a", "b", "c"});
    // Shrinking from three choices to one rewrites radio 0 and hides the other two. Code that
    // walks getRadios must therefore check visibility and not take the vector's size for the
    // number of choices.
    g->updateRadios({"x"}, std::nullopt);
    EXPECT_EQ(g->get_numRadios(), 3) << "surplus radios are kept, hidden";
    EXPECT_EQ(g->getRadios().size(), 3u);
    EXPECT_TRUE(g->getIsVisible(0));
    EXPECT_FALSE(g->getIsVisible(1));
    EXPECT_FALSE(g->getIsVisible(2));
    // An index with no radio counts as not visible.
    EXPECT_FALSE(g->getIsVisible(3));
    EXPECT_EQ(g->getRadios()[0]->get_text(), "<x>");
    clickRadio(1);  // a hidden radio takes no click
    EXPECT_TRUE(calls.empty());
    clickRadio(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"x"}));

    g->updateRadios({"x", "y", "z", "w"}, PxUIRadioGroup::Ids{"X", "Y", "Z", "W"});
    ASSERT_EQ(g->get_numRadios(), 4);
    // A reference into the group's own vector, so it is valid only until the radios are replaced
    // or the group is destroyed.
    auto& added = g->getRadios()[3];
    EXPECT_TRUE(added->visible);
    EXPECT_EQ(added->get_text(), "W");
    // The new radio takes the fourth slot of the 25 pixel column: 40 + 3 * 25 = 115.
    EXPECT_EQ(added->y, 40 + 75);
    EXPECT_EQ(added->button->get_width(), g->getRadios()[0]->button->get_width());
    clickRadio(3);
    EXPECT_EQ(calls.back(), "w");
    EXPECT_EQ(checks(g), (std::vector<bool>{false, false, false, true}));

    EXPECT_TRUE(g->updateLabel(2, "Zed"));
    EXPECT_EQ(g->getRadios()[2]->get_text(), "Zed");
    EXPECT_EQ(g->getLabel(2), "Zed");
    // The new id takes effect for later reports without rebuilding the radio: the next click on it
    // yields "zed".
    EXPECT_TRUE(g->updateId(2, "zed"));
    clickRadio(2);
    EXPECT_EQ(calls.back(), "zed");
    // With four choices the valid indices are 0 to 3. Both updates refuse anything else by
    // returning false.
    EXPECT_FALSE(g->updateId(4, "no"));
    EXPECT_FALSE(g->updateLabel(-1, "no"));

    g->show(false);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(g->getIsVisible(i));
    clickRadio(0);
    // The last entry is still "zed", so the click on the hidden group was not reported.
    EXPECT_EQ(calls.back(), "zed");
    g->destroy();
    g->destroy();  // a second destroy does nothing
    EXPECT_TRUE(g->getRadios().empty());
}

TEST_F(RadioGroupTest, AFixedSizeGroupPagesItsChoices) {
    auto g = group({"a", "b", "c", "d", "e"});
    auto& radios = g->getRadios();
    const double h = radios[0]->get_height();
    ASSERT_EQ(h, 16);
    // The flag must be set before the height, because setting the height is what pages the list.
    // The last part of this test sets the same height without the flag and all five radios stay
    // visible.
    g->fixedSize = true;
    // Three radios of 16 pixels need 48, and a fourth would need 64, so 50 pixels show three and
    // leave two for amountNext.
    g->set_height(50);  // room for three radios
    const auto visible = [&] {
        std::vector<bool> out;
        for (auto& r : radios) out.push_back(r->visible);
        return out;
    };
    EXPECT_EQ(visible(), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(radios[1]->y, 40 + h) << "a paged column stacks the radios by their height";
    auto& list = g->_list;
    EXPECT_EQ(list->amountNext, 2);
    ASSERT_TRUE(list->hasThis(list->nextButton));
    EXPECT_EQ(list->nextButton->y, 40 + 50 + 2);

    auto& next = list->nextButton;
    click(next->x + 4, next->y + 4);
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, true, true, false}));
    EXPECT_TRUE(list->hasThis(list->prevButton));
    // The y is read after scrolling, since paging moves the radios: the fourth one now stands in
    // the last visible place.
    click(55, radios[3]->y + 5);
    EXPECT_EQ(g->get_selectedId(), "d");
    EXPECT_EQ(calls, (std::vector<std::string>{"d"}));

    auto p = g->setLineScroll(2, 2);
    EXPECT_EQ(std::make_pair(p->x, p->y), std::make_pair(2.0, 0.0));
    // The point is read before this call, because putting it back lets the pool hand it out again.
    p->put();
    EXPECT_EQ(visible(), (std::vector<bool>{false, false, true, true, true}));
    // Scrolled by two, the window shows c, d and e. Nothing follows, so the next button has left
    // the list.
    EXPECT_FALSE(list->hasThis(list->nextButton));
    auto& prev = list->prevButton;
    click(prev->x + 4, prev->y + 4);
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, true, true, false}));

    // Without a fixed size the group grows and nothing pages.
    auto free = group({"a", "b", "c", "d", "e"});
    free->set_height(50);
    for (auto& r : free->getRadios()) EXPECT_TRUE(r->visible);
    EXPECT_FALSE(free->_list->hasThis(free->_list->nextButton));
}

}  // namespace
