#pragma once
// The engine's sprite shader: the platform's standard display shader plus a per-vertex alpha,
// colour multiplier and colour offset, and the two switches the quads batches drive. Game
// shaders derive from it and pass their own sources, keeping these names.

#include "platform/display/GraphicsShader.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>

class PxGraphicsShader : public platform::GraphicsShader, public rt::Object {
    RT_CLASS(PxGraphicsShader)

public:
    // Empty sources mean the engine's own. "#pragma header"/"#pragma body" in any source expand
    // to the platform's lines followed by the engine's additions (engine_texture2D among them).
    explicit PxGraphicsShader(std::string vertexSource = {}, std::string fragmentSource = {});
    ~PxGraphicsShader() override;

    static const std::string& engineVertexSource();
    static const std::string& engineFragmentSource();

    // Parameter objects of the processed sources; null when a source does not declare one.
    // Re-read after the sources change (bindParameters), since processing re-creates them.
    platform::ShaderParameter* alpha = nullptr;
    platform::ShaderParameter* colorMultiplier = nullptr;
    platform::ShaderParameter* colorOffset = nullptr;
    platform::ShaderParameter* hasColorTransform = nullptr;
    platform::ShaderParameter* hasTransform = nullptr;
    platform::ShaderInput* bitmap = nullptr;

    // Processes changed sources and refreshes the fields above; cheap when nothing changed.
    void bindParameters();

    // With the engine's own sources, plain while hasTransform is on and hasColorTransform off.
    const platform::PlainForm* plainForm() const override;

protected:
    std::string pragmaText(bool vertex, const std::string& which) const override;

private:
    uint64_t boundVersion_ = ~uint64_t(0);
};

using PxGraphicsShaderPtr = std::shared_ptr<PxGraphicsShader>;
