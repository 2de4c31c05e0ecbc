/*
 * Shows a file dialog by running zenity or, without it, kdialog as a child process, and turns its
 * output and exit code into an outcome. open() builds the argument vector from the request and
 * starts the program. poll() asks the process for its result, interprets it once and stores it, so
 * later polls return the same answer. Text from the request is stripped of the characters that
 * separate fields in each program's filter syntax.
 */
#include "platform/net/FileDialog.h"

#include "platform/system/Process.h"

#include <unistd.h>

#include <string_view>

namespace platform {

namespace {

std::string cleanText(std::string_view text, std::string_view banned) {
    std::string out;
    for (char c : text) {
        // Without the cast, bytes of UTF-8 text would be negative where char is signed and would
        // be dropped as control characters.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || banned.find(c) != std::string_view::npos) continue;
        out += c;
    }
    return out;
}

// The proposed name is a name, not a path: separators would steer the dialog elsewhere.
std::string safeFileName(std::string_view name) {
    std::string out;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20) continue;
        out += (c == '/' || c == '\\') ? '_' : c;
    }
    // These two name directories; with the name cleared the dialog just opens in the start folder.
    if (out == "." || out == "..") out.clear();
    return out;
}

std::string startDirectory(const FileDialogRequest& r) {
    if (!r.startDirectory.empty()) return r.startDirectory;
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) return buf;
    return ".";
}

// The closing slash marks the path as a folder to open in, not a file to propose. A leading '-'
// would read as an option, so "-x" becomes "./-x/".
std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    if (dir[0] == '-') dir = "./" + dir;
    return dir;
}

std::string startPath(const FileDialogRequest& r) {
    std::string dir = withSlash(startDirectory(r));
    return r.kind == FileDialogRequest::Kind::Save ? dir + safeFileName(r.defaultFileName) : dir;
}

std::string joinPatterns(const std::vector<std::string>& patterns) {
    std::string out;
    for (const auto& p : patterns) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

std::string trimLineEnd(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Both programs exit with 1 when the user cancels; success without a path counts as cancelled too.
// The status starts as Failed, so the error branches only add the text.
FileDialogOutcome interpret(const ProcessResult& r, const char* program) {
    FileDialogOutcome out;
    if (!r.started) {
        out.error = r.error.empty() ? std::string("cannot start ") + program : r.error;
        return out;
    }
    // Only line ends are cut, since spaces may belong to the file name.
    std::string path = trimLineEnd(r.output);
    if (r.exitCode == 0 && !path.empty()) {
        out.status = FileDialogOutcome::Status::Selected;
        out.path = path;
    } else if (r.exitCode == 0 || r.exitCode == 1) {
        out.status = FileDialogOutcome::Status::Cancelled;
    } else {
        out.error = std::string(program) + " failed with exit code " + std::to_string(r.exitCode);
    }
    return out;
}

}  // namespace

// Blanks and the filter separators are removed from each item and empty items are skipped: "json;
// .txt;;*.png" gives "*.json", "*.txt" and "*.png". An item that already has a '*' is kept as it
// is.
std::vector<std::string> FileFilter::patterns() const {
    std::vector<std::string> out;
    std::string_view rest(extension);
    while (!rest.empty()) {
        auto semi = rest.find(';');
        std::string item = cleanText(rest.substr(0, semi), " |()");
        rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
        if (item.empty()) continue;
        if (item.find('*') == std::string::npos) item = (item[0] == '.' ? "*" : "*.") + item;
        out.push_back(item);
    }
    return out;
}

std::vector<std::string> FileDialog::zenityArguments(const FileDialogRequest& r) {
    std::vector<std::string> argv{"zenity", "--file-selection"};
    if (r.kind == FileDialogRequest::Kind::Save) {
        argv.push_back("--save");
        argv.push_back("--confirm-overwrite");
    }
    argv.push_back("--filename=" + startPath(r));
    for (const auto& f : r.filters) {
        auto patterns = f.patterns();
        if (patterns.empty()) continue;
        std::string name = cleanText(f.description, "|");
        // zenity splits the name from the patterns at '|', which is why the description loses that
        // character: "Data | *.json *.txt". A filter with no description shows its patterns as the
        // name.
        argv.push_back("--file-filter=" + (name.empty() ? joinPatterns(patterns) : name) + " | " +
                       joinPatterns(patterns));
    }
    return argv;
}

std::vector<std::string> FileDialog::kdialogArguments(const FileDialogRequest& r) {
    std::vector<std::string> argv{"kdialog"};
    argv.push_back(r.kind == FileDialogRequest::Kind::Save ? "--getsavefilename" : "--getopenfilename");
    // An absolute start path can never be read as an option.
    argv.push_back(startPath(r));
    // kdialog takes all filters in one argument, one per line, with the patterns in brackets:
    // "Data (*.json *.txt)". Brackets in the description would be mistaken for that list.
    std::string filter;
    for (const auto& f : r.filters) {
        auto patterns = f.patterns();
        if (patterns.empty()) continue;
        if (!filter.empty()) filter += '\n';
        std::string name = cleanText(f.description, "()");
        filter += (name.empty() ? "" : name + " ") + "(" + joinPatterns(patterns) + ")";
    }
    if (!filter.empty()) argv.push_back(filter);
    return argv;
}

std::unique_ptr<FileDialog> FileDialog::open(const FileDialogRequest& request) {
    std::unique_ptr<FileDialog> dialog(new FileDialog());
    auto launcher = Process::launcher();
    if (launcher->hasProgram("zenity")) {
        dialog->program_ = "zenity";
        dialog->process_ = launcher->start(zenityArguments(request));
    } else if (launcher->hasProgram("kdialog")) {
        dialog->program_ = "kdialog";
        dialog->process_ = launcher->start(kdialogArguments(request));
    } else {
        // The failure is stored as the answer, so the caller learns of it from the first poll(),
        // like any other outcome.
        FileDialogOutcome out;
        out.error = NO_HELPER_MESSAGE;
        dialog->answer_ = out;
    }
    return dialog;
}

FileDialog::~FileDialog() = default;

std::optional<FileDialogOutcome> FileDialog::poll() {
    if (!answer_ && process_) {
        if (auto r = process_->poll()) {
            // Interpreted before the process object is released, and then never asked again.
            answer_ = interpret(*r, program_);
            process_.reset();
        }
    }
    return answer_;
}

}  // namespace platform
