// The numeric stepper stepped with its buttons and typed into, as a user would.
#include "WidgetFixture.h"

#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"

#include <limits>

using namespace widgettest;

namespace {

constexpr int BACKSPACE = 8, END = 35;

struct StepperTest : WidgetFixture {
    // The number of decimals affects the shown text and not the stored value, so tests compare the
    // two separately.
    std::shared_ptr<PxUINumericStepper> stepper(double step, double value, double lo, double hi, int32_t decimals = 0) {
        return keep(PxUINumericStepper::make(100, 100, step, value, lo, hi, decimals));
    }
    std::shared_ptr<PxUIInputText> field(const PxUINumericStepper& s) {
        return std::dynamic_pointer_cast<PxUIInputText>(s.text_field);
    }
    // Aims at the middle of the sprite as it is placed now, so the layout may move a button
    // without breaking the click.
    void clickOn(const PxSprite& s) { click(s.x + s.get_width() / 2, s.y + s.get_height() / 2); }
};

TEST_F(StepperTest, TheButtonsStepWithinTheLimits) {
    auto s = stepper(1, 9, 0, 10);
    ASSERT_TRUE(field(*s));
    EXPECT_EQ(s->text_field->get_width(), 25);
    // The buttons are squares a little taller than the field: the whole part of its height plus 2.
    // Plus follows the 25 wide field and minus follows plus without a gap.
    const double b = std::trunc(s->text_field->get_height()) + 2;
    EXPECT_EQ(std::make_pair(s->button_plus->get_width(), s->button_plus->get_height()), std::make_pair(b, b));
    EXPECT_EQ(s->button_plus->x, s->text_field->x + 1 + 25);
    EXPECT_EQ(s->button_minus->x, s->button_plus->x + b);
    // Their marks are the toolkit's drawn plus and minus, not the missing-image stand-in.
    for (const auto& base : {s->button_plus, s->button_minus}) {
        const auto button = std::dynamic_pointer_cast<PxUISpriteLabelButton>(base);
        ASSERT_TRUE(button && button->get_label());
        EXPECT_EQ(button->get_label()->frameWidth, 8);
    }
    // 9 + 1 reaches the upper limit of 10; the second click asks for 11 and is clamped back.
    clickOn(*s->button_plus);
    EXPECT_EQ(s->value, 10);
    EXPECT_EQ(s->text_field->get_text(), "10");
    clickOn(*s->button_plus);
    EXPECT_EQ(s->value, 10);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"click_numeric_stepper:10", "change_numeric_stepper:10",
                                                      "click_numeric_stepper:10", "change_numeric_stepper:10"}))
        << "sent even when clamping kept the value; the buttons send no button events";
    clickOn(*s->button_minus);
    EXPECT_EQ(s->value, 9);
    s->set_stack(PxUINumericStepper::STACK_VERTICAL);
    // Stacked, the two buttons share the height of the field, so one gets half of it, cut to a
    // whole number, plus 1.
    EXPECT_EQ(s->button_plus->get_height(), 1 + std::trunc(s->text_field->get_height() / 2));
}

TEST_F(StepperTest, TypingFollowsEveryKeystroke) {
    auto s = stepper(1, 5, -10, 10);
    auto f = field(*s);
    f->set_hasFocus(true);
    type(".");
    EXPECT_EQ(f->text, "5.") << "a trailing point waits for its digits";
    EXPECT_EQ(s->value, 5);
    EXPECT_TRUE(takeEvents().empty());
    type("2");
    EXPECT_DOUBLE_EQ(s->value, 5.2);
    EXPECT_EQ(f->text, "5") << "shown with no decimals, stored unrounded";
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"edit_numeric_stepper:5.2", "change_numeric_stepper:5.2"}));
    // The field was rewritten after the last key, so END comes first to make sure that BACKSPACE
    // takes the last character.
    key(END);
    key(BACKSPACE);
    EXPECT_EQ(s->value, -10) << "an emptied field takes the minimum";
    EXPECT_EQ(f->text, "-10");
    takeEvents();
    // Deleting a negative value one character at a time passes through a lone sign.
    key(END);
    // -10 becomes -1, which is taken as the value, and then a bare sign, which is no number and
    // leaves the value at -1.
    key(BACKSPACE);
    key(BACKSPACE);
    EXPECT_EQ(f->text, "-");
    EXPECT_EQ(s->value, -1);
    key(END);
    type("x");
    EXPECT_EQ(f->text, "-x") << "text that is not yet a number stays as typed";
    EXPECT_EQ(s->value, -1);
    EXPECT_FALSE(std::isnan(s->value));
    type("");
    f->set_text("");
    f->set_caretIndex(0);
    type("7");
    EXPECT_EQ(s->value, 7);
}

TEST_F(StepperTest, DecimalsPercentAndLimits) {
    struct Case {
        double n;
        int d;
        const char* text;
    };
    // Halves round towards positive infinity: 2.5 gives 3 and -2.5 gives -2. No zeros are padded
    // on, so 999999 with 4 decimals stays as it is.
    const Case cases[] = {{2, 0, "2"},          {2.5, 0, "3"},      {1.0 / 3, 2, "0.33"}, {-2.5, 0, "-2"},
                          {999999, 4, "999999"}, {1e300, 5, "1e+300"}, {0.1, 1, "0.1"}};
    for (const Case& c : cases) EXPECT_EQ(PxUINumericStepper::decimalize(c.n, c.d), c.text) << c.n;
    auto s = stepper(0.1, 0.25, 0, 1, 1);
    // Percent text is made from the stored 0.25, giving 25, and not from the value rounded to its
    // one decimal, 0.3, which would give 30.
    s->set_isPercent(true);
    EXPECT_EQ(s->text_field->get_text(), "25%");
    s->set_isPercent(false);
    s->set_min(5);
    s->set_max(1);
    s->set_value(3);
    EXPECT_EQ(s->value, 1) << "with the limits crossed the maximum wins";
    // NaN compares false with both limits, so clamping alone would let it through; the old value
    // has to stay.
    s->set_value(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s->value, 1);
    s->set_decimals(-3);
    EXPECT_EQ(s->decimals, 0);
    s->broadcastToPxUI = false;
    clickOn(*s->button_minus);
    // Nothing was taken out earlier in this test, so this also shows that the setters above sent
    // no events.
    EXPECT_TRUE(takeEvents().empty());
}

}  // namespace
