#pragma once
// The weeks: week files under "weeks/" of the assets, the mods root and each enabled mod folder,
// gathered in menu order by the week lists and the mod list, with the mod folder each came from.
// A week file that is not valid JSON or not shaped like a week is skipped with a trace line.

#include "runtime/Containers.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class WeekData : public rt::Object {
    RT_CLASS(WeekData)

public:
    explicit WeekData(const rt::Dynamic& record = {});

    std::string folder;
    rt::Array songs;
    rt::Array weekCharacters;
    std::string weekBackground;
    std::string weekBefore;
    std::string storyName;
    std::string weekName;
    rt::Array freeplayColor;
    bool startUnlocked = false;
    bool hideStoryMode = false;
    bool hideFreeplay = false;
    std::string difficulties;
    // The file the week was read from, for the lines about what it names.
    std::string file;

    // Week name -> WeekData, and the names in menu order.
    static std::shared_ptr<rt::StringMap> weeksLoaded;
    static std::vector<std::string> weeksList;

    static void reloadWeekFiles(std::optional<bool> isStoryMode = std::nullopt);
    // The parsed week record; null for a missing, empty, unparsable or wrongly shaped file.
    static rt::Dynamic getWeekFile(const std::string& path);
    // The same for a file's text; `path` names the file in the trace line of a refused one.
    static rt::Dynamic parseWeekFile(const std::string& text, const std::string& path);
    static void addWeek(const std::string& weekName, const std::string& path, const std::string& directory,
                        int32_t index, int32_t builtinCount);
    static rt::Dynamic createWeekFile();
    static std::optional<std::string> getWeekFileName();
    static std::shared_ptr<WeekData> getCurrentWeek();
    static void setDirectoryFromWeek(const std::shared_ptr<WeekData>& week = nullptr);

    // Whether a parsed record has the shape the readers expect (absent keys allowed).
    static bool isWeekRecord(const rt::Dynamic& record);
    // What makes a record no week ("\"songs\" is a string, not ..."); empty when it is one.
    static std::string weekRecordProblem(const rt::Dynamic& record);
    // Songs a week may list, far past any real week's: the menus make rows, letters and icons
    // for each.
    static constexpr std::size_t kMaxSongs = 500;
    // Cuts the record's song list to kMaxSongs, with a trace naming the file when it does.
    static void keepSongsThatFit(const rt::Dynamic& record, const std::string& path);
};
