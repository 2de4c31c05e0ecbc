#pragma once
// Charts: the loader that finds, reads, cleans and upgrades a chart file (the result is the parsed
// JSON record itself), and the typed record classes of a chart and of a section.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Song : public rt::Object {
    RT_CLASS(Song)

public:
    Song(std::string song, rt::Array notes, double bpm);

    std::string song;
    rt::Array notes;
    rt::Array events;
    double bpm = 0;
    bool needsVoices = true;
    std::optional<std::string> arrowSkin;
    std::optional<std::string> splashSkin;
    double speed = 1;
    std::optional<std::string> stage;
    std::string player1 = "bf";
    std::string player2 = "dad";
    std::optional<std::string> player3 = "gf";
    std::optional<std::string> gfVersion = "gf";

    // The chart of jsonInput (song name and difficulty suffix, or "events") in the folder of the
    // song: the mods tree first, then the assets tree. Throws rt::Error naming the file when it
    // is missing, unreadable, not JSON or not shaped like a chart.
    static rt::Dynamic loadFromJson(const std::string& jsonInput, const std::optional<std::string>& folder = std::nullopt);
    // The file loadFromJson read the chart (or events file) from, as the log names it
    // ("mods/<mod>/data/<song>/<chart>.json"); empty for a chart read from no file (a new one of
    // the chart editor, its autosave).
    static std::string fileOf(const rt::Dynamic& chart);
    // How a log line names the chart: its file, else "the chart \"<song>\" (read from no file)".
    static std::string chartName(const rt::Dynamic& chart);
    // The "song" object of a chart text, with "validScore" true. Throws rt::Error on bad text.
    static rt::Dynamic parseJSONshit(const std::string& rawJson);
    // Older layouts in place: "player3" becomes "gfVersion"; note entries with a negative value
    // become events when the chart has no "events" list.
    static void onLoadJson(const rt::Dynamic& songJson);

    // The text the loader parses: trimmed, then cut after its last "}".
    static std::string_view cleanChartText(std::string_view text);
    // The chart of a chart file's text (cleaned, parsed, checked; a usable "bpm" when needsTempo),
    // not yet upgraded. Errors name path.
    static rt::Dynamic readChart(std::string_view text, const std::string& path, bool needsTempo);
    // Refuses a chart whose shape its readers would index past: "notes" a list of sections each
    // with a "sectionNotes" list of entries that are lists, and a usable starting tempo.
    static void checkChart(const rt::Dynamic& chart, const std::string& path);
    // Lines naming the file for the chart's fields of the wrong kind and its first unusable event;
    // a scroll speed no song plays at is said too, and 1 written in its place.
    static void checkChartFields(const rt::Dynamic& chart, const std::string& path);

    // A scroll speed above this moves a note across the whole screen between two frames.
    static constexpr double kMaxScrollSpeed = 100;
    // Notes move at the speed rounded to two decimals: at 0 or below they stand still or run
    // backwards and never reach the receptors.
    static bool isPlayableSpeed(double speed);
    // "above 0 and at most 100", for messages about a refused speed.
    static std::string speedRange();

    // A hold is cut at this many steps: a hostile length must not build millions of pieces.
    static constexpr int32_t kMaxSustainPieces = 4096;
    // Notes and hold pieces a chart may make in all, well past any real song's: a chart's notes
    // past it are left out before one is built (each note costs memory and load time).
    static constexpr int64_t kMaxNotesAndPieces = 30000;
    // Hold pieces are never closer than a frame at the highest frame rate (240): closer ones
    // could never be seen apart, and a hostile tempo would make a hold of pieces all in one place.
    static constexpr double kMinPieceMs = 1000.0 / 240;
    // The time between a hold's pieces at this step length.
    static double pieceStep(double stepCrochet);
    // Pieces a hold of this length has at this step length (one a pieceStep), cut at
    // kMaxSustainPieces (0 for no hold, or a step length that is not positive). The hold is drawn
    // with one piece more.
    static int32_t sustainSteps(double sustain, double stepCrochet);
    // Notes and pieces the chart's note entries make at its starting tempo.
    static int64_t countNotesAndPieces(const rt::Dynamic& chart, double stepCrochet);
    // Leaves out the chart's note entries, in section order, from the first that would pass
    // kMaxNotesAndPieces; the sections themselves stay (their tempo and camera). Answers the notes
    // and pieces the chart would have made in all, before the cut.
    static int64_t keepPlayableNotes(const rt::Dynamic& chart, double stepCrochet);
    // Events a chart (or an events file) may hold in all, each name with its two values counting
    // one, well past any real song's: each is asked of the scripts when the song loads and sent
    // to them when it fires.
    static constexpr int64_t kMaxEvents = 10000;
    // Leaves out the chart's events from the first that would pass kMaxEvents. Answers the events
    // the chart held in all, before the cut.
    static int64_t keepPlayableEvents(const rt::Dynamic& chart);
};

class Section : public rt::Object {
    RT_CLASS(Section)

public:
    explicit Section(int32_t lengthInSteps = 16);

    rt::Array sectionNotes;
    int32_t lengthInSteps = 16;
    bool gfSection = false;
    int32_t typeOfSection = 0;
    bool mustHitSection = true;

    static int32_t COPYCAT;
};
