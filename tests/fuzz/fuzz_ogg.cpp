// Ogg Vorbis input from mods: opening, decoding, seeking and whole-sound loading must never
// crash, hang or read out of bounds, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/Sound.h"
#include "platform/media/VorbisDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    std::string error;
    if (auto decoder = platform::VorbisDecoder::openMemory(bytes, error)) {
        std::vector<int16_t> pcm(4096 * 2);
        int64_t frames = 0;
        // Bounded: a tiny file may claim hours of audio.
        while (frames < 30 * 48000) {
            long n = decoder->read(pcm.data(), 4096);
            if (n <= 0) break;
            frames += n;
        }
        if (decoder->seek(frames / 2)) decoder->read(pcm.data(), 512);
    }
    auto sound = platform::Sound::fromBytes(std::vector<uint8_t>(data, data + size), &error);
    if (sound) (void)sound->get_length();
    return 0;
}
