// Colours: parsing, channels, the colour models, blending, harmonies, text forms, the colour
// transform helpers, and the by-name face scripts use.
#include "engine/util/PxColor.h"
#include "engine/util/PxColorTransformUtil.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using C = PxColor;

// value() is signed, so a colour with its top alpha bit set is negative; the cast lets the
// expectations be written as plain 0xAARRGGBB literals.
uint32_t u(PxColor c) { return static_cast<uint32_t>(c.value()); }

// Surrounding spaces, tabs and newlines are dropped and case is ignored. Hex text needs a # or 0x
// prefix and six or eight digits: six give an opaque colour, so "0x0000FF" becomes 0xFF0000FF,
// while eight carry their own alpha, so "#00000000" is a valid colour and not a failure.
TEST(PxColor, FromStringAcceptsHexAndNames) {
    struct Case {
        const char* text;
        std::optional<uint32_t> color;
    };
    const Case cases[] = {
        {"#FF0000", 0xFFFF0000u},     {"0xff0000", 0xFFFF0000u},   {" 0XFF0000 ", 0xFFFF0000u},
        {"\t#80ff0000\n", 0x80FF0000u}, {"#00000000", 0x00000000u}, {"0x0000FF", 0xFF0000FFu},
        {"#FFF", std::nullopt},       {"FF0000", std::nullopt},    {"#FF00001", std::nullopt},
        {"#GG0000", std::nullopt},    {"0x", std::nullopt},        {"", std::nullopt},
        {"red", 0xFFFF0000u},         {"Red", 0xFFFF0000u},        {" RED ", 0xFFFF0000u},
        {"grey", std::nullopt},       {"gray", 0xFF808080u},       {"transparent", 0x00000000u},
        {"brown", 0xFF8B4513u},       {"rebeccapurple", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = C::fromString(c.text);
        // Fatal on a mismatch, because the next line dereferences c.color whenever parsing gave a
        // value.
        ASSERT_EQ(got.has_value(), c.color.has_value()) << "'" << c.text << "'";
        if (got) EXPECT_EQ(u(*got), *c.color) << c.text;
    }
    EXPECT_FALSE(C::fromString("#\xff\xfe\xfd").has_value());  // broken UTF-8 is no colour
    // Pins the number of named colours, so adding or removing a name must change this count as
    // well.
    EXPECT_EQ(C::colorLookup().size(), 15u);
}

// Channel values outside 0 to 255 are clamped, not wrapped into the neighbouring byte: 300 becomes
// FF, -5 becomes 00 and 128 stays 80. An omitted alpha means opaque.
TEST(PxColor, ChannelsClampAndTouchOnlyTheirBits) {
    EXPECT_EQ(u(C::fromRGB(300, -5, 128)), 0xFFFF0080u);
    EXPECT_EQ(u(C::fromRGB(1, 2, 3, 4)), 0x04010203u);
    // 0.5 * 255 is 127.5, which rounds up to 128 (0x80); truncating would give 0x7F.
    EXPECT_EQ(u(C::fromRGBFloat(0.5, 0.5, 0.5)), 0xFF808080u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN becomes 0, and 1e300 must be clamped while still a double, since converting it to an
    // integer first would be undefined.
    EXPECT_EQ(u(C::fromRGBFloat(nan, 2.0, -1.0, 1e300)), 0xFF00FF00u);

    C c = C::fromRGB(10, 20, 30, 40);
    EXPECT_EQ(c.set_alpha(300), 300);  // the value written
    // The stored alpha is the clamped 255 although the setter handed back 300; red, green and blue
    // keep 10, 20 and 30 (0A, 14, 1E).
    EXPECT_EQ(u(c), 0xFF0A141Eu);
    c.set_redFloat(0.5);
    EXPECT_EQ(c.get_red(), 128);
    c.set_green(-7);
    // Red holds 0x80 from the float setter, green was clamped from -7 to 0, and blue still has its
    // first value, 0x1E.
    EXPECT_EQ(u(c), 0xFF80001Eu);
    c.set_blueFloat(nan);
    // Writing NaN to a channel stores 0 instead of leaving the old 0x1E in place.
    EXPECT_EQ(u(c), 0xFF800000u);
    EXPECT_EQ(u(C(C::WHITE).to24Bit()), 0x00FFFFFFu);
    EXPECT_EQ(C(C::WHITE).value(), -1);
}

// Hue is in degrees, the other three run from 0 to 1. Lightness is the mean of the largest and
// smallest channel, so pure red gives (1 + 0) / 2 = 0.5 while its brightness, the largest channel,
// is 1.
TEST(PxColor, HueSaturationBrightnessLightness) {
    struct Case {
        int32_t color;
        double hue, saturation, brightness, lightness;
    };
    const Case cases[] = {
        {C::RED, 0, 1, 1, 0.5},
        {C::LIME, 120, 1, 1, 0.5},
        {C::BLUE, 240, 1, 1, 0.5},
        {C::GRAY, 0, 0, 128 / 255.0, 128 / 255.0},
        {C::WHITE, 0, 0, 1, 1},
        {C::YELLOW, 60, 1, 1, 0.5},
        {C::MAGENTA, 300, 1, 1, 0.5},
    };
    for (const auto& c : cases) {
        const C color(c.color);
        EXPECT_NEAR(color.get_hue(), c.hue, 1e-9) << std::hex << c.color;
        EXPECT_NEAR(color.get_saturation(), c.saturation, 1e-12) << std::hex << c.color;
        EXPECT_NEAR(color.get_brightness(), c.brightness, 1e-12);
        EXPECT_NEAR(color.get_lightness(), c.lightness, 1e-12);
    }
    // Both values are ratios whose divisor is 0 for black, so they come out as 0/0. Callers have
    // to expect NaN here, and getLightened and getColorInfo are checked for it further down.
    EXPECT_TRUE(std::isnan(C(C::BLACK).get_saturation()));
    EXPECT_TRUE(std::isnan(C(C::BLACK).get_cyan()));
}

// Expected bytes come from scaling by 255 and rounding. For CMYK (1, 0, 1, 0.5), green is (1 - 0)
// * (1 - 0.5) = 0.5, hence 0x80. For HSL (0, 1, 0.25), the chroma is 1 - |0.5 - 1| = 0.5 and the
// smallest channel is 0, which makes red 0x80. The hue picks one of six 60 degree sectors: -90 is
// -1.5 sectors, truncates to -1 and matches none.
TEST(PxColor, ModelsBuildTheExpectedColours) {
    struct Case {
        PxColor got;
        uint32_t want;
    };
    const Case cases[] = {
        {C::fromHSB(0, 1, 1), 0xFFFF0000u},
        {C::fromHSB(360, 1, 1), 0xFFFF0000u},
        {C::fromHSB(120, 1, 1), 0xFF00FF00u},
        {C::fromHSB(240, 1, 1, 0.5), 0x800000FFu},
        {C::fromHSB(60, 0, 1), 0xFFFFFFFFu},
        {C::fromHSL(120, 1, 0.5), 0xFF00FF00u},
        {C::fromHSL(0, 1, 0.25), 0xFF800000u},
        {C::fromHSL(0, 0, 1), 0xFFFFFFFFu},
        {C::fromCMYK(0, 1, 1, 0), 0xFFFF0000u},
        {C::fromCMYK(0, 0, 0, 1), 0xFF000000u},
        {C::fromCMYK(1, 0, 1, 0.5), 0xFF008000u},
        // A hue outside the six sectors writes nothing: the colour made from 0 stays 0.
        {C::fromHSB(-90, 1, 1), 0x00000000u},
        {C::fromHSB(-30, 1, 1), 0xFFFF0000u},  // -0.5 sectors truncates to sector 0
        {C::fromHSB(std::numeric_limits<double>::quiet_NaN(), 1, 1), 0x00000000u},
    };
    // The index goes into the message because the colour values alone would not tell which row
    // failed.
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(u(cases[i].got), cases[i].want) << "case " << i;
}

TEST(PxColor, ModelsRoundTrip) {
    // The hue is read on a circle, so HSB and HSL give back exactly the colours on the six
    // primary and secondary hues; CMYK gives back every colour.
    const int32_t onAxis[] = {C::RED, C::LIME, C::BLUE, C::CYAN, C::MAGENTA, C::YELLOW, C::GREEN, C::PURPLE,
                              static_cast<int32_t>(0x80800000u), C::GRAY};
    for (int32_t v : onAxis) {
        // Alpha is passed through as a float too, so the half-transparent 0x80800000 shows that
        // 0x80 survives the trip through 128 / 255.
        const C c(v);
        EXPECT_EQ(u(C::fromHSB(c.get_hue(), c.get_saturation(), c.get_brightness(), c.get_alphaFloat())), u(c))
            << std::hex << v;
        // get_saturation is the HSB one, so the HSL saturation is worked out here. For 0x80800000
        // the chroma is 128/255 and the lightness 64/255, which makes the divisor 1 - |128/255 -
        // 1| = 128/255 and the saturation 1. A chroma of 0 is taken apart because the divisor is
        // also 0 for white and black.
        const double chroma = c.maxColor() - c.minColor();
        const double hslSaturation = chroma == 0 ? 0 : chroma / (1 - std::fabs(2 * c.get_lightness() - 1));
        EXPECT_EQ(u(C::fromHSL(c.get_hue(), hslSaturation, c.get_lightness(), c.get_alphaFloat())), u(c)) << std::hex << v;
    }
    const int32_t any[] = {C::RED, C::ORANGE, C::PURPLE, C::BROWN, C::PINK, C::CYAN, static_cast<int32_t>(0x80336699u)};
    for (int32_t v : any) {
        const C c(v);
        EXPECT_EQ(u(C::fromCMYK(c.get_cyan(), c.get_magenta(), c.get_yellow(), c.get_black(), c.get_alphaFloat())), u(c))
            << std::hex << v;
    }
    C c(C::RED);
    // From here on the setters work on the colour left by the step before, so the order matters:
    // red turns to lime, half brightness gives 0x008000, black 0 restores full brightness, and
    // saturation 0 then leaves white.
    c.set_hue(120);
    EXPECT_EQ(u(c), 0xFF00FF00u);
    c.set_brightness(0.5);
    EXPECT_EQ(u(c), 0xFF008000u);
    c.set_black(0);
    EXPECT_EQ(u(c), 0xFF00FF00u);
    c.set_saturation(0);
    EXPECT_EQ(u(c), 0xFFFFFFFFu);
}

// Add, subtract and multiply work channel by channel, clamp to a byte and return an opaque colour.
// Only interpolate treats alpha like the other channels.
TEST(PxColor, Blending) {
    EXPECT_EQ(C::add(C::RED, C::LIME), C(C::YELLOW));
    // Green and blue add up to 0x100 and are held at FF without carrying into the next channel.
    // The alphas would sum to 0x30, yet the result is opaque.
    EXPECT_EQ(C::add(0x10FF8080, 0x20FF8080), C(static_cast<int32_t>(0xFFFFFFFFu)));
    EXPECT_EQ(C::subtract(C::RED, C::BLACK), C(C::RED));
    EXPECT_EQ(u(C::subtract(0x00102030, 0x7F405060)), 0xFF000000u);
    // Red is 255 * 128 / 255 = 128; a full channel leaves the other operand as it is.
    EXPECT_EQ(u(C::multiply(C::RED, C::GRAY)), 0xFF800000u);
    EXPECT_EQ(u(C::multiply(0x00FFFFFF, 0x00FFFFFF)), 0xFFFFFFFFu);  // opaque whatever the operands
    // Interpolation truncates: the middle of 0 and 255 is 127.5 and gives 7F, where
    // fromRGBFloat(0.5) rounds to 80.
    EXPECT_EQ(u(C::interpolate(C::BLACK, C::WHITE, 0.5)), 0xFF7F7F7Fu);
    EXPECT_EQ(u(C::interpolate(0x00000000, C::WHITE, 0.5)), 0x7F7F7F7Fu);  // alpha too
    EXPECT_EQ(u(C::interpolate(C::BLACK, C::WHITE, 2)), 0xFFFFFFFFu);    // extrapolation clamps
    // 128 + (255 - 128) * -5 is -507, clamped to 0. Both alphas are 255, so alpha stays at 255 for
    // any factor.
    EXPECT_EQ(u(C::interpolate(C::GRAY, C::WHITE, -5)), 0xFF000000u);
}

TEST(PxColor, Gradients) {
    // The count includes both end colours, so three steps sit at 0, 0.5 and 1.
    auto g = C::gradient(C::BLACK, C::WHITE, 3);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(u(g[0]), 0xFF000000u);
    EXPECT_EQ(u(g[1]), 0xFF7F7F7Fu);
    EXPECT_EQ(u(g[2]), 0xFFFFFFFFu);
    auto eased = C::gradient(C::BLACK, C::WHITE, 3, [](double t) { return t * t; });
    // The ease function maps the position before blending: 0.5 becomes 0.25, and 0.25 * 255 =
    // 63.75 truncates to 63 (0x3F).
    EXPECT_EQ(u(eased[1]), 0xFF3F3F3Fu);
    EXPECT_TRUE(C::gradient(C::BLACK, C::WHITE, 0).empty());
    EXPECT_TRUE(C::gradient(C::BLACK, C::WHITE, -4).empty());

    // One entry per degree, so the index is the hue; the optional argument sets the alpha of the
    // entries.
    auto wheel = C::getHSBColorWheel();
    ASSERT_EQ(wheel.size(), 360u);
    EXPECT_EQ(wheel[0], C(C::RED));
    EXPECT_EQ(wheel[120], C(C::LIME));
    EXPECT_EQ(wheel[240], C(C::BLUE));
    for (const C& c : wheel) EXPECT_EQ(c.get_alpha(), 255);
    for (const C& c : C::getHSBColorWheel(128)) EXPECT_EQ(c.get_alpha(), 128);
}

// Harmonies turn the hue and wrap it into the circle: the complement by 180 degrees, the triad by
// 120 and 240.
TEST(PxColor, Harmonies) {
    EXPECT_EQ(C(C::RED).getComplementHarmony(), C(C::CYAN));
    EXPECT_EQ(C(C::BLUE).getComplementHarmony(), C(C::YELLOW));
    const auto tri = C(C::RED).getTriadicHarmony();
    EXPECT_EQ(tri.color1, C(C::RED));
    EXPECT_EQ(tri.color2, C(C::LIME));
    EXPECT_EQ(tri.color3, C(C::BLUE));
    const auto analog = C(C::RED).getAnalogousHarmony();
    EXPECT_EQ(analog.original, C(C::RED));
    // The default angle is 30 degrees, and 0 - 30 must become 330, because fromHSB would truncate
    // -30 to sector 0 and give plain red.
    EXPECT_EQ(analog.warmer, C::fromHSB(330, 1, 1));  // wraps below 0
    EXPECT_EQ(analog.colder, C::fromHSB(30, 1, 1));
    // The angle is measured from the complement: 180 - 60 = 120 for the warmer colour and 180 + 60
    // = 240 for the colder one.
    const auto split = C(C::RED).getSplitComplementHarmony(60);
    EXPECT_EQ(split.warmer, C::fromHSB(120, 1, 1));
    EXPECT_EQ(split.colder, C::fromHSB(240, 1, 1));
    // Saturation, brightness and alpha carry over.
    const C soft = C::fromHSB(0, 0.5, 0.5, 0.5);
    const C opposite = soft.getComplementHarmony();
    EXPECT_EQ(opposite.get_alpha(), soft.get_alpha());
    // Channels are stored as bytes, so the turned colour may differ by one step, 1/255, and its
    // hue by a fraction of a degree.
    EXPECT_NEAR(opposite.get_brightness(), soft.get_brightness(), 1 / 255.0);
    EXPECT_NEAR(opposite.get_hue(), 180, 1);
}

// Darkening scales the brightness down and lightening moves it towards 1, both with a factor
// clamped to 0 to 1: 7 acts as 1 and gives black, -3 acts as 0 and changes nothing.
TEST(PxColor, DarkenLightenInvert) {
    EXPECT_EQ(u(C(C::WHITE).getDarkened(0.5)), 0xFF808080u);
    // The NaN saturation spreads to the computed channels and NaN is stored as 0, so black stays
    // black.
    EXPECT_EQ(u(C(C::BLACK).getLightened(0.5)), 0xFF000000u);  // black's saturation is NaN
    EXPECT_EQ(u(C(C::RED).getDarkened(0.5)), 0xFF800000u);
    EXPECT_EQ(u(C(C::RED).getDarkened(7)), 0xFF000000u);  // factor clamped to 1
    EXPECT_EQ(u(C(C::RED).getLightened(-3)), 0xFFFF0000u);
    // Inverting flips red, green and blue but keeps the alpha of 0x80.
    EXPECT_EQ(u(C(0x80FF0000).getInverted()), 0x8000FFFFu);
}

// The first flag of toHexString adds alpha and the second the 0x prefix, both on by default;
// leading zeros are kept. Orange's 39.64 is the angle atan2(√3 * 165, 2 * 255 - 165). The sector
// formula would give 60 * 165 / 255 = 38.82, which is why hues between the axes need not round
// trip.
TEST(PxColor, TextForms) {
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {C(0x80FF0000).toHexString(false, false), "FF0000"},
        {C(0x80FF0000).toHexString(), "0x80FF0000"},
        {C(0x0A0B0C0D).toHexString(true, false), "0A0B0C0D"},
        {C(C::BLUE).toHexString(false, true), "0x0000FF"},
        {C(C::PINK).toWebString(), "#FFC0CB"},
        {C(C::RED).getColorInfo(),
         "0xFFFF0000\nAlpha: 255 Red: 255 Green: 0 Blue: 0\nHue: 0 Saturation: 1 Brightness: 1 Lightness: 0.5"},
        {C(C::BLACK).getColorInfo(),
         "0xFF000000\nAlpha: 255 Red: 0 Green: 0 Blue: 0\nHue: 0 Saturation: NaN Brightness: 0 Lightness: 0"},
        {C(C::ORANGE).getColorInfo(),
         "0xFFFFA500\nAlpha: 255 Red: 255 Green: 165 Blue: 0\nHue: 39.64 Saturation: 1 Brightness: 1 Lightness: 0.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(PxColor, ByName) {
    const rt::ClassInfo* cls = rt::findClass("engine.util.PxColor");
    ASSERT_NE(cls, nullptr);
    // The exposed set is pinned: a static function added to or removed from the by-name face must
    // change this count.
    EXPECT_EQ(cls->staticFields().size(), 68u);
    auto call = [&](const char* name, std::vector<rt::Dynamic> args) {
        const rt::Dynamic fn = cls->getStatic(name);
        // Non-fatal, since the fatal gtest macros return void and cannot be used in a lambda that
        // returns a value.
        EXPECT_TRUE(fn.isFunction()) << name;
        return fn.callWith(args);
    };
    EXPECT_EQ(call("fromString", {"#FF0000"}), rt::Dynamic(C::RED));
    // Through this face colours travel as plain integers, and an empty optional arrives as null.
    EXPECT_TRUE(call("fromString", {"nope"}).isNull());
    EXPECT_EQ(call("fromRGB", {300, -5, 128}), rt::Dynamic(static_cast<int32_t>(0xFFFF0080u)));
    EXPECT_EQ(call("fromHSB", {120, 1, 1}), rt::Dynamic(C::LIME));  // alpha defaults to 1
    EXPECT_EQ(call("get_green", {C::LIME}), rt::Dynamic(255));
    // The colour argument is just a number here, so there is nothing to update and the result is
    // the value written, unclamped as in C++.
    EXPECT_EQ(call("set_alpha", {C::LIME, 300}), rt::Dynamic(300));
    EXPECT_EQ(call("toHexString", {C::PINK}), rt::Dynamic("0xFFFFC0CB"));
    EXPECT_EQ(call("toHexString", {C::PINK, false, false}), rt::Dynamic("FFC0CB"));
    // The factor is left out and defaults to 0.5, giving the same truncated 7F as above.
    EXPECT_EQ(call("interpolate", {C::BLACK, C::WHITE}), rt::Dynamic(static_cast<int32_t>(0xFF7F7F7Fu)));
    const rt::Dynamic tri = call("getTriadicHarmony", {C::RED});
    EXPECT_EQ(tri.field("color2"), rt::Dynamic(C::LIME));
    EXPECT_EQ(call("getAnalogousHarmony", {C::RED}).field("colder"), rt::Dynamic(C::fromHSB(30, 1, 1).value()));
    // The ease function 1 - t runs the gradient backwards: position 0 maps to 1, which is white,
    // and position 1 to 0, which is black.
    const rt::Dynamic grad = call("gradient", {C::BLACK, C::WHITE, 2, rt::Dynamic(rt::func([](double t) { return 1 - t; }))});
    EXPECT_EQ(grad.at(0), rt::Dynamic(C::WHITE));
    EXPECT_EQ(grad.at(1), rt::Dynamic(C::BLACK));
    // Constants and lookup helpers are not reachable by name.
    for (const char* hidden : {"RED", "colorLookup", "COLOR_REGEX"}) EXPECT_EQ(cls->findStatic(hidden), nullptr) << hidden;
}

// A multiplier counts when it differs from 1 and an offset when it differs from 0. The RGB tests
// ignore alpha, so an alpha multiplier of 0.5 or an alpha offset of -3 shows up in the RGBA tests
// alone. NaN differs from every number and therefore counts.
TEST(PxColorTransformUtil, TestsAndSetters) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        platform::ColorTransform t;
        bool rgbMul, rgbaMul, rgbOff, rgbaOff;
    };
    const Case cases[] = {
        {platform::ColorTransform(), false, false, false, false},
        {platform::ColorTransform(1, 1, 1, 1, 10, 0, 0, 0), false, false, true, true},
        {platform::ColorTransform(1, 1, 1, 0.5), false, true, false, false},
        {platform::ColorTransform(1, 1, 0, 1), true, true, false, false},
        {platform::ColorTransform(1, 1, 1, 1, 0, 0, 0, -3), false, false, false, true},
        {platform::ColorTransform(nan, 1, 1, 1, 0, 0, nan, 0), true, true, true, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(PxColorTransformUtil::hasRGBMultipliers(c.t), c.rgbMul) << i;
        EXPECT_EQ(PxColorTransformUtil::hasRGBAMultipliers(c.t), c.rgbaMul) << i;
        EXPECT_EQ(PxColorTransformUtil::hasRGBOffsets(c.t), c.rgbOff) << i;
        EXPECT_EQ(PxColorTransformUtil::hasRGBAOffsets(c.t), c.rgbaOff) << i;
    }
    platform::ColorTransform t;
    // The setters change the transform in place and return that same object, which comparing
    // addresses proves. Values are stored as given: -1 is not clamped.
    EXPECT_EQ(&PxColorTransformUtil::setMultipliers(t, 0.1, 0.2, 0.3, 0.4), &t);
    EXPECT_EQ(t, platform::ColorTransform(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(&PxColorTransformUtil::setOffsets(t, 255, -1, 2, 3), &t);
    EXPECT_EQ(t.redOffset, 255.0);
    EXPECT_EQ(t.greenOffset, -1.0);
    EXPECT_EQ(t.alphaOffset, 3.0);

    // By name, over any value holding the eight fields.
    const rt::ClassInfo* cls = rt::findClass("engine.util.PxColorTransformUtil");
    ASSERT_NE(cls, nullptr);
    rt::Dynamic record(rt::makeRecord({{"redMultiplier", 1.0}, {"greenMultiplier", 1.0}, {"blueMultiplier", 1.0},
                                       {"alphaMultiplier", 1.0}, {"redOffset", 0.0}, {"greenOffset", 0.0},
                                       {"blueOffset", 0.0}, {"alphaOffset", 0.0}}));
    EXPECT_EQ(cls->getStatic("hasRGBAOffsets").call(record), rt::Dynamic(false));
    EXPECT_EQ(cls->getStatic("setOffsets").call(record, 0, 0, 0, 9), record);
    // The argument was the integer 9, but the field has to stay a float as in the typed transform.
    EXPECT_TRUE(record.field("alphaOffset").isFloat());
    EXPECT_EQ(cls->getStatic("hasRGBAOffsets").call(record), rt::Dynamic(true));
    // Only the alpha offset was set to 9, so the RGB test still says no.
    EXPECT_EQ(cls->getStatic("hasRGBOffsets").call(record), rt::Dynamic(false));
    cls->getStatic("setMultipliers").call(record, 1, 0.5, 1, 1);
    EXPECT_EQ(cls->getStatic("hasRGBMultipliers").call(record), rt::Dynamic(true));
}

// The combined answer drawing uses must be the two tests' answer, also where the bytes differ from
// the neutral ones but the values do not (-0) or compare oddly (NaN).
TEST(PxColorTransformUtil, TintFlagsMatchTheSeparateTests) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The smallest positive double still counts as an offset; a comparison with a tolerance would
    // miss it.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const platform::ColorTransform cases[] = {
        platform::ColorTransform(),
        platform::ColorTransform(1, 1, 1, 0.25),
        platform::ColorTransform(1, 1, 1, 1, -0.0, -0.0, -0.0, -0.0),
        platform::ColorTransform(1, 1, 1, 1, 0, 0, 0, tiny),
        platform::ColorTransform(1, 0.5, 1, 1),
        platform::ColorTransform(1, 1, nan, 1),
        platform::ColorTransform(1, 1, 1, 1, 0, nan, 0, 0),
        platform::ColorTransform(2, 1, 1, 0, 0, 0, 0, 7),
        platform::ColorTransform(1, 1, 1, nan, 0, 0, 0, 0),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Both start as true, so the neutral first row fails if tintFlags leaves an output
        // unwritten.
        bool colored = true, offsets = true;
        PxColorTransformUtil::tintFlags(&cases[i], colored, offsets);
        // The two flags differ in scope: colored ignores the alpha multiplier, so the 0.25 row is
        // not coloured, while offsets includes the alpha offset, so the 7 counts.
        EXPECT_EQ(colored, PxColorTransformUtil::hasRGBMultipliers(cases[i])) << i;
        EXPECT_EQ(offsets, PxColorTransformUtil::hasRGBAOffsets(cases[i])) << i;
    }
    bool colored = true, offsets = true;
    // No transform at all is treated like the neutral one, and both outputs are still written.
    PxColorTransformUtil::tintFlags(nullptr, colored, offsets);
    EXPECT_FALSE(colored);
    EXPECT_FALSE(offsets);
}

}  // namespace
