/*
 * Rewrites a shader in one left-to-right pass, copying most characters unchanged and swapping
 * whole identifiers. translate() writes the 3.30 header, drops the source's directive lines,
 * copies comments and numbers verbatim, and puts each remaining word through replacement() first
 * and reserved() second. glslName() applies the same suffix rule as that pass, so code that looks
 * up a renamed identifier by its dialect name has to ask it for the translated one. Nothing is
 * kept between calls.
 */
#include "platform/gl/GLSLTranslator.h"

#include <cctype>
#include <string_view>

namespace platform::glsl {

namespace {

// The cast matters: isalpha() on a negative char is undefined, and bytes above 127 are negative
// where char is signed.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Free in the dialect, taken in 3.30 core.
constexpr std::string_view kReserved[] = {"texture", "smooth", "flat", "noperspective", "centroid",
                                          "layout", "patch", "sample", "subroutine"};

bool reserved(std::string_view w) {
    for (auto r : kReserved)
        if (r == w) return true;
    return false;
}

// An empty result means the word has no counterpart and the caller decides. The views point at
// string literals, so they outlive the call.
std::string_view replacement(std::string_view w, bool vertex) {
    if (w == "attribute") return vertex ? "in" : "attribute";
    if (w == "varying") return vertex ? "out" : "in";
    if (w == "texture2D" || w == "textureCube") return "texture";
    if (w == "texture2DProj") return "textureProj";
    if (w == "texture2DLod" || w == "texture2DLodEXT" || w == "textureCubeLod") return "textureLod";
    if (w == "texture2DGradEXT") return "textureGrad";
    if (w == "gl_FragColor") return "openfl_FragColor";
    return {};
}

} // namespace

std::string glslName(const std::string& name) { return reserved(name) ? name + "_kv" : name; }

std::string translate(const std::string& src, bool vertex, bool clampOutput) {
    clampOutput = clampOutput && !vertex;
    std::string out;
    out.reserve(src.size() + 128);
    out += "#version 330 core\n";
    if (!vertex) out += "out vec4 openfl_FragColor;\n";
    std::size_t i = 0;
    const std::size_t n = src.size();
    bool lineStart = true;
    while (i < n) {
        const char c = src[i];
        if (lineStart) {
            // Drop the source's own #version and #extension lines (3.30 core has no use for them).
            std::size_t j = i;
            while (j < n && (src[j] == ' ' || src[j] == '\t')) ++j;
            // Skipping stops at the newline, which the next round copies: "#version 120" leaves an
            // empty line, so the lines after it keep their relative numbering.
            if (src.compare(j, 8, "#version") == 0 || src.compare(j, 10, "#extension") == 0) {
                while (i < n && src[i] != '\n') ++i;
                continue;
            }
        }
        lineStart = false;
        if (c == '\n') {
            out += c;
            ++i;
            lineStart = true;
            continue;
        }
        // Comments are copied whole so that words in them are not renamed. The newline is left to
        // the branch above, which has to set lineStart again.
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n') out += src[i++];
            continue;
        }
        if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            const std::size_t e = src.find("*/", i + 2);
            const std::size_t stop = e == std::string::npos ? n : e + 2;
            out.append(src, i, stop - i);
            i = stop;
            continue;
        }
        if (isIdentStart(c) && (i == 0 || !isIdentChar(src[i - 1]))) {
            std::size_t j = i;
            while (j < n && isIdentChar(src[j])) ++j;
            std::string_view w(src.data() + i, j - i);
            if (w == "gl_FragData") {
                // gl_FragData[0] -> the single output
                std::size_t k = j;
                while (k < n && src[k] == ' ') ++k;
                if (k < n && src[k] == '[') {
                    const std::size_t close = src.find(']', k);
                    if (close != std::string::npos) j = close + 1;
                }
                out += "openfl_FragColor";
            } else if (clampOutput && w == "main") {
                // Frees the name main for the wrapper appended at the end, which calls this one.
                out += "main_kv";
            } else if (auto r = replacement(w, vertex); !r.empty()) {
                out += r;
            } else if (reserved(w)) {
                // Only words of the source get here: the "texture" written for texture2D is never
                // scanned again, so the built-in and a renamed variable stay apart.
                out += w;
                out += "_kv";
            } else {
                out += w;
            }
            i = j;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // Numbers (also 1e5, 0x1F) pass through untouched so suffix letters are not identifiers.
            std::size_t j = i;
            while (j < n && (isIdentChar(src[j]) || src[j] == '.')) ++j;
            out.append(src, i, j - i);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    // The leading newline ends a line comment the source may finish with. An early return in the
    // shader's own main still reaches the clamp, as it only leaves main_kv.
    if (clampOutput)
        out += "\nvoid main() {\n  main_kv();\n  openfl_FragColor = clamp(openfl_FragColor, 0.0, 1.0);\n}\n";
    return out;
}

} // namespace platform::glsl
