#pragma once
// A file the user picks in a native dialog: save text to a chosen file (replacing it whole or
// not at all), or browse for a file and load it. Outcomes arrive as events on this object:
// "select", "cancel", "complete" and "ioError" (an IOErrorEvent with the reason). The dialog is
// modal; the events are dispatched before save/browse/load return.

#include "platform/events/EventDispatcher.h"
#include "platform/net/FileFilter.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FileDialogRequest;

class FileReference : public EventDispatcher, public std::enable_shared_from_this<FileReference> {
public:
    FileReference() = default;

    // Asks where to save, proposing defaultFileName, and writes data there.
    void save(const std::string& data, const std::string& defaultFileName = {});
    // Asks for a file to open; on "select" name() and path() describe it.
    void browse(const std::vector<FileFilter>& typeFilter = {});
    // Reads the selected file into data(), then "complete"; "ioError" when it cannot.
    void load();

    const std::string& name() const { return name_; }   // file name with extension
    const std::string& path() const { return path_; }   // full path
    const std::string& data() const { return data_; }   // bytes of the last load
    std::int64_t size() const;

private:
    // Shows the dialog; on a choice records it and sends "select". False when cancelled or failed.
    bool choose(const FileDialogRequest& request);
    void selected(const std::string& path);
    void fail(const std::string& message);
    void send(const char* type);

    std::string name_;
    std::string path_;
    std::string data_;
};

}  // namespace platform
