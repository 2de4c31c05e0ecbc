#pragma once
// Save slots: one data object per name and path for the whole run, stored as one ".sol" file
// under the user's data folder ("<data home>/<company>/<file>/<path>/<encoded name>.sol").
//
// The file is read on the first request only; flush() writes it atomically (temporary file in
// the same folder, synced, renamed over the old one), so a crash mid-write keeps the old file.
// A file that is empty or cannot be read or parsed gives an empty data object and a trace line;
// one that cannot be read or parsed is first moved aside to "<file>.damaged" (the trace says
// where), so no later write loses it. Loading or flushing a slot
// deletes the temporary files of its writes that a killed process left behind. Every slot handed out is written
// again when the application exits.

#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

// The store refuses a name or path. Only this error means "refused"; anything else (a value
// that cannot be serialised) is a different error.
class SharedObjectError : public rt::Error {
public:
    using rt::Error::Error;
};

class SharedObject : public rt::Object {
    RT_CLASS(SharedObject)
public:
    static constexpr int FLUSHED = 0;
    static constexpr int PENDING = 1;

    // Raises SharedObjectError for a name that is empty, holds a space or one of ~ % & \ ; : " ' ,
    // < > ? # or NUL, or has a ".." part; and for a path that is absolute or holds "..", "\" or NUL.
    static std::shared_ptr<SharedObject> getLocal(const std::string& name,
                                                  const std::optional<std::string>& localPath = std::nullopt);
    // The same for loosely typed callers: a null or non-text name is refused; a null path is none.
    static std::shared_ptr<SharedObject> getLocalDynamic(const rt::Dynamic& name, const rt::Dynamic& localPath);

    // The data object (replaced by a new one on clear()).
    const rt::Record& data() const { return data_; }
    rt::Dynamic get_data() const { return rt::Dynamic(data_); }

    // FLUSHED when written, or when the data object has no fields (then nothing is written,
    // except that a slot emptied since its file was read or written writes the empty object);
    // PENDING, with a trace line, when the folder or file cannot be written or made durable.
    // A value that cannot be serialised raises its error and changes nothing.
    int flush(int minDiskSpace = 0);
    // Empties the data object and deletes the file; failures are ignored.
    void clear();

    const std::string& name() const { return name_; }
    const std::string& localPath() const { return path_; }
    const std::string& filePath() const { return file_; }

    // Writes every slot handed out this run, ignoring the results (the exit write).
    static void flushAll();

    // The name as it appears in the file's location: "a//b/" -> "#a/b", "week/scores" -> "#week/scores".
    static std::string encodeName(const std::string& name);
    // The folder the save files live in.
    static std::string storageDirectory();
    // Test hooks: a root folder in place of the user's data folder ("" restores it), and
    // forgetting every slot handed out (as a new run would).
    static void setStorageRoot(const std::string& directory);
    static void resetForTests();

    SharedObject(std::string name, std::string path, std::string file);

private:
    void load();
    void keepDamaged(const std::string& why);
    void removeStaleTemporaries() const;
    int flushNow() { return flush(0); }

    std::string name_;
    std::string path_;
    std::string file_;
    rt::Record data_;
    bool fileHasFields_ = false;  // the file, as last read or written, holds fields
    bool keptBack_ = false;       // a damaged file that could not be moved aside: never written over
};

}  // namespace platform
