/*
 * Turns colour models into a packed ARGB word and back, and offers the same operations to scripts.
 * The static makers start from a zero colour and run the matching setter on it. HSB and HSL are
 * reduced to chroma and match, setHSChromaMatch picks the hue sector and passes fractions to
 * setRGBFloat, and pack writes the word; single-channel setters patch the word through setChannel
 * instead. The model getters recompute from the 8-bit channels on each call, so changing one model
 * component reads the others, rebuilds the word and rounds again. The script functions at the end
 * work on plain integers and keep no colour between calls.
 */
#include "engine/util/PxColor.h"

#include "engine/math/PxMath.h"
#include "runtime/Function.h"
#include "runtime/Num.h"
#include "runtime/Reflect.h"
#include "runtime/Regex.h"
#include "runtime/Str.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncates toward zero into [0, 255]; not-a-number gives 0, however large a value it stays in range.
int32_t realToChannel(double x) {
    // NaN needs its own test because it fails both range comparisons and would reach the cast.
    // Converting NaN or a value outside the int range is undefined in C++, so the cast must stay
    // last.
    if (std::isnan(x) || x <= 0) return 0;
    if (x >= 255) return 255;
    return static_cast<int32_t>(x);
}

// Rounds to the nearest channel value: 0.25 gives 63.75 + 0.5, floored to 64. A channel n read as
// n / 255.0 therefore comes back as n, which keeps untouched channels from drifting when a colour
// is rebuilt.
int32_t fractionToChannel(double f) { return realToChannel(std::floor(f * 255 + 0.5)); }

// Shifting and masking are done unsigned, so that an alpha of 255 moved up by 24 does not run into
// the sign bit of a signed integer.
uint32_t bits(int32_t v) { return static_cast<uint32_t>(v); }

// Each argument must already be in 0 to 255: a larger one would spill into the channel above it,
// and a negative one would set every higher bit. Callers clamp first or derive values that cannot
// leave the range. For example (255, 255, 165, 0) becomes 0xFFFFA500.
PxColor pack(int32_t a, int32_t r, int32_t g, int32_t b) {
    return PxColor(static_cast<int32_t>(bits(a) << 24 | bits(r) << 16 | bits(g) << 8 | bits(b)));
}

rt::Regex& colorRegex() {
    // Group 2 is the whole run of digits without the prefix, either three or four pairs. The
    // object is built on first use and then shared, so the groups of one match have to be read
    // before the next match runs.
    static rt::Regex COLOR_REGEX("^(0x|#)(([A-F0-9]{2}){3,4})$", "i");
    return COLOR_REGEX;
}

}  // namespace

// fromString searches this list from the front. A constant added to the class can be found by name
// only once it is entered here too.
const std::vector<std::pair<std::string, int32_t>>& PxColor::colorLookup() {
    static const std::vector<std::pair<std::string, int32_t>> lookup = {
        {"TRANSPARENT", TRANSPARENT}, {"WHITE", WHITE},   {"GRAY", GRAY},       {"BLACK", BLACK},
        {"GREEN", GREEN},             {"LIME", LIME},     {"YELLOW", YELLOW},   {"ORANGE", ORANGE},
        {"RED", RED},                 {"PURPLE", PURPLE}, {"BLUE", BLUE},       {"BROWN", BROWN},
        {"PINK", PINK},               {"MAGENTA", MAGENTA}, {"CYAN", CYAN},
    };
    return lookup;
}

PxColor PxColor::fromRGB(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
    // The setter works on a temporary zero colour and returns a copy of it, so nothing of an
    // earlier colour can leak into the result. The other makers follow the same pattern.
    return PxColor().setRGB(red, green, blue, alpha);
}

PxColor PxColor::fromRGBFloat(double red, double green, double blue, double alpha) {
    return PxColor().setRGBFloat(red, green, blue, alpha);
}

PxColor PxColor::fromCMYK(double cyan, double magenta, double yellow, double black, double alpha) {
    return PxColor().setCMYK(cyan, magenta, yellow, black, alpha);
}

PxColor PxColor::fromHSB(double hue, double saturation, double brightness, double alpha) {
    // If the hue matches no sector, the setter leaves the temporary as it was and the result is
    // the zero word, whatever alpha was passed.
    return PxColor().setHSB(hue, saturation, brightness, alpha);
}

PxColor PxColor::fromHSL(double hue, double saturation, double lightness, double alpha) {
    return PxColor().setHSL(hue, saturation, lightness, alpha);
}

// Tries the hex form first and the names second, and gives an empty optional when neither fits.
std::optional<PxColor> PxColor::fromString(std::string_view text) {
    const std::string trimmed = rt::str::trim(text);
    rt::Regex& re = colorRegex();
    if (re.match(trimmed)) {
        const std::string digits = re.matched(2).value_or("");
        // The pattern lets through only six or eight hex digits, so stoul finds valid input and
        // the value fits 32 bits.
        uint32_t v = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
        // Six digits carry no alpha, so the colour is made opaque: "#FF8000" parses to 0x00FF8000
        // and becomes 0xFFFF8000. Eight digits keep their own alpha, even when it is 00.
        if (digits.size() == 6) v |= 0xFF000000u;
        return PxColor(static_cast<int32_t>(v));
    }
    // Both sides are upper-cased before comparing, so "red" and "Red" find RED.
    const std::string upper = rt::str::toUpperCase(trimmed);
    for (const auto& [name, color] : colorLookup())
        if (rt::str::toUpperCase(name) == upper) return PxColor(color);
    return std::nullopt;
}

// Index i holds the fully saturated, fully bright colour of hue i degrees. Alpha comes in as a
// channel value and is divided by 255 because fromHSB expects a fraction.
std::vector<PxColor> PxColor::getHSBColorWheel(int32_t alpha) {
    std::vector<PxColor> wheel;
    wheel.reserve(360);
    for (int i = 0; i < 360; ++i) wheel.push_back(fromHSB(i, 1, 1, alpha / 255.0));
    return wheel;
}

// Both ends are part of the result, so the divisor is steps - 1: five steps use positions 0, 0.25,
// 0.5, 0.75 and 1. A count of zero or less gives an empty list. An ease function reshapes the
// position before blending and may go past 0 or 1, since interpolate clamps the channels.
std::vector<PxColor> PxColor::gradient(PxColor color1, PxColor color2, int32_t steps,
                                       const std::function<double(double)>& ease) {
    std::vector<PxColor> out;
    if (steps <= 0) return out;
    out.reserve(static_cast<size_t>(steps));
    for (int32_t i = 0; i < steps; ++i) {
        const double t = static_cast<double>(i) / (steps - 1);
        out.push_back(interpolate(color1, color2, ease ? ease(t) : t));
    }
    return out;
}

// Blends the four channels separately, alpha included. A factor outside 0 to 1 extrapolates and is
// then clamped per channel.
PxColor PxColor::interpolate(PxColor color1, PxColor color2, double factor) {
    // The fraction is dropped, not rounded: going from 255 to 0 with a factor of 0.25 gives
    // 191.25, stored as 191.
    auto mix = [factor](int32_t c1, int32_t c2) { return realToChannel(std::trunc((c2 - c1) * factor + c1)); };
    return pack(mix(color1.get_alpha(), color2.get_alpha()), mix(color1.get_red(), color2.get_red()),
                mix(color1.get_green(), color2.get_green()), mix(color1.get_blue(), color2.get_blue()));
}

// Multiplies the channels as fractions, so white leaves the other colour's RGB unchanged and black
// gives black. Neither alpha is used; the result is opaque through the default alpha of
// fromRGBFloat. Two channels of 128 give about 0.252, stored as 64.
PxColor PxColor::multiply(PxColor lhs, PxColor rhs) {
    return fromRGBFloat(lhs.get_redFloat() * rhs.get_redFloat(), lhs.get_greenFloat() * rhs.get_greenFloat(),
                        lhs.get_blueFloat() * rhs.get_blueFloat());
}

// Sums saturate in setRGB: 128 + 128 is 256 and is stored as 255. Both alphas are ignored and the
// result is opaque.
PxColor PxColor::add(PxColor lhs, PxColor rhs) {
    return fromRGB(lhs.get_red() + rhs.get_red(), lhs.get_green() + rhs.get_green(), lhs.get_blue() + rhs.get_blue());
}

// Differences below zero are stored as 0, and the result is opaque whatever the operands' alphas,
// so subtracting a colour from itself gives opaque black.
PxColor PxColor::subtract(PxColor lhs, PxColor rhs) {
    return fromRGB(lhs.get_red() - rhs.get_red(), lhs.get_green() - rhs.get_green(), lhs.get_blue() - rhs.get_blue());
}

// Replaces one byte of the word and leaves the other three alone. It returns the argument as
// given, not the stored value: 300 is stored as 255 but 300 comes back.
int32_t PxColor::setChannel(int shift, int32_t v) {
    const uint32_t mask = 0xFFu << shift;
    // The clamp must come before the shift, or a value above 255 would change the neighbouring
    // channel.
    value_ = static_cast<int32_t>((bits(value_) & ~mask) | bits(boundChannel(v)) << shift);
    return v;
}

// Stores the rounded and clamped channel but returns the fraction as passed, so reading the
// channel back can give a slightly different number. The three setters below do the same for their
// channels.
double PxColor::set_redFloat(double v) {
    setChannel(16, fractionToChannel(v));
    return v;
}
double PxColor::set_greenFloat(double v) {
    setChannel(8, fractionToChannel(v));
    return v;
}
double PxColor::set_blueFloat(double v) {
    setChannel(0, fractionToChannel(v));
    return v;
}
double PxColor::set_alphaFloat(double v) {
    setChannel(24, fractionToChannel(v));
    return v;
}

double PxColor::maxColor() const { return std::max({get_redFloat(), get_greenFloat(), get_blueFloat()}); }
double PxColor::minColor() const { return std::min({get_redFloat(), get_greenFloat(), get_blueFloat()}); }

// Projects the colour onto a plane where red points to 0 degrees, green to 120 and blue to 240,
// and takes the angle. Pure green gives atan2(sqrt 3, -1), which is 120 degrees. Greys have no
// direction: both arguments are zero and the hue is 0.
double PxColor::get_hue() const {
    const double angle = std::atan2(std::sqrt(3.0) * (get_greenFloat() - get_blueFloat()),
                                    2 * get_redFloat() - get_greenFloat() - get_blueFloat());
    if (angle == 0) return 0;
    const double hue = angle * 180 / M_PI;
    // atan2 answers between -180 and 180 degrees, so the lower half is moved up by a full turn:
    // pure blue comes out as -120 and is returned as 240.
    return hue < 0 ? hue + 360 : hue;
}

// Spread between the strongest and weakest channel, relative to the strongest. BROWN has 139, 69
// and 19, so (139 - 19) / 139 is about 0.86.
double PxColor::get_saturation() const { return (maxColor() - minColor()) / get_brightness(); }

// The other components are read as arguments, before setHSB writes the word, so they still
// describe the old colour. They come from rounded 8-bit channels, so repeated changes can shift
// them a little. The setters below work the same way in their own models.
double PxColor::set_hue(double v) {
    setHSB(v, get_saturation(), get_brightness(), get_alphaFloat());
    return v;
}
double PxColor::set_saturation(double v) {
    setHSB(get_hue(), v, get_brightness(), get_alphaFloat());
    return v;
}
double PxColor::set_brightness(double v) {
    setHSB(get_hue(), get_saturation(), v, get_alphaFloat());
    return v;
}
double PxColor::set_lightness(double v) {
    setHSL(get_hue(), get_saturation(), v, get_alphaFloat());
    return v;
}
// The remaining inks and alpha are taken from the current colour, and setCMYK then rebuilds the
// whole word.
double PxColor::set_cyan(double v) {
    setCMYK(v, get_magenta(), get_yellow(), get_black(), get_alphaFloat());
    return v;
}
double PxColor::set_magenta(double v) {
    setCMYK(get_cyan(), v, get_yellow(), get_black(), get_alphaFloat());
    return v;
}
double PxColor::set_yellow(double v) {
    setCMYK(get_cyan(), get_magenta(), v, get_black(), get_alphaFloat());
    return v;
}
double PxColor::set_black(double v) {
    setCMYK(get_cyan(), get_magenta(), get_yellow(), v, get_alphaFloat());
    return v;
}

// Clamps each channel before packing, which is what lets add and subtract pass sums and
// differences straight in.
PxColor PxColor::setRGB(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
    *this = pack(boundChannel(alpha), boundChannel(red), boundChannel(green), boundChannel(blue));
    return *this;
}

PxColor PxColor::setRGBFloat(double red, double green, double blue, double alpha) {
    *this = pack(fractionToChannel(alpha), fractionToChannel(red), fractionToChannel(green), fractionToChannel(blue));
    return *this;
}

// Black scales down what each ink leaves over: cyan 0.5 with black 0.5 leaves a red of 0.25,
// stored as 64.
PxColor PxColor::setCMYK(double cyan, double magenta, double yellow, double black, double alpha) {
    return setRGBFloat((1 - cyan) * (1 - black), (1 - magenta) * (1 - black), (1 - yellow) * (1 - black), alpha);
}

// Brightness is the strongest channel and match the weakest. With saturation 0 the chroma is 0, so
// all three channels equal the brightness and the hue no longer shows.
PxColor PxColor::setHSB(double hue, double saturation, double brightness, double alpha) {
    const double chroma = brightness * saturation;
    return setHSChromaMatch(hue, saturation, chroma, brightness - chroma, alpha);
}

// Chroma is widest at lightness 0.5 and shrinks to 0 at both ends, which are black and white. Hue
// 0, saturation 1 and lightness 0.75 give chroma 0.5 and match 0.5, so the channels are 255, 128
// and 128.
PxColor PxColor::setHSL(double hue, double saturation, double lightness, double alpha) {
    const double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
    return setHSChromaMatch(hue, saturation, chroma, lightness - chroma / 2, alpha);
}

PxColor PxColor::setHSChromaMatch(double hue, double, double chroma, double match, double alpha) {
    // Position on the wheel counted in sectors of 60 degrees. A hue of 360 wraps to 0, so d stays
    // below 6.
    const double d = std::fmod(hue, 360) / 60;
    // The middle channel rises and falls between match and top across each pair of sectors. Hue 90
    // with chroma 1 and match 0 gives d = 1.5 and mid = 0.5; sector 1 then sets red 128, green 255
    // and blue 0.
    const double mid = chroma * (1 - std::fabs(std::fmod(d, 2) - 1)) + match;
    const double top = chroma + match;
    // Hues below 0 or not finite fall outside the six sectors and leave the colour as it was.
    switch (rt::toInt(d)) {
        case 0: return setRGBFloat(top, mid, match, alpha);
        case 1: return setRGBFloat(mid, top, match, alpha);
        case 2: return setRGBFloat(match, top, mid, alpha);
        case 3: return setRGBFloat(match, mid, top, alpha);
        case 4: return setRGBFloat(mid, match, top, alpha);
        case 5: return setRGBFloat(top, match, mid, alpha);
        default: return *this;
    }
}

// Wrapping to 0 to 359 lets the harmony methods pass sums and differences of angles without
// checking them, such as 300 + 180 or 10 - 30.
PxColor PxColor::withHue(int32_t hue) const {
    return fromHSB(PxMath::wrap(hue, 0, 359), get_saturation(), get_brightness(), get_alphaFloat());
}

PxColor PxColor::getComplementHarmony() const { return withHue(rt::toInt(get_hue()) + 180); }

// The lower hue goes into warmer and the higher one into colder, by the field order of the record.
// For pure red and a threshold of 30 these are hues 330 and 30.
PxHarmonyRecord PxColor::getAnalogousHarmony(int32_t threshold) const {
    const int32_t hue = rt::toInt(get_hue());
    return {*this, withHue(hue - threshold), withHue(hue + threshold)};
}

// Works like the analogous harmony but around the opposite hue, while original stays this colour.
// Pure red has its opposite at 180, so the default threshold gives 150 and 210.
PxHarmonyRecord PxColor::getSplitComplementHarmony(int32_t threshold) const {
    const int32_t opposite = PxMath::wrap(rt::toInt(get_hue()) + 180, 0, 359);
    return {*this, withHue(opposite - threshold), withHue(opposite + threshold)};
}

// The third hue is measured from the second colour after it was rounded to 8-bit channels and its
// hue cut to an integer, so it need not be exactly 240 degrees from the first.
PxTriadicHarmonyRecord PxColor::getTriadicHarmony() const {
    const PxColor second = withHue(rt::toInt(get_hue()) + 120);
    return {*this, second, withHue(rt::toInt(second.get_hue()) + 120)};
}

PxColor PxColor::getDarkened(double factor) const {
    factor = std::clamp(factor, 0.0, 1.0);
    PxColor c = *this;
    c.set_lightness(c.get_lightness() * (1 - factor));
    return c;
}

PxColor PxColor::getLightened(double factor) const {
    factor = std::clamp(factor, 0.0, 1.0);
    PxColor c = *this;
    // Moves lightness by a share of the distance left to 1, so it cannot overshoot: 0.5 with a
    // factor of 0.2 asks for 0.6.
    c.set_lightness(c.get_lightness() + (1 - c.get_lightness()) * factor);
    return c;
}

// Alpha is kept. Each channel is already within 0 to 255, so the differences need no clamp:
// ORANGE, 0xFFFFA500, becomes 0xFF005AFF.
PxColor PxColor::getInverted() const {
    return pack(get_alpha(), 255 - get_red(), 255 - get_green(), 255 - get_blue());
}

// Digits run alpha, red, green, blue, the order fromString reads, so text with the prefix can be
// parsed back. Without alpha, the parsed colour is opaque.
std::string PxColor::toHexString(bool alpha, bool prefix) const {
    std::string out = prefix ? "0x" : "";
    if (alpha) out += rt::str::hex(static_cast<uint32_t>(get_alpha()), 2);
    out += rt::str::hex(static_cast<uint32_t>(get_red()), 2);
    out += rt::str::hex(static_cast<uint32_t>(get_green()), 2);
    out += rt::str::hex(static_cast<uint32_t>(get_blue()), 2);
    return out;
}

// Alpha is dropped, so colours that differ only in alpha give the same text.
std::string PxColor::toWebString() const { return "#" + toHexString(false, false); }

std::string PxColor::getColorInfo() const {
    // Only the printed model values are rounded to two decimals; the colour itself is not changed.
    auto two = [](double v) { return rt::floatToText(PxMath::roundDecimal(v, 2)); };
    return toHexString() + "\nAlpha: " + std::to_string(get_alpha()) + " Red: " + std::to_string(get_red()) +
           " Green: " + std::to_string(get_green()) + " Blue: " + std::to_string(get_blue()) + "\nHue: " +
           two(get_hue()) + " Saturation: " + two(get_saturation()) + " Brightness: " + two(get_brightness()) +
           " Lightness: " + two(get_lightness());
}

// ---- by name ----
// Colours are plain integers to scripts: every operation takes the colour as its first argument,
// and the setters give the value written (the caller's integer cannot change in place).

namespace {

// Carries the script registration, since PxColor is a bare value that does not derive from
// rt::Object. It holds no state.
class PxColorClass : public rt::Object {
    RT_CLASS(PxColorClass)
};

RT_REGISTER_CLASS(PxColorClass)

rt::Record harmony(const PxHarmonyRecord& h) {
    // The field names are what scripts read, so renaming one breaks them. Colours go in as
    // integers.
    return rt::makeRecord({{"original", h.original.value()}, {"warmer", h.warmer.value()}, {"colder", h.colder.value()}});
}

// Vector iterators do not convert to int32_t, so the braces choose the iterator-pair constructor,
// and each colour converts through its integer operator.
std::vector<int32_t> ints(const std::vector<PxColor>& colors) { return {colors.begin(), colors.end()}; }

// F is deduced from the member pointer, so one template serves both the integer and the fractional
// getters. The getter runs on a temporary colour built from the script's integer.
template <class F>
void channel(rt::ClassBuilder<PxColorClass>& c, const std::string& name, F getter) {
    c.staticFunction("get_" + name, [getter](int32_t color) { return (PxColor(color).*getter)(); });
}

}  // namespace

// Registers the operations under the script name of the colour type. Optional parameters stand in
// for the C++ default arguments, so each value_or here has to agree with the default in the
// header.
void PxColorClass::describe(rt::ClassBuilder<PxColorClass>& c) {
    using OptI = std::optional<int32_t>;
    using OptD = std::optional<double>;
    using OptB = std::optional<bool>;
    using C = PxColor;
    c.name("engine.util.PxColor").parent<rt::Object>();
    // A colour made without a value is 0, the same as TRANSPARENT.
    c.staticFunction("_new", [](OptI v) { return v.value_or(0); });
    c.staticFunction("fromInt", [](int32_t v) { return v; });
    c.staticFunction("getThis", [](int32_t v) { return v; });
    c.staticFunction("validate", [](int32_t) {});
    c.staticFunction("boundChannel", [](int32_t v) { return C::boundChannel(v); });
    c.staticFunction("add", [](int32_t a, int32_t b) { return C::add(a, b).value(); });
    c.staticFunction("subtract", [](int32_t a, int32_t b) { return C::subtract(a, b).value(); });
    c.staticFunction("multiply", [](int32_t a, int32_t b) { return C::multiply(a, b).value(); });
    c.staticFunction("fromRGB", [](int32_t r, int32_t g, int32_t b, OptI a) { return C::fromRGB(r, g, b, a.value_or(255)).value(); });
    c.staticFunction("fromRGBFloat",
                     [](double r, double g, double b, OptD a) { return C::fromRGBFloat(r, g, b, a.value_or(1)).value(); });
    c.staticFunction("fromCMYK", [](double cy, double m, double y, double k, OptD a) {
        return C::fromCMYK(cy, m, y, k, a.value_or(1)).value();
    });
    c.staticFunction("fromHSB", [](double h, double s, double b, OptD a) { return C::fromHSB(h, s, b, a.value_or(1)).value(); });
    c.staticFunction("fromHSL", [](double h, double s, double l, OptD a) { return C::fromHSL(h, s, l, a.value_or(1)).value(); });
    c.staticFunction("fromString", [](std::string text) -> OptI {
        if (auto color = C::fromString(text)) return color->value();
        return std::nullopt;
    });
    c.staticFunction("getHSBColorWheel", [](OptI alpha) { return ints(C::getHSBColorWheel(alpha.value_or(255))); });
    c.staticFunction("gradient", [](int32_t c1, int32_t c2, int32_t steps, rt::Function ease) {
        std::function<double(double)> f;
        // The wrapper is set only when an ease function was passed; otherwise f stays empty and
        // gradient uses the plain position. The script's result is converted to a number.
        if (ease) f = [ease](double t) { return ease(t).toNumber(); };
        return ints(C::gradient(c1, c2, steps, f));
    });
    c.staticFunction("interpolate", [](int32_t c1, int32_t c2, OptD f) { return C::interpolate(c1, c2, f.value_or(0.5)).value(); });

    channel(c, "red", &C::get_red);
    channel(c, "green", &C::get_green);
    channel(c, "blue", &C::get_blue);
    channel(c, "alpha", &C::get_alpha);
    channel(c, "redFloat", &C::get_redFloat);
    channel(c, "greenFloat", &C::get_greenFloat);
    channel(c, "blueFloat", &C::get_blueFloat);
    channel(c, "alphaFloat", &C::get_alphaFloat);
    channel(c, "hue", &C::get_hue);
    channel(c, "saturation", &C::get_saturation);
    channel(c, "brightness", &C::get_brightness);
    channel(c, "lightness", &C::get_lightness);
    channel(c, "cyan", &C::get_cyan);
    channel(c, "magenta", &C::get_magenta);
    channel(c, "yellow", &C::get_yellow);
    channel(c, "black", &C::get_black);
    c.staticFunction("set_red", [](int32_t color, int32_t v) { return C(color).set_red(v); });
    c.staticFunction("set_green", [](int32_t color, int32_t v) { return C(color).set_green(v); });
    c.staticFunction("set_blue", [](int32_t color, int32_t v) { return C(color).set_blue(v); });
    c.staticFunction("set_alpha", [](int32_t color, int32_t v) { return C(color).set_alpha(v); });
    c.staticFunction("set_redFloat", [](int32_t color, double v) { return C(color).set_redFloat(v); });
    c.staticFunction("set_greenFloat", [](int32_t color, double v) { return C(color).set_greenFloat(v); });
    c.staticFunction("set_blueFloat", [](int32_t color, double v) { return C(color).set_blueFloat(v); });
    c.staticFunction("set_alphaFloat", [](int32_t color, double v) { return C(color).set_alphaFloat(v); });
    c.staticFunction("set_hue", [](int32_t color, double v) { return C(color).set_hue(v); });
    c.staticFunction("set_saturation", [](int32_t color, double v) { return C(color).set_saturation(v); });
    c.staticFunction("set_brightness", [](int32_t color, double v) { return C(color).set_brightness(v); });
    c.staticFunction("set_lightness", [](int32_t color, double v) { return C(color).set_lightness(v); });
    c.staticFunction("set_cyan", [](int32_t color, double v) { return C(color).set_cyan(v); });
    c.staticFunction("set_magenta", [](int32_t color, double v) { return C(color).set_magenta(v); });
    c.staticFunction("set_yellow", [](int32_t color, double v) { return C(color).set_yellow(v); });
    c.staticFunction("set_black", [](int32_t color, double v) { return C(color).set_black(v); });

    c.staticFunction("maxColor", [](int32_t color) { return C(color).maxColor(); });
    c.staticFunction("minColor", [](int32_t color) { return C(color).minColor(); });
    c.staticFunction("to24Bit", [](int32_t color) { return C(color).to24Bit().value(); });
    // Unlike the single-component setters above, this group returns the new colour, so a script
    // has to keep the result to see the change.
    c.staticFunction("setRGB", [](int32_t color, int32_t r, int32_t g, int32_t b, OptI a) {
        return C(color).setRGB(r, g, b, a.value_or(255)).value();
    });
    c.staticFunction("setRGBFloat", [](int32_t color, double r, double g, double b, OptD a) {
        return C(color).setRGBFloat(r, g, b, a.value_or(1)).value();
    });
    c.staticFunction("setCMYK", [](int32_t color, double cy, double m, double y, double k, OptD a) {
        return C(color).setCMYK(cy, m, y, k, a.value_or(1)).value();
    });
    // Alpha is required here and in the next two functions, as in the C++ methods, which have no
    // default for it.
    c.staticFunction("setHSB", [](int32_t color, double h, double s, double b, double a) { return C(color).setHSB(h, s, b, a).value(); });
    c.staticFunction("setHSL", [](int32_t color, double h, double s, double l, double a) { return C(color).setHSL(h, s, l, a).value(); });
    c.staticFunction("setHSChromaMatch", [](int32_t color, double h, double s, double ch, double m, double a) {
        return C(color).setHSChromaMatch(h, s, ch, m, a).value();
    });

    c.staticFunction("getComplementHarmony", [](int32_t color) { return C(color).getComplementHarmony().value(); });
    c.staticFunction("getAnalogousHarmony", [](int32_t color, OptI t) { return harmony(C(color).getAnalogousHarmony(t.value_or(30))); });
    c.staticFunction("getSplitComplementHarmony",
                     [](int32_t color, OptI t) { return harmony(C(color).getSplitComplementHarmony(t.value_or(30))); });
    // Builds its own record because the field names differ from those harmony() writes.
    c.staticFunction("getTriadicHarmony", [](int32_t color) {
        const PxTriadicHarmonyRecord h = C(color).getTriadicHarmony();
        return rt::makeRecord({{"color1", h.color1.value()}, {"color2", h.color2.value()}, {"color3", h.color3.value()}});
    });
    c.staticFunction("getDarkened", [](int32_t color, OptD f) { return C(color).getDarkened(f.value_or(0.2)).value(); });
    c.staticFunction("getLightened", [](int32_t color, OptD f) { return C(color).getLightened(f.value_or(0.2)).value(); });
    c.staticFunction("getInverted", [](int32_t color) { return C(color).getInverted().value(); });
    c.staticFunction("toHexString",
                     [](int32_t color, OptB a, OptB p) { return C(color).toHexString(a.value_or(true), p.value_or(true)); });
    c.staticFunction("toWebString", [](int32_t color) { return C(color).toWebString(); });
    c.staticFunction("getColorInfo", [](int32_t color) { return C(color).getColorInfo(); });
}
