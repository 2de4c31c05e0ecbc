/*
 * Keeps the achievement table, the map of unlocked tags and the henchmen counter as statics, which
 * reflection also offers by name. The tag links them: it is the third entry of a table row and the
 * key in the map. Loading merges saved data into these statics and leaves alone whatever the save
 * lacks or holds in the wrong form.
 */
#include "source/content/Achievements.h"

#include "engine/PxG.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxSave.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"

RT_REGISTER_CLASS(Achievements)

namespace {

// Builds the rows as plain arrays [name, description, tag, hidden]. The order of the entries is
// fixed, since getAchievementIndex reads the tag at position 2, and the order of the rows decides
// the index it returns.
rt::Array achievementTable() {
    struct Row {
        const char *name, *description, *tag;
        bool hidden;
    };
    static const Row rows[] = {
        {"Freaky on a Mardock Dazir", "Play on a Mardock... Dazir.", "mardock_night_play", true},
        {"She Calls Me Daddy Too", "Beat Week 1 on Hard with no Misses.", "week1_nomiss", false},
        {"No More Tricks", "Beat Week 2 on Hard with no Misses.", "week2_nomiss", false},
        {"Call Me The Hitman", "Beat Week 3 on Hard with no Misses.", "week3_nomiss", false},
        {"Lady Killer", "Beat Week 4 on Hard with no Misses.", "week4_nomiss", false},
        {"Missless Christmas", "Beat Week 5 on Hard with no Misses.", "week5_nomiss", false},
        {"Highscore!!", "Beat Week 6 on Hard with no Misses.", "week6_nomiss", false},
        {"You'll Pay For That...", "Beat Week 7 on Hard with no Misses.", "week7_nomiss", true},
        {"What a Kelvor Disaster!", "Complete a Song with a rating lower than 20%.", "ur_bad", false},
        {"Perfectionist", "Complete a Song with a rating of 100%.", "ur_good", false},
        {"Roadkill Enthusiast", "Watch the Henchmen die over 100 times.", "roadkill_enthusiast", false},
        {"Oversinging Much...?", "Hold down a note for 10 seconds.", "oversinging", false},
        {"Hyperactive", "Finish a Song without going Idle.", "hype", false},
        {"Just the Two of Us", "Finish a Song pressing only two keys.", "two_keys", false},
        {"Toaster Gamer", "Have you tried to run the game on a toaster?", "toastie", false},
        {"Debugger", "Beat the \"Test\" Stage from the Chart Editor.", "debugger", true},
    };
    rt::Array table = rt::makeArray();
    for (const Row& r : rows) table->push_back(rt::makeArray({r.name, r.description, r.tag, r.hidden}));
    return table;
}

// A saved map of tags to flags; anything else is not taken.
std::shared_ptr<rt::StringMap> savedTagMap(const rt::Dynamic& value) {
    auto map = value.isObject() ? value.asObject<rt::StringMap>() : nullptr;
    if (!map) return nullptr;
    // One value that is not a bool refuses the whole map, not just that entry; an empty map is
    // accepted.
    bool flags = true;
    map->forEach([&](const std::string&, const rt::Dynamic& v) { flags = flags && v.isBool(); });
    return flags ? map : nullptr;
}

// Accepts the counter in whichever kind the save holds it: true gives 1 and false 0, a float is
// converted to an integer, and text or any other kind counts as 0.
int32_t savedCounter(const rt::Dynamic& v) {
    if (v.isInt()) return v.asInt();
    if (v.isFloat()) return rt::toInt(v.asFloat());
    if (v.isBool()) return v.asBool() ? 1 : 0;
    return 0;
}

}  // namespace

rt::Array Achievements::achievementsStuff = achievementTable();
std::shared_ptr<rt::StringMap> Achievements::achievementsMap = std::make_shared<rt::StringMap>();
int32_t Achievements::henchmenDeath = 0;

// Marks the tag in the map in memory and plays the sound. It checks neither that the table knows
// the tag nor that it is already unlocked, so a repeated call plays the sound again; callers ask
// isAchievementUnlocked first if that matters.
void Achievements::unlockAchievement(const std::string& name) {
    achievementsMap->set(name, true);
    if (PxG::sound) PxG::sound->play(Paths::sound("confirmMenu"), 0.7);
}

// A tag counts as unlocked only if it is present and holds the bool true. An unknown tag or a
// value of another kind gives false.
bool Achievements::isAchievementUnlocked(const std::string& name) {
    const rt::Dynamic* v = achievementsMap->find(name);
    return v && v->isBool() && v->asBool();
}

// Finds a tag's row by a walk from the top, so the first match wins: "week1_nomiss" gives 1 and
// "ur_bad" gives 8 in the built-in table. An unknown tag or a null table gives -1, which callers
// must test before using it as an index.
int32_t Achievements::getAchievementIndex(const std::string& name) {
    const std::size_t count = achievementsStuff ? achievementsStuff->size() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const rt::Dynamic row = achievementsStuff->at(i);
        // The table can be reached by name from outside, so a row that is not an array or has no
        // third entry is passed over.
        if (row.isArray() && row.asArray()->size() > 2) {
            const rt::Dynamic tag = row.asArray()->at(2);
            if (tag.isString() && tag.asString() == name) return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Needs the save to be bound first; with no save, or data that is not a record, nothing changes.
void Achievements::loadAchievements() {
    const rt::Dynamic data = PxG::save ? PxG::save->data : rt::Dynamic();
    if (!data.isRecord()) return;
    if (const rt::Dynamic stored = data.field("achievementsMap"); !stored.isNull()) {
        if (auto map = savedTagMap(stored))
            achievementsMap = std::move(map);
        else
            RT_TRACE("The saved achievements are not a map of flags; the ones in memory stay");
    }
    // This form is a plain list of tags. It is read after the map because the step above may
    // replace the map, which would lose tags added earlier; here they are added to whatever was
    // loaded.
    if (const rt::Dynamic older = data.field("achievementsUnlocked"); !older.isNull()) {
        if (older.isArray()) {
            for (const rt::Dynamic& tag : *older.asArray())
                if (tag.isString()) achievementsMap->set(tag.asString(), true);
        } else {
            RT_TRACE("The saved list of achievements is not a list; it is left out");
        }
    }
    // The saved count is taken only while the one in memory is 0, so loading again does not
    // overwrite deaths already counted: with 5 in memory and 3 saved, it stays 5.
    if (henchmenDeath == 0)
        if (const rt::Dynamic counter = data.field("henchmenDeath"); !counter.isNull()) henchmenDeath = savedCounter(counter);
}

void Achievements::describe(rt::ClassBuilder<Achievements>& c) {
    c.name("Achievements").parent<rt::Object>();
    c.staticField("achievementsStuff", &achievementsStuff);
    c.staticField("achievementsMap", &achievementsMap);
    c.staticField("henchmenDeath", &henchmenDeath);
    c.staticFunction("unlockAchievement", &unlockAchievement);
    c.staticFunction("isAchievementUnlocked", &isAchievementUnlocked);
    c.staticFunction("getAchievementIndex", &getAchievementIndex);
    c.staticFunction("loadAchievements", &loadAchievements);
}
