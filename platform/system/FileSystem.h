#pragma once
// Whole-file reads and writes and directory queries, with errors that name the path and the cause.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Raised by every FileSystem operation that cannot do what it was asked; what() names the path.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& path, const std::string& reason);
    const std::string& path() const { return path_; }
private:
    std::string path_;
};

class FileSystem {
public:
    static bool exists(const std::string& path);
    static bool isDirectory(const std::string& path);
    static bool isFile(const std::string& path);
    // Entry names (no "." or ".."), in the file system's own order.
    static std::vector<std::string> readDirectory(const std::string& path);
    static std::int64_t fileSize(const std::string& path);   // -1 when missing or not a file

    static std::string getContent(const std::string& path);
    static std::vector<std::uint8_t> getBytes(const std::string& path);
    static void saveContent(const std::string& path, std::string_view text);
    static void saveBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

    // Creates every missing directory on the way, each synced into its parent; an existing
    // directory is fine.
    static void createDirectory(const std::string& path);
    // Deletes a file; a missing file is not an error.
    static void deleteFile(const std::string& path);
    // Deletes an empty directory.
    static void deleteDirectory(const std::string& path);

    // Writes through a temporary file in the same folder, synced and renamed over the target,
    // so a reader sees either the old whole file or the new whole file. Returns only once the
    // folder is synced too; a failure after the rename still raises (the new file may be there,
    // but it is not known to be durable).
    static void saveAtomically(const std::string& path, std::string_view bytes);
    // Deletes the temporary files that unfinished atomic writes of `path` left beside it, those
    // whose writing process is no longer running; returns how many.
    static int removeStaleTemporaries(const std::string& path);

    // Test hooks: the first runs after the temporary file is written and synced, before the rename
    // (given the temporary path); the second after the rename, before the folder sync (given the
    // target path).
    using WriteHook = std::function<void(const std::string& path)>;
    static void setBeforeRenameHook(WriteHook hook);
    static void setBeforeFolderSyncHook(WriteHook hook);
};

}  // namespace platform
