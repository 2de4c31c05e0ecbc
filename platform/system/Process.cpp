/*
 * Starts programs with posix_spawnp and reaps each one, either through a handle the caller polls
 * or on a detached thread. A polled child writes into a pipe that poll empties as it goes, so the
 * caller should keep polling until a result appears. Failures to start come back as handles that
 * are already finished, which lets callers treat both outcomes alike. One shared launcher, guarded
 * by a mutex, serves the whole process and can be swapped.
 */
#include "platform/system/Process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// The pointers refer into argv's strings, so argv must outlive the result and stay unchanged. The
// closing null marks the end of the list for the spawn call.
std::vector<char*> argvPointers(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

bool argvUsable(const std::vector<std::string>& argv, std::string& why) {
    if (argv.empty() || argv[0].empty()) {
        why = "no program given";
        return false;
    }
    // A C string ends at its first NUL, so the program would receive a shortened argument.
    for (const auto& a : argv)
        if (a.find('\0') != std::string::npos) {
            why = "argument contains a NUL character";
            return false;
        }
    return true;
}

int waitFor(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait without the child having ended, so only other errors give
    // up.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reaps the child without holding up the caller, so no zombie is left behind.
void reapLater(pid_t pid) {
    std::thread([pid] { waitFor(pid); }).detach();
}

// Starts argv with its standard input from /dev/null and, when out is a descriptor, its standard
// output into it. Returns posix_spawnp's code.
int spawn(const std::vector<std::string>& argv, int out, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made here does not inherit close-on-exec, so the child keeps its standard
    // output although both pipe ends are opened with O_CLOEXEC.
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    auto args = argvPointers(argv);
    const int rc = ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

class DoneProcess final : public RunningProcess {
public:
    explicit DoneProcess(ProcessResult r) : result_(std::move(r)) {}
    std::optional<ProcessResult> poll() override { return result_; }

private:
    ProcessResult result_;
};

// A child whose standard output comes through a pipe read without blocking; reaped with WNOHANG.
class SpawnedProcess final : public RunningProcess {
public:
    SpawnedProcess(pid_t pid, int fd) : pid_(pid), fd_(fd) { result_.started = true; }
    ~SpawnedProcess() override {
        if (fd_ >= 0) ::close(fd_);
        // Once reaped, the process number may belong to another program and must not be signalled.
        if (reaped_) return;
        // Still running (the game closed the editor, or is quitting): end it.
        ::kill(pid_, SIGTERM);
        // The wait runs on its own thread because the child may take its time to react to the
        // signal.
        reapLater(pid_);
    }

    std::optional<ProcessResult> poll() override {
        if (reaped_) return result_;
        // Emptied even while the child runs: a child blocked on a full pipe would never end.
        drain();
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &status, WNOHANG);
        } while (r < 0 && errno == EINTR);
        // Zero means the child exists but has not ended yet.
        if (r == 0) return std::nullopt;
        reaped_ = true;
        // A failed wait also counts as ended, with exit code -1, so polling cannot go on forever.
        result_.exitCode = r == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // What it wrote just before it ended is still in the pipe.
        drain();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return result_;
    }

private:
    void drain() {
        char buf[4096];
        while (fd_ >= 0) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                result_.output.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // End of file: the descriptor is closed and marked -1, which keeps later calls from
            // reading or closing it again.
            if (n == 0) {
                ::close(fd_);
                fd_ = -1;
            }
            return;  // EOF, or nothing more for now
        }
    }

    pid_t pid_;
    int fd_;
    bool reaped_ = false;
    ProcessResult result_;
};

class SpawnLauncher final : public ProcessLauncher {
public:
    std::unique_ptr<RunningProcess> start(const std::vector<std::string>& argv) override {
        ProcessResult result;
        if (!argvUsable(argv, result.error)) return Process::finished(result);
        int fds[2];
        // Close-on-exec keeps these ends out of other programs started meanwhile; a stray copy of
        // the write end would hold back end of file.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            result.error = std::string("cannot create pipe: ") + std::strerror(errno);
            return Process::finished(result);
        }
        // Only our end waits for nothing; the child writes as usual.
        ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        pid_t pid = 0;
        const int rc = spawn(argv, fds[1], pid);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            // posix_spawnp returns its error number instead of setting errno, so rc is what gets
            // translated.
            result.error = "cannot start \"" + argv[0] + "\": " + std::strerror(rc);
            return Process::finished(result);
        }
        return std::make_unique<SpawnedProcess>(pid, fds[0]);
    }

    bool launch(const std::vector<std::string>& argv) override {
        std::string why;
        if (!argvUsable(argv, why)) return false;
        pid_t pid = 0;
        // With -1 no pipe is set up and the child shares our standard output.
        if (spawn(argv, -1, pid) != 0) return false;
        reapLater(pid);
        return true;
    }

    bool hasProgram(const std::string& name) override {
        if (name.empty()) return false;
        // A name with a slash is taken as a path and not searched for, as posix_spawnp does.
        if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
        std::size_t pos = 0;
        // The "<=" lets a trailing empty entry count: "/bin:" yields "/bin" and then "", while
        // "/bin" ends after one round.
        while (pos <= dirs.size()) {
            std::size_t next = dirs.find(':', pos);
            if (next == std::string::npos) next = dirs.size();
            std::string dir = dirs.substr(pos, next - pos);
            pos = next + 1;
            // An empty PATH entry stands for the working folder.
            if (dir.empty()) dir = ".";
            std::string full = dir + "/" + name;
            struct stat st{};
            // Folders can carry the execute permission too, hence the check for a regular file.
            if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0)
                return true;
        }
        return false;
    }
};

std::mutex& launcherMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<ProcessLauncher>& current() {
    static std::shared_ptr<ProcessLauncher> l;
    return l;
}

}  // namespace

std::shared_ptr<ProcessLauncher> Process::systemLauncher() {
    static std::shared_ptr<ProcessLauncher> real = std::make_shared<SpawnLauncher>();
    return real;
}

std::unique_ptr<RunningProcess> Process::finished(ProcessResult result) {
    return std::make_unique<DoneProcess>(std::move(result));
}

std::shared_ptr<ProcessLauncher> Process::launcher() {
    std::lock_guard lock(launcherMutex());
    if (!current()) current() = systemLauncher();
    // The caller gets shared ownership, so a launcher replaced in the meantime lives until its
    // last user is done.
    return current();
}

void Process::setLauncher(std::shared_ptr<ProcessLauncher> launcher) {
    std::lock_guard lock(launcherMutex());
    current() = launcher ? std::move(launcher) : systemLauncher();
}

}  // namespace platform
