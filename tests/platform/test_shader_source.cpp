// Shader sources: parameter discovery, "#pragma" expansion and translation for GLSL 3.30 core.
#include "platform/display/GraphicsShader.h"
#include "platform/gl/GLSLTranslator.h"

#include <gtest/gtest.h>

using namespace platform;

// The openfl_ names in the table are declared nowhere in this text, yet they must be found and
// marked builtin. The source also tries a precision qualifier, two names in one declaration, an
// array and declarations inside both kinds of comment.
TEST(ShaderSourceTest, ParametersAndInputsFoundByNameWithTypes) {
    GraphicsShader s("", "#pragma header\n"
                         "uniform vec3 uTime;\n"
                         "uniform bool awesomeOutline;\n"
                         "uniform lowp int effectType, mode;\n"
                         "uniform float weights[3];\n"
                         "uniform mat4 proj;\n"
                         "uniform sampler2D noise;\n"
                         "// uniform float commented;\n"
                         "/* uniform float blocked; */\n"
                         "void main() { gl_FragColor = texture2D(bitmap, openfl_TextureCoordv); }\n");
    // length is the array size, 3 for weights[3], and 1 for a parameter that is not an array.
    struct Case { const char* name; ShaderParameterType type; bool attribute; bool builtin; int length; };
    const Case cases[] = {
        {"uTime", ShaderParameterType::FLOAT3, false, false, 1},
        {"awesomeOutline", ShaderParameterType::BOOL, false, false, 1},
        {"effectType", ShaderParameterType::INT, false, false, 1},
        {"mode", ShaderParameterType::INT, false, false, 1},
        {"weights", ShaderParameterType::FLOAT, false, false, 3},
        {"proj", ShaderParameterType::MATRIX4X4, false, false, 1},
        {"openfl_Alpha", ShaderParameterType::FLOAT, true, true, 1},
        {"openfl_ColorOffset", ShaderParameterType::FLOAT4, true, true, 1},
        {"openfl_Matrix", ShaderParameterType::MATRIX4X4, false, true, 1},
        {"openfl_TextureSize", ShaderParameterType::FLOAT2, false, true, 1},
    };
    for (const auto& c : cases) {
        const ShaderParameter* p = s.parameter(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->type, c.type) << c.name;
        EXPECT_EQ(p->attribute, c.attribute) << c.name;
        EXPECT_EQ(p->builtin, c.builtin) << c.name;
        EXPECT_EQ(p->length, c.length) << c.name;
        // Parsing finds a name and type only; the value stays unset until someone assigns it.
        EXPECT_FALSE(p->value.has_value()) << c.name;
    }
    EXPECT_EQ(s.parameter("commented"), nullptr);
    EXPECT_EQ(s.parameter("blocked"), nullptr);
    ASSERT_NE(s.input("bitmap"), nullptr);
    ASSERT_NE(s.input("noise"), nullptr);
    // Indices are counted over samplers alone: bitmap, which this text uses without declaring,
    // comes first, and noise takes 1 despite the other uniforms declared before it.
    EXPECT_EQ(s.input("bitmap")->index, 0);
    EXPECT_EQ(s.input("noise")->index, 1);
    EXPECT_EQ(s.parameter("bitmap"), nullptr);  // samplers are inputs, not parameters
}

// Only attributes declared by the shader itself count as custom, in order of declaration. Their
// floats add up per vertex: 1 for alpha and 4 for the vec4 make 5.
TEST(ShaderSourceTest, CustomAttributesAndValuesSurviveReprocessing) {
    GraphicsShader s("#pragma header\nattribute float alpha;\nattribute vec4 colorMultiplier;\n"
                     "void main() {\n#pragma body\n}\n",
                     "");
    ASSERT_EQ(s.customAttributes().size(), 2u);
    EXPECT_EQ(s.customAttributes()[0]->name, "alpha");
    EXPECT_EQ(s.customAttributeFloats(), 5);
    s.parameter("alpha")->value = std::vector<double>{0.5, 0.5, 0.5, 0.5};
    // The extra newline changes the text but not its meaning, so the parameters stay the same and
    // any lost value would be the fault of reprocessing.
    s.glFragmentSource = GraphicsShader::defaultFragmentSource() + "\n";
    const uint64_t v = s.sourceVersion();
    s.processSources();
    EXPECT_GT(s.sourceVersion(), v);
    // The value assigned before processSources must still be on the parameter; the assertion also
    // guards the dereference on the next line.
    ASSERT_TRUE(s.parameter("alpha")->value.has_value());
    EXPECT_EQ(s.parameter("alpha")->value->size(), 4u);
}

// A shader built without sources uses the default ones, so the built-in declarations and the
// position formula must appear in its expanded text.
TEST(ShaderSourceTest, PragmaExpansion) {
    GraphicsShader s;
    EXPECT_NE(s.expandedVertexSource().find("attribute vec4 openfl_Position;"), std::string::npos);
    EXPECT_NE(s.expandedVertexSource().find("gl_Position = openfl_Matrix * openfl_Position;"), std::string::npos);
    EXPECT_NE(s.expandedFragmentSource().find("uniform sampler2D bitmap;"), std::string::npos);
    EXPECT_EQ(s.expandedFragmentSource().find("#pragma"), std::string::npos);
    // An unknown pragma stays as written.
    GraphicsShader t("", "#pragma optimize(on)\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    EXPECT_NE(t.expandedFragmentSource().find("#pragma optimize(on)"), std::string::npos);
}

// The stage decides how a varying is translated: it becomes "out" in a vertex shader and "in" in a
// fragment shader. The built-in colour output is replaced by a declared one, openfl_FragColor,
// which gl_FragData[0] maps to as well.
TEST(GlslTranslatorTest, DialectToCoreProfile) {
    // has lists pieces that must appear in the output and hasNot pieces that must be gone; the
    // rest of the text is not compared, so the translator may add lines.
    struct Case { bool vertex; const char* in; std::vector<const char*> has; std::vector<const char*> hasNot; };
    const std::vector<Case> cases = {
        {true, "attribute vec2 a;\nvarying vec2 v;\nvoid main(){ v = a; }",
         {"#version 330 core", "in vec2 a;", "out vec2 v;"}, {"attribute", "varying"}},
        {false, "varying vec2 v;\nuniform sampler2D bitmap;\nvoid main(){ gl_FragColor = texture2D(bitmap, v); }",
         {"in vec2 v;", "out vec4 openfl_FragColor;", "openfl_FragColor = texture(bitmap, v);"},
         {"gl_FragColor", "texture2D"}},
        {false, "#version 120\n#extension GL_OES_standard_derivatives : enable\nvoid main(){ gl_FragData[0] = vec4(1.0); }",
         {"openfl_FragColor = vec4(1.0);"}, {"#version 120", "#extension", "gl_FragData"}},
        // Names free in the dialect but taken in 3.30 are renamed; longer names are untouched.
        {false, "uniform sampler2D texture;\nfloat smooth = 1.0;\nvoid main(){ gl_FragColor = texture2D(texture, vec2(smooth)); }",
         {"uniform sampler2D texture_kv;", "float smooth_kv", "texture(texture_kv, vec2(smooth_kv))"}, {}},
        {false, "// texture2D in a comment\nfloat mytexture2D = 1e5;\nvoid main(){}",
         {"// texture2D in a comment", "float mytexture2D = 1e5;"}, {}},
    };
    for (const auto& c : cases) {
        // Renaming and call translation must not disturb each other: texture2D(texture, ...)
        // becomes texture(texture_kv, ...), where the function keeps the reserved name and only
        // the sampler is renamed.
        const std::string out = glsl::translate(c.in, c.vertex);
        for (const char* h : c.has) EXPECT_NE(out.find(h), std::string::npos) << h << "\n" << out;
        for (const char* h : c.hasNot) EXPECT_EQ(out.find(h), std::string::npos) << h << "\n" << out;
    }
    // glslName must follow the same renaming as translate, so a uniform can be found in the
    // translated source from its original name; names that do not clash come back unchanged.
    EXPECT_EQ(glsl::glslName("texture"), "texture_kv");
    EXPECT_EQ(glsl::glslName("uTime"), "uTime");
}
