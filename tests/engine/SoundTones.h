// Sounds for the engine's sound tests: short encoded tones, and what a sound's channel reports.
#pragma once

#include <map>
#include <memory>

#include "engine/sound/PxSound.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "tests/support/OggWriter.h"

namespace soundtones {

// The play head of the sound's channel; -1 without one, so the checks fail instead of crashing.
inline double position(const PxSound& s) { return s.get_channel() ? s.get_channel()->get_position() : -1.0; }
// The transform the channel plays with; an impossible one without a channel.
inline platform::SoundTransform channelTransform(const PxSound& s) {
    return s.get_channel() ? s.get_channel()->get_soundTransform() : platform::SoundTransform(-1, -9);
}

// Encoded tones, kept for one suite: they must go before the audio device does at exit.
inline std::map<int, std::shared_ptr<platform::Sound>>& toneCache() {
    static std::map<int, std::shared_ptr<platform::Sound>> made;
    return made;
}

inline std::shared_ptr<platform::Sound> tone(double seconds) {
    auto& s = toneCache()[static_cast<int>(seconds * 1000)];
    if (!s) {
        testsupport::OggOptions o;
        o.quality = 0.0f;
        s = platform::Sound::fromBytes(testsupport::encodeOgg(testsupport::sineWave(440.0, seconds, 44100, 1), o));
    }
    return s;
}

}  // namespace soundtones
