#include "platform/net/FileReference.h"

#include "platform/net/FileDialog.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Log.h"
#include "platform/system/Path.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace platform {

namespace {

// A handler may drop the last reference to this object (the editors clear their field);
// the object stays alive until its own dispatch is over.
std::shared_ptr<FileReference> keepAlive(FileReference* self) { return self->weak_from_this().lock(); }

// The references whose dialog is up. Never destroyed: a reference held in a static is dropped
// after every other static is gone.
std::vector<FileReference*>& openDialogs() {
    static auto* list = new std::vector<FileReference*>();
    return *list;
}

bool isOpen(FileReference* f) {
    const auto& list = openDialogs();
    return std::find(list.begin(), list.end(), f) != list.end();
}

void forget(FileReference* f) {
    auto& list = openDialogs();
    list.erase(std::remove(list.begin(), list.end(), f), list.end());
}

}  // namespace

FileReference::FileReference() = default;

FileReference::~FileReference() { forget(this); }

bool FileReference::busy() const {
    // One dialog per reference: its answer would otherwise go to the wrong request.
    if (dialog_) PLATFORM_TRACE(std::string("file dialog: ") + BUSY_MESSAGE);
    return dialog_ != nullptr;
}

void FileReference::open(const FileDialogRequest& request, bool saving) {
    saving_ = saving;
    dialog_ = FileDialog::open(request);
    openDialogs().push_back(this);
}

int FileReference::pollDialogs() {
    const std::vector<FileReference*> now = openDialogs();
    for (FileReference* f : now) {
        // An earlier handler may have dropped this one.
        if (!isOpen(f)) continue;
        const auto hold = keepAlive(f);
        const std::optional<FileDialogOutcome> outcome = f->dialog_->poll();
        if (!outcome) continue;
        f->dialog_.reset();
        forget(f);
        f->answered(*outcome);
    }
    return dialogsUp();
}

int FileReference::dialogsUp() { return static_cast<int>(openDialogs().size()); }

void FileReference::answered(const FileDialogOutcome& outcome) {
    switch (outcome.status) {
    case FileDialogOutcome::Status::Cancelled: send(Event::CANCEL); return;
    case FileDialogOutcome::Status::Failed: fail(outcome.error); return;
    case FileDialogOutcome::Status::Selected: break;
    }
    const bool saving = saving_;
    const std::string text = std::exchange(pending_, {});
    selected(outcome.path);
    send("select");
    if (saving) write(text);
}

void FileReference::save(const std::string& data, const std::string& defaultFileName) {
    if (busy()) return;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.defaultFileName = defaultFileName;
    pending_ = data;
    open(request, true);
}

void FileReference::write(const std::string& data) {
    // Through a temporary file renamed over the target: a failed or killed write leaves the
    // old file whole.
    try {
        FileSystem::saveAtomically(path_, data);
    } catch (const FileError& e) {
        // Name the chosen file, not the temporary one the failure may have come from.
        const std::string what = e.what();
        const auto cause = what.find("\": ");
        fail(e.path() == path_ || cause == std::string::npos ? what : FileError(path_, what.substr(cause + 3)).what());
        return;
    }
    data_ = data;
    send(Event::COMPLETE);
}

void FileReference::browse(const std::vector<FileFilter>& typeFilter) {
    if (busy()) return;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.filters = typeFilter;
    open(request, false);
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
