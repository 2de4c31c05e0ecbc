#pragma once
// Turns shader sources of the platform's GLSL dialect (GLSL ES 1.0 style: attribute, varying,
// texture2D, gl_FragColor) into GLSL 3.30 core. Identifiers that are reserved or built in under
// 3.30 but free in the dialect (texture, smooth, flat, ...) are renamed with glslName().

#include <string>

namespace platform::glsl {

// The name an identifier of the dialect has in translated code.
std::string glslName(const std::string& name);
// Vertex or fragment stage. The fragment output is "openfl_FragColor".
std::string translate(const std::string& source, bool vertex);

} // namespace platform::glsl
