// The check box clicked as a user would, and set from code.
#include "WidgetFixture.h"

#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/util/PxTimer.h"
#include "platform/text/TextField.h"

using namespace widgettest;

namespace {

// Builds a 16 x 16 box at (50, 40) with a mark of the same size and a label 100 wide, and counts
// how often the check box calls back.
struct CheckBoxTest : WidgetFixture {
    std::shared_ptr<PxUICheckBox> box(rt::Array params = nullptr) {
        auto b = std::make_shared<PxSprite>();
        b->makeGraphic(16, 16, static_cast<int32_t>(0xFF808080u));
        auto m = std::make_shared<PxSprite>();
        m->makeGraphic(16, 16, static_cast<int32_t>(0xFF00FF00u));
        auto c = keep(PxUICheckBox::make(50, 40, b, m, "Snap", 100, std::move(params), [this] { ++calls; }));
        return c;
    }
    // The check box's own reports; its button reports as every toolkit button does.
    std::vector<std::string> boxEvents() {
        std::vector<std::string> out;
        // `rfind` with position 0 is a prefix test. Taking the events also empties the record, so
        // a later call sees only what happened since.
        for (auto& e : takeEvents())
            if (e.rfind("click_check_box", 0) == 0) out.push_back(e);
        return out;
    }
    int calls = 0;
};

TEST_F(CheckBoxTest, ATimerCanPlaceTheLabelAgain) {
    auto c = box();
    const double placed = c->button->y;
    c->textY = 5;  // written without its setter: nothing moves yet
    EXPECT_EQ(c->button->y, placed);
    auto timer = std::make_shared<PxTimer>();
    // The timer's callback holds the box weakly: it doesn't keep the box alive, and finds nothing
    // if the box has gone first.
    std::weak_ptr<PxUICheckBox> weak = c;
    timer->start(0.1, rt::func([weak](rt::Dynamic t) {
        if (auto box = weak.lock()) box->anchorTime(t);
    }));
    step(0.05);
    EXPECT_EQ(c->button->y, placed);
    // The two steps add up to 0.11, just past the timer's 0.1. After the first, at 0.05, nothing
    // may have moved.
    step(0.06);
    EXPECT_EQ(c->button->y, placed + 5) << "moved when the timer fired";
}

TEST_F(CheckBoxTest, AClickTogglesCallsAndReports) {
    auto c = box();
    EXPECT_FALSE(c->checked);
    EXPECT_FALSE(c->mark->visible);
    EXPECT_EQ(std::make_pair(c->box->x, c->box->y), std::make_pair(50.0, 40.0));
    // Box, gap and label make 118, so the click area runs from x 50 to 168. That is why a click at
    // x 150 still toggles the box.
    EXPECT_EQ(c->max_width, 16 + 2 + 100);
    EXPECT_EQ(c->button->get_width(), 118);
    click(55, 45);
    EXPECT_TRUE(c->checked);
    EXPECT_TRUE(c->mark->visible);
    EXPECT_EQ(calls, 1);
    click(150, 45);  // on the label
    EXPECT_FALSE(c->checked);
    EXPECT_EQ(boxEvents(), (std::vector<std::string>{"click_check_box:true", "click_check_box:false"}));
    // This silences the report only: the third click still toggles and calls back.
    c->broadcastToPxUI = false;
    click(55, 45);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(boxEvents().empty());
    c->set_checked(false);
    EXPECT_FALSE(c->mark->visible);
    EXPECT_EQ(calls, 3) << "setting from code calls nothing";
}

TEST_F(CheckBoxTest, AHiddenBoxIgnoresClicksAndKeepsItsMark) {
    auto c = box();
    c->set_checked(true);
    c->set_visible(false);
    // Hiding the check box leaves the mark's own flag alone, so showing it again brings back the
    // same state.
    EXPECT_TRUE(c->mark->visible);
    click(55, 45);
    EXPECT_TRUE(c->checked);
    EXPECT_EQ(calls, 0);
    c->set_visible(true);
    EXPECT_TRUE(c->mark->visible);
}

TEST_F(CheckBoxTest, ParamsGainACheckedRecordPerAssignment) {
    auto list = rt::makeArray({rt::Dynamic(std::string("a"))});
    auto c = box(list);
    EXPECT_EQ(c->params, list) << "the caller's own list";
    // Construction adds its record to the caller's list, making two entries, and assigning the
    // same list again adds a third. Without a list the box makes one that holds just the record.
    EXPECT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].toString(), "{ name : checked, value : false }");
    c->set_params(c->params);
    EXPECT_EQ(list->size(), 3u);
    EXPECT_EQ(box()->params->size(), 1u);
}

TEST_F(CheckBoxTest, TheLabelMovesAndTheClickAreaFollowsItsText) {
    auto c = box();
    const double ox = c->button->label->offset->x;
    c->set_textX(10);
    // The offset moves against the label, so a shift of 10 to the right lowers it by 10.
    EXPECT_EQ(c->button->label->offset->x, ox - 10);
    const double y0 = c->button->y;
    c->set_textY(5);
    EXPECT_EQ(c->button->y, y0 + 5);
    c->set_text("A much longer label");
    // `set_text` leaves the box marked dirty, and the click area takes its new width during the
    // next step.
    step();
    EXPECT_FALSE(c->checkbox_dirty);
    EXPECT_DOUBLE_EQ(c->button->get_width(), 16 + 2 + c->button->label->textField->textWidth());
    c->destroy();
    c->destroy();
    EXPECT_FALSE(c->button);
}

}  // namespace
