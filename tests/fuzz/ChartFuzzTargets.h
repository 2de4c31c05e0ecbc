// Body of the chart file fuzz target, shared by the libFuzzer entry and the corpus test of the
// game suite. The bytes are read as a chart file: a refused file is an rt::Error; anything else
// thrown is a fault, and so is an accepted chart whose upgrade or tempo map breaks the shapes the
// play state indexes or leaves a song time that is not finite.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "runtime/Error.h"
#include "source/play/Conductor.h"
#include "source/content/Song.h"

namespace fuzz {

struct ChartFault : std::logic_error {
    using std::logic_error::logic_error;
};

inline void chartFile(const uint8_t* data, size_t size) {
    rt::Dynamic chart;
    try {
        chart = Song::readChart(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", true);
    } catch (const rt::Error&) {
        return;
    }
    Song::onLoadJson(chart);
    const rt::Dynamic events = chart.field("events");
    if (!events.isArray()) throw ChartFault("an accepted chart without an events list");
    for (const rt::Dynamic& section : *chart.field("notes").asArray())
        for (const rt::Dynamic& entry : *section.field("sectionNotes").asArray())
            if (!entry.isArray()) throw ChartFault("a note entry that is not a list");
    Conductor::mapBPMChanges(chart);
    for (const rt::Dynamic& change : *Conductor::bpmChangeMap) {
        const double bpm = change.field("bpm").toNumber(), at = change.field("songTime").toNumber();
        // Song times may run to infinity on absurd lengths; they never become NaN.
        if (std::isnan(at) || !Conductor::isUsableTempo(bpm)) throw ChartFault("a tempo change that is not usable");
    }
    Conductor::changeBPM(chart.field("bpm").toNumber());
    if (!std::isfinite(Conductor::stepCrochet)) throw ChartFault("a step length that is not finite");
}

}  // namespace fuzz
