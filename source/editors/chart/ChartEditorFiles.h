#pragma once
// The chart editor's files: the chart file and the events file written through the save dialog
// (one member per line, tab indented, the key order of the record), the autosave in the game's
// save slot, and loading a chart, the autosave or the song's events file. A file that cannot be
// read gives a trace naming it and no chart, so the editor keeps what it has.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class PxSave;
namespace platform { class FileReference; }

class ChartEditorFiles : public rt::Object {
    RT_CLASS(ChartEditorFiles)

public:
    ChartEditorFiles() = delete;

    using FilePtr = std::shared_ptr<platform::FileReference>;

    static constexpr const char* EVENTS_FILE_NAME = "events.json";
    static constexpr const char* AUTOSAVE_KEY = "autosave";

    struct SaveOutcome {
        // Open: the dialog is up, its end comes later.
        enum class Status { Saved, Cancelled, Failed, NothingToSave, Busy, Open };
        Status status = Status::NothingToSave;
        std::string path;    // the file written
        std::string error;   // why the write failed
        // The line to show the user ("" when there is nothing to tell).
        std::string message() const;
    };

    // Event entries by their time (element 0): -1, 0 or 1.
    static int32_t sortByTime(const rt::Dynamic& a, const rt::Dynamic& b);
    // Sorts the chart's own "events" list in place (equal times keep their order).
    static void sortEvents(const rt::Dynamic& song);

    // {"song": chart}, tab indented and trimmed.
    static std::string chartText(const rt::Dynamic& song);
    // The fourteen-member record of the events file.
    static rt::Dynamic eventsRecord(const rt::Dynamic& song);
    static std::string eventsText(const rt::Dynamic& song);
    // {"song": chart} without any blanks or line breaks.
    static std::string autosaveText(const rt::Dynamic& song);
    // The song's name, lower-cased, blanks to "-", with ".json"; no separators or control
    // characters, so the name stays a name.
    static std::string chartFileName(const rt::Dynamic& song);

    // How a save dialog ended: Saved, Cancelled or Failed.
    using Done = std::function<void(const SaveOutcome&)>;
    // Sort the events, then save through a new dialog held in `file` while it is up. Returns at
    // once: Open, or NothingToSave / Busy when no dialog was opened. When the dialog ends (a
    // later frame) `file` is dropped, a failed write is traced with its reason (the old file
    // stays whole) and `done` hears the outcome.
    static SaveOutcome saveLevel(const rt::Dynamic& song, FilePtr& file, Done done = {});
    static SaveOutcome saveEvents(const rt::Dynamic& song, FilePtr& file, Done done = {});
    static SaveOutcome saveText(const std::string& text, const std::string& defaultFileName, FilePtr& file,
                                Done done = {});
    // The end of a dialog: its listeners removed, the handle dropped.
    static void endDialog(FilePtr& file);

    // Stores the autosave text in the slot and flushes it; false (traced) when the write failed.
    static bool autosaveSong(const rt::Dynamic& song, PxSave& slot);
    // The chart file named after the song ("Reload JSON"); none when it is missing or broken.
    static std::optional<rt::Dynamic> loadJson(const std::string& song);
    // The chart of the slot's autosave; none when there is none or it is broken.
    static std::optional<rt::Dynamic> loadAutosave(const PxSave& slot);
    // The events list of the song's events file; none when it has none or it is broken.
    static std::optional<rt::Dynamic> loadEvents(const rt::Dynamic& song);
};
