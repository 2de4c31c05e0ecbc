/*
 * Recolours a sprite in a fragment shader by converting each pixel to hue, saturation and value,
 * shifting it and converting it back. ColorSwap keeps the three shifts as plain numbers and
 * mirrors each write into its slot of the uniform, so the two agree as long as writes go through
 * the setters. setLaneTint fills the shift from the player's settings and clear takes it back to
 * zero. The shader separately offers a plain form, so an unshifted draw can skip the conversion.
 */
#include "source/play/ColorSwap.h"

#include "platform/display/ShaderParameter.h"
#include "runtime/Num.h"
#include "source/input/ClientPrefs.h"

const std::string& ColorSwapShader::fragmentSource() {
    // The hue conversion is branch-free; the outline looks three texels out from half-clear
    // pixels.
    static const std::string s = R"(#pragma header
uniform vec3 uTime;
uniform bool awesomeOutline;

vec3 toHsv(vec3 c) {
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 toRgb(vec3 c) {
    vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
    vec3 p = abs(fract(c.xxx + K.xyz) * 6.0 - K.www);
    return c.z * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), c.y);
}

void main(void) {
    vec4 color = engine_texture2D(bitmap, openfl_TextureCoordv);
    vec3 hsv = toHsv(color.rgb);
    hsv.x = hsv.x + uTime.x;
    hsv.y = clamp(hsv.y + uTime.y, 0.0, 1.0);
    hsv.z = hsv.z * (1.0 + uTime.z);
    color = vec4(toRgb(hsv), color.a);
    if (awesomeOutline && color.a <= 0.5) {
        vec2 uv = openfl_TextureCoordv;
        float w = 3.0 / openfl_TextureSize.x;
        float h = 3.0 / openfl_TextureSize.y;
        if (engine_texture2D(bitmap, vec2(uv.x + w, uv.y)).a != 0.0
            || engine_texture2D(bitmap, vec2(uv.x - w, uv.y)).a != 0.0
            || engine_texture2D(bitmap, vec2(uv.x, uv.y + h)).a != 0.0
            || engine_texture2D(bitmap, vec2(uv.x, uv.y - h)).a != 0.0) {
            color = vec4(1.0, 1.0, 1.0, 1.0);
        }
    }
    gl_FragColor = color;
}
)";
    return s;
}

ColorSwapShader::ColorSwapShader() : PxGraphicsShader({}, fragmentSource()) {}

const platform::PlainForm* ColorSwapShader::plainForm() const {
    // As the engine's own shader, and only while the shift is zero and the outline off.
    static const platform::PlainForm form{
        "alpha", {{"hasTransform", true}, {"hasColorTransform", false}, {"awesomeOutline", false}}, true, {"uTime"}};
    // Built once on the first call and kept. A shader whose sources differ from this one gets
    // nullptr, because the form describes this program and no other.
    static const auto reference = std::make_shared<ColorSwapShader>();
    return sameSourcesAs(*reference) ? &form : nullptr;
}

ColorSwap::ColorSwap() : shader(std::make_shared<ColorSwapShader>()) {
    // Slots 0, 1 and 2 are hue, saturation and brightness; zeros mean no shift.
    if (auto* p = shader->parameter("uTime")) p->setValue({0, 0, 0});
    if (auto* p = shader->parameter("awesomeOutline")) p->setValue({0});
    // Room for what every draw writes (the two flags, a quad's per-vertex alpha and colour): a
    // note is first drawn mid-song, where making these would allocate. No value and an empty one
    // both upload as zeros.
    for (auto* p : {shader->hasTransform, shader->hasColorTransform})
        if (p) p->setValue({0});
    // A quad has four vertices, so alpha needs 4 numbers and each colour array 4 * 4 = 16. The
    // value is left present but empty, with just its capacity set aside.
    for (auto [p, size] : {std::pair{shader->alpha, 4}, std::pair{shader->colorMultiplier, 16}, std::pair{shader->colorOffset, 16}})
        if (p) p->value.emplace().reserve(size);
}

// The field is written first, so the number is kept even when there is no shader or the shader has
// no such uniform.
double ColorSwap::store(int index, double& field, double value) {
    field = value;
    if (auto* p = shader ? shader->parameter("uTime") : nullptr) {
        if (!p->value) p->value.emplace();
        // Slots that are still missing are filled with zeros: writing brightness (index 2) into an
        // empty value gives {0, 0, value}.
        if (static_cast<int>(p->value->size()) <= index) p->value->resize(index + 1, 0.0);
        (*p->value)[index] = value;
    }
    return value;
}

double ColorSwap::set_hue(double value) { return store(0, hue, value); }
double ColorSwap::set_saturation(double value) { return store(1, saturation, value); }
double ColorSwap::set_brightness(double value) { return store(2, brightness, value); }

// Degrees become turns and percents become fractions: a row of 180, 50, -20 gives hue 0.5,
// saturation 0.5 and brightness -0.2. The three are always written together, so nothing of an
// earlier tint remains.
void ColorSwap::setLaneTint(int32_t lane) {
    double shift[3] = {0, 0, 0};
    const rt::Array& rows = ClientPrefs::arrowHSV;
    const int32_t row = rt::modInt(lane, 4);
    // Covers a settings table with too few rows and a remainder below zero; the shift then stays
    // at zero.
    if (rows && row >= 0 && row < static_cast<int32_t>(rows->size()) && (*rows)[row].isArray()) {
        const rt::Array& values = (*rows)[row].asArray();
        for (size_t i = 0; i < 3 && i < values->size(); ++i)
            if ((*values)[i].isNumber()) shift[i] = rt::toInt((*values)[i].toNumber());
    }
    set_hue(shift[0] / 360);
    set_saturation(shift[1] / 100);
    set_brightness(shift[2] / 100);
}

// Uses the setters rather than the fields, so that the uniform goes back to zero too.
void ColorSwap::clear() {
    set_hue(0);
    set_saturation(0);
    set_brightness(0);
}

RT_REGISTER_CLASS(ColorSwapShader)

void ColorSwapShader::describe(rt::ClassBuilder<ColorSwapShader>& c) {
    c.name("ColorSwapShader").parent<PxGraphicsShader>();
    c.constructor<>();
}

RT_REGISTER_CLASS(ColorSwap)

void ColorSwap::describe(rt::ClassBuilder<ColorSwap>& c) {
    c.name("ColorSwap").parent<rt::Object>();
    c.constructor<>();
    c.field("shader", &ColorSwap::shader);
    // Registered as properties so that a script's write by name runs the setter and reaches the
    // uniform; as plain fields the number would change and the picture would not.
    c.property("hue", &ColorSwap::hue, &ColorSwap::set_hue);
    c.property("saturation", &ColorSwap::saturation, &ColorSwap::set_saturation);
    c.property("brightness", &ColorSwap::brightness, &ColorSwap::set_brightness);
    c.method("set_hue", &ColorSwap::set_hue);
    c.method("set_saturation", &ColorSwap::set_saturation);
    c.method("set_brightness", &ColorSwap::set_brightness);
}
