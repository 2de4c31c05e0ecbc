/*
 * Turns a chart's JSON text into a checked record that the play code can use. Loading finds the
 * text in the mods or the assets, cuts it to its JSON, parses it, checks its shape, trims notes
 * and events past their limits, notes which file the record came from, and last converts older
 * fields. The passes edit one shared record in place, so a change made by one is seen by the next
 * and by whoever holds the chart. Broken structure throws an error naming the file, while an
 * unplayable speed or too many notes is traced and the load goes on. Counting notes and merging
 * stacked ones are separate passes over the same record, called from outside the load.
 */
#include "source/content/Song.h"

#include "engine/math/PxMath.h"
#include "platform/system/FileSystem.h"
#include "platform/utils/Assets.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/play/Conductor.h"
#include "source/play/NoteLanes.h"
#include "source/content/FieldTrace.h"
#include "source/content/Paths.h"
#include "source/content/StageData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

RT_REGISTER_CLASS(Song)
RT_REGISTER_CLASS(Section)

int32_t Section::COPYCAT = 0;

Song::Song(std::string song_, rt::Array notes_, double bpm_) : song(std::move(song_)), notes(std::move(notes_)), bpm(bpm_) {}

Section::Section(int32_t length) : sectionNotes(rt::makeArray()), lengthInSteps(length) {}

namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. A
// zero byte is not counted as space.
bool isChartSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The entry's element at i, null past its end.
rt::Dynamic entryAt(const rt::Array& entry, std::size_t i) { return i < entry->size() ? entry->at(i) : rt::Dynamic(); }

// The chart text: the mod file when one exists, else the asset (through its library when it lives
// in one, else from disk). Throws naming the path.
std::string readChartText(const std::string& file, std::string& path) {
    using platform::FileSystem;
    // The caller's path is overwritten at each attempt, so on return it names the place the text
    // really came from.
    path = Paths::modFolders(file);
    if (FileSystem::exists(path) && !FileSystem::isDirectory(path)) {
        // A mod file that exists but cannot be read stops the load here. Falling through to the
        // asset would quietly play another chart.
        if (auto text = Paths::readFile(path)) return std::move(*text);
        throw rt::Error("Cannot read the chart file " + path);
    }
    path = Paths::getPath(file, "TEXT");
    // A colon marks a library id rather than a disk path, so the disk is not tried for it.
    const bool inLibrary = path.find(':') != std::string::npos;
    if (!inLibrary && FileSystem::exists(path) && !FileSystem::isDirectory(path)) {
        if (auto text = Paths::readFile(path)) return std::move(*text);
        throw rt::Error("Cannot read the chart file " + path);
    }
    // This takes library ids, and also plain paths that were not found on disk.
    if (platform::Assets::exists(path))
        if (auto text = platform::Assets::getText(path)) return std::move(*text);
    throw rt::Error("Cannot find the chart file " + rt::traceQuote(file) + " in the mods or the assets");
}

// The files the charts still alive were read from, the latest last; a chart outlives its load
// (the play state, the chart editor), so it is known by its record.
struct ChartFiles {
    // Held by both remember and find, as either may change or walk the list while another thread
    // calls in.
    std::mutex lock;
    // The weak pointers let a chart die normally; the list only recognises records that something
    // else keeps alive.
    std::vector<std::pair<std::weak_ptr<rt::RecordData>, std::string>> files;
    static constexpr std::size_t kKept = 16;

    void remember(const rt::Dynamic& chart, const std::string& path) {
        if (!chart.isRecord()) return;
        std::lock_guard hold(lock);
        // Dead charts go first, so a living one is pushed out only when sixteen others are still
        // alive. The list therefore stays at sixteen entries or fewer.
        std::erase_if(files, [](const auto& f) { return f.first.expired(); });
        if (files.size() >= kKept) files.erase(files.begin());
        files.emplace_back(chart.asRecord(), path);
    }
    std::string find(const rt::Dynamic& chart) {
        if (!chart.isRecord()) return {};
        std::lock_guard hold(lock);
        // Searching from the back gives the latest path if one record was remembered twice. The
        // match is by identity, so a copy of a chart with equal fields is not found.
        for (auto f = files.rbegin(); f != files.rend(); ++f)
            if (f->first.lock() == chart.asRecord()) return f->second;
        return {};
    }
};

ChartFiles& chartFiles() {
    // Built on the first call, which C++ makes safe between threads, so it does not depend on the
    // start-up order of other statics.
    static ChartFiles files;
    return files;
}

}  // namespace

// Gives an empty text for a chart that was not loaded from a file or has dropped off the list.
std::string Song::fileOf(const rt::Dynamic& chart) { return chartFiles().find(chart); }

std::string Song::chartName(const rt::Dynamic& chart) {
    const std::string file = fileOf(chart);
    if (!file.empty()) return file;
    return "the chart \"" + rt::traceQuote(chart.field("song").toString()) + "\" (read from no file)";
}

// The result is a view into the caller's buffer, which must outlive it. Everything after the last
// closing brace is dropped, so `{"song":{}}xx` becomes `{"song":{}}`; text with no closing brace
// gives an empty view.
std::string_view Song::cleanChartText(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isChartSpace(text[b])) ++b;
    while (e > b && isChartSpace(text[e - 1])) --e;
    text = text.substr(b, e - b);
    const std::size_t brace = text.rfind('}');
    return brace == std::string_view::npos ? std::string_view() : text.substr(0, brace + 1);
}

// The chart sits inside the top object's "song" field, and only that inner record is handed on.
// Other fields of the top object are lost.
rt::Dynamic Song::parseJSONshit(const std::string& rawJson) {
    const rt::Dynamic top = rt::json::parse(rawJson);
    const rt::Dynamic chart = top.isRecord() ? top.field("song") : rt::Dynamic();
    if (!chart.isRecord()) throw rt::Error("The chart text has no \"song\" object");
    chart.setField("validScore", true);
    return chart;
}

// Throws on the first section or note of the wrong shape, counting sections from 0. The path
// serves only the messages. It runs before the trimming passes, so the messages speak of the
// file's own contents.
void Song::checkChart(const rt::Dynamic& chart, const std::string& path) {
    const rt::Dynamic notes = chart.field("notes");
    if (!notes.isArray()) throw rt::Error("The chart " + path + " has no \"notes\" list");
    for (std::size_t s = 0; s < notes.asArray()->size(); ++s) {
        const rt::Dynamic section = notes.asArray()->at(s);
        const rt::Dynamic entries = section.isRecord() ? section.field("sectionNotes") : rt::Dynamic();
        if (!entries.isArray())
            throw rt::Error("Section " + std::to_string(s) + " of the chart " + path + " has no \"sectionNotes\" list");
        for (const rt::Dynamic& entry : *entries.asArray())
            if (!entry.isArray())
                throw rt::Error("Section " + std::to_string(s) + " of the chart " + path + " holds a note that is not a list");
    }
    // A missing events list is allowed, because onLoadJson builds one from the notes. Any other
    // kind that is not a list is refused.
    const rt::Dynamic events = chart.field("events");
    if (!events.isNull() && !events.isArray()) throw rt::Error("The \"events\" of the chart " + path + " are not a list");
    checkChartFields(chart, path);
}

void Song::checkChartFields(const rt::Dynamic& chart, const std::string& path) {
    for (const char* key : {"song", "player1", "player2", "gfVersion", "player3", "stage"})
        FieldTrace::text(path, key, chart.field(key), "using its text");
    const rt::Dynamic speed = chart.field("speed");
    // Only a number outside the playable range is replaced by 1 in the chart. A speed of another
    // kind keeps its value here, so later readers must still test its kind.
    if (FieldTrace::number(path, "speed", speed, "using 1") && speed.isNumber() && !isPlayableSpeed(speed.asFloat())) {
        FieldTrace::badValue(path, "speed", "is " + speed.toString() + ", not " + speedRange(), "using 1");
        chart.setField("speed", 1.0);
    }
    FieldTrace::flag(path, "needsVoices", chart.field("needsVoices"), "it counts as true");
    const rt::Dynamic events = chart.field("events");
    if (!events.isArray()) return;
    // The first unusable event only: a long list may repeat one mistake throughout.
    const rt::ArrayData& list = *events.asArray();
    // A usable event reaches the `continue`; an unusable one is traced and falls out to the
    // `return` below the chain. Nothing is removed from the list here.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const rt::Dynamic& event = list[i];
        const rt::Dynamic time = event.isArray() ? event.at(0) : rt::Dynamic();
        const rt::Dynamic triples = event.isArray() ? event.at(1) : rt::Dynamic();
        const std::string at = FieldTrace::entryField("events", i);
        if (!event.isArray()) FieldTrace::wrongKind(path, at, event, "[time, [[event, value 1, value 2], ...]]", "it is left out");
        else if (!time.isNumber()) FieldTrace::wrongKind(path, at + "[0]", time, "a time in milliseconds", "the event is left out");
        else if (!triples.isArray()) FieldTrace::wrongKind(path, at + "[1]", triples, "a list of [event, value 1, value 2]", "the event is left out");
        else continue;
        return;
    }
}

bool Song::isPlayableSpeed(double speed) { return PxMath::roundDecimal(speed, 2) > 0 && speed <= kMaxScrollSpeed; }

std::string Song::speedRange() { return "above 0 and at most " + rt::floatToText(kMaxScrollSpeed); }

// The lower bound on a piece's length keeps a very fast tempo from splitting a hold into a huge
// number of tiny pieces.
double Song::pieceStep(double stepCrochet) { return std::max(stepCrochet, kMinPieceMs); }

// Counts the whole pieces that fit in a hold. At 150 bpm a step is 100 ms, so a 350 ms hold gives
// 3, as long as the minimum piece is no longer than that step. A hold shorter than one piece gives
// 0.
int32_t Song::sustainSteps(double sustain, double stepCrochet) {
    // Written as a negated comparison so that a NaN step is turned away along with zero and
    // negative ones.
    if (!std::isfinite(sustain) || sustain <= 0 || !(stepCrochet > 0)) return 0;
    const double steps = std::floor(sustain / pieceStep(stepCrochet));
    // The cap is applied while the value is still a double, so an enormous hold cannot overflow
    // the conversion to int32_t.
    return static_cast<int32_t>(std::min(steps, static_cast<double>(kMaxSustainPieces)));
}

namespace {
// Notes and pieces one entry makes: the note, and a hold's pieces and its end.
int64_t entryCost(const rt::Dynamic& entry, double stepCrochet) {
    const rt::Dynamic sustain = entry.isArray() ? entryAt(entry.asArray(), 2) : rt::Dynamic();
    const int32_t steps = sustain.isNumber() ? Song::sustainSteps(sustain.asFloat(), stepCrochet) : 0;
    // A hold of 3 steps costs 1 + 3 + 1 = 5, and a plain note costs 1. An entry that is not a list
    // also counts as 1.
    return 1 + (steps > 0 ? steps + 1 : 0);
}

// Walks every entry; from the first whose notes would pass `limit`, the rest are cut when `cut`.
int64_t walkNotes(const rt::Dynamic& chart, double stepCrochet, int64_t limit, bool cut) {
    // Counting goes on past the limit, so the result is the chart's full size before any cut. With
    // a limit of 10 and costs 5, 4, 3, 1, the third entry would reach 12, so two entries are kept
    // and the result is 13. The last entry is cut too, although it would have fitted by itself.
    int64_t count = 0;
    bool full = false;
    const rt::Dynamic notes = chart.field("notes");
    if (!notes.isArray()) return 0;
    for (const rt::Dynamic& section : *notes.asArray()) {
        const rt::Dynamic entries = section.isRecord() ? section.field("sectionNotes") : rt::Dynamic();
        if (!entries.isArray()) continue;
        rt::ArrayData& list = *entries.asArray();
        // Once the limit is passed, later sections are emptied but stay in the chart, so the
        // number and order of sections do not change.
        std::size_t kept = full ? 0 : list.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int64_t cost = entryCost(list[i], stepCrochet);
            if (!full && count + cost > limit) {
                full = true;
                kept = i;
            }
            count += cost;
        }
        // The cut waits until the whole list has been counted, otherwise the removed entries would
        // be missing from the total.
        if (cut && kept < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
    }
    return count;
}
}  // namespace

int64_t Song::countNotesAndPieces(const rt::Dynamic& chart, double stepCrochet) {
    // With the largest possible limit and no cutting, the walk only counts and leaves the chart as
    // it is.
    return walkNotes(chart, stepCrochet, std::numeric_limits<int64_t>::max(), false);
}

int64_t Song::keepPlayableNotes(const rt::Dynamic& chart, double stepCrochet) {
    // A result above the limit tells the caller that notes were cut, since the count covers them
    // too.
    return walkNotes(chart, stepCrochet, kMaxNotesAndPieces, true);
}

namespace {
// A note entry as the lanes read it: where it plays, who sings it and its type, for finding the
// notes stacked on one another.
struct StackedEntry {
    int32_t lane;
    int32_t side;  // player or opponent, and the opponent's singer
    int32_t type;
    double time;
    // Section and index lead back to the entry in the chart, and also settle ties when sorting.
    // They hold only while nothing is removed from the note lists.
    uint32_t section;
    uint32_t index;
};

// A small number for each note type an entry gives: equal types (the same text or number, or
// none) share one. Texts are not copied: they live as long as the chart.
class TypeIds {
public:
    int32_t of(const rt::Dynamic& type) {
        // Id 0 means no type and 1 a kind that cannot be read as one. Real types count up from 2
        // in order of first appearance, with texts and numbers sharing the counter, so the text
        // "1" and the number 1 stay apart.
        if (type.isNull()) return 0;
        if (type.isString()) return idOf(texts_, std::string_view(type.asString()));
        // NaN is kept out of the map because it never equals itself: each lookup would add a new
        // key and a new id.
        if (type.isNumber() && !std::isnan(type.asFloat())) return idOf(numbers_, type.asFloat());
        return 1;  // a kind no type is read from: no type, as the lanes see it
    }

private:
    template <class Map, class Key>
    int32_t idOf(Map& ids, const Key& key) {
        // try_emplace stores the next id only for a new key, and only then does the counter move
        // on.
        const auto [at, fresh] = ids.try_emplace(key, next_);
        if (fresh) ++next_;
        return at->second;
    }
    std::unordered_map<std::string_view, int32_t> texts_;
    std::unordered_map<double, int32_t> numbers_;
    int32_t next_ = 2;
};

double entrySustain(const rt::Array& entry) {
    // A missing, non-numeric, negative or infinite length counts as 0, so two entries can be
    // compared directly.
    const rt::Dynamic v = entryAt(entry, 2);
    const double sustain = v.isNumber() ? v.asFloat() : 0;
    return std::isfinite(sustain) && sustain > 0 ? sustain : 0;
}
}  // namespace

// Gathers the playable entries of all sections, sorts them so that stacked notes become
// neighbours, marks the extras in one pass, and removes them at the end. The result is the number
// removed; `named` is used only in the trace.
int64_t Song::mergeStackedNotes(const rt::Dynamic& chart, const std::string& named) {
    const rt::Dynamic notes = chart.field("notes");
    if (!notes.isArray()) return 0;
    const rt::ArrayData& sections = *notes.asArray();
    std::vector<StackedEntry> entries;
    TypeIds types;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const rt::Dynamic& section = sections[s];
        const rt::Dynamic list = section.isRecord() ? section.field("sectionNotes") : rt::Dynamic();
        if (!list.isArray()) continue;
        const bool mustHit = section.field("mustHitSection").isTruthy();
        const bool gfSection = section.field("gfSection").isTruthy();
        const rt::ArrayData& items = *list.asArray();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!items[i].isArray()) continue;
            const rt::Array& entry = items[i].asArray();
            const rt::Dynamic timeValue = entryAt(entry, 0), dataValue = entryAt(entry, 1);
            // Anything that is not a number becomes NaN, which fails the tests below and so skips
            // the entry.
            const double time = timeValue.isNumber() ? timeValue.asFloat() : NAN;
            const double data = dataValue.isNumber() ? dataValue.asFloat() : NAN;
            // Entries the lanes leave out (with their own line) are not merged either.
            if (!std::isfinite(time) || !(data >= 0 && data <= NoteLanes::kMaxLane)) continue;
            // Values above 3 belong to the side opposite the section's own. In a must-hit section,
            // 5 is the opponent's lane 1.
            const bool mustPress = data > 3 ? !mustHit : mustHit;
            // The extra 1 keeps the gf singer's notes apart. In a gfSection that is not must-hit,
            // value 2 gives side 1, while value 6 is the player's and gives side 2.
            const int32_t side = (mustPress ? 2 : 0) + (gfSection && data < 4 ? 1 : 0);
            entries.push_back({static_cast<int32_t>(std::fmod(data, 4.0)), side, types.of(entryAt(entry, 3)), time,
                               static_cast<uint32_t>(s), static_cast<uint32_t>(i)});
        }
    }
    if (entries.size() < 2) return 0;
    // Lane, side and type come first so that notes which may stack lie together in time order. For
    // equal times the section and index decide, so the entry earliest in the chart is the one
    // kept.
    std::sort(entries.begin(), entries.end(), [](const StackedEntry& a, const StackedEntry& b) {
        return std::tie(a.lane, a.side, a.type, a.time, a.section, a.index) <
               std::tie(b.lane, b.side, b.type, b.time, b.section, b.index);
    });
    // Per section, the entries left out; a section with none gets no list.
    std::vector<std::vector<bool>> leftOut(sections.size());
    int64_t merged = 0;
    std::size_t kept = 0;
    for (std::size_t j = 1; j < entries.size(); ++j) {
        const StackedEntry& k = entries[kept];
        const StackedEntry& e = entries[j];
        // Each entry is compared with the kept one, not with its neighbour, so a run of close
        // notes cannot chain together. With a 1 ms window and times 100, 100.6 and 101.2, the
        // second is dropped and the third starts a new stack.
        if (e.lane != k.lane || e.side != k.side || e.type != k.type || !(e.time - k.time < kStackedNoteMs)) {
            kept = j;
            continue;
        }
        const rt::Array keptEntry = sections[k.section].field("sectionNotes").asArray()->at(k.index).asArray();
        const rt::Array& dropped = sections[e.section].field("sectionNotes").asArray()->at(e.index).asArray();
        // The kept note takes over the longest hold of its stack. An entry too short to have a
        // length is padded to three elements first, so that index 2 exists.
        if (entrySustain(dropped) > entrySustain(keptEntry)) {
            if (keptEntry->size() < 3) keptEntry->resize(3, rt::Dynamic(0.0));
            (*keptEntry)[2] = rt::Dynamic(entrySustain(dropped));
        }
        std::vector<bool>& marks = leftOut[e.section];
        // Entries are only marked here; erasing now would shift the indexes stored for the rest of
        // the sorted list.
        if (marks.empty()) marks.resize(sections[e.section].field("sectionNotes").asArray()->size());
        marks[e.index] = true;
        ++merged;
    }
    for (std::size_t s = 0; s < sections.size(); ++s) {
        if (leftOut[s].empty()) continue;
        rt::ArrayData& items = *sections[s].field("sectionNotes").asArray();
        // Kept entries slide down over the marked ones in their old order. With A, B, C and B
        // marked, C moves to slot 1 and the list is cut from slot 2.
        std::size_t to = 0;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (!leftOut[s][i]) items[to++] = std::move(items[i]);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(to), items.end());
    }
    if (merged > 0)
        RT_TRACE(named + " has " + std::to_string(merged) +
                 " notes stacked on another of their lane, side and type (within 1 ms); each stack is played as one note");
    return merged;
}

// The limit applies to the single events inside the entries, not to the entries. As with the
// notes, the result is the full count before cutting.
int64_t Song::keepPlayableEvents(const rt::Dynamic& chart) {
    const rt::Dynamic events = chart.field("events");
    if (!events.isArray()) return 0;
    rt::ArrayData& list = *events.asArray();
    int64_t count = 0;
    std::size_t kept = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const rt::Dynamic triples = list[i].isArray() ? entryAt(list[i].asArray(), 1) : rt::Dynamic();
        const int64_t here = triples.isArray() ? static_cast<int64_t>(triples.asArray()->size()) : 0;
        // `kept` still equal to the list's size means no cut has been made yet. If the limit were
        // 10 and two entries held 6 and 7 events, the second would keep 4 and the result would be
        // 13.
        if (kept == list.size() && count + here > kMaxEvents) {
            // The entry that passes the limit keeps the triples that fit.
            kept = i + 1;
            // The limit can only be passed by an entry that adds events, so `triples` is surely a
            // list here. If the limit was already reached exactly, this entry stays with an empty
            // list.
            rt::ArrayData& cut = *triples.asArray();
            cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(kMaxEvents - count), cut.end());
        }
        count += here;
    }
    if (kept < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
    return count;
}

// Parses and checks first, then trims, so the limits work on lists of known shape. The path is
// used only in messages.
rt::Dynamic Song::readChart(std::string_view text, const std::string& path, bool needsTempo) {
    rt::Dynamic chart;
    try {
        const std::string_view cleaned = cleanChartText(text);
        // Without a closing brace nothing is left to parse: say where the text stopped short.
        if (cleaned.empty()) {
            // Finds the end of the last visible character, where the error position should point.
            // Reaching 0 means the text was empty or only spaces.
            std::size_t end = text.size();
            while (end > 0 && isChartSpace(text[end - 1])) --end;
            throw rt::Error(end == 0 ? std::string("the file is empty")
                                     : "Invalid JSON at " + rt::json::position(text, end) +
                                           ": the text ends without a closing brace");
        }
        chart = parseJSONshit(std::string(cleaned));
    } catch (const rt::Error& e) {
        // Parse errors do not know the file, so its path is added here. checkChart stays outside
        // the try block because its messages already carry the path.
        throw rt::Error("The chart file " + path + " is broken: " + e.message());
    }
    checkChart(chart, path);
    // Outside the playable tempos the beat and step lengths stop being countable.
    const rt::Dynamic bpm = chart.field("bpm");
    if (needsTempo && (!bpm.isNumber() || !Conductor::isUsableTempo(bpm.toNumber())))
        throw rt::Error("The chart " + path + " has no usable \"bpm\" (" + rt::traceQuote(bpm.toString()) + "; a tempo " + Conductor::tempoRange() + ")");
    // A minute in milliseconds divided by the tempo gives a beat, and a quarter of that is a step:
    // 120 bpm gives 500 ms and 125 ms. Without a tempo the step is 0, so no hold pieces are
    // counted and each entry costs 1.
    const double stepCrochet = needsTempo ? 60000 / bpm.toNumber() / 4 : 0;
    if (const int64_t made = keepPlayableNotes(chart, stepCrochet); made > kMaxNotesAndPieces)
        RT_TRACE("The chart " + path + " would make " + std::to_string(made) + " notes and hold pieces, more than " +
                 std::to_string(kMaxNotesAndPieces) + "; its notes past that are left out");
    if (const int64_t events = keepPlayableEvents(chart); events > kMaxEvents)
        RT_TRACE("The chart " + path + " holds " + std::to_string(events) + " events, more than " +
                 std::to_string(kMaxEvents) + "; its events past that are left out");
    return chart;
}

rt::Dynamic Song::loadFromJson(const std::string& jsonInput, const std::optional<std::string>& folder) {
    const std::string key = Paths::formatToSongPath(folder.value_or("")) + "/" + Paths::formatToSongPath(jsonInput);
    const std::string file = "data/" + key + ".json";
    // The name is tested before any lookup, so one that climbs out with ".." never reaches the
    // disk or the asset libraries.
    if (!Paths::isSafeKey(file)) throw rt::Error("The chart name " + rt::traceQuote(file) + " leaves the data folder");
    std::string path;
    const std::string text = readChartText(file, path);
    // The events file holds events only: it needs no tempo and chooses no stage.
    const bool isEvents = jsonInput == "events";
    const rt::Dynamic chart = readChart(text, path, !isEvents);
    // The record is remembered by identity, so the edits made to it by onLoadJson below do not
    // lose its path.
    chartFiles().remember(chart, path);
    if (!isEvents) StageData::loadDirectory(chart);
    onLoadJson(chart);
    return chart;
}

// Brings older charts to the newer layout: player3 moves into gfVersion, and events stored among
// the notes move into their own list. A second call on the same chart changes nothing more, as the
// events field is then set.
void Song::onLoadJson(const rt::Dynamic& songJson) {
    if (songJson.field("gfVersion").isNull()) {
        songJson.setField("gfVersion", songJson.field("player3"));
        songJson.setField("player3", rt::Dynamic());
    }
    if (!songJson.field("events").isNull()) return;
    const rt::Array events = rt::makeArray();
    // The list is attached before it is filled, and the chart shares it, so later additions show
    // up there. A chart without such events still ends up with an empty list rather than null.
    songJson.setField("events", events);
    const rt::Dynamic notes = songJson.field("notes");
    if (!notes.isArray()) return;
    for (const rt::Dynamic& section : *notes.asArray()) {
        const rt::Dynamic list = section.isRecord() ? section.field("sectionNotes") : rt::Dynamic();
        if (!list.isArray()) continue;
        rt::Array entries = list.asArray();
        // The index moves on only when nothing was erased, because an erase brings the next entry
        // into the same slot.
        for (std::size_t i = 0; i < entries->size();) {
            // Held by value so that the entry and its elements outlive the erase below.
            const rt::Dynamic entry = entries->at(i);
            const rt::Dynamic value = entry.isArray() ? entryAt(entry.asArray(), 1) : rt::Dynamic();
            // A negative second element marks an event. `[1000, -1, "A", "x", "y"]` becomes
            // `[1000, [["A", "x", "y"]]]`, and elements missing from a short entry become null.
            if (value.isNumber() && value.toNumber() < 0) {
                const rt::Array& e = entry.asArray();
                events->push_back(rt::makeArray(
                    {entryAt(e, 0), rt::makeArray({rt::makeArray({entryAt(e, 2), entryAt(e, 3), entryAt(e, 4)})})}));
                entries->erase(entries->begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
}

// Ties the text names used by reflection to the members. Code that looks a member up by name
// depends on these strings, so renaming a C++ member must leave them unchanged.
void Song::describe(rt::ClassBuilder<Song>& c) {
    c.name("Song").parent<rt::Object>();
    c.constructor<std::string, rt::Array, double>({"song", "notes", "bpm"});
    c.field("song", &Song::song);
    c.field("notes", &Song::notes);
    c.field("events", &Song::events);
    c.field("bpm", &Song::bpm);
    c.field("needsVoices", &Song::needsVoices);
    c.field("arrowSkin", &Song::arrowSkin);
    c.field("splashSkin", &Song::splashSkin);
    c.field("speed", &Song::speed);
    c.field("stage", &Song::stage);
    c.field("player1", &Song::player1);
    c.field("player2", &Song::player2);
    c.field("player3", &Song::player3);
    c.field("gfVersion", &Song::gfVersion);
    c.staticFunction("loadFromJson", &loadFromJson);
    c.staticFunction("parseJSONshit", &parseJSONshit);
    c.staticFunction("onLoadJson", &onLoadJson);
}

void Section::describe(rt::ClassBuilder<Section>& c) {
    c.name("Section").parent<rt::Object>();
    c.constructor<int32_t>({"lengthInSteps"}, {16});
    c.field("sectionNotes", &Section::sectionNotes);
    c.field("lengthInSteps", &Section::lengthInSteps);
    c.field("gfSection", &Section::gfSection);
    c.field("typeOfSection", &Section::typeOfSection);
    c.field("mustHitSection", &Section::mustHitSection);
    // Bound to the class's one static variable, so the value is shared by all sections rather than
    // held by each.
    c.staticField("COPYCAT", &COPYCAT);
}
