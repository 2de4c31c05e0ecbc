#pragma once
// A file the user picks in a native dialog: save text to a chosen file (replacing it whole or
// not at all), or browse for a file and load it. Outcomes arrive as events on this object:
// "select", "cancel", "complete" and "ioError" (an IOErrorEvent with the reason).
// save and browse only open the dialog: the game goes on while it is up, and its outcome is
// dispatched from the frame in which the application's pollDialogs notices the answer. A
// reference dropped while its dialog is up closes the dialog and reports nothing.

#include "platform/events/EventDispatcher.h"
#include "platform/net/FileFilter.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FileDialogRequest;
struct FileDialogOutcome;
class FileDialog;

class FileReference : public EventDispatcher, public std::enable_shared_from_this<FileReference> {
public:
    FileReference();
    ~FileReference() override;

    // Asks where to save, proposing defaultFileName, and writes data there once chosen.
    void save(const std::string& data, const std::string& defaultFileName = {});
    // Asks for a file to open; on "select" name() and path() describe it.
    void browse(const std::vector<FileFilter>& typeFilter = {});
    // Whether this reference's dialog is up.
    bool dialogOpen() const { return dialog_ != nullptr; }
    // Reads the selected file into data(), then "complete"; "ioError" when it cannot.
    void load();

    const std::string& name() const { return name_; }   // file name with extension
    const std::string& path() const { return path_; }   // full path
    const std::string& data() const { return data_; }   // bytes of the last load
    std::int64_t size() const;

    // Dispatches the outcome of every dialog whose answer has come (the application calls this
    // once a frame). Returns how many dialogs are still up.
    static int pollDialogs();
    // How many dialogs are up.
    static int dialogsUp();

    static constexpr const char* BUSY_MESSAGE = "A file dialog is already open";

private:
    // True (traced) while this reference's dialog is up.
    bool busy() const;
    // Opens the dialog; the answer is handled by answered() in a later poll.
    void open(const FileDialogRequest& request, bool saving);
    void answered(const FileDialogOutcome& outcome);
    void write(const std::string& data);
    void selected(const std::string& path);
    void fail(const std::string& message);
    void send(const char* type);

    std::string name_;
    std::string path_;
    std::string data_;
    std::unique_ptr<FileDialog> dialog_;
    bool saving_ = false;
    std::string pending_;  // the text to write once the save dialog answers
};

}  // namespace platform
