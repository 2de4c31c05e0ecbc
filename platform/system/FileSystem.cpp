/*
 * Reads, writes, replaces and deletes files through POSIX calls, turning failures into a FileError
 * that carries the path and the system's reason. Reads share one open routine that judges type,
 * place and size on the open descriptor before any byte is used. The atomic save writes a
 * temporary beside the target, syncs it, renames it and syncs the folder, in that order. Temporary
 * names carry the writer's process id, by which a later cleanup tells abandoned files from those
 * still being written. The contained trees and the two hooks are process-wide and have no lock, so
 * they must be set before other threads use files.
 */
#include "platform/system/FileSystem.h"

#include "platform/system/Path.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <random>

namespace platform {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

FileSystem::WriteHook& beforeRenameHook() {
    static FileSystem::WriteHook hook;
    return hook;
}

FileSystem::WriteHook& beforeFolderSyncHook() {
    static FileSystem::WriteHook hook;
    return hook;
}

// The system calls take C strings and would stop at a NUL: "a\0b" would act on the file "a".
// Refusing it here keeps the path used the same as the path given.
void checkPath(const std::string& path) {
    if (path.empty()) throw FileError(path, "empty path");
    if (path.find('\0') != std::string::npos) throw FileError(path, "path contains a NUL character");
}

// Closes the descriptor on every way out.
struct Fd {
    // -1 means nothing is owned. Code that closes the descriptor itself or hands it on sets this
    // to -1, or the destructor would close the number a second time, when it may already belong to
    // another open file.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { if (fd >= 0) ::close(fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

std::vector<std::string>& containedTrees() {
    static std::vector<std::string> trees;
    return trees;
}

std::string workingFolder() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// True only strictly below the folder, which must not be empty. The character after the prefix has
// to be a slash, so "/g/database/x" is not below "/g/data"; the other test covers a folder that
// itself ends in a slash, such as "/".
bool isBelow(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder.back() == '/' || path[folder.size()] == '/');
}

std::string resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out(real);
    std::free(real);
    return out;
}

// A file opened through a path below a contained tree must really be inside one of the trees.
// The open file itself is asked where it is, so a link swapped after the open changes nothing.
void checkContained(int fd, const std::string& path) {
    const auto& trees = containedTrees();
    if (trees.empty()) return;
    const std::string cwd = workingFolder();
    if (cwd.empty()) return;
    // Trees are taken relative to the working folder, and a path that does not lie below one by
    // its text is not checked further. With tree "assets" and working folder "/g", "assets/x.png"
    // becomes "/g/assets/x.png" and is checked; if it is a link to "/tmp/x.png", the real place is
    // outside and the open fails.
    const std::string lexical = Path::normalize(Path::isAbsolute(path) ? path : cwd + "/" + path);
    bool below = false;
    for (const std::string& tree : trees) below = below || isBelow(lexical, Path::normalize(cwd + "/" + tree));
    if (!below) return;
    // The link under /proc names the file actually open; the path is resolved again only when that
    // gives nothing.
    std::string real = resolved("/proc/self/fd/" + std::to_string(fd));
    if (real.empty()) real = resolved(path);
    std::string names;
    for (const std::string& tree : trees) {
        const std::string root = resolved(cwd + "/" + tree);
        if (!root.empty() && isBelow(real, root)) return;
        names += (names.empty() ? "\"" : ", \"") + tree + "\"";
    }
    throw FileError(path, "leads outside the folders " + names);
}

// Returns a descriptor the caller must close. Status comes from fstat on the open descriptor
// rather than from the path, so the file judged is the file that will be read.
int openRegular(const std::string& path, std::int64_t limit) {
    checkPath(path);
    // Non-blocking so that a named pipe cannot hold the open; regular files ignore the flag.
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (f.fd < 0) throw FileError(path, "cannot open for reading: " + errnoText(errno));
    struct stat st{};
    if (::fstat(f.fd, &st) != 0) throw FileError(path, "cannot read its status: " + errnoText(errno));
    if (S_ISDIR(st.st_mode)) throw FileError(path, "is a directory");
    if (!S_ISREG(st.st_mode)) throw FileError(path, "is not a regular file");
    checkContained(f.fd, path);
    if (st.st_size > limit)
        throw FileError(path, "is larger than the limit of " + std::to_string(limit) + " bytes");
    const int flags = ::fcntl(f.fd, F_GETFL);
    // Non-blocking mode was only for the open; the caller gets an ordinary blocking descriptor.
    if (flags >= 0) ::fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);
    // Takes the descriptor out of the guard, which would otherwise close it on return.
    const int fd = f.fd;
    f.fd = -1;
    return fd;
}

template <class Out>
Out readWhole(const std::string& path, std::int64_t limit) {
    Fd f(openRegular(path, limit));
    struct stat st{};
    Out out;
    // The size only saves reallocations. The loop below reads to the end of the file, so files
    // that report size 0 but have contents, as many under /proc do, are read in full.
    if (::fstat(f.fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(path, "read failed: " + errnoText(errno));
        }
        if (n == 0) break;
        // A file still being written to can grow past what its size said.
        if (static_cast<std::int64_t>(out.size()) + n > limit)
            throw FileError(path, "is larger than the limit of " + std::to_string(limit) + " bytes");
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

// One write may take fewer bytes than offered. If 4 of 10 are taken, the pointer moves on by 4 and
// the remaining 6 are offered again; a call interrupted by a signal is simply repeated.
void writeAll(int fd, const std::string& path, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(path, "write failed: " + errnoText(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void writeWhole(const std::string& path, const char* data, std::size_t size) {
    checkPath(path);
    // O_TRUNC empties an existing file before the first byte is written, so a failure after this
    // leaves it short. Where the old contents must survive, saveAtomically is the one to use.
    Fd f(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (f.fd < 0) throw FileError(path, "cannot open for writing: " + errnoText(errno));
    writeAll(f.fd, path, data, size);
    // Some file systems report a failed delayed write only at close, so its result counts as part
    // of the write.
    if (::close(f.fd) != 0) {
        f.fd = -1;
        throw FileError(path, "close failed: " + errnoText(errno));
    }
    f.fd = -1;
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", so the result can always be
// opened as a folder name.
std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

constexpr std::string_view kTempMark = ".tmp-";

// The temporary sits beside its target because rename cannot cross file systems. The counter
// separates saves within one process, and the random part helps when a process id is used again.
// The process id must stay the first field, since tempWriter reads it from there.
std::string tempNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return path + std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(rd() & 0xffff);
}

// The writer's process id in a temporary name made by tempNameFor for `base`, or 0 when `entry`
// is not one ("<base>.tmp-<pid>-<n>-<r>").
pid_t tempWriter(std::string_view entry, std::string_view base) {
    if (entry.size() <= base.size() + kTempMark.size() || entry.substr(0, base.size()) != base ||
        entry.substr(base.size(), kTempMark.size()) != kTempMark)
        return 0;
    std::string_view rest = entry.substr(base.size() + kTempMark.size());
    long long pid = 0;
    int fields = 0;
    std::size_t digits = 0;
    // For base "s.sol" and entry "s.sol.tmp-412-0-53177", the rest is "412-0-53177": two dashes,
    // digits in each field, so the result is 412. An empty field, a fourth field or any other
    // character gives 0, which keeps similarly named files from being deleted.
    for (char c : rest) {
        if (c == '-') {
            if (digits == 0) return 0;
            ++fields;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            // Only the first field is accumulated, and it is bounded at each digit, so neither the
            // sum nor the cast to pid_t can overflow.
            if (fields == 0 && (pid = pid * 10 + (c - '0')) > 0x7fffffff) return 0;
            ++digits;
        } else {
            return 0;
        }
    }
    return fields == 2 && digits > 0 ? static_cast<pid_t>(pid) : 0;
}

// Signal 0 delivers nothing and only tests whether the process exists. EPERM means it exists but
// belongs to someone else, so it counts as running.
bool processRunning(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

// Makes a folder's entries (a rename, a new file or folder) durable. A file system that cannot
// sync a folder at all is taken at its word; any other failure is the caller's.
void syncFolder(const std::string& folder) {
    Fd d(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd < 0) throw FileError(folder, "cannot open folder to sync it: " + errnoText(errno));
    int rc;
    while ((rc = ::fsync(d.fd)) != 0 && errno == EINTR) {
    }
    if (rc != 0 && errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP)
        throw FileError(folder, "cannot sync folder: " + errnoText(errno));
}

}  // namespace

namespace {
// what() is a C string: a NUL in the path would cut the message short.
std::string printable(const std::string& path) {
    std::string out;
    for (char c : path) out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out;
}
}  // namespace

FileError::FileError(const std::string& path, const std::string& reason)
    : std::runtime_error("\"" + printable(path) + "\": " + reason), path_(path) {}

// stat follows links, so a link whose target is gone gives false, as does a path that cannot be
// looked up for lack of permission.
bool FileSystem::exists(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

bool FileSystem::isDirectory(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystem::isFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// -1 stands for anything that is not a readable regular-file entry, which keeps it apart from 0
// for an empty file.
std::int64_t FileSystem::fileSize(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return -1;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Gives bare names without the folder, in whatever order the file system lists them; a caller that
// needs a fixed order must sort.
std::vector<std::string> FileSystem::readDirectory(const std::string& path) {
    checkPath(path);
    DIR* dir = ::opendir(path.c_str());
    if (!dir) throw FileError(path, "cannot read directory: " + errnoText(errno));
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    return names;
}

std::string FileSystem::getContent(const std::string& path, std::int64_t limit) {
    return readWhole<std::string>(path, limit);
}

std::vector<std::uint8_t> FileSystem::getBytes(const std::string& path, std::int64_t limit) {
    return readWhole<std::vector<std::uint8_t>>(path, limit);
}

void FileSystem::setContainedTrees(std::vector<std::string> trees) { containedTrees() = std::move(trees); }

// The caller owns the descriptor and must close it. The limit is tested only against the size at
// opening, unlike the whole-file reads, which also test it as they go.
int FileSystem::openForReading(const std::string& path, std::int64_t limit) { return openRegular(path, limit); }

void FileSystem::saveContent(const std::string& path, std::string_view text) {
    writeWhole(path, text.data(), text.size());
}

void FileSystem::saveBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    writeWhole(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void FileSystem::createDirectory(const std::string& path) {
    checkPath(path);
    std::string sofar;
    std::size_t pos = 0;
    // Each pass handles one longer prefix: "/x/y" gives "" (skipped), "/x", then "/x/y". Folders
    // made before a failure stay.
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        sofar = path.substr(0, next);
        pos = next + 1;
        if (sofar.empty() || sofar == "." || sofar == "..") continue;
        if (::mkdir(sofar.c_str(), 0755) == 0) {
            syncFolder(parentOf(sofar));  // else a power cut can take the new folder and what it holds
            continue;
        }
        // Trying mkdir first and accepting EEXIST also covers another process making the same
        // folder meanwhile. The check that follows accepts a link to a directory.
        if (errno != EEXIST)
            throw FileError(path, "cannot create directory \"" + sofar + "\": " + errnoText(errno));
        if (!isDirectory(sofar)) throw FileError(path, "\"" + sofar + "\" exists and is not a directory");
    }
}

void FileSystem::deleteFile(const std::string& path) {
    checkPath(path);
    if (isDirectory(path)) throw FileError(path, "is a directory, not a file");
    // A file that is already gone counts as deleted, so repeating the call does no harm.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw FileError(path, "cannot delete: " + errnoText(errno));
}

void FileSystem::deleteDirectory(const std::string& path) {
    checkPath(path);
    if (::rmdir(path.c_str()) != 0) throw FileError(path, "cannot delete directory: " + errnoText(errno));
}

void FileSystem::saveAtomically(const std::string& path, std::string_view bytes) {
    checkPath(path);
    if (isDirectory(path)) throw FileError(path, "is a directory");
    const std::string temp = tempNameFor(path);
    {
        // O_EXCL makes a name clash an error instead of writing into another save's temporary.
        Fd f(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (f.fd < 0) throw FileError(temp, "cannot create temporary file: " + errnoText(errno));
        try {
            writeAll(f.fd, temp, bytes.data(), bytes.size());
            // The data must be on disk before the rename; otherwise a power cut could leave the
            // new name pointing at missing contents.
            if (::fsync(f.fd) != 0) throw FileError(temp, "fsync failed: " + errnoText(errno));
            int fd = f.fd;
            f.fd = -1;
            if (::close(fd) != 0) throw FileError(temp, "close failed: " + errnoText(errno));
            // Runs with the temporary complete and closed and the old file still in place. An
            // exception from the hook deletes the temporary and leaves the target untouched.
            if (auto& hook = beforeRenameHook()) hook(temp);
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first because the unlink below may change errno.
        int err = errno;
        ::unlink(temp.c_str());
        throw FileError(path, "cannot replace file: " + errnoText(err));
    }
    // From here on the new contents are already in place, so an error from the hook or the folder
    // sync does not mean the old file was kept.
    if (auto& hook = beforeFolderSyncHook()) hook(path);
    // The rename itself reaches the disk only with the directory entry.
    syncFolder(parentOf(path));
}

std::string FileSystem::keepAside(const std::string& path, const std::string& mark) {
    checkPath(path);
    // With mark "damaged" the names tried are "<path>.damaged", "<path>.damaged-2" and so on up to
    // "-100".
    for (int n = 1; n <= 100; ++n) {
        const std::string target = path + "." + mark + (n == 1 ? std::string() : "-" + std::to_string(n));
        // A hard link cannot replace an existing name, so an earlier kept file is never lost.
        if (::link(path.c_str(), target.c_str()) == 0) {
            // Both names exist between the link and this unlink, so a crash here leaves the file
            // under two names rather than none. If the unlink fails, the new name is taken away
            // again and the original stays where it was.
            if (::unlink(path.c_str()) != 0) {
                const int err = errno;
                ::unlink(target.c_str());
                throw FileError(path, "cannot move aside: " + errnoText(err));
            }
            syncFolder(parentOf(path));
            return target;
        }
        if (errno == EEXIST) continue;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV)
            throw FileError(path, "cannot move aside to \"" + target + "\": " + errnoText(errno));
        // A file system without hard links: a free name, then a rename.
        if (exists(target)) continue;
        if (::rename(path.c_str(), target.c_str()) != 0)
            throw FileError(path, "cannot move aside to \"" + target + "\": " + errnoText(errno));
        syncFolder(parentOf(path));
        return target;
    }
    throw FileError(path, "cannot move aside: every \"" + mark + "\" name is taken");
}

int FileSystem::removeStaleTemporaries(const std::string& path) {
    checkPath(path);
    const std::string folder = parentOf(path);
    const auto slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!isDirectory(folder)) return 0;
    int removed = 0;
    for (const std::string& entry : readDirectory(folder)) {
        const pid_t writer = tempWriter(entry, base);
        // 0 marks an entry that is not a temporary of this file. Temporaries of a running process,
        // this one included, are left alone because they may still be in use.
        if (writer <= 0 || processRunning(writer)) continue;
        const std::string temp = folder + "/" + entry;
        // Another process may be cleaning the same folder, so an entry that has just vanished is
        // neither counted nor an error.
        if (::unlink(temp.c_str()) == 0) ++removed;
        else if (errno != ENOENT) throw FileError(temp, "cannot delete: " + errnoText(errno));
    }
    return removed;
}

// An empty hook switches the call off, since saveAtomically tests each hook before calling it.
void FileSystem::setBeforeRenameHook(WriteHook hook) { beforeRenameHook() = std::move(hook); }
void FileSystem::setBeforeFolderSyncHook(WriteHook hook) { beforeFolderSyncHook() = std::move(hook); }

}  // namespace platform
