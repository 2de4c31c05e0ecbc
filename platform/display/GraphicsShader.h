#pragma once
// The platform's standard shader for display-list drawing. Its sources (and the "#pragma
// header" / "#pragma body" expansions of every Shader) supply:
//   attributes openfl_Alpha, openfl_ColorMultiplier, openfl_ColorOffset (0..255 units),
//              openfl_Position, openfl_TextureCoord
//   uniforms   openfl_Matrix, openfl_HasColorTransform, openfl_TextureSize, sampler bitmap
//   varyings   openfl_Alphav, openfl_ColorMultiplierv, openfl_ColorOffsetv, openfl_TextureCoordv
// The default fragment samples `bitmap` (premultiplied) and applies alpha and colour transform.

#include "platform/display/Shader.h"

namespace platform {

class GraphicsShader : public Shader {
public:
    // Empty sources are replaced by the defaults.
    explicit GraphicsShader(std::string vertexSource = {}, std::string fragmentSource = {});
    ~GraphicsShader() override;

    static const std::string& defaultVertexSource();
    static const std::string& defaultFragmentSource();
    static const std::string& vertexHeader();
    static const std::string& vertexBody();
    static const std::string& fragmentHeader();
    static const std::string& fragmentBody();

    // With the default sources, plain whenever the paint carries no colour transform.
    const PlainForm* plainForm() const override;

protected:
    std::string pragmaText(bool vertex, const std::string& which) const override;
};

} // namespace platform
