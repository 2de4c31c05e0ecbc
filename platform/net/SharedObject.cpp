/*
 * Keeps named records of dynamic fields, each in its own .sol file, and gives the same object for
 * the same path and name throughout a run. getLocal checks both strings, then finds the slot in
 * the registry or creates and loads it. Changes live in memory until flush writes them, or until
 * the application's exit event flushes the registered slots. Loading and flushing are tied by two
 * flags: fileHasFields_ tells whether the file on disk holds fields, and keptBack_ bars writing
 * over a damaged file that could not be moved.
 */
#include "platform/net/SharedObject.h"

#include "platform/app/Application.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Log.h"
#include "platform/system/Path.h"
#include "platform/system/System.h"
#include "runtime/Serializer.h"

#include <map>
#include <string_view>

namespace platform {

RT_REGISTER_CLASS(SharedObject)

void SharedObject::describe(rt::ClassBuilder<SharedObject>& c) {
    c.name("platform.net.SharedObject").parent<rt::Object>();
    c.property("data", &SharedObject::get_data);
    c.method("flush", &SharedObject::flushNow);
    c.method("clear", &SharedObject::clear);
}

namespace {

struct Store {
    std::map<std::string, std::shared_ptr<SharedObject>> slots;  // by path + "/" + name
    std::string root;                                            // test root; "" = the user's folder
    Application* exitHookedOn = nullptr;
};

// Built at first use, so it does not depend on the order in which statics are initialised. It also
// owns a reference to each slot, which keeps unsaved data alive after callers let go.
Store& store() {
    static Store s;
    return s;
}

constexpr std::string_view kRefusedNameChars = " ~%&\\;:\"',<>?#";

// Compares whole parts between slashes: "a/../b" is caught, "a..b" is not. Running up to start ==
// size covers an empty text and the part after a final slash.
bool hasDotDotPart(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        if (text.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// Error texts are C strings: a NUL inside would cut them short.
std::string shown(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out;
}

// NUL is tested before the other characters because the later messages insert the name unescaped.
void checkName(const std::string& name) {
    if (name.empty()) throw SharedObjectError("Invalid shared object name: it is empty");
    if (name.find('\0') != std::string::npos)
        throw SharedObjectError("Invalid shared object name \"" + shown(name) + "\": it contains a NUL character");
    if (auto bad = name.find_first_of(kRefusedNameChars); bad != std::string::npos)
        throw SharedObjectError("Invalid shared object name \"" + name + "\": it contains \"" + name[bad] + "\"");
    if (hasDotDotPart(name)) throw SharedObjectError("Invalid shared object name \"" + name + "\": it contains \"..\"");
}

// The path is joined into the file's location as it is, so it must stay below the storage folder.
void checkSlotPath(const std::string& path) {
    auto refuse = [&](const std::string& why) {
        throw SharedObjectError("Invalid shared object path \"" + shown(path) + "\": " + why);
    };
    if (path.find('\0') != std::string::npos) refuse("it contains a NUL character");
    if (path.find('\\') != std::string::npos) refuse("it contains \"\\\"");
    // An empty path is allowed and means the storage folder itself.
    if (!path.empty() && path[0] == '/') refuse("it is absolute");
    if (hasDotDotPart(path)) refuse("it contains \"..\"");
}

// The search resumes after the inserted text, so one pass does not look at its own result again:
// "//" to "/" turns "a///b" into "a//b". encodeName runs it twice for this reason.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

void hookExit() {
    Application* app = Application::current();
    auto& s = store();
    // One listener per application: later slots find it hooked already. With no application yet
    // nothing is recorded, and the next slot created tries again.
    if (!app || s.exitHookedOn == app) return;
    s.exitHookedOn = app;
    app->addEventListener(Event::EXITING, EventListener([](Event&) { SharedObject::flushAll(); }));
}

}  // namespace

SharedObject::SharedObject(std::string name, std::string path, std::string file)
    : name_(std::move(name)), path_(std::move(path)), file_(std::move(file)), data_(rt::makeRecord()) {}

// Marks each folder part of a name with '#' and leaves the last part bare, after dropping an outer
// slash at either end: "/game/level/one/" becomes "#game/#level/one".
std::string SharedObject::encodeName(const std::string& name) {
    std::string n = replaceAll(replaceAll(name, "//", "/"), "//", "/");
    if (!n.empty() && n.front() == '/') n.erase(0, 1);
    if (!n.empty() && n.back() == '/') n.pop_back();
    std::string out;
    std::size_t start = 0;
    for (std::size_t slash; (slash = n.find('/', start)) != std::string::npos; start = slash + 1)
        out += "#" + n.substr(start, slash - start) + "/";
    return out + n.substr(start);
}

std::string SharedObject::storageDirectory() {
    const auto& s = store();
    if (!s.root.empty()) return s.root;
    // The application's own identity names the folder once it has one.
    if (Application* app = Application::current()) {
        std::string company = app->meta("company"), file = app->meta("file");
        // Set before the folder is asked for below, because the identity decides which folder that
        // is. Both values are needed; with one missing, the identity stays as it was.
        if (!company.empty() && !file.empty()) System::setApplicationIdentity(company, file);
    }
    return System::applicationStorageDirectory();
}

// Affects only slots created afterwards, since each slot fixes its file location when it is made.
void SharedObject::setStorageRoot(const std::string& directory) { store().root = directory; }

// Drops the slots without flushing them, so the next getLocal reads from disk again. The storage
// root stays as set.
void SharedObject::resetForTests() {
    store().slots.clear();
    store().exitHookedOn = nullptr;
}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name, const std::optional<std::string>& localPath) {
    checkName(name);
    const std::string path = localPath.value_or("");
    checkSlotPath(path);
    auto& slots = store().slots;
    const std::string key = path + "/" + name;
    if (auto it = slots.find(key); it != slots.end()) return it->second;

    // Path "saves" and name "game/one" give "saves/#game/one.sol" below the storage folder.
    const std::string file = Path::normalize(storageDirectory() + "/" + path + "/" + encodeName(name) + ".sol");
    auto slot = std::make_shared<SharedObject>(name, path, file);
    // Loaded before it is registered, so an exception on the way leaves no half-made slot behind
    // for later callers.
    slot->load();
    slots.emplace(key, slot);
    hookExit();
    return slot;
}

// A null path means none, the same as "". Values of other types are refused, not converted to
// text, so a number never names a slot.
std::shared_ptr<SharedObject> SharedObject::getLocalDynamic(const rt::Dynamic& name, const rt::Dynamic& localPath) {
    if (!name.isString()) throw SharedObjectError("Invalid shared object name: " + name.toString());
    if (!localPath.isNull() && !localPath.isString())
        throw SharedObjectError("Invalid shared object path: " + localPath.toString());
    return getLocal(name.asString(), localPath.isNull() ? std::nullopt : std::optional<std::string>(localPath.asString()));
}

// A leftover that cannot be removed is only traced; it must not stop the load or flush that called
// this.
void SharedObject::removeStaleTemporaries() const {
    try {
        FileSystem::removeStaleTemporaries(file_);
    } catch (const FileError& e) {
        PLATFORM_TRACE(std::string("Cannot remove what an unfinished save left: ") + e.what());
    }
}

void SharedObject::load() {
    removeStaleTemporaries();
    // A first start: the slot keeps the empty record from its constructor.
    if (!FileSystem::isFile(file_)) return;
    std::string text;
    try {
        text = FileSystem::getContent(file_, FileSystem::kSaveLimit);
    } catch (const FileError& e) {
        keepDamaged(std::string("Cannot read save file: ") + e.what());
        return;
    }
    // There is nothing in it to preserve, so unlike a damaged file it stays in place and a later
    // flush may replace it.
    if (text.empty()) {
        PLATFORM_TRACE("Save file \"" + file_ + "\" is empty; starting empty");
        return;
    }
    try {
        rt::Dynamic value = rt::Unserializer::run(text);
        if (!value.isRecord() || !value.asRecord()) {
            keepDamaged("Save file \"" + file_ + "\" does not hold a data object; starting empty");
            return;
        }
        data_ = value.asRecord();
        // Remembered so that flush can tell a slot emptied during the run, whose file must be
        // rewritten, from one that never held anything.
        fileHasFields_ = !data_->empty();
    } catch (const std::exception& e) {
        keepDamaged("Save file \"" + file_ + "\" is damaged (" + e.what() + "); starting empty");
    }
}

// The player's data in a file this run cannot use is moved beside it before any flush can write
// over it; when it cannot be moved, nothing is written over it this run.
void SharedObject::keepDamaged(const std::string& why) {
    // After a successful move the slot's own location is free and flush works as usual. Only a
    // failed move sets keptBack_, which also stops clear() from deleting the file.
    try {
        const std::string kept = FileSystem::keepAside(file_, "damaged");
        PLATFORM_TRACE(why + "; the file was kept as \"" + kept + "\"");
    } catch (const FileError& e) {
        keptBack_ = true;
        PLATFORM_TRACE(why + "; the file could not be kept aside (" + e.what() +
                       "), so this run writes nothing over it");
    }
}

// FLUSHED also covers the cases where there was nothing to write; PENDING means the data is still
// only in memory. The argument is ignored.
int SharedObject::flush(int) {
    removeStaleTemporaries();
    if (!data_) return FLUSHED;
    // An empty slot writes nothing, unless its file still holds fields it no longer has: those
    // would come back on the next start.
    if (data_->empty() && !(fileHasFields_ && FileSystem::exists(file_))) return FLUSHED;
    if (keptBack_) {
        PLATFORM_TRACE("Save slot \"" + path_ + "/" + name_ + "\" was not written: its damaged file \"" + file_ +
                       "\" could not be kept aside");
        return PENDING;
    }
    // Serialised in full before the disk is touched, so a value that cannot be written throws
    // while the old file is still whole.
    const std::string text = rt::Serializer::run(rt::Dynamic(data_));  // errors reach the caller
    try {
        FileSystem::createDirectory(Path::directory(file_));
        FileSystem::saveAtomically(file_, text);
    } catch (const std::exception& e) {
        PLATFORM_TRACE("Save slot \"" + path_ + "/" + name_ + "\" was not written: " + e.what());
        return PENDING;
    }
    // Updated only after a successful write; after a failed one the flag must go on describing the
    // old file.
    fileHasFields_ = !data_->empty();
    return FLUSHED;
}

void SharedObject::clear() {
    // A new record replaces the old one, which is not emptied: code still holding the old record
    // keeps its fields, but changes to it no longer reach this slot.
    data_ = rt::makeRecord();
    fileHasFields_ = false;
    if (keptBack_) return;  // the damaged file it could not keep aside is the player's
    try {
        FileSystem::deleteFile(file_);
    } catch (const std::exception&) {
    }
}

void SharedObject::flushAll() {
    auto slots = store().slots;  // a flush must not see the registry change under it
    for (auto& [key, slot] : slots) {
        // Caught per slot, so one whose data cannot be serialised does not keep the others from
        // being saved. Failed writes do not throw; flush traces them itself.
        try {
            slot->flush();
        } catch (const std::exception& e) {
            PLATFORM_TRACE("Save slot \"" + key + "\" was not written at exit: " + e.what());
        }
    }
}

}  // namespace platform
