/*
 * Turns a shader's two sources into expanded text plus lists of parameters and sampler inputs.
 * processSources() builds a key from class and sources, and buildForm() returns a shared,
 * read-only form for it, expanding and scanning only when the cache holds no live one. Each shader
 * then makes its own parameter and input objects from the form's declarations, so values are not
 * shared. Every rebuild raises sourceVersion_, which tells dependants such as sameSourcesAs() that
 * earlier results are stale.
 */
#include "platform/display/Shader.h"

#include "platform/display/BitmapData.h"
#include "platform/display/GraphicsShader.h"

#include <cctype>
#include <mutex>
#include <sstream>
#include <typeinfo>
#include <unordered_map>

namespace platform {

// Counts the components of a single element; array length plays no part. The final return covers
// values outside the enumerators.
int shaderParameterSize(ShaderParameterType t) {
    switch (t) {
    case ShaderParameterType::BOOL: case ShaderParameterType::INT: case ShaderParameterType::FLOAT: return 1;
    case ShaderParameterType::BOOL2: case ShaderParameterType::INT2: case ShaderParameterType::FLOAT2: return 2;
    case ShaderParameterType::BOOL3: case ShaderParameterType::INT3: case ShaderParameterType::FLOAT3: return 3;
    case ShaderParameterType::BOOL4: case ShaderParameterType::INT4: case ShaderParameterType::FLOAT4: return 4;
    case ShaderParameterType::MATRIX2X2: return 4;
    case ShaderParameterType::MATRIX3X3: return 9;
    case ShaderParameterType::MATRIX4X4: return 16;
    }
    return 1;
}

int ShaderInput::width() const { return input ? input->width() : 0; }
int ShaderInput::height() const { return input ? input->height() : 0; }

Shader::Shader() = default;
Shader::Shader(std::string vertexSource, std::string fragmentSource)
    : glVertexSource(std::move(vertexSource)), glFragmentSource(std::move(fragmentSource)) {}
Shader::~Shader() = default;

// The first lookup processes the sources, but later edits to them are not noticed here. The
// pointer belongs to this shader and dies when processSources() rebuilds the lists, so look it up
// again after changing sources.
ShaderParameter* Shader::parameter(const std::string& name) {
    if (!processed_) processSources();
    for (auto& p : parameters_)
        if (p->name == name) return p.get();
    return nullptr;
}

// A const shader cannot process itself, so this finds nothing until processSources() has run.
const ShaderParameter* Shader::parameter(const std::string& name) const {
    for (auto& p : parameters_)
        if (p->name == name) return p.get();
    return nullptr;
}

ShaderInput* Shader::input(const std::string& name) {
    if (!processed_) processSources();
    for (auto& i : inputs_)
        if (i->name == name) return i.get();
    return nullptr;
}

// Never changed once buildForm() has returned it, which is what lets several shaders hold the same
// one.
struct Shader::SourceForm {
    std::string vertex, fragment;  // as written
    std::string expandedVertex, expandedFragment;
    std::vector<std::unique_ptr<ShaderParameter>> parameters;  // declarations, no values
    std::vector<std::unique_ptr<ShaderInput>> inputs;
};

namespace {

// Gives the accessors below something to refer to while a shader has no form yet.
const std::string& shaderNoSource() {
    static const std::string empty;
    return empty;
}

// Forms by class and sources while a shader holds them: many shader objects of one source (a
// shader per sprite) expand and scan it once and keep one copy of the expanded text.
struct ShaderFormCache {
    // Guards the map and the sweep threshold; expansion and scanning run without it.
    std::mutex lock;
    // Weak entries let a form go with its last shader. They point to void because SourceForm is
    // private to Shader and cannot be named here.
    std::unordered_map<std::string, std::weak_ptr<const void>> forms;
    std::size_t sweepAt = 64;
};

ShaderFormCache& shaderFormCache() {
    static ShaderFormCache* cache = new ShaderFormCache;  // outlives shaders destroyed at exit
    return *cache;
}

} // namespace

const std::string& Shader::expandedVertexSource() const { return form_ ? form_->expandedVertex : shaderNoSource(); }
const std::string& Shader::expandedFragmentSource() const {
    return form_ ? form_->expandedFragment : shaderNoSource();
}

// The answer is remembered per source version and not per reference, so a given shader must always
// be compared with the same reference. Sharing a form settles it at once; otherwise the texts are
// compared, which also matches shaders of different classes.
bool Shader::sameSourcesAs(const Shader& reference) const {
    if (sameCheckedVersion_ != sourceVersion_) {
        sameCheckedVersion_ = sourceVersion_;
        sameSources_ = processed_ && reference.form_ &&
                       (form_ == reference.form_ || (expandedVertexSource() == reference.expandedVertexSource() &&
                                                     expandedFragmentSource() == reference.expandedFragmentSource()));
    }
    return sameSources_;
}

std::string Shader::pragmaText(bool vertex, const std::string& which) const {
    if (which == "header") return vertex ? GraphicsShader::vertexHeader() : GraphicsShader::fragmentHeader();
    if (which == "body") return vertex ? GraphicsShader::vertexBody() : GraphicsShader::fragmentBody();
    return {};
}

std::string Shader::expand(const std::string& src, bool vertex) const {
    std::string out;
    out.reserve(src.size() + 512);
    std::istringstream in(src);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t p = line.find_first_not_of(" \t");
        if (p != std::string::npos && line.compare(p, 7, "#pragma") == 0) {
            std::istringstream words(line.substr(p + 7));
            std::string which;
            words >> which;
            std::string text = pragmaText(vertex, which);
            if (!text.empty()) {
                out += text;
                out += '\n';
                continue;
            }
        }
        out += line;
        out += '\n';
    }
    return out;
}

namespace {

// For a sampler only the flag is set and out is left alone. False means an unknown type, and the
// caller then skips the whole statement.
bool typeFromName(const std::string& t, ShaderParameterType& out, bool& sampler) {
    sampler = false;
    static const struct { const char* n; ShaderParameterType t; } kTypes[] = {
        {"bool", ShaderParameterType::BOOL},   {"bvec2", ShaderParameterType::BOOL2},
        {"bvec3", ShaderParameterType::BOOL3}, {"bvec4", ShaderParameterType::BOOL4},
        {"int", ShaderParameterType::INT},     {"ivec2", ShaderParameterType::INT2},
        {"ivec3", ShaderParameterType::INT3},  {"ivec4", ShaderParameterType::INT4},
        {"float", ShaderParameterType::FLOAT}, {"vec2", ShaderParameterType::FLOAT2},
        {"vec3", ShaderParameterType::FLOAT3}, {"vec4", ShaderParameterType::FLOAT4},
        {"mat2", ShaderParameterType::MATRIX2X2}, {"mat3", ShaderParameterType::MATRIX3X3},
        {"mat4", ShaderParameterType::MATRIX4X4},
    };
    for (auto& k : kTypes)
        if (t == k.n) {
            out = k.t;
            return true;
        }
    if (t == "sampler2D" || t == "samplerCube") {
        sampler = true;
        return true;
    }
    return false;
}

// Source with comments blanked out, so declarations inside them are not picked up.
std::string stripComments(const std::string& s) {
    std::string o = s;
    for (std::size_t i = 0; i + 1 < o.size(); ++i) {
        if (o[i] == '/' && o[i + 1] == '/') {
            while (i < o.size() && o[i] != '\n') o[i++] = ' ';
        } else if (o[i] == '/' && o[i + 1] == '*') {
            std::size_t j = i;
            while (j + 1 < o.size() && !(o[j] == '*' && o[j + 1] == '/')) {
                if (o[j] != '\n') o[j] = ' ';
                ++j;
            }
            // The bound matters for a comment that is never closed, where j stops at the last
            // character.
            for (std::size_t k = j; k < std::min(o.size(), j + 2); ++k) o[k] = ' ';
            i = j + 1;
        }
    }
    return o;
}

} // namespace

// Appends to the lists it is given, so both stages can share them. "attribute vec4 a, b[2];"
// yields a with length 1 and b with length 2.
void Shader::scanDeclarations(const std::string& rawSrc, bool vertex,
                              std::vector<std::unique_ptr<ShaderParameter>>& params,
                              std::vector<std::unique_ptr<ShaderInput>>& inputs) {
    const std::string src = stripComments(rawSrc);
    // Split into statements at ';' and look at those starting with attribute/uniform.
    std::size_t start = 0;
    while (start < src.size()) {
        // Braces end a statement too, so a declaration that follows a function body is not
        // swallowed by it.
        std::size_t end = src.find_first_of(";{}", start);
        if (end == std::string::npos) end = src.size();
        std::string stmt = src.substr(start, end - start);
        start = end + 1;
        std::istringstream w(stmt);
        std::vector<std::string> tok;
        for (std::string t; w >> t;) tok.push_back(t);
        // Preprocessor lines may precede the declaration within one statement.
        std::size_t k = 0;
        while (k < tok.size()) {
            if (tok[k] == "attribute" || tok[k] == "uniform") break;
            ++k;
        }
        if (k >= tok.size()) continue;
        const bool isAttr = tok[k] == "attribute";
        if (isAttr && !vertex) continue;
        ++k;
        while (k < tok.size() && (tok[k] == "lowp" || tok[k] == "mediump" || tok[k] == "highp")) ++k;
        if (k >= tok.size()) continue;
        ShaderParameterType type{};
        bool sampler = false;
        if (!typeFromName(tok[k], type, sampler)) continue;
        ++k;
        // Joining without spaces makes "a , b" and "a,b" split alike at the commas below.
        std::string names;
        for (; k < tok.size(); ++k) names += tok[k];
        std::size_t p = 0;
        while (p <= names.size()) {
            std::size_t q = names.find(',', p);
            if (q == std::string::npos) q = names.size();
            std::string n = names.substr(p, q - p);
            p = q + 1;
            int len = 1;
            if (auto b = n.find('['); b != std::string::npos) {
                // A size that is not a literal number reads as 0 and is raised to 1.
                len = std::max(1, std::atoi(n.c_str() + b + 1));
                n = n.substr(0, b);
            }
            if (auto e = n.find('='); e != std::string::npos) n = n.substr(0, e);
            // Also drops the remains of initialisers: "a=vec2(1.0,2.0)" splits into "a=vec2(1.0",
            // which gives a, and "2.0)", which is rejected for its leading digit.
            if (n.empty() || !(std::isalpha(static_cast<unsigned char>(n[0])) || n[0] == '_')) continue;
            bool seen = false;
            for (auto& i : inputs) seen = seen || i->name == n;
            for (auto& pr : params) seen = seen || pr->name == n;
            // A uniform declared in both stages gets one entry, taken from whichever stage was
            // scanned first.
            if (seen) continue;
            if (sampler) {
                inputs.push_back(std::make_unique<ShaderInput>(n, static_cast<int>(inputs.size())));
            } else {
                auto prm = std::make_unique<ShaderParameter>(n, type, isAttr, len);
                // The prefix alone decides this, and processSources() uses it to keep such
                // attributes out of customAttributes_.
                prm->builtin = n.rfind("openfl_", 0) == 0;
                params.push_back(std::move(prm));
            }
        }
    }
}

std::shared_ptr<const Shader::SourceForm> Shader::buildForm(const std::string& key) {
    ShaderFormCache& cache = shaderFormCache();
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        auto it = cache.forms.find(key);
        // An expired entry counts as a miss, and the new form replaces it at the end.
        if (it != cache.forms.end())
            if (auto found = it->second.lock()) return std::static_pointer_cast<const SourceForm>(found);
    }
    // Built without the lock, so two threads may make the same form at once. The later one takes
    // the cache entry, and the earlier lives on with its holders.
    auto form = std::make_shared<SourceForm>();
    form->vertex = glVertexSource;
    form->fragment = glFragmentSource;
    form->expandedVertex = expand(glVertexSource, true);
    form->expandedFragment = expand(glFragmentSource, false);
    scanDeclarations(form->expandedVertex, true, form->parameters, form->inputs);
    scanDeclarations(form->expandedFragment, false, form->parameters, form->inputs);
    std::lock_guard<std::mutex> hold(cache.lock);
    if (cache.forms.size() >= cache.sweepAt) {
        for (auto it = cache.forms.begin(); it != cache.forms.end();)
            it = it->second.expired() ? cache.forms.erase(it) : std::next(it);
        // Doubling the surviving count keeps sweeps rare: 50 live forms set the next one at 100,
        // while 10 leave it at the minimum of 64.
        cache.sweepAt = std::max<std::size_t>(64, cache.forms.size() * 2);
    }
    cache.forms[key] = form;
    return form;
}

void Shader::processSources() {
    // Unchanged sources keep their objects, values and version, so repeated calls cost only the
    // two string comparisons.
    if (processed_ && form_ && form_->vertex == glVertexSource && form_->fragment == glFragmentSource) return;
    processed_ = true;
    std::string key = typeid(*this).name();
    key += '\0';
    key += glVertexSource;
    key += '\0';
    key += glFragmentSource;
    form_ = buildForm(key);

    // The new lists are filled beside the old ones, which must survive until their values have
    // been carried over.
    std::vector<std::unique_ptr<ShaderParameter>> params;
    std::vector<std::unique_ptr<ShaderInput>> inputs;
    params.reserve(form_->parameters.size());
    inputs.reserve(form_->inputs.size());
    for (const auto& d : form_->parameters) {
        params.push_back(std::make_unique<ShaderParameter>(d->name, d->type, d->attribute, d->length));
        params.back()->builtin = d->builtin;
    }
    for (const auto& d : form_->inputs) inputs.push_back(std::make_unique<ShaderInput>(d->name, d->index));
    // Keep what callers already set on parameters that survive.
    for (auto& np : params)
        for (auto& op : parameters_)
            if (op->name == np->name && op->type == np->type && op->attribute == np->attribute) np->value = op->value;
    for (auto& ni : inputs)
        for (auto& oi : inputs_)
            if (oi->name == ni->name) {
                ni->input = oi->input;
                ni->filter = oi->filter;
                ni->wrap = oi->wrap;
            }
    // This destroys the old objects, so pointers from earlier lookups and those in
    // customAttributes_ dangle until the latter is rebuilt just below.
    parameters_ = std::move(params);
    inputs_ = std::move(inputs);
    customAttributes_.clear();
    customAttributeFloats_ = 0;
    for (auto& p : parameters_)
        if (p->attribute && !p->builtin) {
            customAttributes_.push_back(p.get());
            customAttributeFloats_ += p->size();
        }
    // The new version makes sameSourcesAs() compare again, and a compile failure of the previous
    // sources must not count against these.
    ++sourceVersion_;
    compileFailed_ = false;
    compileLog_.clear();
}

} // namespace platform
