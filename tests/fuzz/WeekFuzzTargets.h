// Body of the week file fuzz target, shared by the libFuzzer entry and the corpus test of the
// game suite. The bytes are read as a week file: refused files give null; anything thrown is a
// fault, and so is an accepted record whose week does not hold the shapes the menus index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "source/content/WeekData.h"

namespace fuzz {

struct WeekFault : std::logic_error {
    using std::logic_error::logic_error;
};

inline void weekFile(const uint8_t* data, size_t size) {
    const rt::Dynamic record = WeekData::parseWeekFile(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (record.isNull()) return;
    WeekData week(record);
    if (week.weekCharacters && week.weekCharacters->size() != 3) throw WeekFault("three menu characters expected");
    if (week.freeplayColor && week.freeplayColor->size() != 3) throw WeekFault("a colour of three parts expected");
    if (week.songs)
        for (const rt::Dynamic& song : *week.songs)
            if (!song.isArray() || song.asArray()->size() < 3 || !song.asArray()->at(0).isString())
                throw WeekFault("a song entry without name, icon and colour");
}

}  // namespace fuzz
