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

    // Upper bounds on whole-file reads by what the file holds: a mod file may be a link to an
    // endless device or a huge file, and is refused before it is read.
    static constexpr std::int64_t kTextLimit = std::int64_t(64) << 20;     // scripts, data, lists, XML
    static constexpr std::int64_t kSaveLimit = std::int64_t(256) << 20;    // save slots
    static constexpr std::int64_t kBinaryLimit = std::int64_t(1) << 30;    // images, sounds, other bytes

    // Reads regular files only (symlinks followed): a folder, device, pipe or socket is refused
    // without blocking, and so is a file over `limit` bytes or one a contained tree's link leads
    // out of.
    static std::string getContent(const std::string& path, std::int64_t limit = kTextLimit);
    static std::vector<std::uint8_t> getBytes(const std::string& path, std::int64_t limit = kBinaryLimit);
    // Folders (relative to the working folder, e.g. "assets" and "mods") whose files must stay
    // inside them: a read of a path below one of them whose links lead out of all of them is
    // refused. None by default.
    static void setContainedTrees(std::vector<std::string> trees);
    // The same checks for a reader that streams: a descriptor open on the regular file, which the
    // caller closes.
    static int openForReading(const std::string& path, std::int64_t limit);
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
    // Moves a file aside in its folder to "<path>.<mark>", or "<path>.<mark>-2", -3, ... when
    // that name is taken (never over another file), synced with the folder; returns the new path.
    static std::string keepAside(const std::string& path, const std::string& mark);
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
