#pragma once
// One entry of an open dialog's type list: a description and extensions ("json" or "*.json;*.txt").

#include <string>
#include <vector>

namespace platform {

class FileFilter {
public:
    FileFilter(std::string description_, std::string extension_, std::string macType_ = {})
        : description(std::move(description_)), extension(std::move(extension_)), macType(std::move(macType_)) {}
    std::string description;
    std::string extension;
    std::string macType;

    // The extension list as glob patterns: "json" -> "*.json", "*.a;*.b" -> "*.a", "*.b".
    std::vector<std::string> patterns() const;
};

}  // namespace platform
