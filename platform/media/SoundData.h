#pragma once
// Decoded or streamable content of a Sound, shared by the Sound and the channels playing it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/VorbisDecoder.h"

namespace platform {

class AudioDevice;

struct SoundData {
    int channels = 0;         // 1 or 2
    int rate = 0;             // frames per second
    int64_t frames = 0;       // length in frames; -1 when a stream cannot tell
    bool streamed = false;    // false: pcm holds the whole sound
    std::vector<int16_t> pcm; // interleaved
    std::string path;                  // stream origin: a file...
    VorbisDecoder::Bytes bytes;        // ...or bytes in memory

    // OpenAL buffer holding pcm, created by the device at the first play.
    mutable unsigned buffer = 0;
    mutable std::weak_ptr<AudioDevice> bufferOwner;

    SoundData() = default;
    SoundData(const SoundData&) = delete;
    SoundData& operator=(const SoundData&) = delete;
    ~SoundData();

    std::unique_ptr<VorbisDecoder> openDecoder(std::string& error) const;
    double lengthMs() const { return frames > 0 && rate > 0 ? frames * 1000.0 / rate : 0.0; }
};

}  // namespace platform
