/*
 * Resolves and splits paths purely as text, so symbolic links play no part in the result. The
 * joining and containment checks rest on normalize, while the splitting functions cut the text as
 * it was given and accept either kind of slash.
 */
#include "platform/system/Path.h"

#include <vector>

namespace platform {

std::string Path::normalize(std::string_view path) {
    std::string text(path);
    for (char& c : text)
        if (c == '\\') c = '/';
    const bool absolute = !text.empty() && text[0] == '/';
    // The parts are views into text, which must stay unchanged until the result is built.
    std::vector<std::string_view> parts;
    std::string_view rest(text);
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A kept ".." must not be cancelled by the next one: "a/../../b" drops "a", keeps the
            // second ".." and gives "../b".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
                continue;
            }
            if (absolute) continue;
        }
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    if (out.empty()) out = ".";
    return out;
}

std::string Path::join(std::string_view a, std::string_view b) {
    if (isAbsolute(b) || a.empty()) return normalize(b);
    if (b.empty()) return normalize(a);
    std::string joined(a);
    joined += '/';
    joined += b;
    return normalize(joined);
}

// The slash itself is left out, so "/file" gives "" just as "file" does.
std::string Path::directory(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    if (slash == std::string_view::npos) return "";
    return std::string(path.substr(0, slash));
}

std::string Path::withoutDirectory(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Path::extension(std::string_view path) {
    std::string name = withoutDirectory(path);
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::string Path::withoutExtension(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/c" comes back whole.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string(path);
    return std::string(path.substr(0, dot));
}

bool Path::isAbsolute(std::string_view path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

bool Path::staysInside(std::string_view relative) {
    if (isAbsolute(relative) || relative.find('\0') != std::string_view::npos) return false;
    std::string n = normalize(relative);
    // Tests for ".." as a whole part, so a file named "..data" still counts as inside.
    return !(n == ".." || n.rfind("../", 0) == 0);
}

}  // namespace platform
