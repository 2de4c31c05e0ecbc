// The paged list laid out and paged by its buttons as a user would.
#include "WidgetFixture.h"

#include "engine/addons/ui/PxUIButton.h"
#include "engine/addons/ui/PxUIList.h"

using namespace widgettest;

namespace {

// Builds PxUIList columns and rows from blocks of known size and checks which widgets show, where
// they stand and what the paging buttons say. PxUIList::make lays the widgets out at once; a click
// on a button or set_scrollIndex then changes the first widget shown, and with it the counts,
// labels and presence of the buttons. The tests keep the same sprite pointers they give to the
// list, so they can read the layout straight from the widgets.
struct PagedListTest : WidgetFixture {
    static PxSpritePtr block(int w, int h) {
        auto s = std::make_shared<PxSprite>();
        s->makeGraphic(w, h);
        return s;
    }
    static std::vector<PxSpritePtr> blocks(std::initializer_list<int> heights, int w = 40) {
        std::vector<PxSpritePtr> out;
        for (int h : heights) out.push_back(block(w, h));
        return out;
    }
    static std::vector<bool> shown(const std::vector<PxSpritePtr>& ws) {
        std::vector<bool> out;
        // A widget counts as shown only with both flags set, so one that is merely invisible or
        // merely inactive reads as hidden.
        for (auto& w : ws) out.push_back(w->visible && w->active);
        return out;
    }
    static std::string text(const PxUIList::ButtonPtr& b) {
        // The cast is unchecked, so the button passed in must really be a PxUIButton.
        return std::static_pointer_cast<PxUIButton>(b)->label->get_text();
    }
    // The position is read at the time of the call, so the click follows a button that the last
    // layout moved.
    void clickButton(const PxUIList::ButtonPtr& b) { click(b->x + b->get_width() / 2, b->y + b->get_height() / 2); }
};

TEST_F(PagedListTest, AColumnShowsWhatFitsAndPagesOneWidgetPerClick) {
    auto ws = blocks({30, 30, 30, 30, 30});
    auto l = keep(PxUIList::make(20, 50, ws, 100, 100));
    // Three blocks of 30 end at 90 inside the window of 100; a fourth would end at 120.
    EXPECT_EQ(shown(ws), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(ws[0]->y, 50);
    EXPECT_EQ(ws[1]->y, 80);
    EXPECT_EQ(ws[2]->y, 110);
    EXPECT_EQ(ws[2]->x, 20);
    EXPECT_EQ(ws[3]->x, 0) << "hidden widgets are parked at the origin";
    EXPECT_EQ(l->amountPrevious, 0);
    EXPECT_EQ(l->amountNext, 2);
    // The button object exists even while it is not a member of the list, so membership is what
    // tells whether it is on offer.
    EXPECT_FALSE(l->hasThis(l->prevButton));
    ASSERT_TRUE(l->hasThis(l->nextButton));
    EXPECT_EQ(text(l->nextButton), "2 more...");
    // The next button sits 2 pixels below the window; the arrows are 16 pixels square.
    EXPECT_EQ(l->nextButton->x, 20);
    EXPECT_EQ(l->nextButton->y, 50 + 100 + 2);
    EXPECT_EQ(l->get_width(), 100);
    EXPECT_EQ(l->get_height(), 100);

    clickButton(l->nextButton);
    EXPECT_EQ(l->scrollIndex, 1);
    EXPECT_EQ(shown(ws), (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(ws[1]->y, 50);
    ASSERT_TRUE(l->hasThis(l->prevButton));
    EXPECT_EQ(l->prevButton->y, 50 - 16 - 2);
    EXPECT_EQ(text(l->prevButton), "1 more...");
    EXPECT_EQ(text(l->nextButton), "1 more...");

    clickButton(l->nextButton);
    EXPECT_EQ(shown(ws), (std::vector<bool>{false, false, true, true, true}));
    EXPECT_FALSE(l->hasThis(l->nextButton)) << "nothing more to show below";
    clickButton(l->prevButton);
    clickButton(l->prevButton);
    EXPECT_EQ(l->scrollIndex, 0);
    EXPECT_FALSE(l->hasThis(l->prevButton));
    clickButton(l->prevButton);  // gone with nothing above: the click reaches nothing
    EXPECT_EQ(l->scrollIndex, 0);
}

TEST_F(PagedListTest, WidgetsThatDoNotFitAreSkippedNotTheRest) {
    struct Case {
        std::vector<int> heights;
        double windowH;
        int32_t scroll;
        std::vector<bool> shown;
        int32_t next;
    };
    // In the first case the 50 would end at 60, past 30, and is skipped; the last 10 then takes
    // the space from 10 to 20, and amountNext stays 0 despite the hidden widget. A window height
    // of 0 sets no limit. A scroll index past the end is not clamped: 5 is kept with three
    // widgets.
    for (const Case& c : {Case{{10, 50, 10}, 30, 0, {true, false, true}, 0},
                          Case{{30, 30, 30}, 0, 0, {true, true, true}, 0},
                          Case{{30, 30, 30}, 100, 5, {false, false, false}, 2}}) {
        std::vector<PxSpritePtr> ws;
        for (int h : c.heights) ws.push_back(block(10, h));
        auto l = keep(PxUIList::make(0, 0, ws, 50, c.windowH));
        l->set_scrollIndex(c.scroll);
        EXPECT_EQ(shown(ws), c.shown) << c.windowH;
        EXPECT_EQ(l->amountPrevious, c.scroll);
        EXPECT_EQ(l->amountNext, c.next);
    }
}

TEST_F(PagedListTest, ARowPagesSidewaysWithSpacing) {
    auto ws = blocks({10, 10, 10, 10}, 30);
    auto l = keep(PxUIList::make(100, 10, ws, 75, 0, "<X>/<X>", PxUIList::STACK_HORIZONTAL, 5));
    // With spacing 5 the second block spans 35 to 65; the third would span 70 to 100, past the
    // width of 75.
    EXPECT_EQ(shown(ws), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(ws[1]->x, 100 + 35);
    EXPECT_EQ(ws[1]->y, 10);
    // Each <X> in the text is replaced by the count, not just the first.
    EXPECT_EQ(text(l->nextButton), "2/2");
    EXPECT_EQ(l->nextButton->x, 100 + 75 + 2);
    l->set_scrollIndex(1);
    EXPECT_EQ(l->prevButton->x, 100 - 16 - 2);
    // The new text reaches the existing label at once. Without a placeholder the count is simply
    // dropped, whatever number is passed.
    l->set_moreString("more");
    EXPECT_EQ(text(l->nextButton), "more");
    EXPECT_EQ(l->getMoreString(7), "more");
}

TEST_F(PagedListTest, AddingHidingAndGivenButtons) {
    auto ws = blocks({30, 30});
    auto l = keep(PxUIList::make(0, 0, ws, 50, 70));
    auto late = block(40, 30);
    // safeAdd leaves the layout alone, so the counts are stale until refreshList runs. Then the
    // third block would end at 90, past 70, and is hidden.
    l->safeAdd(late);
    EXPECT_TRUE(late->visible) << "not laid out yet";
    EXPECT_EQ(l->amountNext, 0);
    l->refreshList();
    EXPECT_FALSE(late->visible);
    EXPECT_EQ(l->amountNext, 1);
    l->set_visible(false);
    l->set_visible(true);
    EXPECT_EQ(shown(ws), (std::vector<bool>{true, true}));
    EXPECT_FALSE(late->visible) << "showing the list keeps what does not fit hidden";
    // Unlike safeAdd, add lays the list out again by itself, so the count rises from 1 to 2
    // without a refresh.
    l->add(block(40, 30));
    EXPECT_EQ(l->amountNext, 2);
    EXPECT_EQ(l->get_height(), 70) << "adding does not grow the window";

    auto mine = PxUIButton::make(0, 0, std::string("next"));
    // A window of 40 holds one block of 30, which leaves something to page to. The given button
    // takes the place of the list's own.
    auto g = keep(PxUIList::make(0, 200, blocks({30, 30, 30}), 50, 40, "<X> more...", PxUIList::STACK_VERTICAL, 0,
                                 nullptr, nullptr, nullptr, mine));
    EXPECT_EQ(g->nextButton, mine);
    clickButton(mine);
    EXPECT_EQ(g->scrollIndex, 1) << "a given text button pages";
    g->destroy();
    // A second destroy must be harmless. The list also destroys the button it was given, so a
    // caller should not go on using it.
    g->destroy();
    EXPECT_FALSE(mine->exists);
}

}  // namespace
