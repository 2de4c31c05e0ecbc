#pragma once
// Volume and stereo pan handed to a sound channel; a plain value, copied on assignment.

namespace platform {

class SoundTransform {
public:
    explicit SoundTransform(double volume = 1.0, double pan = 0.0) : volume(volume), pan(pan) {}

    double volume;  // linear factor, 0 = silent, 1 = full
    double pan;     // -1 = left only, 0 = centre, 1 = right only

    // Gains of the two output sides after pan, clamped to sane ranges (balance law: the
    // side the sound moves away from is attenuated, the other keeps full volume).
    double leftGain() const;
    double rightGain() const;
    double clampedVolume() const;
    double clampedPan() const;

    bool operator==(const SoundTransform&) const = default;
};

}  // namespace platform
