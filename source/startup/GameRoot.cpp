/*
 * Makes sure the working folder is one that holds manifest/default.json, moving to the program's
 * folder only when needed.
 */
#include "source/startup/GameRoot.h"

#include "runtime/Trace.h"

#include <filesystem>
#include <system_error>

namespace GameRoot {

bool isGameRoot(const std::string& folder) {
    // With an error code the check does not throw: a missing or unreadable folder counts as no
    // root.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(folder) / "manifest" / "default.json", error);
}

bool enter(const std::string& programFolder) {
    if (isGameRoot(".")) return true;
    if (programFolder.empty() || !isGameRoot(programFolder)) return false;
    std::error_code error;
    std::filesystem::current_path(programFolder, error);
    if (error) {
        RT_TRACE("Cannot enter the game's folder " + programFolder + ": " + error.message());
        return false;
    }
    return true;
}

}  // namespace GameRoot
