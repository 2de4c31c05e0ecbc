#pragma once
// Native open and save dialogs through a helper program (zenity, else kdialog), started with an
// argument vector. Blocks until the user answers.

#include "platform/net/FileFilter.h"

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

class FileDialog {
public:
    static FileDialogOutcome show(const FileDialogRequest& request);

    // The argument vectors, exposed so that tests can check them exactly.
    static std::vector<std::string> zenityArguments(const FileDialogRequest& request);
    static std::vector<std::string> kdialogArguments(const FileDialogRequest& request);

    static constexpr const char* NO_HELPER_MESSAGE =
        "No file dialog program found: install zenity or kdialog";
};

}  // namespace platform
