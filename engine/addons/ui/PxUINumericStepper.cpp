/*
 * Implements a number field with a plus and a minus button. make() constructs the stepper and then
 * calls build(), which creates any part not handed in, connects the parts and lays them out.
 * Button clicks and typed text all end in set_value(), which clamps the number, stores it and
 * rewrites the text; the handlers then report the change through _doCallback(). The limits,
 * decimals and percent setters also go through set_value(), so number and text stay in step.
 */
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/addons/ui/PxUIDefaultImages.h"

#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIInputText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

RT_REGISTER_CLASS(PxUINumericStepper)

namespace pxstepper_text {
// Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 prints as 0.3, and %g drops
// trailing zeros.
std::string shortest(double n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", n);
    return buf;
}
}  // namespace pxstepper_text

// Only stores its arguments. The parts cannot be connected here because shared_from_this() does
// not work until a shared_ptr owns the object, so code that constructs a stepper directly must
// call build() afterwards.
PxUINumericStepper::PxUINumericStepper(double X, double Y, double step, double defaultValue, double lo, double hi,
                                       int32_t dec, int32_t stackArg, std::shared_ptr<PxText> field,
                                       std::shared_ptr<PxUITypedButtonBase> plus,
                                       std::shared_ptr<PxUITypedButtonBase> minus, bool percent)
    : PxUIGroup(X, Y), button_plus(std::move(plus)), button_minus(std::move(minus)), text_field(std::move(field)),
      _initialValue(defaultValue), _initialStack(stackArg) {
    stepSize = step;
    decimals = std::max(0, dec);
    min = lo;
    max = hi;
    isPercent = percent;
}

std::shared_ptr<PxUINumericStepper> PxUINumericStepper::make(double x, double y, double step, double defaultValue,
                                                             double lo, double hi, int32_t dec, int32_t stackArg) {
    auto s = std::make_shared<PxUINumericStepper>(x, y, step, defaultValue, lo, hi, dec, stackArg);
    s->build();
    return s;
}

// Runs once; later calls return at the top.
void PxUINumericStepper::build() {
    if (_built) return;
    _built = true;
    if (!text_field) text_field = std::make_shared<PxUIInputText>(0, 0, 25);
    text_field->setPosition(0, 0);
    text_field->set_text(pxstepper_text::shortest(_initialValue));
    if (const auto input = std::dynamic_pointer_cast<PxUIInputText>(text_field)) {
        input->set_lines(1);
        // The stepper owns the field and the field owns this callback, so a shared pointer here
        // would form a cycle and the stepper would never be freed. The buttons use a weak pointer
        // for the same reason.
        std::weak_ptr<PxUINumericStepper> self = std::static_pointer_cast<PxUINumericStepper>(shared_from_this());
        input->callback = [self](const std::string& t, const std::string& a) {
            if (const auto s = self.lock()) s->_onInputTextEvent(t, a);
        };
        input->broadcastToPxUI = false;
    }
    // The limits are opened wide and then set again one by one, so that no step clamps against a
    // bound that is not yet in force. The initial value goes in after both limits and is therefore
    // clamped to them.
    const double lo = min, hi = max;
    min = -INFINITY;
    max = INFINITY;
    set_decimals(decimals);
    set_min(lo);
    set_max(hi);
    set_value(_initialValue);
    set_isPercent(isPercent);
    const int32_t b = static_cast<int32_t>(std::trunc(text_field->get_height())) + 1;
    const auto makeButton = [&](const char* mark) {
        auto button = PxTypedButtonBase::create<PxUISpriteLabelButton>(0, 0);
        button->loadGraphicSlice9(std::vector<std::string>{PxUIAssets::IMG_BUTTON_THIN}, b, b,
                                  std::vector<std::optional<std::vector<int32_t>>>{std::vector<int32_t>{2, 2, 15, 15}}, 0,
                                  -1, false, 18, 18);
        // The mark's image is drawn when the content has none, as the button's own skin is.
        PxUIDefaultImages::get(mark);
        button->set_label(std::make_shared<PxSprite>(0, 0, PxGraphicAsset(std::string(mark))));
        return button;
    };
    if (!button_plus) button_plus = makeButton(PxUIAssets::IMG_PLUS);
    if (!button_minus) button_minus = makeButton(PxUIAssets::IMG_MINUS);
    add(text_field);
    add(button_plus);
    add(button_minus);
    std::weak_ptr<PxUINumericStepper> self = std::static_pointer_cast<PxUINumericStepper>(shared_from_this());
    // Replaces the release callback even on buttons that were handed in.
    button_plus->onUp->callback = [self] { if (const auto s = self.lock()) s->_onPlus(); };
    button_plus->broadcastToPxUI = false;
    button_minus->onUp->callback = [self] { if (const auto s = self.lock()) s->_onMinus(); };
    button_minus->broadcastToPxUI = false;
    // Must come after all three parts exist, because set_stack() does no layout while one is
    // missing.
    set_stack(_initialStack);
}

// Rounds to d places with halves going upward: 2.25 at one place gives floor(22.5 + 0.5) / 10 =
// 2.3, and -2.25 gives -2.2. Zeros are not padded, so 2 at two places prints as "2". If the scaled
// number overflows to infinity, n is printed unrounded.
std::string PxUINumericStepper::decimalize(double n, int32_t d) {
    if (!std::isfinite(n)) return pxstepper_text::shortest(n);
    const double t = std::pow(10.0, std::max(0, d));
    // Rounded in floating point, so large values do not overflow an integer.
    const double r = std::floor(n * t + 0.5);
    if (!std::isfinite(r)) return pxstepper_text::shortest(n);
    return pxstepper_text::shortest(r / t);
}

// Reads the number at the start of the text and ignores what follows, so "12.5%" gives 12.5. The
// range is scanned by hand because strtod alone would also accept words such as "inf" and
// hexadecimal. Text without a digit gives nullopt.
std::optional<double> PxUINumericStepper::leadingNumber(const std::string& s) {
    // The casts to unsigned char matter, since isspace and isdigit are undefined for negative char
    // values.
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    size_t end = i;
    // An exponent counts only if a digit follows it, so a half-typed "3e" or "3e-" still reads as
    // 3.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            end = j;
        }
    }
    const double v = std::strtod(s.substr(start, end - start).c_str(), nullptr);
    if (std::isnan(v)) return std::nullopt;
    return v;
}

// Clamps, stores and shows the number, and returns what was stored; NaN is ignored. Only the text
// is rounded: 0.126 at one decimal shows "0.1", but value stays 0.126. The maximum is checked last
// and wins if the limits cross.
double PxUINumericStepper::set_value(double n) {
    if (std::isnan(n)) return value;
    value = n;
    if (value < min) value = min;
    if (value > max) value = max;
    if (text_field) text_field->set_text(isPercent ? decimalize(value * 100, decimals) + "%" : decimalize(value, decimals));
    return value;
}

double PxUINumericStepper::set_min(double n) {
    min = n;
    // The value is touched only when the new minimum overtakes it.
    if (min > value) set_value(n);
    return n;
}

double PxUINumericStepper::set_max(double n) {
    max = n;
    if (max < value) set_value(n);
    return n;
}

int32_t PxUINumericStepper::set_decimals(int32_t count) {
    decimals = std::max(0, count);
    // Setting the same value again is what redraws the text with the new number of places.
    set_value(value);
    return decimals;
}

bool PxUINumericStepper::set_isPercent(bool flag) {
    isPercent = flag;
    set_value(value);
    return isPercent;
}

bool PxUINumericStepper::set_skipButtonUpdate(bool flag) {
    skipButtonUpdate = flag;
    if (button_plus) button_plus->skipButtonUpdate = flag;
    if (button_minus) button_minus->skipButtonUpdate = flag;
    return flag;
}

int32_t PxUINumericStepper::set_color(int32_t c) {
    color = c;
    if (button_plus) button_plus->set_color(c);
    if (button_minus) button_minus->set_color(c);
    // An input field takes the colour on its background, while a plain text takes it on the text
    // itself.
    if (const auto input = std::dynamic_pointer_cast<PxInputText>(text_field)) input->set_backgroundColor(c);
    else if (text_field) text_field->set_color(c);
    return c;
}

// Lays the buttons out to the right of the field, side by side or one above the other. Any other
// stack value is stored but moves nothing.
int32_t PxUINumericStepper::set_stack(int32_t s) {
    stack = s;
    if (!text_field || !button_plus || !button_minus) return stack;
    const double o = std::dynamic_pointer_cast<PxUIInputText>(text_field) ? 1 : 0;
    const double fx = text_field->x, fy = text_field->y, fw = text_field->get_width(), fh = text_field->get_height();
    double b;
    // For a field 16 high, horizontal buttons are 18 square and vertical ones 9.
    if (s == STACK_HORIZONTAL) b = std::trunc(fh) + 2;
    else if (s == STACK_VERTICAL) b = 1 + std::trunc(fh / 2);
    else return stack;
    for (const auto& button : {button_plus, button_minus})
        if (button->get_height() != b) button->resize(b, b);
    // With an input field at (0, 0), 25 wide and 16 high, the vertical layout puts plus at (26,
    // -1) and minus at (26, 8). Each is 9 high, so they meet without a gap.
    button_plus->setPosition(fx + o + fw, fy - o);
    if (s == STACK_HORIZONTAL) button_minus->setPosition(button_plus->x + button_plus->get_width(), button_plus->y);
    else button_minus->setPosition(fx + o + fw, fy + o + fh - button_minus->get_height());
    return stack;
}

void PxUINumericStepper::_doCallback(const char* event) {
    if (!broadcastToPxUI) return;
    PxUI::event(event, rt::Dynamic(std::static_pointer_cast<rt::Object>(shared_from_this())), rt::Dynamic(value), params);
}

// Both events are sent on every click, even when the value was already at its limit and did not
// change.
void PxUINumericStepper::_onPlus() {
    set_value(value + stepSize);
    _doCallback(CLICK_EVENT);
    _doCallback(CHANGE_EVENT);
}

void PxUINumericStepper::_onMinus() {
    set_value(value - stepSize);
    _doCallback(CLICK_EVENT);
    _doCallback(CHANGE_EVENT);
}

// Cleared text counts as the minimum, so emptying the field stores and shows that number.
void PxUINumericStepper::_onInputTextEvent(const std::string& typed, const std::string&) {
    std::string t = typed.empty() ? pxstepper_text::shortest(min) : typed;
    // Storing "3." would rewrite the text as "3" and remove the point before the next digit could
    // be typed, so a trailing point is left to wait.
    if (std::count(t.begin(), t.end(), '.') == 1 && t.back() == '.') return;
    const auto n = leadingNumber(t);
    // Not yet a number: the text stays as typed and nothing is stored or reported.
    if (!n) return;
    set_value(*n);
    _doCallback(EDIT_EVENT);
    _doCallback(CHANGE_EVENT);
}

// Properties bound to setters clamp and redraw when written by name; stepSize is a plain field,
// since it matters only at the next click.
void PxUINumericStepper::describe(rt::ClassBuilder<PxUINumericStepper>& c) {
    c.name("engine.addons.ui.PxUINumericStepper").parent<PxUIGroup>();
    c.property("value", &PxUINumericStepper::value, &PxUINumericStepper::set_value);
    c.property("min", &PxUINumericStepper::min, &PxUINumericStepper::set_min);
    c.property("max", &PxUINumericStepper::max, &PxUINumericStepper::set_max);
    c.property("decimals", &PxUINumericStepper::decimals, &PxUINumericStepper::set_decimals);
    c.property("isPercent", &PxUINumericStepper::isPercent, &PxUINumericStepper::set_isPercent);
    c.property("stack", &PxUINumericStepper::stack, &PxUINumericStepper::set_stack);
    c.field("stepSize", &PxUINumericStepper::stepSize);
}
