#pragma once
// Native open and save dialogs through a helper program (zenity, else kdialog), started with an
// argument vector. Opening one returns at once; the answer is polled for, so the game keeps its
// frames while the dialog is up.

#include "platform/net/FileFilter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string defaultFileName;       // proposed name for a save; only its file-name part is used
    std::vector<FileFilter> filters;
    std::string startDirectory;        // empty: the working directory
};

struct FileDialogOutcome {
    enum class Status { Selected, Cancelled, Failed };
    Status status = Status::Failed;
    std::string path;
    std::string error;
};

class RunningProcess;

class FileDialog {
public:
    // Starts the helper program (or knows at once that there is none) and returns.
    static std::unique_ptr<FileDialog> open(const FileDialogRequest& request);
    ~FileDialog();  // a dialog still up is closed
    // The user's answer once given; nothing while the dialog is up. Never waits.
    std::optional<FileDialogOutcome> poll();

    // The argument vectors, exposed so that tests can check them exactly.
    static std::vector<std::string> zenityArguments(const FileDialogRequest& request);
    static std::vector<std::string> kdialogArguments(const FileDialogRequest& request);

    static constexpr const char* NO_HELPER_MESSAGE =
        "No file dialog program found: install zenity or kdialog";

private:
    FileDialog() = default;
    std::unique_ptr<RunningProcess> process_;
    const char* program_ = "";
    std::optional<FileDialogOutcome> answer_;
};

}  // namespace platform
