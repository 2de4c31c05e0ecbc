#include "platform/net/FileReference.h"

#include "platform/net/FileDialog.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Log.h"
#include "platform/system/Path.h"

namespace platform {

namespace {

// A handler may drop the last reference to this object (the editors clear their field);
// the object stays alive until its own dispatch is over.
std::shared_ptr<FileReference> keepAlive(FileReference* self) { return self->weak_from_this().lock(); }

}  // namespace

bool FileReference::choose(const FileDialogRequest& request) {
    FileDialogOutcome outcome = FileDialog::show(request);
    switch (outcome.status) {
    case FileDialogOutcome::Status::Cancelled: send(Event::CANCEL); return false;
    case FileDialogOutcome::Status::Failed: fail(outcome.error); return false;
    case FileDialogOutcome::Status::Selected: break;
    }
    selected(outcome.path);
    send("select");
    return true;
}

void FileReference::save(const std::string& data, const std::string& defaultFileName) {
    auto hold = keepAlive(this);
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.defaultFileName = defaultFileName;
    if (!choose(request)) return;
    try {
        // Whole or not at all: a failed write leaves the old file as it was.
        FileSystem::saveAtomically(path_, data);
    } catch (const FileError& e) {
        fail(e.what());
        return;
    }
    data_ = data;
    send(Event::COMPLETE);
}

void FileReference::browse(const std::vector<FileFilter>& typeFilter) {
    auto hold = keepAlive(this);
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.filters = typeFilter;
    if (!choose(request)) return;
}

void FileReference::load() {
    auto hold = keepAlive(this);
    if (path_.empty()) {
        fail("No file was selected to load");
        return;
    }
    try {
        data_ = FileSystem::getContent(path_);
    } catch (const FileError& e) {
        fail(e.what());
        return;
    }
    send(Event::COMPLETE);
}

std::int64_t FileReference::size() const { return path_.empty() ? -1 : FileSystem::fileSize(path_); }

void FileReference::selected(const std::string& path) {
    path_ = path;
    name_ = Path::withoutDirectory(path);
}

void FileReference::fail(const std::string& message) {
    PLATFORM_TRACE("file dialog: " + message);
    IOErrorEvent e(IOErrorEvent::IO_ERROR, false, false, message);
    dispatchEvent(e);
}

void FileReference::send(const char* type) {
    Event e(type);
    dispatchEvent(e);
}

}  // namespace platform
