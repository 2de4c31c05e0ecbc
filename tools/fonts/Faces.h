#pragma once
// The font faces the content generators draw with. The font library answers a request for a face
// it lacks with the nearest one it has and says nothing, so every answer is checked here: a face
// other than the family and style asked for stops the generator with a message naming the face
// wanted, the face found and the Debian package that has the one wanted.
#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace faces {

// Why `found` is not the face `wanted` (a Pango font description such as "DejaVu Sans Condensed
// Bold"; a size in it is ignored), or nothing when it is.
std::optional<std::string> mismatch(const std::string& wanted, FcPattern* found);
// The same for every run of a laid-out text: each is set in the layout's own face.
std::optional<std::string> layoutMismatch(PangoLayout* layout);
// The same for the font file at `path` (its first face); a missing file is a mismatch too.
std::optional<std::string> fileMismatch(const std::string& path, const std::string& wanted);
// The Debian package that provides the face `wanted`; empty when no package is known for it.
std::string packageOf(const std::string& wanted);
// Every face the generators may draw with, and its package.
std::vector<std::pair<std::string, std::string>> knownFaces();

// Throw std::runtime_error with the message of the checks above.
void requireLayoutFace(PangoLayout* layout);
void requireFileFace(const std::string& path, const std::string& wanted);

}  // namespace faces
