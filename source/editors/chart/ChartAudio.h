#pragma once
// The chart editor's tracks: the vocals as a sound of its own, the instrumental as the engine's
// music, and the decoded samples of both for the waveform. A missing or undecodable track gives
// an empty sound or no samples; the editor goes on without it.

#include "engine/sound/PxSound.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"
#include "source/editors/chart/ChartWaveform.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class ChartAudio : public rt::Object {
    RT_CLASS(ChartAudio)

public:
    ChartAudio() = delete;

    static constexpr double MUSIC_VOLUME = 0.6;
    // Index of each track in the editor's audioBuffers.
    static constexpr int INSTRUMENTAL = 0;
    static constexpr int VOCALS = 1;
    using Buffers = std::array<ChartAudioBufferPtr, 2>;

    // "Inst" or "Voices" for a track index.
    static std::string trackName(int track);
    // The playable sound of a track of the song folder (Paths.inst / Paths.voices).
    static PxSoundSource trackSound(const std::string& songFolder, int track);
    // The file the waveform data is decoded from: the mod file, else the asset's file below the
    // working folder; none when neither exists.
    static std::optional<std::string> trackFile(const std::string& songFolder, int track);
    // Decoded samples of a file; null (with a trace naming the file) when it cannot be decoded.
    static ChartAudioBufferPtr decodeFile(const std::string& path);
    // The samples of a track's file: those decoded last for that track while the file is
    // unchanged (same full path, size and change time), else decoded now and kept.
    static ChartAudioBufferPtr decodeTrack(const std::string& file, int track);

    // Stops the music and the old vocals and makes the new vocals: loaded and in the engine's
    // sound list when the track exists, else an empty sound.
    static PxSoundPtr loadVocals(const std::string& songFolder, const PxSoundPtr& oldVocals);
    // Starts the instrumental as looped music at MUSIC_VOLUME, then the volume of the panel's
    // stepper when there is one, 0 when muted; onComplete runs at the music's end.
    static void generateSong(const std::string& songFolder, std::optional<double> volume, bool muted,
                             rt::Function onComplete);
    // Pauses both tracks at a section's start (a time that is not finite counts as 0); returns
    // the position set.
    static double parkTracks(const PxSoundPtr& vocals, double sectionStartMs);
    // The end-of-song rewind: music paused, song position 0, vocals paused at 0.
    static void rewindTracks(const PxSoundPtr& vocals);
    // Replaces both entries of the editor's audioBuffers, instrumental first (decodeTrack).
    static void loadAudioBuffer(const std::string& songFolder, Buffers& buffers);

    // Whether the metronome ticks between two song positions (ms): a beat of `bpm` shifted by
    // offsetMs lies between them, either way. A tempo or position that is not usable never ticks.
    static bool metronomeTicks(double songPosition, double lastPosition, double bpm, double offsetMs);
    static void playMetronome();
    // "ChartingTick", or "GF_1" .. "GF_4" by the note's direction when the player is "gf".
    static std::string hitSoundName(const rt::Dynamic& player1, int direction);
    // Plays a hit sound panned to one side (pan -1 .. 1).
    static void playHitSound(const std::string& name, double pan);
};
