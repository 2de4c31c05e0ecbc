// Body of the chart file fuzz target, shared by the libFuzzer entry and the corpus test of the
// game suite. The bytes are read as a chart file: a refused file is an rt::Error; anything else
// thrown is a fault, and so is an accepted chart whose upgrade or tempo map breaks the shapes the
// play state indexes or leaves a song time that is not finite. An accepted chart is then turned into
// notes and hold pieces as the play state does, and its events (the same list an events file gives)
// are merged into a play state: a note without a finite time or a lane, or an event without a finite
// firing time or its name in the map of pushed events, or more events than a song holds, is a fault too.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "runtime/Error.h"
#include "source/play/Conductor.h"
#include "source/play/NoteLanes.h"
#include "source/play/PlayState.h"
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

    auto play = std::make_shared<PlayState>();
    // Charts past the play state's limit get no notes there; far smaller ones keep the run fast.
    constexpr int64_t kNotesPerRun = 4096;
    Conductor::changeBPM(PlayState::chartTempo(chart));
    if (Song::countNotesAndPieces(chart, Conductor::stepCrochet) <= kNotesPerRun)
        for (const rt::Dynamic& section : *chart.field("notes").asArray())
            NoteLanes::addSection(section, play->unspawnNotes, PlayState::chartSpeed(chart), play->noteTypeMap.get());
    for (const auto& note : play->unspawnNotes)
        if (!std::isfinite(note->strumTime) || note->noteData < 0 || note->noteData > 3)
            throw ChartFault("a note without a finite time or a lane");
    play->boyfriendGroup = std::make_shared<PxSpriteGroup>();
    play->dadGroup = std::make_shared<PxSpriteGroup>();
    play->gfGroup = std::make_shared<PxSpriteGroup>();
    play->mergeEvents(events, "fuzz.json");
    if (play->eventNotes.size() > static_cast<std::size_t>(Song::kMaxEvents)) throw ChartFault("more events than a song holds");
    for (const EventNote& event : play->eventNotes) {
        if (!std::isfinite(event.strumTime)) throw ChartFault("an event without a finite firing time");
        if (!play->eventPushedMap->exists(event.event)) throw ChartFault("a merged event missing from the pushed events");
    }
}

}  // namespace fuzz
