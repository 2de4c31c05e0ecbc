// The toolkit button with a sprite label: centring of picture and sprite-group labels, and clicks.
#include "WidgetFixture.h"

#include "engine/addons/ui/PxUISpriteButton.h"
#include "engine/group/PxTypedSpriteGroup.h"

using namespace widgettest;

namespace {

struct UISpriteButtonTest : WidgetFixture {
    // The tests use nothing but the size of this picture. The cast is needed because an opaque
    // ARGB colour is beyond the positive range of int32_t.
    static PxSpritePtr solid(int w, int h) {
        auto s = std::make_shared<PxSprite>();
        s->makeGraphic(w, h, static_cast<int32_t>(0xFF336699u));
        return s;
    }
    // The offset comes as a pooled point, so its values are copied before put() gives it back.
    static std::pair<double, double> offset(const PxUISpriteButtonPtr& b) {
        auto p = b->getCenterLabelOffset();
        const auto out = std::make_pair(p->x, p->y);
        p->put();
        return out;
    }
};

TEST_F(UISpriteButtonTest, WithoutALabelResizeOnlyResizes) {
    auto b = keep(PxUISpriteButton::make(10, 20));
    EXPECT_EQ(b->label, nullptr);
    // With no label there is nothing to centre, so the offset after the resize must be the same as
    // this one.
    const auto before = offset(b);
    b->resize(60, 30);
    EXPECT_EQ(std::make_pair(b->get_width(), b->get_height()), std::make_pair(60.0, 30.0));
    EXPECT_EQ(offset(b), before);
    EXPECT_EQ(b->up_color, static_cast<int32_t>(0xFFFFFFFFu));
    EXPECT_EQ(b->down_toggle_color, static_cast<int32_t>(0xFFFFFFFFu));
}

TEST_F(UISpriteButtonTest, APictureIsCentredByTheButtonAfterEveryResize) {
    auto pic = solid(20, 10);
    auto b = keep(PxUISpriteButton::make(0, 0, pic));
    EXPECT_EQ(b->label, pic);
    b->resize(60, 30);
    // Half the free space on each axis: (60 - 20) / 2 = 20 and (30 - 10) / 2 = 10. At 100 by 50 it
    // becomes 40 and 20, computed anew and not added to the old offset.
    EXPECT_EQ(offset(b), std::make_pair(20.0, 10.0));
    b->resize(100, 50);
    EXPECT_EQ(offset(b), std::make_pair(40.0, 20.0));
}

TEST_F(UISpriteButtonTest, GroupMembersAreCentredOnEachOther) {
    auto g = std::make_shared<PxTypedSpriteGroup<PxSprite>>();
    auto small = solid(10, 10), tall = solid(20, 30);
    g->add(small);
    g->add(tall);
    auto b = keep(PxUISpriteButton::make(0, 0, g));
    // The group is as large as its largest member, 20 by 30. The small picture moves to (20 - 10)
    // / 2 = 5 and (30 - 10) / 2 = 10, and the tall one fills the group and stays at 0.
    b->autoCenterLabel();
    EXPECT_EQ(std::make_pair(g->get_width(), g->get_height()), std::make_pair(20.0, 30.0));
    EXPECT_EQ(std::make_pair(small->x, small->y), std::make_pair(5.0, 10.0));
    EXPECT_EQ(std::make_pair(tall->x, tall->y), std::make_pair(0.0, 0.0));
    b->resize(60, 50);
    EXPECT_EQ(offset(b), std::make_pair(20.0, 10.0));
}

TEST_F(UISpriteButtonTest, AClickCallsBackAndReports) {
    int clicks = 0;
    auto b = keep(PxUISpriteButton::make(50, 40, solid(8, 8), [&clicks] { ++clicks; }));
    b->resize(60, 30);
    // The resized button covers x 50 to 110 and y 40 to 70, so this point is inside and 200, 200
    // is not. The event ends in "null" because the button has no name.
    click(70, 50);
    EXPECT_EQ(clicks, 1);
    const auto events = takeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "click_button:null"), events.end())
        << ::testing::PrintToString(events);
    click(200, 200);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
