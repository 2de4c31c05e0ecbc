// The values the colour swap and the wave effect hand their shaders: what a new holder starts
// with, what each setter writes, and the same through by-name access.
#include "runtime/Reflect.h"
#include "source/play/ColorSwap.h"
#include "source/play/WiggleEffect.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using Values = std::optional<std::vector<double>>;

// Empty means either that the shader has no such parameter or that the parameter holds no value
// yet. The Values{} in the second branch gives both results the same type.
Values valuesOf(const platform::Shader& s, const char* name) {
    const platform::ShaderParameter* p = s.parameter(name);
    return p ? p->value : Values{};
}

TEST(ColorSwapValues, SettersWriteTheirElementOfTheUniform) {
    auto swap = std::make_shared<ColorSwap>();
    EXPECT_EQ(valuesOf(*swap->shader, "uTime"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(valuesOf(*swap->shader, "awesomeOutline"), (std::vector<double>{0}));

    // A setter hands back the value it was given and changes only its own element of uTime: hue is
    // element 0, saturation 1, brightness 2.
    EXPECT_EQ(swap->set_hue(0.25), 0.25);
    swap->set_brightness(-1.5);  // no clamping on this side
    EXPECT_EQ(valuesOf(*swap->shader, "uTime"), (std::vector<double>{0.25, 0, -1.5}));

    // The Dynamic shares the object with swap, so writes made by name can be read back through the
    // typed pointer.
    const rt::Dynamic byName(std::static_pointer_cast<rt::Object>(swap));
    byName.setField("saturation", 0.5);
    EXPECT_EQ(valuesOf(*swap->shader, "uTime"), (std::vector<double>{0.25, 0.5, -1.5})) << "a property write runs the setter";
    // A raw write skips the setter, so from here the hue field says 0.75 while the shader still
    // holds 0.25.
    rt::setFieldRaw(byName, "hue", 0.75);
    EXPECT_EQ(swap->hue, 0.75);
    EXPECT_EQ(valuesOf(*swap->shader, "uTime"), (std::vector<double>{0.25, 0.5, -1.5})) << "a raw write leaves the shader";
    EXPECT_EQ(byName.field("brightness").toNumber(), -1.5);

    // A list cut short grows again with zeros.
    swap->shader->parameter("uTime")->setValue({});
    // Only brightness is written into the emptied list. Hue and saturation come back as 0 although
    // their fields hold 0.75 and 0.5: the list is padded, not rebuilt from the fields.
    swap->set_brightness(0.1);
    EXPECT_EQ(valuesOf(*swap->shader, "uTime"), (std::vector<double>{0, 0, 0.1}));

    auto made = rt::createInstance(rt::resolveClass("ColorSwap"));
    ASSERT_NE(std::dynamic_pointer_cast<ColorSwap>(made), nullptr);
}

TEST(WiggleEffectValues, SettersFeedTheShaderAndTimeAdvances) {
    WiggleEffect effect;
    const platform::Shader& s = *effect.shader;
    EXPECT_EQ(valuesOf(s, "uTime"), (std::vector<double>{0}));
    // Only uTime is given a value at construction. The others stay without one until their setter
    // runs, even though the effectType field already reads DREAMY.
    for (const char* unset : {"effectType", "uSpeed", "uFrequency", "uWaveAmplitude"})
        EXPECT_FALSE(valuesOf(s, unset).has_value()) << unset << " reaches the shader as zero";
    EXPECT_EQ(effect.effectType, WiggleEffectType::DREAMY);

    effect.set_waveAmplitude(0.1);
    effect.set_waveFrequency(10);
    effect.set_waveSpeed(2);
    EXPECT_EQ(valuesOf(s, "uWaveAmplitude"), (std::vector<double>{0.1}));
    EXPECT_EQ(valuesOf(s, "uFrequency"), (std::vector<double>{10}));
    EXPECT_EQ(valuesOf(s, "uSpeed"), (std::vector<double>{2}));
    // The shader receives the effect type as a number: FLAG arrives as 4, and having no type
    // arrives as -1.
    effect.set_effectType(WiggleEffectType::FLAG);
    EXPECT_EQ(valuesOf(s, "effectType"), (std::vector<double>{4}));
    effect.set_effectType(std::nullopt);
    EXPECT_EQ(valuesOf(s, "effectType"), (std::vector<double>{-1}));

    // update adds the elapsed time to what uTime holds, so two halves make 1. setValue replaces
    // the time instead of adding to it.
    effect.update(0.5);
    effect.update(0.5);
    EXPECT_EQ(valuesOf(s, "uTime"), (std::vector<double>{1}));
    effect.setValue(3);
    EXPECT_EQ(valuesOf(s, "uTime"), (std::vector<double>{3}));
    effect.shader->parameter("uTime")->clearValue();
    effect.update(0.25);
    EXPECT_EQ(valuesOf(s, "uTime"), (std::vector<double>{0.25})) << "an empty time counts as 0";
}

TEST(WiggleEffectValues, ByName) {
    const rt::ObjectPtr made = rt::createInstance(rt::resolveClass("WiggleEffect"));
    auto effect = std::dynamic_pointer_cast<WiggleEffect>(made);
    ASSERT_NE(effect, nullptr);
    const rt::Dynamic byName(made);

    // A script's enum value is converted to the C++ enum on the way in, and the property write
    // runs the setter, so the field and the shader agree on WAVY.
    const rt::EnumValue wavy = rt::createEnum(rt::resolveEnum("WiggleEffectType"), "WAVY");
    byName.setField("effectType", rt::Dynamic(wavy));
    EXPECT_EQ(effect->effectType, WiggleEffectType::WAVY);
    EXPECT_EQ(valuesOf(*effect->shader, "effectType"), (std::vector<double>{1}));
    rt::setFieldRaw(byName, "waveSpeed", 7.0);
    EXPECT_EQ(effect->waveSpeed, 7);
    EXPECT_FALSE(valuesOf(*effect->shader, "uSpeed").has_value()) << "a raw write stores the value only";
    // Calling the setter by name does what the raw write did not: the value reaches uSpeed.
    rt::callMethod(byName, "set_waveSpeed", std::vector<rt::Dynamic>{5.0});
    EXPECT_EQ(valuesOf(*effect->shader, "uSpeed"), (std::vector<double>{5}));

    // The shader's parameters are value lists by name too.
    const rt::Dynamic shader = byName.field("shader");
    EXPECT_EQ(shader.field("uSpeed").toString(), "[5]");
    // Writing a parameter by name replaces its whole list, without touching the effect's own
    // waveAmplitude field.
    shader.setField("uWaveAmplitude", rt::makeArray({0.5}));
    EXPECT_EQ(valuesOf(*effect->shader, "uWaveAmplitude"), (std::vector<double>{0.5}));

    const auto wave = effect->shader;
    // An object of the wrong class must be refused before the field changes. The pointer kept in
    // wave shows that the old shader survives the exception.
    EXPECT_THROW(byName.setField("shader", rt::Dynamic(rt::createInstance(rt::resolveClass("ColorSwap")))), rt::Error)
        << "only a wave shader is taken";
    EXPECT_EQ(effect->shader, wave);
    effect->shader = nullptr;
    effect->update(1);  // no shader: nothing to advance
}

}  // namespace
