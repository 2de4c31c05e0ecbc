#pragma once
// Text operations on "/"-separated paths; nothing here touches the disk.

#include <string>
#include <string_view>

namespace platform {

class Path {
public:
    // Backslashes become "/", runs of "/" collapse, "." parts go, "name/.." pairs cancel.
    // Leading ".." parts of a relative path are kept; at the root of an absolute path they go.
    // An empty result is ".".
    static std::string normalize(std::string_view path);
    // a + "/" + b, normalised; an absolute b replaces a.
    static std::string join(std::string_view a, std::string_view b);
    // Everything before the last "/", or "" when there is none.
    static std::string directory(std::string_view path);
    // The part after the last "/".
    static std::string withoutDirectory(std::string_view path);
    // Text after the last "." of the file name, without the dot; "" when none.
    static std::string extension(std::string_view path);
    static std::string withoutExtension(std::string_view path);
    static bool isAbsolute(std::string_view path);
    // True when a relative path stays inside the folder it is relative to: not absolute, no NUL,
    // and normalising leaves no leading "..".
    static bool staysInside(std::string_view relative);
};

}  // namespace platform
