#pragma once
// The musical clock: the tempo with the beat and step lengths that follow from it, the song
// position the running screen writes, the tempo changes of the loaded chart, the safe zone of a
// hit and the judgement of a hit's timing.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <string>

class Conductor : public rt::Object {
    RT_CLASS(Conductor)

public:
    Conductor() = default;

    static double bpm;
    static double crochet;
    static double stepCrochet;
    static double songPosition;
    static double lastSongPos;
    static double offset;
    static double safeZoneOffset;
    // Records {stepTime (Int), songTime (ms), bpm}, in song order.
    static rt::Array bpmChangeMap;

    // Tempos a chart or script may set: beyond them a beat is too long to wait for or so short that
    // the song's steps can no longer be counted.
    static constexpr double kMinTempo = 1;
    static constexpr double kMaxTempo = 1000;

    // A tempo outside the playable range is refused with a trace line.
    static void changeBPM(double newBpm);
    // A tempo change to a tempo outside the playable range is skipped with a trace line.
    static void mapBPMChanges(const rt::Dynamic& song);
    static std::string judgeNote(const rt::Dynamic& note, double diff = 0);

    // A tempo from kMinTempo to kMaxTempo beats a minute.
    static bool isUsableTempo(double bpm);
    // "from 1 to 1000 BPM", for messages about a refused tempo.
    static std::string tempoRange();
    // The step at `position` through the tempo map, `noteOffset` ms later.
    static int32_t stepAt(double position, double noteOffset);
};
