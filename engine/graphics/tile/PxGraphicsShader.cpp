#include "engine/graphics/tile/PxGraphicsShader.h"

namespace {

// hasColorTransform is declared here and in the fragment header; within one program both name the
// same uniform, so one value switches both stages.
const std::string kVertexHeader =
    "attribute float alpha;\n"
    "attribute vec4 colorMultiplier;\n"
    "attribute vec4 colorOffset;\n"
    "uniform bool hasColorTransform;";

// Runs after the platform body, so it replaces the alpha and colour the platform wrote.
const std::string kVertexBody =
    "openfl_Alphav = openfl_Alpha * alpha;\n"
    "if (hasColorTransform) {\n"
    "  openfl_ColorOffsetv = colorOffset / 255.0;\n"
    "  openfl_ColorMultiplierv = colorMultiplier;\n"
    "}";

// Texels are premultiplied, so colour is divided by alpha before the multiplier and offset apply,
// then multiplied back: (0.25, 0, 0, 0.5) becomes (0.5, 0, 0, 0.5) in between. The early return
// for zero alpha avoids dividing by zero. The varyings used here are not declared here, so the
// platform's header must come first.
const std::string kFragmentHeader =
    "uniform bool hasTransform;\n"
    "uniform bool hasColorTransform;\n"
    "vec4 engine_texture2D(sampler2D source, vec2 coord) {\n"
    "  vec4 color = texture2D(source, coord);\n"
    "  if (!hasTransform) {\n"
    "    return color;\n"
    "  }\n"
    "  if (color.a == 0.0) {\n"
    "    return vec4(0.0, 0.0, 0.0, 0.0);\n"
    "  }\n"
    "  if (!hasColorTransform) {\n"
    "    return color * openfl_Alphav;\n"
    "  }\n"
    "  color = vec4(color.rgb / color.a, color.a);\n"
    "  color = clamp(openfl_ColorOffsetv + color * openfl_ColorMultiplierv, 0.0, 1.0);\n"
    "  if (color.a > 0.0) {\n"
    "    return vec4(color.rgb * color.a * openfl_Alphav, color.a * openfl_Alphav);\n"
    "  }\n"
    "  return vec4(0.0, 0.0, 0.0, 0.0);\n"
    "}";

const std::string kFragmentBody = "gl_FragColor = engine_texture2D(bitmap, openfl_TextureCoordv);";

} // namespace

const std::string& PxGraphicsShader::engineVertexSource() {
    static const std::string s = "#pragma header\n\nvoid main(void) {\n#pragma body\n}\n";
    return s;
}

const std::string& PxGraphicsShader::engineFragmentSource() {
    static const std::string s = "#pragma header\n\nvoid main(void) {\n#pragma body\n}\n";
    return s;
}

// The base is built on a placeholder: its own processing runs before this class's pragma
// expansion exists, so the real sources are installed and processed here.
PxGraphicsShader::PxGraphicsShader(std::string vertexSource, std::string fragmentSource)
    : platform::GraphicsShader(" ", " ") {
    glVertexSource = vertexSource.empty() ? engineVertexSource() : std::move(vertexSource);
    glFragmentSource = fragmentSource.empty() ? engineFragmentSource() : std::move(fragmentSource);
    isGenerated = true;
    bindParameters();
}

PxGraphicsShader::~PxGraphicsShader() = default;

void PxGraphicsShader::bindParameters() {
    processSources();
    // Compared after processing, which may have changed the version. Equal versions mean the
    // cached pointers still belong to the current sources.
    if (boundVersion_ == sourceVersion()) return;
    boundVersion_ = sourceVersion();
    alpha = parameter("alpha");
    colorMultiplier = parameter("colorMultiplier");
    colorOffset = parameter("colorOffset");
    hasColorTransform = parameter("hasColorTransform");
    hasTransform = parameter("hasTransform");
    bitmap = input("bitmap");
}

const platform::PlainForm* PxGraphicsShader::plainForm() const {
    // The engine fragment ignores the paint's colour transform, and a transparent texel is
    // all zeros in a premultiplied texture, so its early-out changes nothing.
    static const platform::PlainForm form{"alpha",
                                          {{"hasTransform", true}, {"hasColorTransform", false}},
                                          true,
                                          {},
                                          {{"hasTransform", true}, {"hasColorTransform", true}},
                                          "colorMultiplier",
                                          "colorOffset"};
    // Built once from the engine's own sources. A shader whose sources differ from it gets null,
    // as nothing is known about what its code does.
    static const auto reference = std::make_shared<PxGraphicsShader>();
    return sameSourcesAs(*reference) ? &form : nullptr;
}

// The vertex body is appended to the platform's, while the fragment body replaces it. Names other
// than header and body go to the base class.
std::string PxGraphicsShader::pragmaText(bool vertex, const std::string& which) const {
    if (which == "header")
        return (vertex ? vertexHeader() : fragmentHeader()) + "\n" + (vertex ? kVertexHeader : kFragmentHeader);
    if (which == "body")
        return vertex ? vertexBody() + "\n" + kVertexBody : kFragmentBody;
    return GraphicsShader::pragmaText(vertex, which);
}

RT_REGISTER_CLASS(PxGraphicsShader)

void PxGraphicsShader::describe(rt::ClassBuilder<PxGraphicsShader>& c) {
    c.name("engine.graphics.tile.PxGraphicsShader").parent<rt::Object>();
    c.constructor<>();
}
