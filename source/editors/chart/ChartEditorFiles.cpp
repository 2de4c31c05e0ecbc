/*
 * Turns a chart into JSON text and writes it through a save dialog or into the save slot, and
 * reads charts and events back. A dialog save sorts the events in place, builds the text and
 * passes it to saveText, which hooks three listeners and returns while the dialog is still up. The
 * caller's file handle is the shared state: non-null means a dialog is open, and endDialog clears
 * it. Loaders catch rt::Error, trace it and return an empty optional, so callers need no try block
 * of their own.
 */
#include "source/editors/chart/ChartEditorFiles.h"

#include "engine/util/PxSave.h"
#include "platform/events/Event.h"
#include "platform/net/FileReference.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/net/SharedObject.h"
#include "runtime/Containers.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/content/Song.h"
#include "source/input/ClientPrefs.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(ChartEditorFiles)

namespace {

using Status = ChartEditorFiles::SaveOutcome::Status;

// The identities of the three dialog listeners, so that the end of a dialog removes exactly them.
const char kCompleteTag = 0, kCancelTag = 0, kErrorTag = 0;
constexpr const char* kDialogTypes[] = {platform::Event::COMPLETE, platform::Event::CANCEL,
                                        platform::IOErrorEvent::IO_ERROR};
// The three chars hold the same value, so it is their addresses that tell the listeners apart. The
// order matches kDialogTypes: index 0, 1 or 2 must pick the type and tag of one and the same
// listener, both when adding and when removing.
const char* const kDialogTags[] = {&kCompleteTag, &kCancelTag, &kErrorTag};

// The file pointer and the tag's address form the key. Removal builds a listener with the same key
// and the empty default function, so the original closure need not be kept to take it off again.
platform::EventListener dialogListener(const platform::FileReference* file, int which,
                                       platform::EventListener::Fn fn = [](platform::Event&) {}) {
    return platform::EventListener::keyed(file, reinterpret_cast<std::uintptr_t>(kDialogTags[which]), std::move(fn));
}

rt::Dynamic wrapped(const rt::Dynamic& song) {
    const rt::Record top = std::make_shared<rt::RecordData>();
    top->set("song", song);
    return rt::Dynamic(top);
}

// An entry's time; text that is no number, and NaN, count as 0 so the order stays strict.
double entryTime(const rt::Dynamic& entry) {
    // The empty check must come before front(), which is undefined on an empty array.
    if (!entry.isArray() || entry.asArray()->empty()) return 0;
    const double t = entry.asArray()->front().toNumber();
    return std::isnan(t) ? 0 : t;
}

std::string saveSlotFile(const PxSave& slot) {
    if (slot._sharedObject) return slot._sharedObject->filePath();
    return "the unbound save slot";
}

}  // namespace

std::string ChartEditorFiles::SaveOutcome::message() const {
    switch (status) {
        case Status::Failed: return "Could not save " + (path.empty() ? std::string("the file") : path) + ": " + error;
        case Status::Busy: return "A save dialog is already open";
        default: return {};
    }
}

// Compares instead of subtracting, so fractions survive: 100.2 against 100.7 gives -1, where a
// difference cut to an integer would give 0.
int32_t ChartEditorFiles::sortByTime(const rt::Dynamic& a, const rt::Dynamic& b) {
    const double ta = entryTime(a), tb = entryTime(b);
    return ta < tb ? -1 : ta > tb ? 1 : 0;
}

void ChartEditorFiles::sortEvents(const rt::Dynamic& song) {
    const rt::Dynamic events = song.field("events");
    if (!events.isArray()) return;
    rt::ArrayData& list = *events.asArray();
    // The comparator needs a strict order. With times 500, "abc", 0 the text counts as 0, so the
    // result is "abc", 0, 500: the two equal entries stay in their old order.
    std::stable_sort(list.begin(), list.end(),
                     [](const rt::Dynamic& a, const rt::Dynamic& b) { return sortByTime(a, b) < 0; });
}

std::string ChartEditorFiles::chartText(const rt::Dynamic& song) {
    return rt::str::trim(rt::json::stringify(wrapped(song), "\t"));
}

// The order of the set calls is the key order in the written file, so moving a line changes the
// output. Notes is a fresh empty list, player3 is null and validScore is false whatever the chart
// holds; the other members are taken from the chart.
rt::Dynamic ChartEditorFiles::eventsRecord(const rt::Dynamic& song) {
    const rt::Record r = std::make_shared<rt::RecordData>();
    r->set("speed", song.field("speed"));
    r->set("stage", song.field("stage"));
    r->set("player1", song.field("player1"));
    r->set("player2", song.field("player2"));
    r->set("player3", rt::Dynamic());
    r->set("events", song.field("events"));
    r->set("notes", rt::Dynamic(rt::makeArray()));
    r->set("splashSkin", song.field("splashSkin"));
    r->set("validScore", false);
    r->set("gfVersion", song.field("gfVersion"));
    r->set("bpm", song.field("bpm"));
    r->set("arrowSkin", song.field("arrowSkin"));
    r->set("needsVoices", song.field("needsVoices"));
    r->set("song", song.field("song"));
    return rt::Dynamic(r);
}

std::string ChartEditorFiles::eventsText(const rt::Dynamic& song) {
    return rt::str::trim(rt::json::stringify(wrapped(eventsRecord(song)), "\t"));
}

std::string ChartEditorFiles::autosaveText(const rt::Dynamic& song) { return rt::json::stringify(wrapped(song)); }

std::string ChartEditorFiles::chartFileName(const rt::Dynamic& song) {
    std::string name;
    // The cast to unsigned keeps the bytes of UTF-8 letters: where char is signed they are
    // negative and would fail the 0x20 test. A formatted name "a/b" becomes "ab.json", and a name
    // with nothing left becomes ".json".
    for (char c : Paths::formatToSongPath(song.field("song").toString()))
        if (c != '/' && c != '\\' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name += c;
    return name + ".json";
}

ChartEditorFiles::SaveOutcome ChartEditorFiles::saveLevel(const rt::Dynamic& song, FilePtr& file, Done done) {
    sortEvents(song);
    return saveText(chartText(song), chartFileName(song), file, std::move(done));
}

ChartEditorFiles::SaveOutcome ChartEditorFiles::saveEvents(const rt::Dynamic& song, FilePtr& file, Done done) {
    sortEvents(song);
    return saveText(eventsText(song), EVENTS_FILE_NAME, file, std::move(done));
}

ChartEditorFiles::SaveOutcome ChartEditorFiles::saveText(const std::string& text, const std::string& defaultFileName,
                                                         FilePtr& file, Done done) {
    SaveOutcome outcome;
    // The outcome still has its default status here, NothingToSave.
    if (text.empty()) return outcome;
    // The outcome of an open dialog would end the new one's handle too.
    if (file) {
        outcome.status = Status::Busy;
        return outcome;
    }
    file = std::make_shared<platform::FileReference>();
    // The listeners hold a raw pointer because a shared one would make the file own itself through
    // its own listeners and never be freed.
    platform::FileReference* self = file.get();
    // The address of the caller's handle is kept until the dialog ends, so the handle must neither
    // move nor be destroyed before then. An owner that goes away earlier has to call endDialog
    // first, which takes the listeners off.
    FilePtr* slot = &file;
    // The dialog's end, from a later frame: the handle dropped, a failed write traced.
    const auto finish = [slot, done](const SaveOutcome& end) {
        // The handle is cleared before done runs, so a save started from done through the same
        // handle is not turned away as Busy.
        endDialog(*slot);
        if (end.status == Status::Failed) RT_TRACE(end.message());
        if (done) done(end);
    };
    file->addEventListener(kDialogTypes[0], dialogListener(self, 0, [finish, self](platform::Event&) {
        // The path is copied into the outcome before finish runs; finish drops the handle, after
        // which self may no longer be valid.
        finish({Status::Saved, self->path(), {}});
    }));
    file->addEventListener(kDialogTypes[1], dialogListener(self, 1, [finish](platform::Event&) {
        finish({Status::Cancelled, {}, {}});
    }));
    file->addEventListener(kDialogTypes[2], dialogListener(self, 2, [finish, self](platform::Event& e) {
        // The cast is unchecked and holds only because this listener is registered for IO_ERROR
        // alone.
        finish({Status::Failed, self->path(), static_cast<platform::IOErrorEvent&>(e).text});
    }));
    // Called after the listeners are in place, so no ending of the dialog can be missed.
    file->save(rt::str::trim(text), defaultFileName);
    outcome.status = Status::Open;
    return outcome;
}

void ChartEditorFiles::endDialog(FilePtr& file) {
    if (!file) return;
    // Must run while the handle is still set, since the file's address is part of each listener's
    // key.
    for (int i = 0; i < 3; ++i) file->removeEventListener(kDialogTypes[i], dialogListener(file.get(), i));
    file = nullptr;
}

bool ChartEditorFiles::autosaveSong(const rt::Dynamic& song, PxSave& slot) {
    if (!slot.data.isRecord()) {
        RT_TRACE("The chart autosave was not stored: the game's save slot is not bound");
        return false;
    }
    // The record is changed first and then flushed; the result returned is that of the flush.
    slot.data.asRecord()->set(AUTOSAVE_KEY, autosaveText(song));
    return ClientPrefs::flushSlot(slot, "the chart autosave");
}

std::optional<rt::Dynamic> ChartEditorFiles::loadJson(const std::string& song) {
    // The lower-cased name serves as both the chart's file name and its folder.
    const std::string name = rt::str::toLowerCase(song);
    try {
        return Song::loadFromJson(name, name);
    } catch (const rt::Error& e) {
        RT_TRACE("The chart was not reloaded: " + e.message());
        return std::nullopt;
    }
}

std::optional<rt::Dynamic> ChartEditorFiles::loadAutosave(const PxSave& slot) {
    const std::string where = "the autosave in " + saveSlotFile(slot);
    // An unbound slot gives a null value here, so it ends in the same trace as a missing or empty
    // autosave.
    const rt::Dynamic text = slot.data.isRecord() ? slot.data.field(AUTOSAVE_KEY) : rt::Dynamic();
    if (!text.isString() || text.asString().empty()) {
        RT_TRACE("There is no chart autosave in " + saveSlotFile(slot));
        return std::nullopt;
    }
    try {
        return Song::readChart(text.asString(), where, true);
    } catch (const rt::Error& e) {
        RT_TRACE("The chart autosave was not loaded: " + e.message());
        return std::nullopt;
    }
}

std::optional<rt::Dynamic> ChartEditorFiles::loadEvents(const rt::Dynamic& song) {
    const std::string folder = Paths::formatToSongPath(song.field("song").toString());
    const std::string key = "data/" + folder + "/events.json";
    // The folder name comes from the chart itself, so the key is checked before anything touches
    // the file system.
    if (!Paths::isSafeKey(key)) {
        RT_TRACE("The events file " + key + " leaves the data folder; the events stay as they are");
        return std::nullopt;
    }
    // A song without an events file returns quietly; only a file that exists but fails to load is
    // traced.
    if (!Paths::fileExists(key, "TEXT")) return std::nullopt;
    try {
        const rt::Dynamic loaded = Song::loadFromJson("events", folder);
        return loaded.field("events");
    } catch (const rt::Error& e) {
        RT_TRACE("The events were not loaded: " + e.message());
        return std::nullopt;
    }
}

// Registers the sorting, text and file name helpers; the functions that open a dialog, write the
// slot or load are not registered here.
void ChartEditorFiles::describe(rt::ClassBuilder<ChartEditorFiles>& c) {
    c.name("ChartEditorFiles").parent<rt::Object>();
    c.staticFunction("sortByTime", &sortByTime);
    c.staticFunction("sortEvents", &sortEvents);
    c.staticFunction("chartText", &chartText);
    c.staticFunction("eventsText", &eventsText);
    c.staticFunction("autosaveText", &autosaveText);
    c.staticFunction("chartFileName", &chartFileName);
}
