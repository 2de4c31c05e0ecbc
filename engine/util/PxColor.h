/*
 * Holds a colour as a single integer and derives every other view of it on demand, so there is no
 * cached hue or brightness to keep in step. Setters change the word in place, while blending,
 * harmony and shade methods return new colours and leave their operands alone. Integer channels
 * run from 0 to 255, fractions from 0 to 1 and hues in degrees.
 */
#pragma once
// The engine's colour: one 32-bit ARGB word, copied like an integer. Channel access as integers
// and fractions, the HSB, HSL and CMYK models, blending, gradients, harmonies and text forms.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The records hold colours by value and so need the finished class, while the class only names
// them as return types. Hence they are declared here and defined after it.
struct PxHarmonyRecord;
struct PxTriadicHarmonyRecord;

class PxColor {
public:
    // The constants are integers because the class is still incomplete here and cannot have
    // constexpr members of its own type. Opaque words exceed the signed range, so they are written
    // unsigned and cast.
    static constexpr int32_t TRANSPARENT = 0x00000000;
    static constexpr int32_t WHITE = static_cast<int32_t>(0xFFFFFFFFu);
    static constexpr int32_t GRAY = static_cast<int32_t>(0xFF808080u);
    static constexpr int32_t BLACK = static_cast<int32_t>(0xFF000000u);
    // Half-strength green, 0x80; full green is LIME.
    static constexpr int32_t GREEN = static_cast<int32_t>(0xFF008000u);
    static constexpr int32_t LIME = static_cast<int32_t>(0xFF00FF00u);
    static constexpr int32_t YELLOW = static_cast<int32_t>(0xFFFFFF00u);
    static constexpr int32_t ORANGE = static_cast<int32_t>(0xFFFFA500u);
    static constexpr int32_t RED = static_cast<int32_t>(0xFFFF0000u);
    static constexpr int32_t PURPLE = static_cast<int32_t>(0xFF800080u);
    static constexpr int32_t BLUE = static_cast<int32_t>(0xFF0000FFu);
    static constexpr int32_t BROWN = static_cast<int32_t>(0xFF8B4513u);
    static constexpr int32_t PINK = static_cast<int32_t>(0xFFFFC0CBu);
    static constexpr int32_t MAGENTA = static_cast<int32_t>(0xFFFF00FFu);
    static constexpr int32_t CYAN = static_cast<int32_t>(0xFF00FFFFu);

    // Implicit in both directions together with the operator below, so integers and colours can be
    // passed for each other. The default is fully transparent black.
    constexpr PxColor(int32_t value = 0) : value_(value) {}
    constexpr operator int32_t() const { return value_; }
    constexpr int32_t value() const { return value_; }
    // Compares the whole word, alpha included, so opaque white differs from its to24Bit form.
    bool operator==(const PxColor&) const = default;

    // The fifteen named colours by their upper-case names.
    static const std::vector<std::pair<std::string, int32_t>>& colorLookup();

    static PxColor fromInt(int32_t value) { return PxColor(value); }
    static PxColor fromRGB(int32_t red, int32_t green, int32_t blue, int32_t alpha = 255);
    static PxColor fromRGBFloat(double red, double green, double blue, double alpha = 1);
    static PxColor fromCMYK(double cyan, double magenta, double yellow, double black, double alpha = 1);
    static PxColor fromHSB(double hue, double saturation, double brightness, double alpha = 1);
    static PxColor fromHSL(double hue, double saturation, double lightness, double alpha = 1);
    // "#RRGGBB", "0xAARRGGBB" (either case, blanks around allowed) or a colour name; none otherwise.
    static std::optional<PxColor> fromString(std::string_view text);
    // Takes alpha as a channel value from 0 to 255, unlike fromHSB, which takes a fraction.
    static std::vector<PxColor> getHSBColorWheel(int32_t alpha = 255);
    static std::vector<PxColor> gradient(PxColor color1, PxColor color2, int32_t steps,
                                         const std::function<double(double)>& ease = {});
    static PxColor interpolate(PxColor color1, PxColor color2, double factor = 0.5);
    static PxColor multiply(PxColor lhs, PxColor rhs);
    static PxColor add(PxColor lhs, PxColor rhs);
    static PxColor subtract(PxColor lhs, PxColor rhs);
    // Saturates and does not wrap: -5 gives 0 and 300 gives 255.
    static int32_t boundChannel(int32_t value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

    int32_t get_red() const { return (value_ >> 16) & 0xFF; }
    int32_t get_green() const { return (value_ >> 8) & 0xFF; }
    int32_t get_blue() const { return value_ & 0xFF; }
    // Opaque words are negative, so the shift brings in copies of the sign bit; the mask removes
    // them. 0xFF000000 shifted by 24 is -1, and masked it is 255.
    int32_t get_alpha() const { return (value_ >> 24) & 0xFF; }
    // The integer setters clamp what they store but return the argument unchanged.
    int32_t set_red(int32_t v) { return setChannel(16, v); }
    int32_t set_green(int32_t v) { return setChannel(8, v); }
    int32_t set_blue(int32_t v) { return setChannel(0, v); }
    int32_t set_alpha(int32_t v) { return setChannel(24, v); }

    double get_redFloat() const { return get_red() / 255.0; }
    double get_greenFloat() const { return get_green() / 255.0; }
    double get_blueFloat() const { return get_blue() / 255.0; }
    double get_alphaFloat() const { return get_alpha() / 255.0; }
    double set_redFloat(double v);
    double set_greenFloat(double v);
    double set_blueFloat(double v);
    double set_alphaFloat(double v);

    double get_hue() const;
    double get_saturation() const;
    // The strongest of the three channel fractions; alpha plays no part.
    double get_brightness() const { return maxColor(); }
    double get_lightness() const { return (maxColor() + minColor()) / 2; }
    // Since black is 1 - brightness, the numerator equals brightness minus the channel. ORANGE has
    // red 1, green about 0.65 and blue 0, which gives cyan 0, magenta about 0.35 and yellow 1.
    double get_cyan() const { return (1 - get_redFloat() - get_black()) / get_brightness(); }
    double get_magenta() const { return (1 - get_greenFloat() - get_black()) / get_brightness(); }
    double get_yellow() const { return (1 - get_blueFloat() - get_black()) / get_brightness(); }
    double get_black() const { return 1 - get_brightness(); }
    double set_hue(double v);
    double set_saturation(double v);
    double set_brightness(double v);
    double set_lightness(double v);
    double set_cyan(double v);
    double set_magenta(double v);
    double set_yellow(double v);
    double set_black(double v);

    double maxColor() const;
    double minColor() const;
    // Clears the alpha byte, so the result counts as fully transparent if it is used as ARGB
    // again.
    PxColor to24Bit() const { return PxColor(value_ & 0xFFFFFF); }

    // Changes this colour and returns a copy, not a reference. A further setter chained onto the
    // result changes only that copy. The same holds for the setters below.
    PxColor setRGB(int32_t red, int32_t green, int32_t blue, int32_t alpha = 255);
    PxColor setRGBFloat(double red, double green, double blue, double alpha = 1);
    PxColor setCMYK(double cyan, double magenta, double yellow, double black, double alpha = 1);
    // Alpha has no default here, so callers changing a colour must decide whether to pass its
    // present alpha on.
    PxColor setHSB(double hue, double saturation, double brightness, double alpha);
    PxColor setHSL(double hue, double saturation, double lightness, double alpha);
    // The saturation argument is not used; chroma and match decide.
    PxColor setHSChromaMatch(double hue, double saturation, double chroma, double match, double alpha);

    PxColor getComplementHarmony() const;
    // The threshold is in degrees of hue to each side.
    PxHarmonyRecord getAnalogousHarmony(int32_t threshold = 30) const;
    PxHarmonyRecord getSplitComplementHarmony(int32_t threshold = 30) const;
    PxTriadicHarmonyRecord getTriadicHarmony() const;
    PxColor getDarkened(double factor = 0.2) const;
    PxColor getLightened(double factor = 0.2) const;
    PxColor getInverted() const;

    std::string toHexString(bool alpha = true, bool prefix = true) const;
    std::string toWebString() const;
    std::string getColorInfo() const;

private:
    // The shift is 24 for alpha, 16 for red, 8 for green and 0 for blue.
    int32_t setChannel(int shift, int32_t v);
    // A hue of this colour's saturation, brightness and alpha.
    PxColor withHue(int32_t hue) const;

    // Alpha is in the top byte, then red, green and blue. This is the only state.
    int32_t value_;
};

// Filled by position, so the field order must match the harmony methods: this colour, the lower
// hue, then the higher hue.
struct PxHarmonyRecord {
    PxColor original, warmer, colder;
};

// color1 is the starting colour; the other two follow in steps of about 120 degrees.
struct PxTriadicHarmonyRecord {
    PxColor color1, color2, color3;
};
