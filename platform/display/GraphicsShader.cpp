#include "platform/display/GraphicsShader.h"

#include <memory>

namespace platform {

const std::string& GraphicsShader::vertexHeader() {
    static const std::string s =
        "attribute float openfl_Alpha;\n"
        "attribute vec4 openfl_ColorMultiplier;\n"
        "attribute vec4 openfl_ColorOffset;\n"
        "attribute vec4 openfl_Position;\n"
        "attribute vec2 openfl_TextureCoord;\n"
        "varying float openfl_Alphav;\n"
        "varying vec4 openfl_ColorMultiplierv;\n"
        "varying vec4 openfl_ColorOffsetv;\n"
        "varying vec2 openfl_TextureCoordv;\n"
        "uniform mat4 openfl_Matrix;\n"
        "uniform bool openfl_HasColorTransform;\n"
        "uniform vec2 openfl_TextureSize;";
    return s;
}

// Offsets arrive in 0..255 units and are scaled here, so 51 becomes 0.2. The colour varyings are
// written only under openfl_HasColorTransform, and fragmentBody() reads them only under the same
// flag.
const std::string& GraphicsShader::vertexBody() {
    static const std::string s =
        "openfl_Alphav = openfl_Alpha;\n"
        "openfl_TextureCoordv = openfl_TextureCoord;\n"
        "if (openfl_HasColorTransform) {\n"
        "  openfl_ColorMultiplierv = openfl_ColorMultiplier;\n"
        "  openfl_ColorOffsetv = openfl_ColorOffset / 255.0;\n"
        "}\n"
        "gl_Position = openfl_Matrix * openfl_Position;";
    return s;
}

// Varyings must match vertexHeader() in name and type, since GLSL links the two stages by name.
const std::string& GraphicsShader::fragmentHeader() {
    static const std::string s =
        "varying float openfl_Alphav;\n"
        "varying vec4 openfl_ColorMultiplierv;\n"
        "varying vec4 openfl_ColorOffsetv;\n"
        "varying vec2 openfl_TextureCoordv;\n"
        "uniform bool openfl_HasColorTransform;\n"
        "uniform vec2 openfl_TextureSize;\n"
        "uniform sampler2D bitmap;";
    return s;
}

const std::string& GraphicsShader::fragmentBody() {
    static const std::string s =
        "vec4 color = texture2D(bitmap, openfl_TextureCoordv);\n"
        "if (color.a == 0.0) {\n"
        "  gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);\n"
        "} else if (openfl_HasColorTransform) {\n"
        "  color = vec4(color.rgb / color.a, color.a);\n"
        "  color = clamp(openfl_ColorOffsetv + color * openfl_ColorMultiplierv, 0.0, 1.0);\n"
        "  if (color.a > 0.0) {\n"
        "    gl_FragColor = vec4(color.rgb * color.a * openfl_Alphav, color.a * openfl_Alphav);\n"
        "  } else {\n"
        "    gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);\n"
        "  }\n"
        "} else {\n"
        "  gl_FragColor = color * openfl_Alphav;\n"
        "}";
    return s;
}

const std::string& GraphicsShader::defaultVertexSource() {
    static const std::string s = "#pragma header\n\nvoid main(void) {\n#pragma body\n}\n";
    return s;
}

const std::string& GraphicsShader::defaultFragmentSource() {
    static const std::string s = "#pragma header\n\nvoid main(void) {\n#pragma body\n}\n";
    return s;
}

GraphicsShader::GraphicsShader(std::string vertexSource, std::string fragmentSource)
    : Shader(vertexSource.empty() ? defaultVertexSource() : std::move(vertexSource),
             fragmentSource.empty() ? defaultFragmentSource() : std::move(fragmentSource)) {
    isGenerated = true;
    processSources();
}

GraphicsShader::~GraphicsShader() = default;

// The comparison is on expanded text, against one default shader made on the first call. The
// constructor must not call this method, or the static's initialisation would re-enter itself.
const PlainForm* GraphicsShader::plainForm() const {
    static const PlainForm form;
    static const auto reference = std::make_shared<GraphicsShader>();
    return sameSourcesAs(*reference) ? &form : nullptr;
}

std::string GraphicsShader::pragmaText(bool vertex, const std::string& which) const {
    return Shader::pragmaText(vertex, which);
}

} // namespace platform
