/*
 * Keeps three tables of numbers, all keyed by formatSong, and mirrors them into the save. Each
 * setter changes its table and then stores that whole table, and saveScore and the getters go
 * through the setters. A getter can therefore write to the save as well. The load call belongs
 * after PxG::save is bound and before the first setter or getter, because an earlier write would
 * put a nearly empty table over the saved one.
 */
#include "source/content/Highscore.h"

#include "engine/PxG.h"
#include "engine/util/PxSave.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"
#include "source/content/CoolUtil.h"
#include "source/content/Paths.h"

#include <cmath>

RT_REGISTER_CLASS(Highscore)

std::shared_ptr<rt::StringMap> Highscore::weekScores = std::make_shared<rt::StringMap>();
// The tables start as empty maps rather than null, since setters and getters use them without a
// check; load replaces one only with a map it really found.
std::shared_ptr<rt::StringMap> Highscore::songScores = std::make_shared<rt::StringMap>();
std::shared_ptr<rt::StringMap> Highscore::songRating = std::make_shared<rt::StringMap>();

namespace {

// The table goes whole into the save under its key; a failed write is traced and the table keeps
// the change for the next flush.
void storeScoreTable(const char* saveKey, const std::shared_ptr<rt::StringMap>& table) {
    // Returning here also keeps the lines below from using a null save or a value that is no
    // record.
    if (!PxG::save || !PxG::save->data.isRecord()) {
        RT_TRACE("The game's save slot is not bound; the high scores are kept in memory only");
        return;
    }
    // The table must be in the record before the flush, which is given the save as a whole.
    PxG::save->data.asRecord()->set(saveKey, rt::Dynamic(table));
    ClientPrefs::flushSlot(*PxG::save, "the high scores");
}

// The stored number under key, 0 (written through `set`) when there is none.
double storedOrZero(const std::shared_ptr<rt::StringMap>& table, const std::string& key, void (*set)(const std::string&, int32_t)) {
    // The zero goes through the setter, so the first look at an unplayed song flushes the save
    // once; later looks find the entry.
    if (!table->exists(key)) set(key, 0);
    return table->get(key).toNumber();
}

// Fits setRating, which takes a double, to the int32_t signature storedOrZero expects. The number
// passed is ignored.
void setRatingZero(const std::string& key, int32_t) { Highscore::setRating(key, 0); }

// A NaN or infinite value from a damaged save becomes 0 before it reaches the integer conversion.
int32_t wholeScore(double v) { return std::isfinite(v) ? rt::toInt(v) : 0; }

}  // namespace

// Overwrites whatever is stored, even a higher score; the comparison is made in saveScore.
void Highscore::setScore(const std::string& key, int32_t score) {
    songScores->set(key, score);
    storeScoreTable("songScores", songScores);
}

void Highscore::setWeekScore(const std::string& key, int32_t score) {
    weekScores->set(key, score);
    storeScoreTable("weekScores", weekScores);
}

void Highscore::setRating(const std::string& key, double rating) {
    songRating->set(key, rating);
    storeScoreTable("songRating", songRating);
}

// With Easy, Normal, Hard, "My Song" at 2 becomes "my-song-hard" and at 1 "my-song". The key
// depends on the difficulty list at the time of the call, so the same list must be set when saving
// and reading.
std::string Highscore::formatSong(const std::string& song, int32_t difficulty) {
    return Paths::formatToSongPath(song) + CoolUtil::getDifficultyFilePath(difficulty);
}

void Highscore::resetSong(const std::string& song, int32_t difficulty) {
    const std::string key = formatSong(song, difficulty);
    setScore(key, 0);
    setRating(key, 0);
}

void Highscore::resetWeek(const std::string& week, int32_t difficulty) { setWeekScore(formatSong(week, difficulty), 0); }

double Highscore::floorDecimal(double value, int32_t decimals) {
    if (decimals < 1) return std::floor(value);
    double m = 1;
    // Stopping once m is infinite ends the loop after about 309 rounds, however large decimals is.
    for (int32_t i = 0; i < decimals && std::isfinite(m); ++i) m *= 10;
    // Past the range of a double's decimals the value is already as precise as it gets.
    if (!std::isfinite(m)) return value;
    // For 97.456 and 2 places: 9745.6 is floored to 9745, giving 97.45. Negative values go away
    // from zero: -1.25 at 1 place gives -1.3.
    return std::floor(value * m) / m;
}

void Highscore::saveScore(const std::string& song, int32_t score, int32_t difficulty, double rating) {
    const std::string key = formatSong(song, difficulty);
    // An equal score returns too, so a repeat with the same score but a better rating changes
    // nothing.
    if (songScores->exists(key) && songScores->get(key).toNumber() >= score) return;
    setScore(key, score);
    // A NaN rating fails this test as well and is not stored.
    if (rating >= 0) setRating(key, rating);
}

void Highscore::saveWeekScore(const std::string& week, int32_t score, int32_t difficulty) {
    const std::string key = formatSong(week, difficulty);
    // A week without an entry takes any score, even 0.
    if (!weekScores->exists(key) || weekScores->get(key).toNumber() < score) setWeekScore(key, score);
}

int32_t Highscore::getScore(const std::string& song, int32_t difficulty) {
    return wholeScore(storedOrZero(songScores, formatSong(song, difficulty), &setScore));
}

double Highscore::getRating(const std::string& song, int32_t difficulty) {
    // A damaged save's rating that is no number would stay on the free play screen for every song.
    const double rating = storedOrZero(songRating, formatSong(song, difficulty), &setRatingZero);
    return std::isfinite(rating) ? rating : 0;
}

int32_t Highscore::getWeekScore(const std::string& week, int32_t difficulty) {
    return wholeScore(storedOrZero(weekScores, formatSong(week, difficulty), &setWeekScore));
}

void Highscore::load() {
    // With no save this is null, the record test fails and the tables stay as they are.
    const rt::Dynamic data = PxG::save ? PxG::save->data : rt::Dynamic();
    if (!data.isRecord()) return;
    // Pointers to the static members, so that the loop can replace the maps themselves.
    const std::pair<const char*, std::shared_ptr<rt::StringMap>*> tables[] = {
        {"weekScores", &weekScores}, {"songScores", &songScores}, {"songRating", &songRating}};
    for (const auto& [key, table] : tables) {
        const rt::Dynamic saved = data.field(key);
        // A key the save does not have yet is normal and leaves its table alone without a trace.
        if (saved.isNull()) continue;
        auto map = saved.isObject() ? saved.asObject<rt::StringMap>() : nullptr;
        if (map)
            *table = std::move(map);
        else
            RT_TRACE("The saved \"" + std::string(key) + "\" is not a table of scores; it is left out");
    }
}

void Highscore::describe(rt::ClassBuilder<Highscore>& c) {
    c.name("Highscore").parent<rt::Object>();
    c.staticField("weekScores", &weekScores);
    c.staticField("songScores", &songScores);
    c.staticField("songRating", &songRating);
    c.staticFunction("resetSong", &resetSong);
    c.staticFunction("resetWeek", &resetWeek);
    c.staticFunction("floorDecimal", &floorDecimal);
    // By name a missing rating means "none", as it does in code.
    c.staticFunction("saveScore", [](const std::string& song, int32_t score, int32_t difficulty, rt::Dynamic rating) {
        // Taking a Dynamic lets null be told from 0: a rating of 0 is stored, while null becomes
        // -1 and leaves the old one.
        saveScore(song, score, difficulty, rating.isNull() ? -1 : rating.toNumber());
    });
    c.staticFunction("saveWeekScore", &saveWeekScore);
    c.staticFunction("setScore", &setScore);
    c.staticFunction("setWeekScore", &setWeekScore);
    c.staticFunction("setRating", &setRating);
    c.staticFunction("formatSong", &formatSong);
    c.staticFunction("getScore", &getScore);
    c.staticFunction("getRating", &getRating);
    c.staticFunction("getWeekScore", &getWeekScore);
    c.staticFunction("load", &load);
}
