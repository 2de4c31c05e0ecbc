/*
 * Holds the tempo and turns times into steps and judgements. mapBPMChanges walks a chart once and
 * records where each tempo change falls, in steps and in milliseconds; stepAt later counts on from
 * the latest of those records. The state is static, so one clock serves whoever asks. Building the
 * map does not set the tempo, which changeBPM does separately. Writes by script name are held to
 * the same tempo range, but they throw where changeBPM traces and returns.
 */
#include "source/play/Conductor.h"

#include "runtime/Error.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"

#include <cmath>

RT_REGISTER_CLASS(Conductor)

double Conductor::bpm = 100;
// At 100 BPM a beat lasts 60 / 100 * 1000 = 600 ms, and a step, a quarter of it, 150 ms.
double Conductor::crochet = 60.0 / 100 * 1000;
double Conductor::stepCrochet = 60.0 / 100 * 1000 / 4;
double Conductor::songPosition = 0;
double Conductor::lastSongPos = 0;
double Conductor::offset = 0;
// From the safe-frames setting's default (10), before any setting is loaded.
double Conductor::safeZoneOffset = 10.0 / 60 * 1000;
rt::Array Conductor::bpmChangeMap = rt::makeArray();

// A NaN fails both comparisons and is refused like a tempo out of range.
bool Conductor::isUsableTempo(double v) { return v >= kMinTempo && v <= kMaxTempo; }

std::string Conductor::tempoRange() {
    return "from " + rt::Dynamic(kMinTempo).toString() + " to " + rt::Dynamic(kMaxTempo).toString() + " BPM";
}

namespace {

// What a script may write by name into the clock's lengths: a beat or step of a playable tempo.
double checkedLength(const char* field, double value, double current, double perBeat) {
    // The fastest tempo gives the shortest length: a beat (perBeat 1) may last from 60 to 60000
    // ms, a step (perBeat 4) from 15 to 15000 ms. A NaN passes neither test and ends in the throw.
    const double shortest = 60000 / Conductor::kMaxTempo / perBeat, longest = 60000 / Conductor::kMinTempo / perBeat;
    if (value >= shortest && value <= longest) return value;
    throw rt::Error("Conductor." + std::string(field) + " " + rt::Dynamic(value).toString() + " is not a length from " +
                    rt::Dynamic(shortest).toString() + " to " + rt::Dynamic(longest).toString() + " ms; " +
                    rt::Dynamic(current).toString() + " is kept");
}

}  // namespace

void Conductor::changeBPM(double newBpm) {
    // Outside the range the beat and step lengths stop being countable (or never end).
    if (!isUsableTempo(newBpm)) {
        RT_TRACE("Tempo " + rt::Dynamic(newBpm).toString() + " is not " + tempoRange() + "; " + rt::Dynamic(bpm).toString() +
                 " is kept");
        return;
    }
    // The three values change together here: 150 BPM gives a beat of 400 ms and a step of 100 ms.
    bpm = newBpm;
    crochet = 60 / newBpm * 1000;
    stepCrochet = crochet * 0.25;
}

void Conductor::mapBPMChanges(const rt::Dynamic& song) {
    bpmChangeMap = rt::makeArray();
    double curBpm = song.field("bpm").toNumber();
    if (!isUsableTempo(curBpm)) {
        RT_TRACE("The chart's bpm " + song.field("bpm").toString() + " is not " + tempoRange() + "; 100 is used");
        curBpm = 100;
    }
    // Steps and milliseconds are summed side by side, so at the top of each turn they give the
    // start of that section.
    int32_t totalSteps = 0;
    double totalPos = 0;
    const rt::Dynamic notes = song.field("notes");
    const std::size_t count = notes.isArray() ? notes.asArray()->size() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const rt::Dynamic section = notes.asArray()->at(i);
        if (section.field("changeBPM").isTruthy()) {
            const double sectionBpm = section.field("bpm").toNumber();
            if (!isUsableTempo(sectionBpm)) {
                RT_TRACE("Section " + std::to_string(i) + " changes to tempo " + section.field("bpm").toString() +
                         ", which is not " + tempoRange() + "; the change is skipped");
            } else if (sectionBpm != curBpm) {
                // The record is made before the section's own length is added, so it marks the
                // section's first step. A section that names the tempo already in force adds no
                // record.
                curBpm = sectionBpm;
                bpmChangeMap->push_back(rt::makeRecord({{"stepTime", totalSteps}, {"songTime", totalPos}, {"bpm", curBpm}}));
            }
        }
        const double length = section.field("lengthInSteps").toNumber();
        // A length that is not finite counts as no steps, so the section takes up no time.
        const int32_t deltaSteps = std::isfinite(length) ? rt::toInt(length) : 0;
        // Whole-number arithmetic wraps as the scripts' Int does, never overflowing.
        totalSteps = static_cast<int32_t>(static_cast<uint32_t>(totalSteps) + static_cast<uint32_t>(deltaSteps));
        // Uses the tempo in force after any change above: 16 steps at 120 BPM last 125 ms each,
        // 2000 ms together.
        totalPos += (60 / curBpm * 1000) * 0.25 * deltaSteps;
    }
    RT_TRACE("new BPM map BUDDY " + rt::Dynamic(bpmChangeMap).toString());
}

// The windows are tried in the order sick, good, bad; the first that holds diff wins, and its
// limit belongs to it. The sign of diff counts, so callers should pass the distance from the note
// as a positive number.
std::string Conductor::judgeNote(const rt::Dynamic&, double diff) {
    const int32_t windows[] = {ClientPrefs::sickWindow, ClientPrefs::goodWindow, ClientPrefs::badWindow};
    static const char* const names[] = {"sick", "good", "bad"};
    for (int i = 0; i < 3; ++i)
        if (diff <= windows[i]) return names[i];
    return "shit";
}

// The loop does not stop at the first match: the last change at or before position wins, which
// relies on the map being in song order. With a change at 2000 ms and step 16, a stepCrochet of
// 100 and no offset, position 2550 gives 16 + floor(5.5) = 21. The steps since the change are
// counted with the current stepCrochet, so the clock should already run at that change's tempo.
int32_t Conductor::stepAt(double position, double noteOffset) {
    double stepTime = 0, songTime = 0;
    for (const rt::Dynamic& change : *bpmChangeMap) {
        // Scripts can replace the map by name, so entries of another shape are passed over.
        if (!change.isRecord()) continue;
        const rt::Dynamic* at = change.asRecord()->find("songTime");
        if (!at || !at->isNumber()) continue;
        if (position >= at->toNumber()) {
            songTime = at->toNumber();
            const rt::Dynamic* step = change.asRecord()->find("stepTime");
            stepTime = step ? step->toNumber() : 0;
        }
    }
    // Steps that are not finite (a clock without a usable tempo) count as 0 rather than wrap.
    const double step = stepTime + std::floor((position - noteOffset - songTime) / stepCrochet);
    // The bound of 2e9 keeps the cast inside int32_t, which ends near 2.147e9.
    return std::isfinite(step) && std::abs(step) < 2e9 ? static_cast<int32_t>(step) : 0;
}

void Conductor::describe(rt::ClassBuilder<Conductor>& c) {
    c.name("Conductor").parent<rt::Object>();
    c.constructor<>();
    // A write by name changes only its own field, but never to a length no song can count steps by.
    c.staticProperty("bpm", [] { return bpm; }, [](double v) {
        if (!isUsableTempo(v))
            throw rt::Error("Conductor.bpm " + rt::Dynamic(v).toString() + " is not " + tempoRange() + "; " +
                            rt::Dynamic(bpm).toString() + " is kept");
        bpm = v;
    });
    c.staticProperty("crochet", [] { return crochet; }, [](double v) { crochet = checkedLength("crochet", v, crochet, 1); });
    c.staticProperty("stepCrochet", [] { return stepCrochet; },
                     [](double v) { stepCrochet = checkedLength("stepCrochet", v, stepCrochet, 4); });
    c.staticField("songPosition", &songPosition);
    c.staticField("lastSongPos", &lastSongPos);
    c.staticField("offset", &offset);
    c.staticField("safeZoneOffset", &safeZoneOffset);
    c.staticField("bpmChangeMap", &bpmChangeMap);
    c.staticFunction("changeBPM", &changeBPM);
    c.staticFunction("mapBPMChanges", &mapBPMChanges);
    c.staticFunction("judgeNote", &judgeNote);
}
