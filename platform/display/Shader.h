#pragma once
// A GPU program given as sources in the platform's GLSL dialect (attribute/varying/texture2D/
// gl_FragColor). Processing the sources creates one ShaderParameter per attribute and uniform
// and one ShaderInput per sampler, reachable by name. "#pragma header" and "#pragma body" lines
// expand to the platform's standard declarations and statements (see GraphicsShader).
//
// Compilation happens in the renderer on first use; a source that does not compile leaves a
// log here and draws with the default shader instead.

#include "platform/display/ShaderInput.h"
#include "platform/display/ShaderParameter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// When a shader's output is exactly its "bitmap" sample times the vertex alpha, the renderer can
// draw it with a lean program (fewer floats per vertex, no branches). This says when that holds.
struct PlainForm {
    std::string alphaAttribute;  // float attribute multiplied into the vertex alpha; empty: none
    std::vector<std::pair<std::string, bool>> flags;  // bool uniforms and the values they must hold
    bool ignoresPaintColorTransform = false;  // the display object's colour transform never shows
    std::vector<std::string> zeros;  // uniforms whose every component must be 0 (no value counts as 0)
    // Under these flag values instead, the sample first goes through a colour transform carried
    // per vertex (a vec4 multiplier, a vec4 offset out of 255, straight alpha in between). A batch
    // whose vertices all carry one transform then draws as a tinted texture would plainly.
    std::vector<std::pair<std::string, bool>> tintFlags;
    std::string tintMultiplier, tintOffset;
};

class Shader {
public:
    Shader();
    Shader(std::string vertexSource, std::string fragmentSource);
    virtual ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Sources as written; set them and call processSources() (or let the renderer do it).
    std::string glVertexSource;
    std::string glFragmentSource;
    bool isGenerated = false;

    // Parses the sources: parameters and inputs are re-created (values of parameters and inputs
    // that keep their name and type are carried over). Idempotent for unchanged sources.
    void processSources();

    ShaderParameter* parameter(const std::string& name);
    const ShaderParameter* parameter(const std::string& name) const;
    ShaderInput* input(const std::string& name);
    const std::vector<std::unique_ptr<ShaderParameter>>& parameters() const { return parameters_; }
    const std::vector<std::unique_ptr<ShaderInput>>& inputs() const { return inputs_; }
    // Per-vertex attributes that the caller supplies (not the openfl_ ones), declaration order.
    const std::vector<ShaderParameter*>& customAttributes() const { return customAttributes_; }
    int customAttributeFloats() const { return customAttributeFloats_; }

    // Sources after "#pragma" expansion, in the platform dialect.
    const std::string& expandedVertexSource() const;
    const std::string& expandedFragmentSource() const;
    // Changes whenever processSources() sees new sources.
    uint64_t sourceVersion() const { return sourceVersion_; }

    // Set by the renderer: empty when the program compiled and linked.
    const std::string& compileLog() const { return compileLog_; }
    bool compileFailed() const { return compileFailed_; }
    void setCompileResult(bool ok, std::string log) {
        compileFailed_ = !ok;
        compileLog_ = std::move(log);
    }
    // The conditions under which the current sources draw plainly; null when they never do.
    virtual const PlainForm* plainForm() const { return nullptr; }

    // Renderer-owned program for the current sources.
    std::shared_ptr<void> program;
    uint64_t programVersion = 0;
    // The renderer's frame in which the sources were last checked for changes.
    uint64_t checkedFrame = 0;

protected:
    // True when the expanded sources equal the reference's (checked once per source version).
    bool sameSourcesAs(const Shader& reference) const;

    // Standard header/body lines for "#pragma" expansion; GraphicsShader supplies the platform's.
    // The text depends on the class alone: shaders of one class and sources share what
    // processing makes of them.
    virtual std::string pragmaText(bool vertex, const std::string& which) const;

private:
    void scanDeclarations(const std::string& src, bool vertex, std::vector<std::unique_ptr<ShaderParameter>>& params,
                          std::vector<std::unique_ptr<ShaderInput>>& inputs);
    std::string expand(const std::string& src, bool vertex) const;

    // What processing makes of a pair of sources, shared by every shader of those sources.
    struct SourceForm;
    std::shared_ptr<const SourceForm> buildForm(const std::string& key);

    std::vector<std::unique_ptr<ShaderParameter>> parameters_;
    std::vector<std::unique_ptr<ShaderInput>> inputs_;
    std::vector<ShaderParameter*> customAttributes_;
    int customAttributeFloats_ = 0;
    std::shared_ptr<const SourceForm> form_;
    uint64_t sourceVersion_ = 0;
    bool processed_ = false;
    std::string compileLog_;
    bool compileFailed_ = false;
    mutable uint64_t sameCheckedVersion_ = ~uint64_t(0);
    mutable bool sameSources_ = false;
};

using ShaderPtr = std::shared_ptr<Shader>;

} // namespace platform
