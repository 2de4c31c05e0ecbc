#pragma once
// Starts helper programs (xdg-open, file dialogs) from an argument vector, never through a shell.
// The launcher is replaceable so that tests can see the exact arguments without starting anything.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
    bool started = false;     // false when the program could not be started at all
    int exitCode = -1;        // the program's exit status; -1 when it was killed or never ran
    std::string output;       // what the program wrote to its standard output
    std::string error;        // why it could not be started
};

// A program started by ProcessLauncher::start. Nothing here waits for it: the game goes on while
// it runs (a file dialog stays open for as long as the user likes).
class RunningProcess {
public:
    virtual ~RunningProcess() = default;
    // The result once the program has ended; nothing while it still runs. Never blocks.
    virtual std::optional<ProcessResult> poll() = 0;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts argv[0] (looked up in PATH) with argv, collecting its standard output, and returns
    // at once. Dropping the handle of a program still running ends it.
    virtual std::unique_ptr<RunningProcess> start(const std::vector<std::string>& argv) = 0;
    // Starts argv[0] and returns at once; the child is reaped in the background.
    virtual bool launch(const std::vector<std::string>& argv) = 0;
    // Whether a program of this name can be found in PATH.
    virtual bool hasProgram(const std::string& name) = 0;
};

class Process {
public:
    static std::shared_ptr<ProcessLauncher> launcher();
    // Replaces the launcher; null restores the real one.
    static void setLauncher(std::shared_ptr<ProcessLauncher> launcher);
    // The real launcher (posix_spawnp), for callers that want it regardless of the hook.
    static std::shared_ptr<ProcessLauncher> systemLauncher();
    // A handle whose program has already ended with this result (what could not start, or a
    // stand-in launcher that answers at once).
    static std::unique_ptr<RunningProcess> finished(ProcessResult result);
};

}  // namespace platform
