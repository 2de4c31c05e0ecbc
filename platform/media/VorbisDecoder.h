#pragma once
// Ogg Vorbis decoder over a file or a byte buffer, giving interleaved 16-bit frames in one or
// two channels (layouts of up to eight are folded to stereo; a stream of more is refused). Broken
// input gives an error text, never a crash.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/ID3Info.h"

namespace platform {

class VorbisDecoder {
public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    static std::unique_ptr<VorbisDecoder> openFile(const std::string& path, std::string& error);
    static std::unique_ptr<VorbisDecoder> openMemory(Bytes bytes, std::string& error);
    ~VorbisDecoder();

    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    int channels() const { return channels_; }
    int sampleRate() const { return rate_; }
    // Total frames of the first logical stream, or -1 when the stream cannot tell.
    int64_t totalFrames() const { return totalFrames_; }
    const ID3Info& tags() const { return tags_; }

    // Decodes up to maxFrames frames into out (channels() samples per frame). Returns the
    // frames written, 0 at the end of the stream, -1 on a decoding error (see error()).
    // Once the decoder could not be set up for a stream, every later read and seek fails.
    long read(int16_t* out, long maxFrames);
    bool seek(int64_t frame);
    const std::string& error() const { return error_; }

    struct Impl;

private:
    VorbisDecoder();
    bool open(std::string& error);

    std::unique_ptr<Impl> impl_;
    int channels_ = 0;
    int sourceChannels_ = 0;
    int rate_ = 0;
    int64_t totalFrames_ = -1;
    ID3Info tags_;
    std::string error_;
    bool broken_ = false;  // libvorbis failed to set up decoding; it must not be entered again
};

}  // namespace platform
