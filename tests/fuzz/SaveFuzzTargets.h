// Body of the save slot fuzz target, shared by the libFuzzer entry and the corpus test of the game
// suite. The bytes are a save file as the slots decode it: one that does not decode to a data object
// is kept aside by the slot and read as empty. A decoded object becomes the data of the game's slot
// and of the key-binding slot, and the settings, key bindings, high scores and achievements are read
// from it as the title screen reads them, then used as the menus use them. Anything thrown is a
// fault, and so is a value read in past the range the game uses it in: a setting outside its
// bounds, a binding that is not a pair of key codes, a rating that is not a finite number, an
// unlocked achievement that is no flag or a negative counter.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/PxG.h"
#include "engine/util/PxSave.h"
#include "runtime/Error.h"
#include "runtime/Serializer.h"
#include "source/content/Achievements.h"
#include "source/content/Highscore.h"
#include "source/input/ClientPrefs.h"

namespace fuzz {

struct SaveFault : std::logic_error {
    using std::logic_error::logic_error;
};

namespace saveslot {

template <class T>
void inRange(const char* name, T value, double low, double high) {
    if (!(value >= low && value <= high)) throw SaveFault(std::string("a saved ") + name + " outside its range");
}

inline void wholeList(const char* name, const rt::Array& list, size_t size) {
    if (!list || list->size() != size) throw SaveFault(std::string("a saved ") + name + " of the wrong length");
    for (const rt::Dynamic& v : *list)
        if (!v.isNumber() || !std::isfinite(v.toNumber())) throw SaveFault(std::string("a saved ") + name + " holding a non-number");
}

inline void resetStatics() {
    ClientPrefs::resetToDefaults();
    Highscore::weekScores = std::make_shared<rt::StringMap>();
    Highscore::songScores = std::make_shared<rt::StringMap>();
    Highscore::songRating = std::make_shared<rt::StringMap>();
    Achievements::achievementsMap = std::make_shared<rt::StringMap>();
    Achievements::henchmenDeath = 0;
}

}  // namespace saveslot

inline void saveSlot(const uint8_t* data, size_t size) {
    rt::Dynamic value;
    try {
        value = rt::Unserializer::run(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const rt::Error&) {
        return;
    }
    if (!value.isRecord() || !value.asRecord()) return;
    saveslot::resetStatics();
    const auto previous = PxG::save;
    // An unbound slot holding the data: what the menus write back stays in memory.
    PxG::save = std::make_shared<PxSave>();
    PxG::save->data = value;
    if (auto controls = ClientPrefs::bindControlsSlot()) {
        const rt::Record& record = controls->data.asRecord();
        record->clear();
        for (const std::string& key : value.asRecord()->keys()) record->set(key, value.asRecord()->get(key));
    }

    ClientPrefs::loadPrefs();
    Highscore::load();
    Achievements::loadAchievements();

    using saveslot::inRange;
    inRange("framerate", ClientPrefs::framerate, 60, 240);
    inRange("noteOffset", ClientPrefs::noteOffset, 0, 500);
    inRange("healthBarAlpha", ClientPrefs::healthBarAlpha, 0, 1);
    inRange("ratingOffset", ClientPrefs::ratingOffset, -30, 30);
    inRange("sickWindow", ClientPrefs::sickWindow, 15, 45);
    inRange("goodWindow", ClientPrefs::goodWindow, 15, 90);
    inRange("badWindow", ClientPrefs::badWindow, 15, 135);
    inRange("safeFrames", ClientPrefs::safeFrames, 2, 10);
    inRange("scriptMemoryMB", ClientPrefs::scriptMemoryMB, ClientPrefs::kMinScriptMemoryMB, 2147483647.0);
    saveslot::wholeList("comboOffset", ClientPrefs::comboOffset, 4);
    if (!ClientPrefs::arrowHSV || ClientPrefs::arrowHSV->size() != 4) throw SaveFault("saved note colours not of four lanes");
    for (const rt::Dynamic& lane : *ClientPrefs::arrowHSV) {
        if (!lane.isArray()) throw SaveFault("saved note colours of a lane that is no list");
        saveslot::wholeList("note colour", lane.asArray(), 3);
    }
    for (const std::string& action : ClientPrefs::keyBinds->keys()) {
        const rt::Dynamic keys = ClientPrefs::keyBinds->get(action);
        if (!keys.isArray() || keys.asArray()->size() != 2 || !keys.at(0).isInt() || !keys.at(1).isInt())
            throw SaveFault("a binding that is not a pair of key codes: " + action);
    }

    for (const auto* table : {&Highscore::songScores, &Highscore::weekScores, &Highscore::songRating})
        for (const std::string& key : (*table)->keys()) {
            (void)Highscore::getScore(key, 0);
            (void)Highscore::getWeekScore(key, 0);
            if (!std::isfinite(Highscore::getRating(key, 0))) throw SaveFault("a saved rating that is not a finite number: " + key);
        }
    for (const std::string& tag : Achievements::achievementsMap->keys()) {
        if (!Achievements::achievementsMap->get(tag).isBool()) throw SaveFault("an achievement that is no flag: " + tag);
        (void)Achievements::isAchievementUnlocked(tag);
    }
    if (Achievements::henchmenDeath < 0) throw SaveFault("a negative counter of defeated henchmen");

    ClientPrefs::saveSettings();
    PxG::save = previous;
    saveslot::resetStatics();
}

}  // namespace fuzz
