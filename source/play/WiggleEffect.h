#pragma once
// A wave that bends a sprite's picture: rows or columns slide along a moving sine, as in a dream,
// a heat haze or a flag. The effect keeps its settings and writes each into its shader when set;
// assign `shader` to a sprite's shader to show it.

#include "engine/graphics/tile/PxGraphicsShader.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>

// The shader receives a value's position in this list.
enum class WiggleEffectType { DREAMY, WAVY, HEAT_WAVE_HORIZONTAL, HEAT_WAVE_VERTICAL, FLAG };

class WiggleShader : public PxGraphicsShader {
    RT_CLASS(WiggleShader)

public:
    WiggleShader();
    static const std::string& fragmentSource();

    // The parameters by name: their value lists, null while a parameter has none.
    rt::Dynamic get_uTime() const { return valueOf("uTime"); }
    rt::Dynamic get_effectType() const { return valueOf("effectType"); }
    rt::Dynamic get_uSpeed() const { return valueOf("uSpeed"); }
    rt::Dynamic get_uFrequency() const { return valueOf("uFrequency"); }
    rt::Dynamic get_uWaveAmplitude() const { return valueOf("uWaveAmplitude"); }
    rt::Dynamic set_uTime(const rt::Dynamic& v) { return replace("uTime", v); }
    rt::Dynamic set_effectType(const rt::Dynamic& v) { return replace("effectType", v); }
    rt::Dynamic set_uSpeed(const rt::Dynamic& v) { return replace("uSpeed", v); }
    rt::Dynamic set_uFrequency(const rt::Dynamic& v) { return replace("uFrequency", v); }
    rt::Dynamic set_uWaveAmplitude(const rt::Dynamic& v) { return replace("uWaveAmplitude", v); }

private:
    rt::Dynamic valueOf(const char* name) const;
    rt::Dynamic replace(const char* name, const rt::Dynamic& value);
};

class WiggleEffect : public rt::Object {
    RT_CLASS(WiggleEffect)

public:
    WiggleEffect();

    std::shared_ptr<WiggleShader> shader;
    std::optional<WiggleEffectType> effectType = WiggleEffectType::DREAMY;
    double waveSpeed = 0;
    double waveFrequency = 0;
    double waveAmplitude = 0;

    void update(double elapsed);
    void setValue(double value);
    std::optional<WiggleEffectType> set_effectType(std::optional<WiggleEffectType> v);
    double set_waveSpeed(double v);
    double set_waveFrequency(double v);
    double set_waveAmplitude(double v);

private:
    void setParameter(const char* name, double value);
    // The first element of the shader's time, made when the value is empty; null without a shader.
    double* time();
};
