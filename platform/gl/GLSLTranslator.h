#pragma once
// Turns shader sources of the platform's GLSL dialect (GLSL ES 1.0 style: attribute, varying,
// texture2D, gl_FragColor) into GLSL 3.30 core. Identifiers that are reserved or built in under
// 3.30 but free in the dialect (texture, smooth, flat, ...) are renamed with glslName().

#include <string>

namespace platform::glsl {

// The name an identifier of the dialect has in translated code.
std::string glslName(const std::string& name);
// Vertex or fragment stage. The fragment output is "openfl_FragColor". With clampOutput, the
// fragment stage's main runs inside one that clamps the output to [0, 1] afterwards: the same
// pixels on 8-bit targets, which clamp anyway, but a shader with that step is one Mesa's software
// rasteriser keeps off its scanline path, whose interpolation of varyings other than texture
// coordinates (a per-vertex alpha) draws wrong colours in the versions we run on.
std::string translate(const std::string& source, bool vertex, bool clampOutput = false);

} // namespace platform::glsl
