#include "source/play/WiggleEffect.h"

RT_REGISTER_ENUM(WiggleEffectType, "WiggleEffectType", "DREAMY", "WAVY", "HEAT_WAVE_HORIZONTAL", "HEAT_WAVE_VERTICAL",
                 "FLAG")

const std::string& WiggleShader::fragmentSource() {
    // The sample is taken as it is: the sprite's alpha and colour transform do not reach it.
    static const std::string s = R"(#pragma header
uniform float uTime;
uniform int effectType;
uniform float uSpeed;
uniform float uFrequency;
uniform float uWaveAmplitude;

const int EFFECT_TYPE_DREAMY = 0;
const int EFFECT_TYPE_WAVY = 1;
const int EFFECT_TYPE_HEAT_WAVE_HORIZONTAL = 2;
const int EFFECT_TYPE_HEAT_WAVE_VERTICAL = 3;
const int EFFECT_TYPE_FLAG = 4;

vec2 sineWave(vec2 pt) {
    float x = 0.0;
    float y = 0.0;
    float phase = uTime * uSpeed;
    if (effectType == EFFECT_TYPE_DREAMY) {
        pt.x += sin(pt.y * uFrequency + phase) * uWaveAmplitude;
    } else if (effectType == EFFECT_TYPE_WAVY) {
        pt.y += sin(pt.x * uFrequency + phase) * uWaveAmplitude;
    } else if (effectType == EFFECT_TYPE_HEAT_WAVE_HORIZONTAL) {
        x = sin(pt.x * uFrequency + phase) * uWaveAmplitude;
    } else if (effectType == EFFECT_TYPE_HEAT_WAVE_VERTICAL) {
        y = sin(pt.y * uFrequency + phase) * uWaveAmplitude;
    } else if (effectType == EFFECT_TYPE_FLAG) {
        y = sin(pt.y * uFrequency + 10.0 * pt.x + phase) * uWaveAmplitude;
        x = sin(pt.x * uFrequency + 5.0 * pt.y + phase) * uWaveAmplitude;
    }
    return vec2(pt.x + x, pt.y + y);
}

void main(void) {
    gl_FragColor = texture2D(bitmap, sineWave(openfl_TextureCoordv));
}
)";
    return s;
}

WiggleShader::WiggleShader() : PxGraphicsShader({}, fragmentSource()) {}

rt::Dynamic WiggleShader::valueOf(const char* name) const {
    const platform::ShaderParameter* p = parameter(name);
    if (!p || !p->value) return {};
    auto list = rt::makeArray();
    for (double v : *p->value) list->push_back(v);
    return list;
}

rt::Dynamic WiggleShader::replace(const char* name, const rt::Dynamic& value) {
    platform::ShaderParameter* p = parameter(name);
    if (!p) return value;
    if (!value.isArray()) {
        p->clearValue();
        return value;
    }
    std::vector<double> numbers;
    for (const rt::Dynamic& e : *value.asArray()) numbers.push_back(e.isBool() ? e.asBool() : e.toNumber());
    p->setValue(std::move(numbers));
    return value;
}

WiggleEffect::WiggleEffect() : shader(std::make_shared<WiggleShader>()) {
    if (auto* p = shader->parameter("uTime")) p->setValue({0});
}

double* WiggleEffect::time() {
    platform::ShaderParameter* p = shader ? shader->parameter("uTime") : nullptr;
    if (!p) return nullptr;
    if (!p->value || p->value->empty()) p->value = std::vector<double>{0};
    return &p->value->front();
}

void WiggleEffect::update(double elapsed) {
    if (double* t = time()) *t += elapsed;
}

void WiggleEffect::setValue(double value) {
    if (double* t = time()) *t = value;
}

void WiggleEffect::setParameter(const char* name, double value) {
    if (auto* p = shader ? shader->parameter(name) : nullptr) p->setValue({value});
}

std::optional<WiggleEffectType> WiggleEffect::set_effectType(std::optional<WiggleEffectType> v) {
    effectType = v;
    setParameter("effectType", v ? static_cast<double>(static_cast<int>(*v)) : -1.0);
    return v;
}

double WiggleEffect::set_waveSpeed(double v) {
    waveSpeed = v;
    setParameter("uSpeed", v);
    return v;
}

double WiggleEffect::set_waveFrequency(double v) {
    waveFrequency = v;
    setParameter("uFrequency", v);
    return v;
}

double WiggleEffect::set_waveAmplitude(double v) {
    waveAmplitude = v;
    setParameter("uWaveAmplitude", v);
    return v;
}

RT_REGISTER_CLASS(WiggleShader)

void WiggleShader::describe(rt::ClassBuilder<WiggleShader>& c) {
    c.name("WiggleShader").parent<PxGraphicsShader>();
    c.constructor<>();
    c.property("uTime", &WiggleShader::get_uTime, &WiggleShader::set_uTime);
    c.property("effectType", &WiggleShader::get_effectType, &WiggleShader::set_effectType);
    c.property("uSpeed", &WiggleShader::get_uSpeed, &WiggleShader::set_uSpeed);
    c.property("uFrequency", &WiggleShader::get_uFrequency, &WiggleShader::set_uFrequency);
    c.property("uWaveAmplitude", &WiggleShader::get_uWaveAmplitude, &WiggleShader::set_uWaveAmplitude);
}

RT_REGISTER_CLASS(WiggleEffect)

void WiggleEffect::describe(rt::ClassBuilder<WiggleEffect>& c) {
    c.name("WiggleEffect").parent<rt::Object>();
    c.constructor<>();
    c.field("shader", &WiggleEffect::shader);
    c.property("effectType", &WiggleEffect::effectType, &WiggleEffect::set_effectType);
    c.property("waveSpeed", &WiggleEffect::waveSpeed, &WiggleEffect::set_waveSpeed);
    c.property("waveFrequency", &WiggleEffect::waveFrequency, &WiggleEffect::set_waveFrequency);
    c.property("waveAmplitude", &WiggleEffect::waveAmplitude, &WiggleEffect::set_waveAmplitude);
    c.method("update", &WiggleEffect::update);
    c.method("setValue", &WiggleEffect::setValue);
    c.method("set_effectType", &WiggleEffect::set_effectType);
    c.method("set_waveSpeed", &WiggleEffect::set_waveSpeed);
    c.method("set_waveFrequency", &WiggleEffect::set_waveFrequency);
    c.method("set_waveAmplitude", &WiggleEffect::set_waveAmplitude);
}
