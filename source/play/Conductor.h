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

    // A tempo that is not a positive number is refused with a trace line.
    static void changeBPM(double newBpm);
    // A tempo change to a tempo that is not a positive number is skipped with a trace line.
    static void mapBPMChanges(const rt::Dynamic& song);
    static std::string judgeNote(const rt::Dynamic& note, double diff = 0);

    // A positive tempo whose beat length is a finite number of ms.
    static bool isUsableTempo(double bpm);
    // The step at `position` through the tempo map, `noteOffset` ms later.
    static int32_t stepAt(double position, double noteOffset);
};
