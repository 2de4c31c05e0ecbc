#include "platform/system/Process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    for (const auto& a : argv)
        if (a.find('\0') != std::string::npos) {
            why = "argument contains a NUL character";
            return false;
        }
    return true;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SpawnLauncher final : public ProcessLauncher {
public:
    ProcessResult run(const std::vector<std::string>& argv) override {
        ProcessResult result;
        if (!argvUsable(argv, result.error)) return result;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            result.error = std::string("cannot create pipe: ") + std::strerror(errno);
            return result;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        auto args = argvPointers(argv);
        pid_t pid = 0;
        int rc = ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            result.error = "cannot start \"" + argv[0] + "\": " + std::strerror(rc);
            return result;
        }
        result.started = true;
        char buf[4096];
        for (;;) {
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            result.output.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        result.exitCode = waitFor(pid);
        return result;
    }

    bool launch(const std::vector<std::string>& argv) override {
        std::string why;
        if (!argvUsable(argv, why)) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        auto args = argvPointers(argv);
        pid_t pid = 0;
        int rc = ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return false;
        // Reap the child without holding up the caller, so no zombie is left behind.
        std::thread([pid] { waitFor(pid); }).detach();
        return true;
    }

    bool hasProgram(const std::string& name) override {
        if (name.empty()) return false;
        if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
        std::size_t pos = 0;
        while (pos <= dirs.size()) {
            std::size_t next = dirs.find(':', pos);
            if (next == std::string::npos) next = dirs.size();
            std::string dir = dirs.substr(pos, next - pos);
            pos = next + 1;
            if (dir.empty()) dir = ".";
            std::string full = dir + "/" + name;
            struct stat st{};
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

std::shared_ptr<ProcessLauncher> Process::launcher() {
    std::lock_guard lock(launcherMutex());
    if (!current()) current() = systemLauncher();
    return current();
}

void Process::setLauncher(std::shared_ptr<ProcessLauncher> launcher) {
    std::lock_guard lock(launcherMutex());
    current() = launcher ? std::move(launcher) : systemLauncher();
}

}  // namespace platform
